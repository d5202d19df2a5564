#pragma once

#include "bench/headless.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>

namespace nv::bench {

// One field of a process's memory accounting (smaps_rollup), in kB: "Pss" (its share of
// everything it maps) or "Pss_Anon" (its share of memory backed by no file: heaps, not code).
inline qint64 rollupKb(qint64 pid, const char *field = "Pss")
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &l : rollup.readAll().split('\n'))
        if (l.startsWith(key))
            return l.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// PSS in kB of one process, from the kernel's accounting.
inline qint64 pssKb(qint64 pid)
{
    return rollupKb(pid);
}

// The same field summed over a process and all its descendants.
inline qint64 treePssKb(qint64 root, const char *field = "Pss")
{
    qint64 total = 0;
    for (const qint64 pid : processTree(root))
        total += rollupKb(pid, field);
    return total;
}

// The tree's PSS once it has settled: three seconds of samples within 1 MB of each other (at
// most a minute).
inline qint64 settledPssKb(qint64 root)
{
    QList<qint64> samples;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
        samples << treePssKb(root);
        if (samples.size() >= 6) {
            const QList<qint64> last = samples.mid(samples.size() - 6);
            if (*std::max_element(last.begin(), last.end()) - *std::min_element(last.begin(), last.end()) < 1024)
                break;
        }
    }
    return samples.isEmpty() ? 0 : samples.last();
}

} // namespace nv::bench
