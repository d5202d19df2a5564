/*
 * Takes mouse, key, shortcut and screen-reader presses down one path and paints the button from
 * the state they leave. m_pressed says a left press is under way, m_inside that the pointer counts
 * as over the button, m_down that a grouped button is latched; the event handlers change these and
 * ask for a repaint, and paintEvent() reads them. Presses that do not come from the mouse go
 * through accelerate(), which plays a press and a release at the centre, so sounds, menus, groups
 * and clicked() behave alike. Buttons with the same nonzero group index under one parent release
 * each other.
 */
#include "common/widgets/nvbutton.h"

#include "common/widgets/accessibility.h"

#include "common/widgets/syscolors.h"

#include <QAccessible>
#include <QApplication>
#include <QBitmap>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QKeyEvent>
#include <QShortcut>

namespace nv {

namespace {

QPixmap downPattern()
{
    // 8 x 8 of button face, highlight where x and y have the same parity.
    QImage img(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, ((x & 1) == (y & 1) ? syscolors::BtnHighlight : syscolors::BtnFace).rgb());
    return QPixmap::fromImage(img);
}

// The character after the first single '&', or a null one. "&&" stands for a drawn '&' and is
// stepped over: in "A && &B" the pair at 2 and 3 is skipped and the '&' at 5 gives 'B'. A '&' at
// the very end gives nothing.
QChar acceleratorLetter(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1];
    }
    return QChar();
}

} // namespace

TNVButton::TNVButton(QWidget *parent, Form form)
    : QWidget(parent), m_form(form),
      m_options(boMonoDisplay | boPopupMark | boShowBevel | boPushedEffect | boTransparentBitmaps),
      m_unselectedColor(syscolors::WindowText), m_fontColor(syscolors::WindowText),
      m_shadowTop(syscolors::BtnHighlight), m_shadowBottom(syscolors::BtnShadow),
      m_background(syscolors::BtnFace)
{
    resize(50, 40);
    setMouseTracking(true);
    // Reached by Tab, pressed by Return or Space, as screen-reader and keyboard users need; a
    // click leaves the focus where it was (the editing area, the movie).
    setFocusPolicy(Qt::TabFocus);
    installWidgetAccessibility();
}

void TNVButton::press()
{
    accelerate();
}

void TNVButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // A toggle takes Space, as a check box does; Return goes on to the dialog's own button.
    const bool returnKey = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (returnKey && m_groupIndex != 0 && window() && window()->inherits("QDialog")) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Enter on the keypad carries KeypadModifier, so that one is let through. Repeats of a held
    // key go to the base class, so holding Return presses once.
    if ((returnKey || key == Qt::Key_Space) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        event->accept();
        press();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TNVButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void TNVButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

TNVButton::~TNVButton() = default;

// "&&" becomes '&' and a single '&' goes, also at the end: "&Uno && dos&" gives "Uno & dos".
QString TNVButton::stripAccelerator(const QString &caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Reduces a picture to four tones by the sum of red, green and blue (0 to 765) against the
// shading's row of thresholds. With the first row, (100, 60, 20) sums to 180, over 127 but not
// over 205, and becomes BtnHighlight; a sum equal to a threshold falls to the next tone. The
// shading indexes the table, so its values must stay within 0 to 2.
QImage TNVButton::shadedBitmap(const QImage &picture, ShadingType shading)
{
    static const int thresholds[3][3] = {{205, 127, 68}, {553, 231, 57}, {335, 274, 175}};
    const int *t = thresholds[shading];
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    if (img.isNull())
        return img;
    // The corner pixel's colour stands for transparent, as in transparent() and drawRelief(), so
    // it must come through unchanged.
    const QRgb keep = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (line[x] == keep)
                continue;
            const int sum = qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]);
            const QColor c = sum > t[0]   ? Qt::white
                             : sum > t[1] ? syscolors::BtnHighlight
                             : sum > t[2] ? syscolors::BtnShadow
                                          : Qt::black;
            line[x] = c.rgb();
        }
    }
    return img;
}

