#pragma once

#include <QString>

#include <functional>

namespace nv::poster {

// Whether this user may create files in `folder` (a read-only mount says no, even to root).
bool folderWritable(const QString &folder);

// The editor's AppPath. Its installation is `exeFolder` when that holds DAT (a disc, a copied
// disc, the build tree), otherwise `installedData` (a package's data folder), otherwise
// `exeFolder` as it is. A writable folder beside the executable is used as it is; otherwise
// AppPath is `userFolder`, prepared to reach the installation (PrepareUserFolder). Should that
// fail, the installation itself is returned and the editor's own writes report the failure.
QString LocateAppPath(const QString &exeFolder, const QString &installedData,
                      const QString &userFolder,
                      const std::function<bool(const QString &)> &writable = folderWritable);

// Makes `userFolder` a working AppPath over the read-only `installation`: each entry of the
// installation gets a symbolic link of the same name, except the folders and settings the editor
// writes (Temp, Usuario, SETTINGS.INI: an installation's SETTINGS.INI is copied once, writable)
// and the program. A link made here is repointed when the installation moved and removed when its
// target is gone; whatever else the user keeps there (files, folders, links of their own) stays.
bool PrepareUserFolder(const QString &installation, const QString &userFolder);

// Why the editor cannot work in `appPath` (it cannot write there, so nothing could be opened or
// saved), in Spanish, naming `userFolder` where that is the folder it tried to make; empty when
// it can.
QString AppPathFailure(const QString &appPath, const QString &userFolder,
                       const std::function<bool(const QString &)> &writable = folderWritable);

// The per-user AppPath: "Muralis" below the XDG data home, with a trailing separator.
QString userAppFolder();

} // namespace nv::poster

namespace nv::poster {

// Whether a file's real path lies in the editor's working folder or in what its links lead to
// (the installation): the style sheets and pages a document may name besides its pictures.
bool IsInstallationFile(const QString &realPath);

} // namespace nv::poster
