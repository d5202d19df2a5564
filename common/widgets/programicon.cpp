#include "common/widgets/programicon.h"

#include <QApplication>

// Resources of a static library are brought in by hand, outside any namespace.
static void initProgramIcons()
{
    Q_INIT_RESOURCE(programicons);
}

namespace nv {

QIcon programIcon(const QString &desktopName)
{
    initProgramIcons();
    return QIcon::fromTheme(desktopName, QIcon(QStringLiteral(":/nvicons/") + desktopName + QStringLiteral(".svg")));
}

void setProgramIcon(const QString &desktopName)
{
    QApplication::setWindowIcon(programIcon(desktopName));
}

} // namespace nv
