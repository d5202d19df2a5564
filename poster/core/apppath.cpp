#include "poster/core/apppath.h"

namespace nv::poster {
namespace {
QString g_appPath;
}

const QString &AppPath()
{
    return g_appPath;
}

void setAppPath(const QString &folder)
{
    g_appPath = folder;
}

} // namespace nv::poster
