#pragma once

#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QFile>
#include <QProcessEnvironment>
#include <QTimer>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <unistd.h>

namespace nv::bench {

// Benchmarks run without a display unless told otherwise; as root the web engine needs its
// sandbox off.
inline void headlessDefaults()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
}

// The environment as the benchmark found it (after headlessDefaults), before a web engine set-up
// added to it: what child processes that set up an engine of their own start from. Call it
// once before that set-up.
inline QProcessEnvironment &originalEnvironment()
{
    static QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    return env;
}

// Runs the event loop until `ready` holds, at most `ms`; whether it holds.
inline bool waitFor(const std::function<bool()> &ready, int ms = 30000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return ready();
}

// A process and all its descendants, from the kernel's list of processes.
inline QList<qint64> processTree(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        children[fields.value(1).toLongLong()].append(pid);
    }
    QList<qint64> tree, todo{root};
    while (!todo.isEmpty()) {
        const qint64 pid = todo.takeLast();
        tree.append(pid);
        todo += children.value(pid);
    }
    return tree;
}

// Seconds since this process started, from the kernel's record of its start.
inline double secondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    stat.open(QIODevice::ReadOnly);
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started;
}

// The console's report, remembering whether a benchmark could not run: such a run fails (its
// error row alone would pass for a result).
class FailingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            failed = failed || r.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed = false;
};

inline int runBenchmarks(int &argc, char **argv, FailingReporter *reporter = nullptr)
{
    benchmark::Initialize(&argc, argv);
    FailingReporter own;
    FailingReporter *r = reporter ? reporter : &own;
    benchmark::RunSpecifiedBenchmarks(r);
    benchmark::Shutdown();
    return r->failed ? 1 : 0;
}

} // namespace nv::bench
