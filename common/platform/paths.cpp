/*
 * Turns paths in Windows spelling into native ones and does the basic file work on the result.
 * resolve() is the centre: it picks a root, folds the components as text, then walks them down the
 * disk to find the spelling that exists. The file operations call it on their arguments, so
 * callers pass paths unresolved. The name-part functions work on the text alone, share
 * lastFolderEnd() and never look at the disk.
 */
#include "common/platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace nv::paths {
namespace {

bool isSep(QChar c)
{
    return c == u'\\' || c == u'/';
}

// Only ASCII letters count, since the letter becomes one byte of an environment variable's name.
bool hasDrive(const QString &p)
{
    return p.size() >= 2 && p[1] == u':' && p[0].isLetter() && p[0].unicode() < 128;
}

QString driveRoot(QChar letter)
{
    // Upper-cased, so "c:" and "C:" both read NV_DRIVE_C.
    const QByteArray var = "NV_DRIVE_" + QByteArray(1, static_cast<char>(letter.toUpper().unicode()));
    const QString mapped = qEnvironmentVariable(var.constData());
    return mapped.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(mapped);
}

// lstat does not follow links, so a dangling link counts as present here and keeps its name, while
// fileExists() answers false for it.
bool lexists(const QString &native)
{
    struct stat st;
    return ::lstat(QFile::encodeName(native).constData(), &st) == 0;
}

QString join(const QString &dir, const QString &name)
{
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

// The entry of `dir` that matches `name` without regard to case, or an empty string.
QString findCaseVariant(const QString &dir, const QString &name)
{
    // Only the matches are compared in byte order; a large folder is scanned once.
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QString best;
    QByteArray bestBytes;
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray bytes = e.toUtf8();
        // The lowest bytes win, so the answer does not hang on the order the folder lists its
        // entries: "README" beats "Readme" because E (0x45) is below e (0x65).
        if (best.isNull() || bytes < bestBytes) {
            best = e;
            bestBytes = bytes;
        }
    }
    return best;
}

} // namespace

// With NV_DRIVE_C set to /srv/c, "C:\Docs\..\a.txt" gets the root /srv/c, folds to the single part
// "a.txt" and gives /srv/c/a.txt, or an existing /srv/c/A.TXT when the exact name is missing.
QString resolve(const QString &path)
{
    QString rest = path;
    QString root;
    if (hasDrive(rest)) {
        root = driveRoot(rest[0]);
        // Drives have no current folder of their own: "C:a.txt" gives the same result as
        // "C:\a.txt".
        rest = rest.mid(2);
    } else if (!rest.isEmpty() && isSep(rest[0])) {
        root = QStringLiteral("/");
    } else {
        // Relative: folded against the current folder's own components, so ".." climbs out of it.
        root = QStringLiteral("/");
        rest = QDir::currentPath() + u'/' + rest;
    }

    QStringList parts;
    qsizetype start = 0;
    // Runs one step past the last character so that the final component is closed too: "a\b" is
    // cut at 1 and at 3.
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || isSep(rest[i])) {
            const QString comp = rest.mid(start, i - start);
            start = i + 1;
            if (comp.isEmpty() || comp == u".")
                continue;
            if (comp == u"..") {
                // A ".." with nothing left to remove is dropped, so folding cannot climb above the
                // root, mapped drive folders included.
                if (!parts.isEmpty())
                    parts.removeLast();
                continue;
            }
            parts.append(comp);
        }
    }

    // Grown in place: a path of millions of components costs time in proportion to its length.
    QString out = root;
    bool existing = lexists(root);
    const auto append = [&out](const QString &name) {
        if (!out.endsWith(u'/'))
            out += u'/';
        out += name;
    };
    for (const QString &comp : std::as_const(parts)) {
        if (existing) {
            const QString exact = join(out, comp);
            if (lexists(exact)) {
                out = exact;
                continue;
            }
            const QString variant = findCaseVariant(out, comp);
            if (!variant.isEmpty()) {
                append(variant);
                continue;
            }
            // Nothing can exist below a missing component, so the disk is not asked again and the
            // rest keeps its spelling.
            existing = false;
        }
        append(comp);
    }
    return out;
}

