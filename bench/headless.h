#pragma once

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <functional>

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

inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace nv::bench
