#pragma once

#include <QColor>
#include <QRect>
#include <QPixmap>
#include <QString>

class QWidget;

namespace nv {

// A button picture drawn in code: text on a rounded plate with an outline, on the magenta that
// picture buttons take as transparent (their top-left pixel). The outline is not antialiased,
// so no edge pixel blends with the transparent colour.
QPixmap platePicture(const QString &text, QSize size, QColor plate, QColor ink,
                     QColor outline = Qt::white, const QString &family = QStringLiteral("Arial"));

class TNVButton;

// A picture button whose up and down pictures are plates of `text` (the down one in `pressed`).
TNVButton *plateButton(QWidget *parent, const QString &name, const QString &text, QRect geometry, QColor plate,
                       QColor pressed, QColor outline = Qt::white, const QString &family = QStringLiteral("Arial"));

} // namespace nv
