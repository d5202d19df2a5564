#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace nv::test {

// A temporary folder that tests fill with files (content folders, INI files, containers).
class TempTree
{
public:
    TempTree();

    // Native path of a relative path ("/" separated) below the root; the root without one.
    QString path(const QString &relative = QString()) const;
    // The root with a trailing backslash, as the programs spell folders.
    QString folder() const;

    // Writes a file, creating its folders; returns its native path.
    QString write(const QString &relative, const QByteArray &bytes) const;
    // Writes an INI file given as text lines joined with CR LF (Windows-1252 bytes as given).
    QString writeIni(const QString &relative, std::initializer_list<const char *> lines) const;
    QString mkdir(const QString &relative) const;
    QByteArray read(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

// Sets an environment variable for the lifetime of the object; restores it after.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QString &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QByteArray m_name;
    std::optional<QByteArray> m_old;
};

// Changes the current folder for the lifetime of the object.
class ScopedCurrentDir
{
public:
    explicit ScopedCurrentDir(const QString &dir);
    ~ScopedCurrentDir();
    ScopedCurrentDir(const ScopedCurrentDir &) = delete;
    ScopedCurrentDir &operator=(const ScopedCurrentDir &) = delete;

private:
    QString m_old;
};

// Makes a folder unwritable for the lifetime of the object, for root too (the immutable flag,
// since root ignores permission bits); `active()` is false where that cannot be done.
class WriteProtected
{
public:
    explicit WriteProtected(const QString &dir);
    ~WriteProtected();
    WriteProtected(const WriteProtected &) = delete;
    WriteProtected &operator=(const WriteProtected &) = delete;
    bool active() const { return m_active; }

private:
    QString m_dir;
    bool m_immutable = false;
    bool m_active = false;
};

// Makes every write of this process past `bytes` fail as on a full disk, for the object's life.
class FullDisk
{
public:
    explicit FullDisk(qint64 bytes = 64 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    quint64 m_oldCur = 0, m_oldMax = 0;
    void (*m_oldHandler)(int) = nullptr;
};

// Runs the event loop until `ready` holds or `ms` pass; whether it holds. (QTest's QTRY macros
// report to QTest, not to GoogleTest, so the tests wait with this.)
bool waitUntil(const std::function<bool()> &ready, int ms = 10000);

// A program (a shell script) that writes its arguments to "<itself>.args" and its nice value to
// "<itself>.nice", after an optional pause; returns its native path.
QString recorder(const TempTree &tree, const QString &relative, double pause = 0);
// The file's bytes once it exists and is not empty (waiting with the event loop running, at most
// `ms`); empty when it never came.
QByteArray waitForFile(const QString &path, int ms = 10000);

// Files of a folder below the source tree's tests/data.
QString dataPath(const QString &relative);

} // namespace nv::test
