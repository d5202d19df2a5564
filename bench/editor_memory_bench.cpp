// The editor's memory: the PSS of its whole process tree with the sample poster open, Muralis
// itself (on a display: QT_QPA_PLATFORM=xcb xvfb-run ..., with xdotool) beside the editor as the
// session helper sets it up; and over a long session that opens, edits and saves the poster in a
// loop (NV_BENCH_EDIT_SECONDS long, two minutes unless told; an hour: NV_BENCH_EDIT_SECONDS=3600),
// beside the same session without its insertion and a bare page of the engine doing the insertion
// (from the page's script world and from one of its own).
// This program maps none of the engine's libraries: the PSS it reads is not shared with it.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/headless.h"
#include "bench/pss.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

using nv::bench::waitFor;

const QString kInstallation = QStringLiteral(NV_POSTER_DIR);

QByteArray runSession(int seconds, const QString &kind = QStringLiteral("editor"))
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/nv_bench_editor_session"),
                {kInstallation, QString::number(seconds), kind});
    child.waitForFinished(seconds * 1000 + 120000);
    return child.readAllStandardOutput();
}

double printed(const QByteArray &out, const char *key)
{
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith(QByteArray(key) + ' '))
            return line.mid(qsizetype(qstrlen(key)) + 1).toDouble();
    return -1;
}

// The program from its sample installation, opening a copy of the sample poster given on its
// command line (0), beside the session helper's editor (1).
void BM_SamplePosterOpen(benchmark::State &state)
{
    const bool program = state.range(0) == 0;
    double total = 0;
    for (auto _ : state) {
        double kb = -1;
        if (program) {
            if (qgetenv("QT_QPA_PLATFORM") != "xcb") {
                state.SkipWithError("the program is measured on a display: QT_QPA_PLATFORM=xcb");
                break;
            }
            QTemporaryDir dir;
            const QString poster = dir.filePath(QStringLiteral("Ejemplo.muf"));
            QFile::copy(kInstallation + QStringLiteral("/Ejemplo.muf"), poster);
            QProcess muralis;
            muralis.start(kInstallation + QStringLiteral("/Muralis"), {poster});
            // The poster is open once its window bears its name (after the splash).
            const auto titled = [] {
                QProcess search;
                search.start(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("Ejemplo.muf")});
                return search.waitForFinished() && search.exitCode() == 0;
            };
            if (muralis.waitForStarted() && waitFor(titled, 60000))
                kb = double(nv::bench::settledPssKb(muralis.processId()));
            muralis.kill();
            muralis.waitForFinished();
        } else {
            kb = printed(runSession(0), "open_kb");
        }
        if (kb <= 0) {
            state.SkipWithError("the editor did not open the sample poster");
            break;
        }
        total += kb;
    }
    state.counters["pss_MB"] = total / 1024.0 / double(state.iterations());
    state.counters["goal_MB"] = 200;
    state.SetLabel(program ? "Muralis" : "session helper");
}

// The session's memory at its first report (after 10 s) and at its last, and its growth: of the
// tree's PSS, and of its private memory alone (PSS moves with what other programs share of the
// engine's code), as the slope of a line fitted through every report against the cycles done, so
// that the heaps' ups and downs between two reports do not count. 0: the editor's session; 1: the
// same without the insertion; 2: the bare engine's page loading the document and inserting the
// same paragraph from the page's script world, 3: from a world of its own, as the editor's
// script does.
void BM_EditingSession(benchmark::State &state)
{
    static const char *const kinds[] = {"editor", "noinsert", "bare", "isolated"};
    const char *kind = kinds[state.range(0)];
    const int seconds = qEnvironmentVariableIsSet("NV_BENCH_EDIT_SECONDS")
                            ? qEnvironmentVariableIntValue("NV_BENCH_EDIT_SECONDS") : 120;
    for (auto _ : state) {
        const QByteArray out = runSession(seconds, QString::fromLatin1(kind));
        QList<double> pss, anon, done;
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("at ")) {
                pss << line.split(' ').value(2).toDouble() / 1024.0;
                anon << line.split(' ').value(3).toDouble() / 1024.0;
                done << line.split(' ').value(4).toDouble();
            }
        const double cycles = printed(out, "cycles");
        if (pss.size() < 2 || cycles <= 0) {
            state.SkipWithError("the session did not run to its end");
            break;
        }
        state.counters["first_MB"] = pss.first();
        state.counters["last_MB"] = pss.last();
        state.counters["max_MB"] = *std::max_element(pss.begin(), pss.end());
        state.counters["growth_MB"] = pss.last() - pss.first();
        // Least squares: private MB against cycles done.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const double n = double(anon.size());
        for (qsizetype i = 0; i < anon.size(); ++i) {
            sx += done[i];
            sy += anon[i];
            sxx += done[i] * done[i];
            sxy += done[i] * anon[i];
        }
        const double slope = n * sxx - sx * sx > 0 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
        state.counters["private_kB_per_cycle"] = slope * 1024.0;
        state.counters["private_growth_MB"] = slope * (done.last() - done.first());
        state.counters["cycles"] = cycles;
        state.counters["seconds"] = seconds;
    }
    state.SetLabel(kind);
}

BENCHMARK(BM_SamplePosterOpen)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_EditingSession)->DenseRange(0, 3)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    QCoreApplication app(argc, argv);
    if (!QFileInfo::exists(kInstallation + QStringLiteral("/Ejemplo.muf"))) {
        std::fprintf(stderr, "the sample installation is missing: build the demo_muralis target\n");
        return 1;
    }
    return nv::bench::runBenchmarks(argc, argv);
}
