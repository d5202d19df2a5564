#pragma once

#include <QString>

namespace nv::poster {

// The editor's folder with a trailing backslash; every editor path is AppPath() + a relative path.
// Empty until setAppPath() runs during the editor's initialisation.
const QString &AppPath();
void setAppPath(const QString &folder);

} // namespace nv::poster
