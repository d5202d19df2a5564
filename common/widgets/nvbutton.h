/*
 * Declares a picture button widget whose look and behaviour are held in private members, read by
 * inline getters and changed through setters. Mouse, keyboard, focus and paint events arrive
 * through the protected overrides, and the outcome leaves as the signals clicked, entered and
 * exited. The held-down state, the pressed state and the pointer-inside state are three separate
 * flags. Sounds go through a replaceable function, so a program can supply its own player.
 */
#pragma once

#include "common/widgets/sounds.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <QMenu>
class QShortcut;

namespace nv {

class TNvPalette;

// The picture button: pictures for the normal, unfocused, pressed and disabled states, a caption
// with an accelerator, exclusive groups among siblings, optional sounds and a drop-down menu.
class TNVButton : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TNVButton)

public:
    // Each value is a single bit, so options combine freely: boIconOnly | boShowBevel is 0x002 |
    // 0x008 = 0x00A.
    enum Option {
        boMonoDisplay = 0x001,
        boIconOnly = 0x002,
        boPopupMark = 0x004,
        boShowBevel = 0x008,
        boPushedEffect = 0x010,
        boTransparentBitmaps = 0x020,
        boCaptionShadow = 0x040,
        boFillBackground = 0x080,
        boAlwaysBevel = 0x100,
        boNothingTransparent = 0x200,
    };
    Q_DECLARE_FLAGS(Options, Option)
    enum Layout { blBitmapTop, blBitmapBottom, blBitmapLeft, blBitmapRight, blBitmapUnder };
    enum BevelStyle { bsLowered, bsRaised };
    enum ShadingType { stLight, stMedium, stDark };
    enum class Form { Current, Launcher }; // the launcher's earlier form has no text margins

    // The form is chosen here once; the class has no setter to change it later.
    explicit TNVButton(QWidget *parent = nullptr, Form form = Form::Current);
    ~TNVButton() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The picture getters return a reference to the member, so a caller that needs the old picture
    // after calling the setter must take a copy first. Copying a QPixmap is cheap, because its
    // data is shared.
    const QPixmap &Bitmap() const { return m_bitmap; }
    void setBitmap(const QPixmap &p);
    const QPixmap &NoFocusBitmap() const { return m_noFocus; }
    void setNoFocusBitmap(const QPixmap &p);
    const QPixmap &DownBitmap() const { return m_downBitmap; }
    void setDownBitmap(const QPixmap &p);
    const QPixmap &DisabledBitmap() const { return m_disabled; }
    void setDisabledBitmap(const QPixmap &p);
    // The four-level grey picture kept with the design; never drawn.
    const QImage &IBitmap() const { return m_iBitmap; }
    static QImage shadedBitmap(const QImage &picture, ShadingType shading);

    Options options() const { return m_options; }
    void setOptions(Options options);
    Layout layout() const { return m_layout; }
    void setLayout(Layout l);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a); // Qt::AlignLeft, AlignRight or AlignHCenter
    BevelStyle bevelStyle() const { return m_bevelStyle; }
    void setBevelStyle(BevelStyle s);
    ShadingType shadingType() const { return m_shading; }
    void setShadingType(ShadingType s);
    bool ShowDownPattern() const { return m_showDownPattern; }
    void setShowDownPattern(bool on);
    bool Down() const { return m_down; }
    void setDown(bool down);
    int GroupIndex() const { return m_groupIndex; }
    void setGroupIndex(int index);
    bool AllowAllUp() const { return m_allowAllUp; }
    void setAllowAllUp(bool allow);
    QMenu *DropDownMenu() const { return m_menu; }
    void setDropDownMenu(QMenu *menu);
    QColor UnselectedFontColor() const { return m_unselectedColor; }
    void setUnselectedFontColor(const QColor &c);
    QColor FontColor() const { return m_fontColor; }
    void setFontColor(const QColor &c);
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    int TextMarginLeft() const { return m_marginLeft; }
    void setTextMarginLeft(int m);
    int TextMarginRight() const { return m_marginRight; }
    void setTextMarginRight(int m);
    QColor ShadowTopColor() const { return m_shadowTop; }
    void setShadowTopColor(const QColor &c);
    QColor ShadowBottomColor() const { return m_shadowBottom; }
    void setShadowBottomColor(const QColor &c);
    int ShadowBorder() const { return m_shadowBorder; }
    // Only stores the number; no repaint is requested here.
    void setShadowBorder(int b) { m_shadowBorder = b; }
    QColor BackgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &c);
    TNvPalette *NvPalette() const { return m_nvPalette; }
    void setNvPalette(TNvPalette *p) { m_nvPalette = p; }

    bool SoundClick = false;
    bool SoundClickDouble = false;
    bool SoundMouseIn = false;
    // The default player turns a name such as "click" into ":/sounds/click.wav" and plays nothing
    // for an empty name.
    QString SoundClickResource;
    QString SoundMouseInResource;
    void setSoundPlayer(SoundPlayer player) { m_sound = std::move(player); }

    // The click handler runs as for a click with the mouse (the state stays as it is).
    void Click() { Q_EMIT clicked(); }
    // Pressed as by its accelerator, the keyboard or a screen reader: down, up, the click.
    void press();

    // Reads a different flag from Down(), so a button that is held down can still report false
    // here.
    bool isPressed() const { return m_pressed; }
    bool isInside() const { return m_inside; }

    // The caption without accelerator marks: a single '&' is dropped, "&&" leaves one.
    static QString stripAccelerator(const QString &caption);

