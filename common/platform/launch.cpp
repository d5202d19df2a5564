#include "common/platform/launch.h"

#include "common/platform/paths.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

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

bool RunProgram(const QString &commandLine, const QString &parameters, bool wait)
{
    const QStringList parts =
        splitCommandLine(commandLine.left(255) + u' ' + parameters.left(255));
    if (parts.isEmpty() || parts.front().isEmpty())
        return false;
    QString program = paths::resolve(parts.front());
    if (!QFileInfo::exists(program) && !parts.front().contains(u'\\') &&
        !parts.front().contains(u'/'))
        program = parts.front(); // a bare name is looked up on the search path
    const QStringList args = parts.mid(1);
    if (!wait)
        return QProcess::startDetached(program, args);

    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    process.start(program, args);
    if (!process.waitForStarted(-1))
        return false;
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    return true;
}

} // namespace nv
