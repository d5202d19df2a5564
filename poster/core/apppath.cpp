#include "poster/core/apppath.h"

#include "common/platform/paths.h"
#include "poster/core/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace nv::poster {
namespace {

QString withSeparator(const QString &folder)
{
    return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

// Written by the editor below AppPath, so never shared with the installation.
bool ownedByUser(const QString &name)
{
    return name.compare(u"Temp", Qt::CaseInsensitive) == 0 ||
           name.compare(u"Usuario", Qt::CaseInsensitive) == 0 ||
           name.compare(u"SETTINGS.INI", Qt::CaseInsensitive) == 0;
}

} // namespace

bool folderWritable(const QString &folder)
{
    return ::access(QFile::encodeName(paths::resolve(folder)).constData(), W_OK | X_OK) == 0;
}

QString userAppFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Muralis/");
}

QString LocateAppPath(const QString &exeFolder, const QString &installedData,
                      const QString &userFolder,
                      const std::function<bool(const QString &)> &writable)
{
    QString installation = exeFolder;
    if (!paths::directoryExists(exeFolder + QStringLiteral("DAT"))) {
        if (installedData.isEmpty())
            return exeFolder;
        installation = installedData;
    } else if (writable(exeFolder)) {
        return exeFolder;
    }
    return PrepareUserFolder(installation, userFolder) ? withSeparator(userFolder) : installation;
}

QString AppPathFailure(const QString &appPath, const QString &userFolder,
                       const std::function<bool(const QString &)> &writable)
{
    if (writable(appPath))
        return {};
    // A read-only installation is expected; the folder of the user's own is what failed.
    const QString folder = paths::resolve(appPath) == paths::resolve(userFolder) || !writable(userFolder)
                               ? userFolder
                               : appPath;
    return QStringLiteral(u"No se puede preparar la carpeta de trabajo del editor (%1): no se puede escribir "
                          u"en ella. Compruebe sus permisos y el espacio libre del disco.")
        .arg(QDir::toNativeSeparators(paths::resolve(folder)));
}

bool PrepareUserFolder(const QString &installation, const QString &userFolder)
{
    const QString source = QFileInfo(paths::resolve(installation)).canonicalFilePath();
    const QString target = paths::resolve(userFolder);
    if (source.isEmpty() || !QDir().mkpath(target))
        return false;
    const QString self = QFileInfo(paths::executablePath()).canonicalFilePath();
    // A link made here points at an entry of the same name; links the user made are left alone.
    const auto ours = [](const QFileInfo &link) {
        return link.isSymLink() && !ownedByUser(link.fileName()) &&
               QFileInfo(link.symLinkTarget()).fileName() == link.fileName();
    };
    bool ok = true;

    const QDir from(source);
    for (const QFileInfo &entry :
         from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const QString link = target + u'/' + name;
        const QFileInfo existing(link);
        if (ownedByUser(name)) {
            // Settings start from the installation's, then are the user's to change.
            if (entry.isFile() && !existing.exists() && !existing.isSymLink()) {
                ok &= QFile::copy(entry.absoluteFilePath(), link);
                QFile::setPermissions(link, QFile::permissions(link) | QFile::ReadOwner | QFile::WriteOwner);
            }
            continue;
        }
        // The program itself (or a link to it) is not data.
        if (entry.canonicalFilePath() == self || name.compare(u"Muralis", Qt::CaseInsensitive) == 0)
            continue;
        if (existing.isSymLink()) {
            if (existing.symLinkTarget() == entry.absoluteFilePath() || !ours(existing))
                continue;
            QFile::remove(link);
        } else if (existing.exists()) {
            continue; // the user's own
        }
        // Another copy of the editor starting at the same moment may have made it already.
        if (!QFile::link(entry.absoluteFilePath(), link) &&
            QFileInfo(link).symLinkTarget() != entry.absoluteFilePath())
            ok = false;
    }

    // Entries an earlier installation had and this one has not.
    const QDir to(target);
    for (const QFileInfo &entry :
         to.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (ours(entry) && !entry.exists())
            QFile::remove(entry.absoluteFilePath());
    }
    return ok;
}

} // namespace nv::poster

namespace nv::poster {

bool IsInstallationFile(const QString &realPath)
{
    const QString app = AppPath();
    if (app.isEmpty())
        return false;
    const QString folder = paths::resolve(app);
    QStringList roots{QFileInfo(folder).canonicalFilePath()};
    // The working folder reaches the installation through links of its own entries.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &entry : entries)
        if (entry.isSymLink())
            roots.append(entry.canonicalFilePath());
    for (const QString &root : std::as_const(roots)) {
        if (root.isEmpty())
            continue;
        if (realPath == root || realPath.startsWith(root.endsWith(u'/') ? root : root + u'/'))
            return true;
    }
    return false;
}

} // namespace nv::poster
