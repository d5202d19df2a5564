#pragma once

// A folder for the few inputs that must reach real files: in memory-backed /dev/shm where the
// system has it, so no input waits for a disk.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace nv::fuzz {

inline const QString &scratchFolder()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/nvfuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/nvfuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

// Every entry below `folder` (recursively) is a plain file directly inside it, and nothing
// else appeared beside it in its parent.
inline void requireOnlyFilesInside(const QString &folder)
{
    const QDir dir(folder);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!fi.isFile() || fi.isSymLink() || fi.canonicalPath() != QFileInfo(folder).canonicalFilePath())
            std::abort();
    QDir parent(folder);
    parent.cdUp();
    if (parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) !=
        QStringList{QFileInfo(folder).fileName()})
        std::abort();
}

} // namespace nv::fuzz