Q_SIGNALS:
    // Click() emits this directly, so a slot cannot count on an earlier mouse press or on a change
    // of Down().
    void clicked();
    void entered(); // OnEnter: the pointer came over the button
    void exited();  // OnExit: the pointer left it

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void tellChecked();
    void play(const QString &name);
    QList<TNVButton *> group() const;
    void updateHint(const QString &oldCaption, bool wasIconOnly);
    void updateShortcuts();
    void accelerate();
    bool pointerInside() const;
    QPixmap transparent(const QPixmap &p) const;
    void drawPicture(QPainter &p, const QPixmap &pic, QPoint at, bool transparentAlways) const;
    void drawRelief(QPainter &p, const QPixmap &pic, QPoint at) const;
    void drawBevel(QPainter &p, bool raised) const;

    Form m_form;
    QString m_caption;
    // A default-constructed QPixmap is null and the getters return it as it is, so callers test
    // isNull() rather than expect a substitute picture.
    QPixmap m_bitmap, m_noFocus, m_downBitmap, m_disabled;
    // No setter is declared for this picture, so only the class's own code can fill it.
    QImage m_iBitmap;
    Options m_options;
    Layout m_layout = blBitmapTop;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    BevelStyle m_bevelStyle = bsRaised;
    ShadingType m_shading = stMedium;
    bool m_showDownPattern = false;
    bool m_down = false;
    int m_groupIndex = 0;
    bool m_allowAllUp = false;
    // Clears itself when the menu is deleted elsewhere; DropDownMenu() then returns null instead
    // of a dangling pointer.
    QPointer<QMenu> m_menu;
    QColor m_unselectedColor;
    QColor m_fontColor;
    bool m_wordWrap = false;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    QColor m_shadowTop;
    QColor m_shadowBottom;
    int m_shadowBorder = 1;
    QColor m_background;
    // A plain pointer, which unlike m_menu does not clear itself: whoever deletes the palette has
    // to call setNvPalette(nullptr) if NvPalette() may still be read.
    TNvPalette *m_nvPalette = nullptr;
    // playResourceSound() returns a bool, but SoundPlayer returns nothing, so the button never
    // learns whether a sound started.
    SoundPlayer m_sound = &playResourceSound;
    bool m_pressed = false;
    bool m_inside = false;
    // These pointers do not clear themselves when a shortcut is deleted, so the list has to change
    // together with the shortcuts it names.
    QList<QShortcut *> m_shortcuts;
};

// Lets two Option values be joined with | into an Options; without it the result would not convert
// to the type setOptions() takes.
Q_DECLARE_OPERATORS_FOR_FLAGS(TNVButton::Options)

} // namespace nv
