#include "player/core/content.h"

#include "common/platform/inifile.h"
#include "common/platform/paths.h"

namespace nv::player {

QString locateContentFolder()
{
    const QString dir =
        LeerCadenaIni(QStringLiteral("NORVALE.INI"), QStringLiteral("QTR"), QStringLiteral("DIR"));
    if (!dir.isEmpty())
        return dir;
    // A book beside the program (a disc) wins, or in the disc's book folder (a copy of the built
    // disc, whose root also holds the editor's own folder); an installed player opens the
    // installed book.
    const QString beside = paths::executableFolder();
    if (!paths::directoryExists(beside + QStringLiteral("DAT"))) {
        if (paths::directoryExists(beside + QStringLiteral("book\\DAT")))
            return beside + QStringLiteral("book\\");
        const QString installed = paths::installedDataFolder(QStringLiteral("book"));
        if (!installed.isEmpty())
            return installed;
    }
    return beside;
}

QString readBookTitle(const QString &contentFolder)
{
    return LeerCadenaIni(contentFolder + QStringLiteral("DAT\\CONF.INI"), QStringLiteral("GENERAL"),
                         QStringLiteral("Titulo"));
}

} // namespace nv::player