bool fileExists(const QString &path)
{
    const QFileInfo fi(resolve(path));
    return fi.exists() && !fi.isDir();
}

bool directoryExists(const QString &path)
{
    return QFileInfo(resolve(path)).isDir();
}

bool exists(const QString &path)
{
    return QFileInfo::exists(resolve(path));
}

bool makeDirectories(const QString &path)
{
    return QDir().mkpath(resolve(path));
}

bool copyFile(const QString &source, const QString &target, bool failIfExists)
{
    const QString from = resolve(source);
    const QString to = resolve(target);
    if (failIfExists && QFileInfo::exists(to))
        return false;
    QFile in(from);
    // The source is opened first, so a missing one fails before anything is created beside the
    // target.
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buf[1 << 16];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        // A short write, as on a full disk, counts as failure and leaves the target as it was.
        if (out.write(buf, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

bool deleteFile(const QString &path)
{
    return QFile::remove(resolve(path));
}

namespace {
// The index of the last separator, or of a colon in second place; -1 without either. Callers add
// 1, so for "b.txt" the name is the whole text and the folder part is empty.
qsizetype lastFolderEnd(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSep(path[i]) || (i == 1 && path[i] == u':'))
            return i;
    return -1;
}
} // namespace

QString extractFileName(const QString &path)
{
    return path.mid(lastFolderEnd(path) + 1);
}

QString extractFilePath(const QString &path)
{
    return path.left(lastFolderEnd(path) + 1);
}

QString extractFileDir(const QString &path)
{
    const qsizetype i = lastFolderEnd(path);
    // The separator is dropped unless it stands for a root: "C:\A\b.txt" gives "C:\A", but
    // "C:\b.txt" keeps "C:\" and "\b.txt" keeps "\". For "C:b.txt" the end is the colon, which
    // stays.
    if (i > 0 && isSep(path[i]) && path[i - 1] != u':' && i != 0)
        return path.left(i);
    return path.left(i + 1);
}

QString extractFileExt(const QString &path)
{
    const qsizetype folderEnd = lastFolderEnd(path);
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot inside a folder name is no extension: in "C:\v1.2\readme" the dot is at 5 and the
    // folder ends at 7.
    return dot > folderEnd ? path.mid(dot) : QString();
}

QString changeFileExt(const QString &path, const QString &ext)
{
    const qsizetype folderEnd = lastFolderEnd(path);
    const qsizetype dot = path.lastIndexOf(u'.');
    // Only the last extension is replaced: "a.tar.gz" with ".txt" gives "a.tar.txt". A name
    // without one just gains `ext`.
    return (dot > folderEnd ? path.left(dot) : path) + ext;
}

QString executablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object Qt cannot name the program, so the kernel's link to it is
    // followed instead.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString executableFolder()
{
    QString dir = QFileInfo(executablePath()).absolutePath();
    if (!dir.endsWith(u'/'))
        dir += u'\\';
    return dir;
}

QString installedDataFolder(const QString &name)
{
#ifdef NV_DATA_FROM_PROGRAMS
    const QString folder = QDir::cleanPath(QFileInfo(executablePath()).absolutePath() + u'/' +
                                           QStringLiteral(NV_DATA_FROM_PROGRAMS) + u'/' + name);
    if (QFileInfo(folder).isDir())
        return folder + u'/';
#else
    Q_UNUSED(name)
#endif
    return QString();
}

QString windowsDirectory()
{
    const QString env = qEnvironmentVariable("WINDIR");
    // WINDIR may use a drive letter or any letter case. The fallback folder is only named here,
    // not created.
    if (!env.isEmpty())
        return resolve(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/nvwindows");
}

QString systemDirectory()
{
    // Resolved again so that an existing "System32" is found under its own spelling.
    return resolve(windowsDirectory() + QStringLiteral("/system32"));
}

} // namespace nv::paths
