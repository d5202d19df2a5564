#pragma once

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QString>

namespace nv::launcher {

// The disc's look, shared by the launch menu and the intro picture the build draws: a deep blue
// field, a disc lit from above, a gold rule and the title in white.
struct DiscArt
{
    QPointF discCentre;
    qreal discRadius;
    int ruleY;
    QRect titleBox;
    int titlePixels;
};

inline void paintDiscArt(QPainter &p, const QSize &size, const DiscArt &art, const QString &title)
{
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(22, 40, 96));
    sky.setColorAt(0.45, QColor(12, 20, 52));
    sky.setColorAt(1, QColor(6, 8, 20));
    p.fillRect(QRect(QPoint(0, 0), size), sky);
    QRadialGradient disc(art.discCentre, art.discRadius * 1.7, art.discCentre - QPointF(30, 35));
    disc.setColorAt(0, QColor(235, 240, 255));
    disc.setColorAt(0.5, QColor(150, 170, 215));
    disc.setColorAt(1, QColor(60, 80, 140));
    p.setPen(QPen(QColor(200, 210, 240), 1));
    p.setBrush(disc);
    p.drawEllipse(art.discCentre, art.discRadius, art.discRadius);
    p.setBrush(QColor(12, 20, 52));
    p.drawEllipse(art.discCentre, art.discRadius / 6, art.discRadius / 6);
    p.setPen(QPen(QColor(230, 180, 40), 2));
    p.drawLine(16, art.ruleY, size.width() - 16, art.ruleY);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(art.titlePixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(art.titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, title);
}

} // namespace nv::launcher
