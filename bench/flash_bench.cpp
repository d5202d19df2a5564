// Time from creating a movie control to the movie's first command, and to its first frame on
// screen. The goals: a screen's movie shows its first frame before the screen's 800 ms
// transition ends; the first movie of a run (the intro) within the 2000 ms opening transition.
#include "common/html/contentscheme.h"
#include "common/html/releasefree.h"
#include "player/shell/flashmovie.h"
#include "tools/swf/swfwriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QProcess>
#include <QTimer>

#include <cstdio>

#include "bench/headless.h"

#include <benchmark/benchmark.h>

namespace {

QString menuMovie(QTemporaryDir &dir)
{
    nv::swf::Movie movie(QSize(800, 600), QColor(128, 0, 0), 12, 1);
    for (int i = 0; i < 8; ++i) {
        nv::swf::Button b;
        b.rect = QRect(300, 60 + i * 60, 200, 48);
        b.up = nv::swf::textPicture(QStringLiteral("Opción %1").arg(i + 1), b.rect.size(), QColor(30, 110, 150), Qt::white);
        b.onRelease = {nv::swf::Action::fscommand(QStringLiteral("PANTALLA"), QString::number(i))};
        movie.addButton(b);
    }
    movie.addFrameActions(1, {nv::swf::Action::fscommand(QStringLiteral("LISTO"), QString()), nv::swf::Action::stop()});
    const QString path = dir.filePath(QStringLiteral("menu.swf"));
    movie.save(path);
    return path;
}

// Time passes between screens: give the spare player the time a reader gives it.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds from making a control on `screen` to its movie's first frame or first command.
qint64 createAndWait(QWidget &screen, const QString &movie, bool toFirstFrame)
{
    QElapsedTimer t;
    t.start();
    auto *flash = new nv::player::TShockNorvaleFlash(&screen);
    flash->setGeometry(0, 0, 800, 600);
    flash->show();
    QEventLoop loop;
    if (toFirstFrame)
        QObject::connect(flash, &nv::player::TShockNorvaleFlash::firstFrame, &loop, &QEventLoop::quit);
    else
        QObject::connect(flash, &nv::player::TShockNorvaleFlash::FSCommand, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    flash->setMovie(movie);
    loop.exec();
    const qint64 ms = t.elapsed();
    delete flash;
    return ms;
}

void measure(benchmark::State &state, bool toFirstFrame, bool warm)
{
    QTemporaryDir dir;
    const QString movie = menuMovie(dir);
    QWidget screen;
    screen.resize(800, 600);
    screen.show();
    for (auto _ : state) {
        if (warm) {
            nv::player::TShockNorvaleFlash::warmUp();
            idle(3000);
        }
        state.SetIterationTime(double(createAndWait(screen, movie, toFirstFrame)) / 1000.0);
    }
}

// Cold: each iteration is a new process whose first control starts the engine, as the player's
// intro does; the player's engine set-up (0) beside the engine as the other programs set it up (1).
void BM_ColdCreateToFirstCommand(benchmark::State &state)
{
    const char *engine = state.range(0) == 0 ? "player" : "default";
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = nv::bench::originalEnvironment();
        env.insert(QStringLiteral("NV_BENCH_ENGINE"), QString::fromLatin1(engine));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--cold-child")});
        child.waitForFinished(60000);
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.indexOf("first-command ");
        if (at < 0) {
            state.SkipWithError("the child's movie sent no command");
            break;
        }
        state.SetIterationTime(out.mid(at + 14).trimmed().toDouble() / 1000.0);
    }
    state.SetLabel(engine);
}
void BM_WarmCreateToFirstCommand(benchmark::State &state) { measure(state, false, true); }
void BM_WarmCreateToFirstFrame(benchmark::State &state) { measure(state, true, true); }

BENCHMARK(BM_ColdCreateToFirstCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_WarmCreateToFirstCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_WarmCreateToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    nv::bench::originalEnvironment();
    // NV_BENCH_ENGINE=default: the engine as other programs set it up, for comparison.
    if (qgetenv("NV_BENCH_ENGINE") == "default")
        nv::html::prepareWebEngine();
    else {
        nv::html::prepareLightWebEngine();
        nv::html::setReleaseFreedMemory(true);
    }
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--cold-child") {
        QTemporaryDir dir;
        const QString movie = menuMovie(dir);
        QWidget screen;
        screen.resize(800, 600);
        screen.show();
        std::printf("first-command %lld\n", static_cast<long long>(createAndWait(screen, movie, false)));
        std::fflush(stdout);
        return 0;
    }
    return nv::bench::runBenchmarks(argc, argv);
}
