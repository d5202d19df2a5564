// Time from creating a movie control to the movie's first command, and to its first frame on
// screen. The goal: a screen's movie shows its first frame before the screen's 800 ms
// transition ends. The first iteration starts the engine cold; the rest find it warm.
#include "common/html/contentscheme.h"
#include "player/shell/flashmovie.h"
#include "tools/swf/swfwriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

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
        state.SetIterationTime(t.elapsed() / 1000.0);
        delete flash;
    }
}

void BM_ColdCreateToFirstCommand(benchmark::State &state) { measure(state, false, false); }
void BM_WarmCreateToFirstCommand(benchmark::State &state) { measure(state, false, true); }
void BM_WarmCreateToFirstFrame(benchmark::State &state) { measure(state, true, true); }

BENCHMARK(BM_ColdCreateToFirstCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_WarmCreateToFirstCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_WarmCreateToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    nv::html::prepareWebEngine();
    QApplication app(argc, argv);
    return nv::bench::runBenchmarks(argc, argv);
}
