/*
 * Supplies scratch folders, temporary changes to process state, and waiting helpers for tests. The
 * scoped classes save the old state in their constructor and put it back in their destructor, so
 * nested ones unwind in reverse order. The environment, the current folder and the file size limit
 * belong to the whole process, so other threads see those changes too. Waiting goes through one
 * polling loop that keeps Qt events moving.
 */
#include "tests/support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace nv::test {

TempTree::TempTree()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempTree::path(const QString &relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
}

QString TempTree::folder() const
{
    return m_dir.path() + u'\\';
}

// Missing parent folders are created first, since opening a file does not do that. An existing
// file is replaced, and a failure throws so that a test does not go on with incomplete input.
QString TempTree::write(const QString &relative, const QByteArray &bytes) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
    return p;
}

QString TempTree::writeIni(const QString &relative, std::initializer_list<const char *> lines) const
{
    QByteArray bytes;
    // The last line gets its CR LF too; an empty list writes an empty file.
    for (const char *l : lines)
        bytes += QByteArray(l) + "\r\n";
    return write(relative, bytes);
}

QString TempTree::mkdir(const QString &relative) const
{
    const QString p = path(relative);
    QDir().mkpath(p);
    return p;
}

// A file that cannot be opened and an empty one both give an empty result.
QByteArray TempTree::read(const QString &relative) const
{
    QFile f(path(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

ScopedEnv::ScopedEnv(const char *name, const QString &value) : m_name(name)
{
    // A variable that is set but empty differs from one that is not set: the first is restored as
    // empty, the second is removed again.
    if (qEnvironmentVariableIsSet(name))
        m_old = qgetenv(name);
    qputenv(name, value.toLocal8Bit());
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        qputenv(m_name.constData(), *m_old);
    else
        qunsetenv(m_name.constData());
}

ScopedCurrentDir::ScopedCurrentDir(const QString &dir) : m_old(QDir::currentPath())
{
    QDir::setCurrent(dir);
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    QDir::setCurrent(m_old);
}

// Other users lose the write bit but keep read and execute, so the folder can still be listed and
// entered. For root, success depends on chattr, which not every file system supports.
WriteProtected::WriteProtected(const QString &dir) : m_dir(dir)
{
    if (::geteuid() == 0) {
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), dir}) == 0;
        m_active = m_immutable;
    } else {
        m_active = QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    }
}

// This has to run before the folder is deleted, so declare the object after the TempTree that owns
// the folder.
WriteProtected::~WriteProtected()
{
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_dir});
    else if (m_active)
        QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

FullDisk::FullDisk(qint64 bytes)
{
    struct rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    m_oldCur = old.rlim_cur;
    m_oldMax = old.rlim_max;
    // Passing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error. This comes before the limit is lowered.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops; an unprivileged process could not raise a lowered hard limit
    // again. The limit applies to each file's size, not to the total written.
    small.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &small);
}

FullDisk::~FullDisk()
{
    struct rlimit old;
    old.rlim_cur = m_oldCur;
    old.rlim_max = m_oldMax;
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Restored after the limit, so the old handler is not in force while the small limit still is.
    std::signal(SIGXFSZ, m_oldHandler);
}

bool waitUntil(const std::function<bool()> &ready, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() alone can leave deleteLater() objects waiting, so their deletion is
        // delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

QString recorder(const TempTree &tree, const QString &relative, double pause)
{
    // The pause comes first, so neither file appears before it ends. Field 19 of /proc/<pid>/stat
    // is the nice value, and `$$` is the script's own process. The arguments are written before
    // the nice value.
    const QString path = tree.write(
        relative, "#!/bin/sh\nsleep " + QByteArray::number(pause) +
                      "\necho \"$@\" > \"$0.args\"\ncut -d' ' -f19 /proc/$$/stat > \"$0.nice\"\n");
    // write() creates a plain file; without the execute bit it could not be started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray waitForFile(const QString &path, int ms)
{
    // The shell creates the output file before it writes into it, so existence alone would be too
    // early.
    waitUntil([&] { return QFile::exists(path) && QFile(path).size() > 0; }, ms);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString dataPath(const QString &relative)
{
    return QStringLiteral(NV_SOURCE_DIR "/tests/data/") + relative;
}

} // namespace nv::test