void TNVButton::setCaption(const QString &caption)
{
    const QString old = m_caption;
    m_caption = caption;
    updateHint(old, m_options.testFlag(boIconOnly));
    updateShortcuts();
    update();
}

void TNVButton::setBitmap(const QPixmap &p)
{
    m_bitmap = p;
    if (m_noFocus.isNull())
        m_iBitmap = shadedBitmap(p.toImage(), m_shading);
    update();
}

void TNVButton::setNoFocusBitmap(const QPixmap &p)
{
    m_noFocus = p;
    update();
}

void TNVButton::setDownBitmap(const QPixmap &p)
{
    m_downBitmap = p;
    update();
}

void TNVButton::setDisabledBitmap(const QPixmap &p)
{
    m_disabled = p;
    update();
}

void TNVButton::setOptions(Options options)
{
    const bool wasIconOnly = m_options.testFlag(boIconOnly);
    m_options = options;
    updateHint(m_caption, wasIconOnly);
    update();
}

// With boIconOnly the hint repeats the caption and is written again at each change of caption or
// options, so a hint of the program's own must be set after those. When the option goes, the hint
// is cleared only if it still equals the old caption: "Abrir" from "&Abrir" goes, "Abrir archivo"
// stays.
void TNVButton::updateHint(const QString &oldCaption, bool wasIconOnly)
{
    if (m_options.testFlag(boIconOnly)) {
        setToolTip(stripAccelerator(m_caption));
    } else if (wasIconOnly && toolTip() == stripAccelerator(oldCaption)) {
        setToolTip(QString());
    }
}

// "&Abrir" gives the shortcuts A and Alt+A; a caption without a marked letter leaves none, as the
// old ones are deleted first. Where two usable buttons of a window share a letter, Qt finds the
// shortcut ambiguous and does not emit activated(), so letters must differ within a window.
void TNVButton::updateShortcuts()
{
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
    const QChar letter = acceleratorLetter(m_caption);
    if (letter.isNull())
        return;
    // The letter alone (unless an edit field takes it) and with Alt, anywhere in the window.
    for (const QKeySequence &seq : {QKeySequence(QString(letter)), QKeySequence::mnemonic(m_caption)}) {
        auto *sc = new QShortcut(seq, this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, &TNVButton::accelerate);
        m_shortcuts << sc;
    }
}

// Plays a whole click in code. m_inside is forced on because the pointer may be elsewhere and
// mouseReleaseEvent() clicks only when it is set.
void TNVButton::accelerate()
{
    if (!isEnabled() || !isVisible())
        return;
    m_inside = true;
    update();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(width() / 2.0, height() / 2.0),
                      mapToGlobal(QPointF(width() / 2.0, height() / 2.0)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    mousePressEvent(&press);
    // Lets the pressed look and waiting events through before the release. One of them may disable
    // the button, and changeEvent() then clears m_pressed; a menu opened by the press has cleared
    // it already. Either way no release is sent and no click follows.
    QApplication::processEvents();
    if (m_pressed) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(width() / 2.0, height() / 2.0),
                            mapToGlobal(QPointF(width() / 2.0, height() / 2.0)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        mouseReleaseEvent(&release);
    }
    if (!pointerInside()) {
        m_inside = false;
        update();
    }
}

void TNVButton::setLayout(Layout l)
{
    m_layout = l;
    update();
}

void TNVButton::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    update();
}

void TNVButton::setBevelStyle(BevelStyle s)
{
    m_bevelStyle = s;
    update();
}

void TNVButton::setShadingType(ShadingType s)
{
    m_shading = s;
    if (m_noFocus.isNull())
        m_iBitmap = shadedBitmap(m_bitmap.toImage(), s);
}

void TNVButton::setShowDownPattern(bool on)
{
    m_showDownPattern = on;
    update();
}

