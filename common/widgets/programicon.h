#pragma once

#include <QIcon>
#include <QString>

namespace nv {

// A program's icon by its desktop name ("org.nvsuite.NveBook"): the desktop theme's when one is
// installed, else the one built into the program; made the application's window icon.
QIcon programIcon(const QString &desktopName);
void setProgramIcon(const QString &desktopName);

} // namespace nv
