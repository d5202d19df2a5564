#include "common/platform/launch.h"

#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "common/platform/registry.h"
#include "common/platform/workbook.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <QTimer>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace nv {

QStringList splitCommandLine(const QString &cmd)
{
    QStringList args;
    qsizetype i = 0;
    const qsizetype n = cmd.size();
    auto isBlank = [&](qsizetype k) { return cmd[k] == u' ' || cmd[k] == u'\t'; };

    // The program name: no escapes, quotes only group.
    while (i < n && isBlank(i))
        ++i;
    if (i >= n)
        return args;
    QString program;
    if (cmd[i] == u'"') {
        ++i;
        while (i < n && cmd[i] != u'"')
            program += cmd[i++];
        if (i < n)
            ++i;
    } else {
        while (i < n && !isBlank(i))
            program += cmd[i++];
    }
    args << program;

    for (;;) {
        while (i < n && isBlank(i))
            ++i;
        if (i >= n)
            break;
        QString arg;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(i))) {
            if (cmd[i] == u'\\') {
                qsizetype slashes = 0;
                while (i < n && cmd[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && cmd[i] == u'"') {
                    arg += QString(slashes / 2, u'\\');
                    if (slashes % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg += QString(slashes, u'\\');
                }
            } else if (cmd[i] == u'"') {
                if (quoted && i + 1 < n && cmd[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += cmd[i++];
            }
        }
        args << arg;
    }
    return args;
}

namespace {

// The program of a split command line: through the resolver when it names a file that exists,
// else a bare name for the search path.
QString programPath(const QString &spelled)
{
    const QString resolved = paths::resolve(spelled);
    if (QFileInfo(resolved).isFile())
        return resolved;
    if (!spelled.contains(u'\\') && !spelled.contains(u'/')) {
        const QString found = QStandardPaths::findExecutable(spelled);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

int niceFor(TPriorityClass p)
{
    switch (p) {
    case pcIdle:
        return 19;
    case pcHigh:
        return -10;
    case pcRealTime:
        return -20;
    case pcNormal:
        break;
    }
    return 0;
}

} // namespace

TExecFile::TExecFile(QObject *parent) : QObject(parent) {}

bool TExecFile::fail(int error)
{
    m_lastError = error;
    if (OnFail)
        OnFail();
    return false;
}

bool TExecFile::start(const QString &command)
{
    QStringList parts = splitCommandLine(command);
    if (parts.isEmpty())
        return false;
    const QString program = programPath(parts.takeFirst());
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        m_lastError = program.isEmpty() ? ENOENT : EACCES;
        return false;
    }
    QProcess process;
    if (const int nice = niceFor(Priority)) {
        // nice(1) sets the priority and becomes the program, so its pid is the program's.
        process.setProgram(QStringLiteral("nice"));
        process.setArguments(QStringList{QStringLiteral("-n"), QString::number(nice), program} + parts);
    } else {
        process.setProgram(program);
        process.setArguments(parts);
    }
    // Started detached, so that a program the caller stops waiting for keeps running.
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        m_lastError = ENOEXEC;
        return false;
    }
    m_lastError = 0;
    if (!Wait)
        return true;
    // Ended once gone, or a zombie nobody has reaped yet (as under a minimal init).
    auto running = [pid] {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return false;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close < 0 || close + 2 >= line.size() || line[close + 2] != 'Z';
    };
    if (WaitStyle == wSuspend) {
        while (running())
            ::usleep(10000);
        return true;
    }
    // Waiting keeps the caller's windows working. A request to quit ends this wait too; the
    // program is left running and the caller returns into a loop that is ending.
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!running())
            loop.quit();
    });
    poll.start(10);
    if (running())
        loop.exec();
    return true;
}

namespace {

// The open command of the program the desktop associates with a document's type, cut before
// its file placeholder; empty when there is none.
QString associatedCommand(const QString &nativeFile)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), nativeFile});
    if (!query.waitForFinished(5000) || query.exitCode() != 0)
        return QString();
    const QString exec = desktopEntryExec(
        defaultApplicationFor(QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed()));
    if (exec.isEmpty())
        return QString();
    return browserCommandFor(DesktopRegistry::execToOpenCommand(exec), QString()).trimmed();
}

} // namespace

bool TExecFile::Execute()
{
    const QString commandLine = CommandLine.left(255);
    const QString parameters = Parameters.left(255);
    if (start(commandLine + u' ' + parameters))
        return true;
    if (Associate) {
        // The program associated with the command line as a document.
        m_associated = associatedCommand(paths::resolve(commandLine));
        if (m_associated.isEmpty())
            return fail(ENOENT);
        if (start(m_associated + u' ' + commandLine + u' ' + parameters))
            return true;
    }
    return fail(m_lastError ? m_lastError : ENOEXEC);
}

bool RunProgram(const QString &commandLine, const QString &parameters, bool wait)
{
    TExecFile exec;
    exec.Parameters = parameters.left(255);
    exec.CommandLine = commandLine.left(255);
    exec.Wait = wait;
    return exec.Execute();
}

std::pair<int, QString> ReadDefaultRegValue(const Registry &registry, RegRoot root, const QString &key)
{
    const auto value = registry.read(root, key, QString());
    if (!value)
        return {2, QString()};
    return {0, value->left(260)};
}

QString browserCommandFor(const QString &openCommand, const QString &file)
{
    QString command = openCommand;
    qsizetype at = command.indexOf(QStringLiteral("\"%1\""));
    if (at < 0)
        at = command.indexOf(QStringLiteral("%1"));
    if (at >= 0) {
        command.truncate(at);
        while (command.endsWith(u' '))
            command.chop(1);
    }
    return command + u' ' + file;
}

void OpenWithBrowser(const Registry &registry, const QString &file, int)
{
    const auto [typeError, type] = ReadDefaultRegValue(registry, RegRoot::ClassesRoot, QStringLiteral(".htm"));
    if (typeError != 0)
        return;
    const auto [openError, open] =
        ReadDefaultRegValue(registry, RegRoot::ClassesRoot, type + QStringLiteral("\\shell\\open\\command"));
    if (openError != 0)
        return;
    QStringList parts = splitCommandLine(browserCommandFor(open, file));
    const QString program = parts.isEmpty() ? QString() : programPath(parts.takeFirst());
    if (program.isEmpty() || !QProcess::startDetached(program, parts))
        throw Error(QStringLiteral("Imposible ejecutar el navegador de Internet"));
}

bool ShellOpen(const QString &path)
{
    const QString file = paths::resolve(path);
    const QString command = associatedCommand(file);
    if (command.isEmpty())
        return QProcess::startDetached(QStringLiteral("xdg-open"), {file});
    QStringList parts = splitCommandLine(command);
    const QString program = programPath(parts.takeFirst());
    return !program.isEmpty() && QProcess::startDetached(program, parts << file);
}

} // namespace nv
