#include "common/platform/launch.h"

#include "common/platform/eventwait.h"
#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "common/platform/registry.h"
#include "common/platform/workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <QSocketNotifier>

#include <cerrno>
#include <optional>
#include <poll.h>
#include <sys/syscall.h>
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

namespace {

// The program and arguments of a command line. An unquoted program path may hold blanks: as
// Windows does, longer and longer prefixes are tried until one names a file.
std::optional<std::pair<QString, QStringList>> resolveCommandLine(const QString &command)
{
    QStringList parts = splitCommandLine(command);
    if (parts.isEmpty())
        return std::nullopt;
    const QString first = parts.takeFirst();
    QString program = programPath(first);
    if (!program.isEmpty())
        return std::pair{program, parts};
    const QString line = command.trimmed();
    if (line.startsWith(u'"'))
        return std::nullopt;
    for (qsizetype end = line.indexOf(u' ', first.size()); ; end = line.indexOf(u' ', end + 1)) {
        const QString candidate = end < 0 ? line : line.left(end);
        if (candidate.size() > first.size()) {
            const QString resolved = paths::resolve(candidate);
            if (QFileInfo(resolved).isFile()) {
                // The rest splits as arguments do; a placeholder stands for the program.
                QStringList rest = splitCommandLine(QStringLiteral("x ") + (end < 0 ? QString() : line.mid(end)));
                rest.removeFirst();
                return std::pair{resolved, rest};
            }
        }
        if (end < 0)
            return std::nullopt;
    }
}

// Opens a descriptor that becomes readable when the process ends (zombie or reaped), so a
// reused process id can never be mistaken for it. -1 with ESRCH when it is already gone.
int openProcess(qint64 pid)
{
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
}

} // namespace

bool TExecFile::start(const QString &command)
{
    const auto resolved = resolveCommandLine(command);
    if (!resolved) {
        m_lastError = ENOENT;
        return false;
    }
    return startProgram(resolved->first, resolved->second);
}

bool TExecFile::startProgram(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        m_lastError = program.isEmpty() ? ENOENT : EACCES;
        return false;
    }
    // Started detached, so that a program the caller stops waiting for keeps running. nice(1)
    // sets the priority and becomes the program, so its pid is the program's.
    const int nice = niceFor(Priority);
    qint64 pid = 0;
    if (!(nice ? startDetached(QStringLiteral("nice"),
                               QStringList{QStringLiteral("-n"), QString::number(nice), program} + arguments, &pid)
               : startDetached(program, arguments, &pid))) {
        m_lastError = ENOEXEC;
        return false;
    }
    m_lastError = 0;
    if (!Wait)
        return true;
    const int fd = openProcess(pid);
    if (fd < 0)
        return true; // already gone
    if (WaitStyle == wSuspend) {
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        ::close(fd);
        return true;
    }
    // Waiting keeps the caller's windows working. A request to quit ends this wait too; the
    // program is left running and the caller returns into a loop that is ending.
    {
        EventWait wait;
        QSocketNotifier ended(qintptr(fd), QSocketNotifier::Read);
        wait.endOn(&ended, &QSocketNotifier::activated);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) == 0)
            wait.run();
    }
    ::close(fd);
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
        const QString document = paths::resolve(commandLine.trimmed());
        m_associated = associatedCommand(document);
        if (m_associated.isEmpty())
            return fail(ENOENT);
        // The document is one argument, however many blanks its path has.
        if (auto program = resolveCommandLine(m_associated)) {
            QStringList parameterList = splitCommandLine(QStringLiteral("x ") + parameters);
            parameterList.removeFirst();
            if (startProgram(program->first, program->second << document << parameterList))
                return true;
        }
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
    // The browser's own command, then the file as one argument, through the resolver.
    auto browser = resolveCommandLine(browserCommandFor(open, QString()).trimmed());
    const QString target = file.contains(QStringLiteral("://")) ? file : paths::resolve(file);
    if (!browser || !startDetached(browser->first, browser->second << target))
        throw Error(QStringLiteral("Imposible ejecutar el navegador de Internet"));
}

bool ShellOpen(const QString &path)
{
    const QString file = paths::resolve(path);
    const QString command = associatedCommand(file);
    if (command.isEmpty()) {
        // Nothing is associated with the file's type: xdg-open's last resort is a web browser.
        // Without one it would fail in silence, so the caller hears false instead.
        bool browser = !qEnvironmentVariableIsEmpty("BROWSER");
        for (const char *name : {"x-www-browser", "www-browser", "firefox", "firefox-esr", "chromium",
                                 "google-chrome", "epiphany", "konqueror", "falkon"})
            browser = browser || !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
        return browser && startDetached(QStringLiteral("xdg-open"), {file});
    }
    auto program = resolveCommandLine(command);
    return program && startDetached(program->first, program->second << file);
}

namespace {
QHash<QByteArray, std::optional<QByteArray>> &ownVariables()
{
    static QHash<QByteArray, std::optional<QByteArray>> before;
    return before;
}
} // namespace

void setOwnEnvironmentVariable(const char *name, const QByteArray &value)
{
    auto &before = ownVariables();
    if (!before.contains(name))
        before.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    qputenv(name, value);
}

QProcessEnvironment startedProgramEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const auto &before = ownVariables();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString name = QString::fromLocal8Bit(it.key());
        if (it.value())
            env.insert(name, QString::fromLocal8Bit(*it.value()));
        else
            env.remove(name);
    }
    return env;
}

bool startDetached(const QString &program, const QStringList &arguments, qint64 *pid)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(startedProgramEnvironment());
    return process.startDetached(pid);
}

} // namespace nv
