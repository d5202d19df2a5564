#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace nv {

// A button picture drawn in code: text on a rounded plate with an outline, on the magenta that
// picture buttons take as transparent (their top-left pixel). The outline is not antialiased,
// so no edge pixel blends with the transparent colour.
QPixmap platePicture(const QString &text, QSize size, QColor plate, QColor ink,
                     QColor outline = Qt::white, const QString &family = QStringLiteral("Arial"));

} // namespace nv
