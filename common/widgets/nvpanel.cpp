/*
 * Paints a bevelled panel and a text label, and reports the pointer entering and leaving them. The
 * panel works inwards on one shrinking rectangle: outer bevel, frame, inner bevel, then the fill
 * or picture and the caption in what remains. Both widgets measure their text first and place it
 * with the same helpers. The public fields are read at paint time, so after changing one the
 * caller has to call update().
 */
#include "common/widgets/nvpanel.h"

#include "common/widgets/accessibility.h"

#include "common/widgets/syscolors.h"

#include <QPainter>

namespace nv {

int verticalTextTop(const QRect &area, int textHeight, TVertAlignment alignment)
{
    switch (alignment) {
    case vaTop:
        return area.top();
    case vaBottom:
        // QRect::bottom() is top + height - 1, hence the + 1: an area from 10 with height 50 and a
        // text of 20 gives 59 + 1 - 20 = 40.
        return area.bottom() + 1 - textHeight;
    case vaCenter:
        break;
    }
    // The same area and text give 10 + 30 / 2 = 25. A text taller than the area gets a negative
    // offset and spills over both ends.
    return area.top() + (area.height() - textHeight) / 2;
}

namespace {

// Shrinks the caller's rectangle by one pixel per side for each ring, so the next layer starts
// inside: width 2 turns 10x10 into 6x6.
void drawBevel(QPainter &p, QRect &r, TPanelBevel bevel, int width)
{
    if (bevel == bvNone)
        return;
    const QColor topLeft = bevel == bvRaised ? syscolors::BtnHighlight : syscolors::BtnShadow;
    const QColor bottomRight = bevel == bvRaised ? syscolors::BtnShadow : syscolors::BtnHighlight;
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
        // Drawn after the top and left edges, so this colour takes the two corners they share.
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        r.adjust(1, 1, -1, -1);
    }
}

int textFlags(Qt::Alignment a, bool wrap, bool accel)
{
    int f = Qt::TextExpandTabs | (accel ? Qt::TextShowMnemonic : 0);
    // Right wins over centre, and anything else becomes left. Vertical bits are dropped because
    // verticalTextTop() sets the height.
    f |= a & Qt::AlignRight ? Qt::AlignRight : a & Qt::AlignHCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    if (wrap)
        f |= Qt::TextWordWrap;
    return f;
}

} // namespace

TNVPanel::TNVPanel(QWidget *parent)
    : QWidget(parent), InteriorColor(syscolors::BtnFace), ShadowTopColor(syscolors::BtnHighlight),
      ShadowBottomColor(syscolors::BtnShadow)
{
    // Qt no longer clears the panel before painting, so pixels that paintEvent() or OnPaint leaves
    // out keep their old content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    installWidgetAccessibility();
    setContentsMargins(m_frameWidth, m_frameWidth, m_frameWidth, m_frameWidth);
}

void TNVPanel::setFrameWidth(int width)
{
    m_frameWidth = width;
    setContentsMargins(width, width, width, width);
    update();
}

void TNVPanel::setBackground(const QPixmap &picture)
{
    m_background = picture;
    update();
}

void TNVPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // On a scaled desktop the designed bitmaps are enlarged: smoothly, not pixel by pixel.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (OnPaint) {
        OnPaint(p);
        return;
    }
    QRect r = rect();
    drawBevel(p, r, BevelOuter, BevelWidth);
    if (Frame) {
        for (int i = 0; i < m_frameWidth && r.width() > 0 && r.height() > 0; ++i) {
            p.setPen(FrameColor);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence
            // the -1.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
    }
    drawBevel(p, r, BevelInner, BevelWidth);
    if (m_background.isNull())
        p.fillRect(r, InteriorColor);
    else
        p.drawPixmap(r.topLeft(), m_background); // at its own size; the rest is left alone
    if (!Caption.isEmpty()) {
        const QRect area = r.adjusted(2, 0, -2, 0);
        const int flags = textFlags(Alignment, true, true);
        // Measured with the same width and flags as the drawing below, so the lines wrap alike.
        const int th = fontMetrics().boundingRect(area, flags, Caption).height();
        const QRect textRect(area.left(), verticalTextTop(r, th, VertAlignment), area.width(), th);
        p.setPen(FontColor);
        p.drawText(textRect, flags, Caption);
    }
}

void TNVPanel::enterEvent(QEnterEvent *event)
{
    Q_EMIT mouseEntered();
    QWidget::enterEvent(event);
}

void TNVPanel::leaveEvent(QEvent *event)
{
    // Qt sends no leave when the pointer moves onto a child, only when it leaves the panel.
    Q_EMIT mouseExited();
    QWidget::leaveEvent(event);
}

TNvLabel::TNvLabel(QWidget *parent) : QWidget(parent), Color(syscolors::BtnFace)
{
    installWidgetAccessibility();
}

void TNvLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!Transparent) {
        p.fillRect(rect(), Color);
        // The frame belongs to the fill: a transparent label draws neither.
        if (Frame) {
            p.setPen(FrameColor);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    const int flags = textFlags(Alignment, WordWrap, ShowAccelChar);
    const QString &text = Caption;
    const int th = fontMetrics().boundingRect(rect(), flags, text).height();
    const QRect textRect(0, verticalTextTop(rect(), th, VertAlignment), width(), th);
    p.setPen(isEnabled() ? FontColor : syscolors::GrayText);
    p.drawText(textRect, flags, text);
}

void TNvLabel::enterEvent(QEnterEvent *event)
{
    Q_EMIT mouseEntered();
    QWidget::enterEvent(event);
}

void TNvLabel::leaveEvent(QEvent *event)
{
    Q_EMIT mouseLeft();
    QWidget::leaveEvent(event);
}

} // namespace nv
