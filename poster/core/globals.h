#pragma once

#include "common/platform/inifile.h"

#include <QString>

namespace nv::poster {

// The editor's folder with a trailing backslash; every editor path is AppPath() + a relative path.
// Empty until setAppPath() runs during the editor's initialisation, and again after it ends.
const QString &AppPath();
void setAppPath(const QString &folder);

// Windows file attribute bits as ListFiles reports them.
enum FileAttribute : int {
    faReadOnly = 1,
    faHidden = 2,
    faSysFile = 4,
    faVolumeID = 8,
    faDirectory = 16,
    faArchive = 32,
    faAnyFile = 63
};

// Appends "name#" for each entry of `folder` (ending in a backslash) whose attribute bits are a
// subset of `mask`, in the order the file system lists them; names beginning with "." are
// skipped. A folder carries faDirectory, a file faArchive (as a freshly written file does), and
// an entry its owner cannot write faReadOnly.
void ListFiles(const QString &folder, int mask, QString &list);

// The attribute bits ListFiles gives one native path.
int fileAttributes(const QString &nativePath);

using nv::LeerCadenaIni;

} // namespace nv::poster
