// Time from creating a movie control to the movie's first command, and to its first frame on
// screen. The goals: a screen's movie shows its first frame before the screen's 800 ms
// transition ends; the first movie of a run (the intro) within the 2000 ms opening transition.
#include "common/html/contentscheme.h"
#include "common/html/releasefree.h"
#include "player/movie/flashmovie.h"
#include "tools/swf/swfwriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QProcess>
#include <QTimer>
#include <QVariant>

#include <cstdio>
#include <unistd.h>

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

// A movie that works while it plays: each frame runs a script loop of `rounds` additions on
// variables (the movie player's interpreter at work) and moves a picture, two frames over and
// over at 60 fps.
QString busyMovie(QTemporaryDir &dir, int rounds)
{
    QByteArray code;
    const auto op = [&](int opcode) { code.append(char(opcode)); };
    const auto push = [&](const QVariant &v) {
        QByteArray body;
        if (v.typeId() == QMetaType::QString) {
            body.append(char(0));
            body += v.toString().toLatin1();
            body.append(char(0));
        } else {
            body.append(char(7));
            const qint32 n = v.toInt();
            for (int i = 0; i < 4; ++i)
                body.append(char((n >> (8 * i)) & 0xFF));
        }
        op(0x96);
        code.append(char(body.size() & 0xFF));
        code.append(char(body.size() >> 8));
        code += body;
    };
    const auto branch = [&](int opcode) { // its offset is patched later
        op(opcode);
        code.append(char(2));
        code.append(char(0));
        code.append(char(0));
        code.append(char(0));
        return code.size();
    };
    const auto patch = [&](qsizetype after, qsizetype target) {
        const qint16 offset = qint16(target - after);
        code[after - 2] = char(offset & 0xFF);
        code[after - 1] = char((offset >> 8) & 0xFF);
    };
    push(QStringLiteral("i"));
    push(0);
    op(0x1D); // i = 0
    const qsizetype loop = code.size();
    push(QStringLiteral("i"));
    op(0x1C);
    push(rounds);
    op(0x48); // i < rounds
    op(0x12); // not
    const qsizetype exit = branch(0x9D); // if: out of the loop
    push(QStringLiteral("x"));
    push(QStringLiteral("x"));
    op(0x1C);
    push(QStringLiteral("i"));
    op(0x1C);
    op(0x47);
    op(0x1D); // x = x + i
    push(QStringLiteral("i"));
    push(QStringLiteral("i"));
    op(0x1C);
    push(1);
    op(0x47);
    op(0x1D); // i = i + 1
    const qsizetype back = branch(0x99);
    patch(back, loop);
    patch(exit, code.size());
    nv::swf::Movie movie(QSize(800, 600), QColor(0, 60, 120), 60, 2);
    movie.addPicture({QPoint(100, 100), nv::swf::textPicture(QStringLiteral("Trabajo"), QSize(300, 120),
                                                              QColor(200, 120, 30), Qt::white)});
    movie.addFrameActions(1, {nv::swf::Action::encoded(code)});
    movie.addFrameActions(2, {nv::swf::Action::encoded(code)});
    const QString path = dir.filePath(QStringLiteral("busy.swf"));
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

const char *engineName(int64_t arg)
{
    return arg == 0 ? "player" : arg == 1 ? "default" : "tiered";
}

// Runs this program as a child with `mode` and the engine `engine`; what it printed.
QByteArray runChild(const char *mode, const char *engine)
{
    QProcess child;
    QProcessEnvironment env = nv::bench::originalEnvironment();
    env.insert(QStringLiteral("NV_BENCH_ENGINE"), QString::fromLatin1(engine));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    child.waitForFinished(60000);
    return child.readAllStandardOutput();
}

double printed(const QByteArray &out, const char *key)
{
    const qsizetype at = out.indexOf(key);
    if (at < 0)
        return -1;
    const qsizetype from = at + qsizetype(qstrlen(key)) + 1;
    return out.mid(from, out.indexOf('\n', from) - from).trimmed().toDouble();
}

// Cold: each iteration is a new process whose first control starts the engine, as the player's
// intro does; the player's engine set-up (0) beside the engine as the other programs set it up
// (1) and beside the player's set-up with the engine's optimising WebAssembly compiler (2).
void BM_ColdCreateToFirstCommand(benchmark::State &state)
{
    const char *engine = engineName(state.range(0));
    for (auto _ : state) {
        const double ms = printed(runChild("--cold-child", engine), "first-command");
        if (ms < 0) {
            state.SkipWithError("the child's movie sent no command");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    state.SetLabel(engine);
}

// What the player's set-up costs while a movie plays: the processor time of the whole process
// tree over ten seconds of a 60 fps movie whose frames run a script loop, after its start.
void BM_PlayingTenSeconds(benchmark::State &state)
{
    const char *engine = engineName(state.range(0));
    double total = 0;
    for (auto _ : state) {
        const double cpu = printed(runChild("--playing-child", engine), "cpu");
        if (cpu < 0) {
            state.SkipWithError("the child's movie did not play");
            break;
        }
        total += cpu;
    }
    state.counters["cpu_s"] = total / double(state.iterations());
    state.SetLabel(engine);
}

void BM_WarmCreateToFirstCommand(benchmark::State &state) { measure(state, false, true); }
void BM_WarmCreateToFirstFrame(benchmark::State &state) { measure(state, true, true); }

BENCHMARK(BM_ColdCreateToFirstCommand)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PlayingTenSeconds)->Arg(0)->Arg(2)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_WarmCreateToFirstCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_WarmCreateToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Processor seconds used so far by this process and all its descendants.
double treeCpuSeconds()
{
    double ticks = 0;
    for (const qint64 pid : nv::bench::processTree(QCoreApplication::applicationPid())) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        ticks += fields.value(11).toDouble() + fields.value(12).toDouble(); // utime, stime
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    nv::bench::originalEnvironment();
    // NV_BENCH_ENGINE=default: the engine as other programs set it up, for comparison;
    // tiered: the player's, with the engine's optimising WebAssembly compiler as well.
    const QByteArray engine = qgetenv("NV_BENCH_ENGINE");
    if (engine == "default") {
        nv::html::prepareWebEngine();
    } else {
        if (engine == "tiered")
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                    qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --js-flags=--expose-gc,--wasm-lazy-compilation");
        nv::html::prepareLightWebEngine();
        nv::html::setReleaseFreedMemory(true);
    }
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--cold-child" || mode == "--playing-child") {
        QTemporaryDir dir;
        const bool playing = mode == "--playing-child";
        const QString movie = menuMovie(dir);
        const QString busy = busyMovie(dir, 3000);
        QWidget screen;
        screen.resize(800, 600);
        screen.show();
        if (!playing) {
            std::printf("first-command %lld\n", static_cast<long long>(createAndWait(screen, movie, false)));
        } else {
            auto *flash = new nv::player::TShockNorvaleFlash(&screen);
            flash->setGeometry(0, 0, 800, 600);
            flash->show();
            bool started = false;
            QObject::connect(flash, &nv::player::TShockNorvaleFlash::firstFrame, flash, [&] { started = true; });
            flash->setMovie(busy);
            if (nv::bench::waitFor([&] { return started; })) {
                idle(2000); // past its start
                const double before = treeCpuSeconds();
                idle(10000);
                std::printf("cpu %.3f\n", treeCpuSeconds() - before);
            }
        }
        std::fflush(stdout);
        return 0;
    }
    return nv::bench::runBenchmarks(argc, argv);
}
