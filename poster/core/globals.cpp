/*
 * Keeps the editor's base folder in one process-wide string and turns POSIX directory entries into
 * Windows attribute bits, by which ListFiles filters.
 */
#include "poster/core/globals.h"

#include "common/platform/paths.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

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

int fileAttributes(const QString &nativePath)
{
    struct stat st;
    if (::stat(QFile::encodeName(nativePath).constData(), &st) != 0)
        return 0;
    // Whatever is not a folder counts as faArchive, so a writable file gives 32 and one its owner
    // cannot write gives 33.
    int attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    if (!(st.st_mode & S_IWUSR))
        attr |= faReadOnly;
    return attr;
}

void ListFiles(const QString &folder, int mask, QString &list)
{
    const QString dir = paths::resolve(folder);
    DIR *d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return;
    // readdir's own order is the order the file system reports.
    while (dirent *e = ::readdir(d)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name.startsWith(u'.'))
            continue;
        const int attr = fileAttributes(dir + u'/' + name);
        // Any bit outside the mask rejects the entry: mask 16 takes a writable folder (16) but not
        // a read-only one (17).
        if ((attr & ~mask) == 0)
            list += name + u'#';
    }
    ::closedir(d);
}

} // namespace nv::poster
