/*
 * Draws lettered button faces at run time and builds picture buttons from them, painting one plate
 * per state at the button's own size so that up and down differ only in plate colour.
 */
#include "common/widgets/pictures.h"

#include "common/widgets/nvbutton.h"

#include <QPainter>

namespace nv {

QPixmap platePicture(const QString &text, QSize size, QColor plate, QColor ink, QColor outline,
                     const QString &family)
{
    QPixmap pic(size);
    pic.fill(QColor(255, 0, 255));
    QPainter p(&pic);
    p.setPen(outline);
    p.setBrush(plate);
    // The inset leaves a one-pixel magenta border, which keeps the top-left pixel in the
    // transparent colour.
    p.drawRoundedRect(QRect(1, 1, size.width() - 3, size.height() - 3), 6, 6);
    QFont f(family);
    // A height of 24 gives 10 pixels; 40 would give 18 and is held to 14.
    f.setPixelSize(std::clamp(size.height() / 2 - 2, 9, 14));
    f.setBold(true);
    p.setFont(f);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(ink);
    p.drawText(pic.rect(), Qt::AlignCenter, text);
    return pic;
}

TNVButton *plateButton(QWidget *parent, const QString &name, const QString &text, QRect geometry, QColor plate,
                       QColor pressed, QColor outline, const QString &family)
{
    auto *b = new TNVButton(parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setCaption(text);
    b->setOptions(TNVButton::boIconOnly | TNVButton::boTransparentBitmaps | TNVButton::boPushedEffect);
    b->setBitmap(platePicture(text, geometry.size(), plate, Qt::white, outline, family));
    b->setDownBitmap(platePicture(text, geometry.size(), pressed, Qt::white, outline, family));
    return b;
}

} // namespace nv
