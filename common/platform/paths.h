#pragma once

#include <QString>

// Paths as the programs spell them: "\" or "/" separate, any letter case, drive letters.
// Every file-system access goes through resolve(); what leaves the program is a native path.
namespace nv::paths {

// The native path of `path`. Drive letter X: maps to the folder in the environment variable
// NV_DRIVE_X, or to "/" without it; a path without a root is relative to the current folder.
// Each existing component is matched without regard to case: an exact match wins, otherwise the
// first match in byte order of the names. "." and ".." fold lexically, empty components vanish.
// Components that do not exist are kept as spelled, so creating through the result reuses every
// existing case variant of the folders above.
QString resolve(const QString &path);

bool fileExists(const QString &path);      // an existing file (not a folder)
bool directoryExists(const QString &path); // an existing folder
bool exists(const QString &path);

// Creates the folder and any missing parents, reusing existing case variants.
bool makeDirectories(const QString &path);

// Copies a file. With failIfExists an existing target is left alone and the copy fails.
// The target is written beside itself and renamed into place, so it is never half written.
bool copyFile(const QString &source, const QString &target, bool failIfExists);
bool deleteFile(const QString &path);

// Name parts; "\", "/" and a drive's ":" all end a folder part.
QString extractFileName(const QString &path);  // 'C:\A\b.txt' -> 'b.txt'
QString extractFilePath(const QString &path);  // 'C:\A\b.txt' -> 'C:\A\'
QString extractFileDir(const QString &path);   // 'C:\A\b.txt' -> 'C:\A'
QString extractFileExt(const QString &path);   // 'C:\A\b.txt' -> '.txt'; '' without one
QString changeFileExt(const QString &path, const QString &ext); // ext with its dot, or ''

// The running program's file and its folder; the folder ends with a backslash, as the programs
// compose paths by appending a relative one.
QString executablePath();
QString executableFolder();

// An installed program's shared data: the folder `name` in the data folder that the install rules
// place relative to the programs' folder (<prefix>/share/nvsuite beside <prefix>/lib/nvsuite),
// with a trailing backslash; empty when the program does not run from such an installation.
QString installedDataFolder(const QString &name);

// The Windows directory: the folder named by WINDIR, otherwise <data home>/nvwindows. It holds
// profile files named without a folder. Returned without a trailing separator.
QString windowsDirectory();
// The system folder: "system32" below the Windows directory, without a trailing separator.
QString systemDirectory();

} // namespace nv::paths