// The other members, without this button itself. Only direct children of the same parent count, so
// equal indexes in two panels make two groups. Index 0 means no group.
QList<TNVButton *> TNVButton::group() const
{
    QList<TNVButton *> out;
    if (m_groupIndex == 0 || !parentWidget())
        return out;
    for (TNVButton *b : parentWidget()->findChildren<TNVButton *>(Qt::FindDirectChildrenOnly))
        if (b != this && b->m_groupIndex == m_groupIndex)
            out << b;
    return out;
}

// The others are released before this one goes down, so the group is left with one down. Releasing
// with false works even without AllowAllUp, which binds only clicks. No clicked() is emitted, and
// a button outside a group ignores the call.
void TNVButton::setDown(bool down)
{
    if (m_groupIndex == 0 || down == m_down)
        return;
    if (down)
        for (TNVButton *b : group())
            if (b->m_down) {
                b->m_down = false;
                b->update();
                b->tellChecked();
            }
    m_down = down;
    update();
    tellChecked();
}

void TNVButton::tellChecked()
{
    // A screen reader says "checked" or "not checked" as it changes.
    if (!QAccessible::isActive())
        return;
    // These flags name what changed, not the new values: the reader asks state() for those, so
    // m_down must be set before this call. Both are named because state() derives both from
    // Down().
    QAccessible::State changed;
    changed.checked = true;
    changed.pressed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TNVButton::setGroupIndex(int index)
{
    m_groupIndex = index;
    if (index == 0) {
        m_down = false;
        update();
    }
}

// The value is copied to the buttons that are in the group now. One that joins later keeps its
// own, so set it when all the indexes are given.
void TNVButton::setAllowAllUp(bool allow)
{
    m_allowAllUp = allow;
    for (TNVButton *b : group())
        b->m_allowAllUp = allow;
}

void TNVButton::setDropDownMenu(QMenu *menu)
{
    m_menu = menu;
    update();
}

void TNVButton::setUnselectedFontColor(const QColor &c)
{
    m_unselectedColor = c;
    update();
}

void TNVButton::setFontColor(const QColor &c)
{
    m_fontColor = c;
    update();
}

void TNVButton::setWordWrap(bool on)
{
    m_wordWrap = on;
    update();
}

void TNVButton::setTextMarginLeft(int m)
{
    m_marginLeft = m;
    update();
}

void TNVButton::setTextMarginRight(int m)
{
    m_marginRight = m;
    update();
}

void TNVButton::setShadowTopColor(const QColor &c)
{
    m_shadowTop = c;
    update();
}

void TNVButton::setShadowBottomColor(const QColor &c)
{
    m_shadowBottom = c;
    update();
}

void TNVButton::setBackgroundColor(const QColor &c)
{
    m_background = c;
    update();
}

void TNVButton::play(const QString &name)
{
    if (m_sound)
        m_sound(name);
}

bool TNVButton::pointerInside() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

// ------------------------------------------------------------------------------------ events

void TNVButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (window() && !window()->isActiveWindow())
        window()->activateWindow();
    if (!isEnabled() || !isVisible())
        return;
    m_pressed = m_inside = true;
    // repaint() draws the pressed look at once, before the sound and the menu; update() would
    // leave it to a later turn of the event loop.
    repaint();
    if (SoundClick)
        play(SoundClickResource);
    if (m_menu) {
        // exec() returns when the menu closes, and the release of this press may have gone to the
        // menu, so the state is settled here and not in mouseReleaseEvent().
        m_menu->exec(mapToGlobal(rect().bottomLeft()));
        // The menu ends the press: no click follows.
        m_inside = pointerInside();
        m_pressed = false;
        update();
    }
}

