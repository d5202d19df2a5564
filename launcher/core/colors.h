#pragma once

#include <QColor>
#include <QString>

namespace nv::launcher {

// A colour as the launcher's settings give it: a name of the system's colour table ("clNavy",
// any letter case) or a number, decimal or hexadecimal after "$", in blue-green-red byte order
// (a system colour number names its entry). Anything else raises the conversion error.
QColor StringToColor(const QString &text);

} // namespace nv::launcher
