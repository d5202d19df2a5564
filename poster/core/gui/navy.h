#pragma once

#include <QColor>
#include <QString>

namespace nv::poster {

// The editor's navy: its window, bars, page titles and pictograms.
inline constexpr QColor kNavy(20, 40, 90);

// A colour as a style sheet writes it.
inline QString cssColor(const QColor &c)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace nv::poster