void TNVButton::mouseMoveEvent(QMouseEvent *event)
{
    // Qt keeps sending moves to the pressed widget outside its edges too, so an unlatched button
    // rises when the pointer is dragged off and sinks when it comes back.
    if (m_pressed) {
        const bool inside = rect().contains(event->position().toPoint());
        if (inside != m_inside) {
            m_inside = inside;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TNVButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A right release calls off a left press under way: with m_pressed cleared, the left release
    // that follows does nothing.
    if (event->button() == Qt::RightButton) {
        QWidget::mouseReleaseEvent(event);
        m_inside = pointerInside();
        m_pressed = false;
        update();
        return;
    }
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    // The group is settled before clicked(), so its handlers read the new Down(). With A down, a
    // click on B raises A and lowers B; a second click on B raises it only with AllowAllUp, and
    // clicked() is emitted both times.
    if (m_inside && m_groupIndex != 0) {
        if (!m_down)
            setDown(true);
        else if (m_allowAllUp) {
            m_down = false;
        }
    }
    if (m_inside) {
        m_inside = rect().contains(event->position().toPoint());
        update();
        if (!m_menu) {
            // Members are read after this signal, so a handler that removes the button needs
            // deleteLater().
            Q_EMIT clicked();
            if (SoundClick && SoundClickDouble)
                play(SoundClickResource);
        }
    } else {
        update();
    }
}

void TNVButton::enterEvent(QEnterEvent *event)
{
    m_inside = true;
    if (SoundMouseIn)
        play(SoundMouseInResource);
    // A latched or disabled button looks the same with the pointer over it, so only the others
    // repaint; entered() is emitted in either case.
    if (!m_down && isEnabled())
        update();
    Q_EMIT entered();
    QWidget::enterEvent(event);
}

void TNVButton::leaveEvent(QEvent *event)
{
    m_inside = false;
    if (!m_down && isEnabled())
        update();
    Q_EMIT exited();
    QWidget::leaveEvent(event);
}

void TNVButton::changeEvent(QEvent *event)
{
    // Disabling the button under a held press drops the press, so its release gives no click. A
    // grouped button keeps its latch across the change.
    if (event->type() == QEvent::EnabledChange) {
        if (m_groupIndex == 0)
            m_down = false;
        m_pressed = m_inside = false;
        update();
    }
    QWidget::changeEvent(event);
}

// ----------------------------------------------------------------------------------- drawing

QPixmap TNVButton::transparent(const QPixmap &p) const
{
    if (p.isNull())
        return p;
    const QImage img = p.toImage();
    // Every pixel of exactly the corner's colour turns transparent, inside the picture too, so the
    // top-left pixel must be background. The mask goes on a copy; the stored pixmap keeps its
    // pixels.
    QPixmap out = p;
    out.setMask(QBitmap::fromImage(
        img.createMaskFromColor(img.pixel(0, 0), Qt::MaskInColor)));
    return out;
}

void TNVButton::drawPicture(QPainter &p, const QPixmap &pic, QPoint at, bool transparentAlways) const
{
    if (pic.isNull())
        return;
    const bool clear = transparentAlways || m_options.testFlag(boTransparentBitmaps);
    p.drawPixmap(at, clear ? transparent(pic) : pic);
}

void TNVButton::drawRelief(QPainter &p, const QPixmap &pic, QPoint at) const
{
    // A one-colour relief: the picture's non-black pixels (leaving out its transparent colour
    // where pictures are drawn transparently) in highlight one pixel down-right, then in shadow.
    const QImage img = pic.toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb clear = img.pixel(0, 0);
    const bool skipClear = m_options.testFlag(boTransparentBitmaps);
    // A solid white stencil of the pixels that count. tinted() fills it with SourceIn, which keeps
    // the stencil's alpha and takes the new colour. The device pixel ratio is copied so that the
    // relief comes out as large as the picture itself.
    QImage shape(img.size(), QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(img.devicePixelRatio());
    shape.fill(Qt::transparent);
    for (int y = 0; y < img.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(shape.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((src[x] & 0xFFFFFF) != 0 && !(skipClear && src[x] == clear))
                dst[x] = 0xFFFFFFFF;
    }
    auto tinted = [&](const QColor &c) {
        QImage t = shape;
        QPainter tp(&t);
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(t.rect(), c);
        return t;
    };
    p.drawImage(at + QPoint(1, 1), tinted(m_shadowTop));
    p.drawImage(at, tinted(m_shadowBottom));
}

void TNVButton::drawBevel(QPainter &p, bool raised) const
{
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // Light falls from the top left; sunken swaps the two colours. The bottom and right lines come
    // last and so own the two corners they share with the others.
    p.setPen(raised ? m_shadowTop : m_shadowBottom);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(raised ? m_shadowBottom : m_shadowTop);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void TNVButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // On a scaled desktop the designed bitmaps are enlarged: smoothly, not pixel by pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int w = width(), h = height();
    const bool enabled = isEnabled();
    const bool showBevel = m_options.testFlag(boShowBevel);
    // Dragging off a pressed button clears m_inside and the down look with it, while a latched one
    // keeps it.
    const bool lookDown = enabled && ((m_pressed && m_inside) || m_down);

    // Background.
    if (m_options.testFlag(boFillBackground))
        p.fillRect(rect(), m_background);
    else if (m_down && m_showDownPattern)
        p.fillRect(rect(), QBrush(downPattern()));
    if (m_options.testFlag(boAlwaysBevel) && showBevel)
        drawBevel(p, !m_pressed);

    // The picture of this state.
    QPixmap pic;
    bool picAlwaysTransparent = false;
    bool relief = false;
    if (!enabled) {
        if (!m_disabled.isNull())
            pic = m_disabled;
        else {
            pic = m_bitmap;
            relief = true;
        }
    } else if (lookDown) {
        pic = m_downBitmap.isNull() ? m_bitmap : m_downBitmap;
    } else if (!m_inside && m_options.testFlag(boMonoDisplay) && !m_noFocus.isNull()) {
        pic = m_noFocus;
        picAlwaysTransparent = !m_options.testFlag(boNothingTransparent);
    } else {
        pic = m_bitmap;
    }
    const bool mark = m_options.testFlag(boPopupMark) && m_menu;

    // Caption box.
    const bool showCaption = !m_options.testFlag(boIconOnly) && !m_caption.isEmpty();
    const int margins = m_form == Form::Current ? m_marginLeft + m_marginRight : 0;
    const int marginLeft = m_form == Form::Current ? m_marginLeft : 0;
    int textFlags = Qt::TextShowMnemonic;
    textFlags |= m_alignment & Qt::AlignLeft    ? Qt::AlignLeft
                 : m_alignment & Qt::AlignRight ? Qt::AlignRight
                                                : Qt::AlignHCenter;
    if (m_wordWrap)
        textFlags |= Qt::TextWordWrap;
    QSize text;
    // 4 pixels are kept free at the sides: 50 wide with margins of 5 and 5 leaves 36. The 10000 is
    // just room for wrapped lines, and a long word can still come out wider, hence the min below.
    const int textWidthLimit = std::max(0, w - 4 - margins);
    if (showCaption) {
        const QRect box = fontMetrics().boundingRect(QRect(0, 0, textWidthLimit, 10000),
                                                     textFlags, m_caption);
        text = QSize(std::min(box.width(), textWidthLimit), box.height());
    }
    const int gap = showCaption && !pic.isNull() ? 2 : 0;
    // In logical pixels: a picture drawn for a scaled screen has more pixels than it takes.
    const QSize picSize = pic.isNull() ? QSize() : pic.deviceIndependentSize().toSize();
    // The 10 are the arrow's: 3 of space and 7 of width, so picture and arrow are placed as one.
    const int picW = picSize.width() + (mark && !pic.isNull() ? 10 : 0);
    const int picH = picSize.height();

    auto placeX = [&](int itemWidth) {
        if (m_alignment & Qt::AlignLeft)
            return 3;
        if (m_alignment & Qt::AlignRight)
            return w - 3 - itemWidth;
        return (w - itemWidth) / 2;
    };
    QPoint picAt, textAt;
    if (pic.isNull()) {
        textAt = QPoint(placeX(text.width() + (mark ? 10 : 0)), (h - text.height()) / 2);
    } else {
        switch (m_layout) {
        case blBitmapTop:
        case blBitmapBottom: {
            // Picture, gap and text are centred as one block. With h = 40, a picture of 20 and a
            // text of 13, top is (40 - 35) / 2 = 2; a text below starts at 24, a picture below at
            // 17.
            const int top = (h - (picH + gap + text.height())) / 2;
            const bool picFirst = m_layout == blBitmapTop;
            picAt = QPoint(placeX(picW), picFirst ? top : top + text.height() + gap);
            textAt = QPoint(placeX(text.width()), picFirst ? top + picH + gap : top);
            break;
        }
        case blBitmapLeft:
        case blBitmapRight: {
            // The text gives way, not the picture: at w = 50 a picture of 20 and a text of 40 need
            // 62, so the text gets 50 - 4 - 20 - 2 = 24.
            if (picW + gap + text.width() > w - 4)
                text.setWidth(std::max(0, w - 4 - picW - gap));
            const int x0 = placeX(picW + gap + text.width());
            const bool picFirst = m_layout == blBitmapLeft;
            picAt = QPoint(picFirst ? x0 : x0 + text.width() + gap, (h - picH) / 2);
            textAt = QPoint(picFirst ? x0 + picW + gap : x0, (h - text.height()) / 2);
            break;
        }
        case blBitmapUnder:
            picAt = QPoint(0, 0);
            textAt = QPoint(placeX(text.width()), (h - text.height()) / 2);
            break;
        }
    }
    textAt.rx() += marginLeft;
    QRect textRect(textAt, text);
    if (m_wordWrap && textRect.right() > w - 5)
        textRect.setRight(w - 5);

    // State.
    QColor captionColor = m_fontColor;
    // The caption's shift depends on the bevel style: bsRaised moves it one pixel when down,
    // bsLowered when up. The picture moves only when down, with boPushedEffect.
    QPoint captionShift, picShift;
    if (!enabled) {
        if (m_down && showBevel)
            drawBevel(p, false);
    } else if (lookDown) {
        if (showBevel)
            drawBevel(p, false);
        if (m_bevelStyle == bsRaised)
            captionShift = QPoint(1, 1);
        if (m_options.testFlag(boPushedEffect))
            picShift = QPoint(1, 1);
    } else {
        if (m_inside && showBevel)
            drawBevel(p, true);
        if (!m_inside)
            captionColor = m_unselectedColor;
        if (m_bevelStyle == bsLowered)
            captionShift = QPoint(1, 1);
    }

    if (relief)
        drawRelief(p, pic, picAt);
    else if (!enabled)
        drawPicture(p, pic, picAt, false);
    else
        drawPicture(p, pic, picAt + picShift, picAlwaysTransparent);

    if (mark && enabled && !lookDown) {
        // 7, 5, 3 and 1 pixels on four rows, in the font colour.
        const int mx = pic.isNull() ? textRect.right() + 4 : picAt.x() + picSize.width() + 3;
        const int my = pic.isNull() ? textRect.center().y() - 2 : picAt.y() + picH / 2 - 2;
        p.setPen(m_fontColor);
        for (int row = 0; row < 4; ++row)
            p.drawLine(mx + row, my + row, mx + 6 - row, my + row);
    }

    if (showCaption) {
        QString caption = m_caption;
        if (!m_wordWrap) {
            // The width is measured without markers, which take no room on screen. A cut caption
            // gets its '&' doubled again for drawText(): "A && B largo" may become "A && B…", and
            // it loses its underlined letter. One that fits is drawn from m_caption with the
            // underline.
            const QString plain = stripAccelerator(m_caption);
            const QString elided = fontMetrics().elidedText(plain, Qt::ElideRight, textRect.width());
            if (elided != plain)
                caption = QString(elided).replace(u'&', QStringLiteral("&&"));
        }
        const QRect r = textRect.translated(captionShift);
        if (!enabled) {
            p.setPen(m_shadowTop);
            p.drawText(r.translated(1, 1), textFlags, caption);
            p.setPen(m_shadowBottom);
            p.drawText(r, textFlags, caption);
        } else {
            p.setPen(captionColor);
            p.drawText(r, textFlags, caption);
        }
    }
    // Drawn last, so no picture or caption covers it.
    if (hasFocus())
        drawFocusRing(p, *this);
}

} // namespace nv
