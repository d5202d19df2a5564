#include "common/widgets/pictures.h"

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
    p.drawRoundedRect(QRect(1, 1, size.width() - 3, size.height() - 3), 6, 6);
    QFont f(family);
    f.setPixelSize(std::clamp(size.height() / 2 - 2, 9, 14));
    f.setBold(true);
    p.setFont(f);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(ink);
    p.drawText(pic.rect(), Qt::AlignCenter, text);
    return pic;
}

} // namespace nv
