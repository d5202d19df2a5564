/*
 * Finds the book's content folder, falling back on the program's own folder when the INI names
 * none, and reads the book's title from it.
 */
#include "player/shell/content.h"

#include "common/platform/inifile.h"
#include "common/platform/paths.h"

namespace nv::player {

QString locateContentFolder()
{
    const QString dir =
        LeerCadenaIni(QStringLiteral("NORVALE.INI"), QStringLiteral("QTR"), QStringLiteral("DIR"));
    return dir.isEmpty() ? paths::executableFolder() : dir;
}

QString readBookTitle(const QString &contentFolder)
{
    // Joined as plain text, so contentFolder must already end in a separator.
    return LeerCadenaIni(contentFolder + QStringLiteral("DAT\\CONF.INI"), QStringLiteral("GENERAL"),
                         QStringLiteral("Titulo"));
}

} // namespace nv::player
