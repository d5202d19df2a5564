// The player's own timings:
// - from process start to the main window's first frame (the 2000 ms opening transition left
//   out), measured in a child process against the kernel's record of its start;
// - the start of a run as the reader sees it: the opening transition begins, the movie player
//   started with the window gets ready (it must be before the transition's 2000 ms end, so that
//   the intro that follows shows its first frame at once), and the intro's first frame after
//   its screen appears;
// - what a screen switch adds beyond its designed 800 ms transition, until the new screen's
//   movie shows its first frame;
// - the memory (PSS) of the player and every engine process it started, at the menu and after
//   ten screen switches.
// The last two run in children, with the player's engine set-up beside the engine as the other
// programs set it up. QT_QPA_PLATFORM=xcb measures them on a display.
#include "common/html/contentscheme.h"
#include "common/html/releasefree.h"
#include "common/html/toolkitscale.h"
#include "common/platform/gui/application.h"
#include "common/widgets/formcontainer.h"
#include "common/widgets/transitions.h"
#include "player/movie/flashmovie.h"
#include "player/shell/principal.h"
#include "tools/swf/swfwriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/headless.h"
#include "bench/pss.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

using nv::bench::secondsSinceProcessStart;

// A book with a menu movie, and a Windows directory pointing at it.
struct Book
{
    QTemporaryDir windir, book;
    Book()
    {
        QDir().mkpath(book.filePath(QStringLiteral("DAT/MENU")));
        nv::swf::Movie menu(QSize(800, 600), QColor(90, 10, 10), 12, 1);
        for (int i = 0; i < 8; ++i) {
            nv::swf::Button b;
            b.rect = QRect(120 + (i % 2) * 300, 130 + (i / 2) * 80, 260, 56);
            b.up = nv::swf::textPicture(QStringLiteral("Opción %1").arg(i), b.rect.size(), QColor(30, 110, 150), Qt::white);
            menu.addButton(b);
        }
        menu.save(book.filePath(QStringLiteral("DAT/MENU/menu.swf")));
        QFile ini(windir.filePath(QStringLiteral("NORVALE.INI")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[QTR]\r\nDIR=" + book.path().toUtf8() + "\\\r\n");
        qputenv("WINDIR", windir.path().toUtf8());
    }
};

nv::player::T_principal::Services services()
{
    nv::player::T_principal::Services s;
    s.MostrarTextoHtml = [](const QString &, const QString &) {};
    s.RunProgram = [](const QString &, const QString &, bool) { return true; };
    s.terminate = [] {};
    s.screenSize = [] { return QSize(1024, 768); };
    return s;
}

// The child: start the player's window and report when its first frame has been painted.
int startupChild()
{
    class FirstPaint final : public QObject
    {
    public:
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && o->objectName() == u"principal" && !done) {
                done = true;
                QTimer::singleShot(0, qApp, [] {
                    std::printf("first-frame %.4f\n", secondsSinceProcessStart());
                    std::fflush(stdout);
                    qApp->quit();
                });
            }
            return false;
        }
        bool done = false;
    };
    // The child's own book: it starts from the environment the program had, without the
    // parent's Windows directory.
    Book book;
    FirstPaint probe;
    qApp->installEventFilter(&probe);
    nv::player::T_principal window(services());
    window.showMaximized();
    return qApp->exec();
}

void BM_ProcessStartToFirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(nv::bench::originalEnvironment());
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup-child")});
        child.waitForFinished(60000);
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.indexOf("first-frame ");
        if (at < 0) {
            state.SkipWithError("the child reported no frame");
            break;
        }
        state.SetIterationTime(out.mid(at + 12).trimmed().toDouble());
    }
}

QByteArray runChild(const QString &mode, const QString &engine, const QStringList &args = {});
const char *engineName(int arg);

// The child: the player's start as main() runs it, on a book with an intro movie; prints when
// (seconds since process start) the opening transition began, the spare player got ready, the
// intro's screen came and its movie showed its first frame.
int introChild()
{
    Book book;
    nv::swf::Movie intro(QSize(800, 600), QColor(0, 8, 20), 12, 48);
    intro.save(book.book.filePath(QStringLiteral("DAT/intro.swf")));
    nv::player::T_principal window(services());
    window.showWithOpeningTransition();
    const double opening = secondsSinceProcessStart();
    double warm = -1, screen = -1, frame = -1;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (warm < 0 && nv::player::TShockNorvaleFlash::spareWarm())
            warm = secondsSinceProcessStart();
        QWidget *form = window._contenedor->ActiveForm();
        auto *flash = form ? form->findChild<nv::player::TShockNorvaleFlash *>() : nullptr;
        if (screen < 0 && flash) {
            screen = secondsSinceProcessStart();
            QObject::connect(flash, &nv::player::TShockNorvaleFlash::firstFrame, &loop, [&] {
                frame = secondsSinceProcessStart();
                loop.quit();
            });
        }
    });
    poll.start(5);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    if (frame < 0 || warm < 0)
        return 1;
    std::printf("opening %.4f\nwarm %.4f\nscreen %.4f\nframe %.4f\n", opening, warm, screen, frame);
    std::fflush(stdout);
    return 0;
}

void BM_StartOfARun(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray out = runChild(QStringLiteral("--intro-child"), QString::fromLatin1(engineName(int(state.range(0)))));
        QHash<QByteArray, double> t;
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 2)
                t.insert(f[0], f[1].toDouble());
        }
        if (t.size() != 4) {
            state.SkipWithError("the intro showed no frame");
            break;
        }
        state.SetIterationTime(t["warm"] - t["opening"]);
        state.counters["player_ready_after_opening_ms"] = (t["warm"] - t["opening"]) * 1000;
        state.counters["goal_ms"] = 2000;
        state.counters["intro_frame_after_its_screen_ms"] = (t["frame"] - t["screen"]) * 1000;
        state.counters["intro_frame_after_opening_ms"] = (t["frame"] - t["opening"]) * 1000;
    }
    state.SetLabel(engineName(int(state.range(0))));
}

// The child: switches to the menu `count` times, a reader's pause apart, and prints what each
// switch took beyond its designed transition, until the new movie's first frame.
int switchChild(int count)
{
    Book book;
    nv::player::T_principal window(services());
    window.showMaximized();
    nv::player::TShockNorvaleFlash::warmUp();
    for (int i = 0; i < count; ++i) {
        QEventLoop settle;
        QTimer::singleShot(3000, &settle, &QEventLoop::quit);
        settle.exec();

        QElapsedTimer t;
        t.start();
        bool transitionDone = false, frameShown = false;
        QEventLoop loop;
        auto check = [&] {
            if (transitionDone && frameShown)
                loop.quit();
        };
        auto c1 = QObject::connect(&window.TransPantalla(), &nv::Transition::AfterTransition, &loop, [&] {
            transitionDone = true;
            check();
        });
        window.MostrarPantalla(2);
        auto *flash = window._contenedor->ActiveForm()->findChild<nv::player::TShockNorvaleFlash *>();
        auto c2 = QObject::connect(flash, &nv::player::TShockNorvaleFlash::firstFrame, &loop, [&] {
            frameShown = true;
            check();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        if (!frameShown)
            return 1;
        std::printf("switch %lld\n", static_cast<long long>(std::max<qint64>(0, t.elapsed() - 800)));
        std::fflush(stdout);
    }
    return 0;
}

// Runs this program as a child with the engine set up as `engine` says; its output.
QByteArray runChild(const QString &mode, const QString &engine, const QStringList &args)
{
    QProcess child;
    QProcessEnvironment env = nv::bench::originalEnvironment();
    env.insert(QStringLiteral("NV_BENCH_ENGINE"), engine);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList{mode} + args);
    child.waitForFinished(300000);
    return child.readAllStandardOutput();
}

const char *engineName(int arg) { return arg == 0 ? "player" : "default"; }

// The player's engine set-up (0) beside the engine as the other programs set it up (1).
void BM_ScreenSwitchBeyondTransition(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray out = runChild(QStringLiteral("--switch-child"), QString::fromLatin1(engineName(int(state.range(0)))),
                                        {QStringLiteral("5")});
        QList<double> ms;
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("switch "))
                ms << line.mid(7).toDouble();
        if (ms.size() != 5) {
            state.SkipWithError("the child did not finish its switches");
            break;
        }
        std::sort(ms.begin(), ms.end());
        state.SetIterationTime(ms[2] / 1000.0);
        state.counters["median_ms"] = ms[2];
        state.counters["min_ms"] = ms.first();
        state.counters["max_ms"] = ms.last();
        state.counters["goal_ms"] = 150;
    }
    state.SetLabel(engineName(int(state.range(0))));
}

using nv::bench::treePssKb;

// Shows the menu and waits for its movie's first frame and a reader's pause.
bool showMenu(nv::player::T_principal &window)
{
    bool frameShown = false;
    QEventLoop loop;
    window.MostrarPantalla(2);
    auto *flash = window._contenedor->ActiveForm()->findChild<nv::player::TShockNorvaleFlash *>();
    QObject::connect(flash, &nv::player::TShockNorvaleFlash::firstFrame, &loop, [&] {
        frameShown = true;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return frameShown;
}

// The child: the memory of its process tree at the menu and after ten more screen switches, the
// book at the scale given in per cent (the reader's Ctrl+plus) when there is one.
int memoryChild(int bookScalePercent)
{
    if (bookScalePercent > 0)
        nv::html::setToolkitScale(bookScalePercent / 100.0);
    Book book;
    nv::player::T_principal window(services());
    window.showMaximized();
    nv::player::TShockNorvaleFlash::warmUp();
    if (!showMenu(window))
        return 1;
    std::printf("menu %lld\n", treePssKb(QCoreApplication::applicationPid()));
    const int switches = qEnvironmentVariableIntValue("NV_BENCH_SWITCHES") > 0 ? qEnvironmentVariableIntValue("NV_BENCH_SWITCHES") : 10;
    for (int i = 0; i < switches; ++i) {
        showMenu(window);
        if (qEnvironmentVariableIsSet("NV_BENCH_VERBOSE"))
            std::printf("switch %d %lld\n", i + 1, treePssKb(QCoreApplication::applicationPid()));
    }
    std::printf("after %lld\n", treePssKb(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    return 0;
}

void BM_MemoryOfTheProcessTree(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray out = runChild(QStringLiteral("--memory-child"), QString::fromLatin1(engineName(int(state.range(0)))));
        double menu = -1, after = -1;
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("menu "))
                menu = line.mid(5).toDouble() / 1024.0;
            if (line.startsWith("after "))
                after = line.mid(6).toDouble() / 1024.0;
        }
        if (menu < 0 || after < 0) {
            state.SkipWithError("the menu's movie showed no frame");
            break;
        }
        state.counters["pss_menu_MB"] = menu;
        state.counters["pss_after_10_switches_MB"] = after;
        state.counters["goal_MB"] = 300;
    }
    state.SetLabel(engineName(int(state.range(0))));
}

// The player's memory at the menu with the book at 100 % and at 200 % (fitted to a large screen):
// the same process tree drawing four times the pixels. Goal: 200 % within 1.3 times 100 %.
void BM_MemoryAtTheMenuByBookScale(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray out = runChild(QStringLiteral("--memory-child"), QStringLiteral("player"),
                                        {QString::number(state.range(0))});
        double menu = -1;
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("menu "))
                menu = line.mid(5).toDouble() / 1024.0;
        if (menu < 0) {
            state.SkipWithError("the menu's movie showed no frame");
            break;
        }
        state.counters["pss_menu_MB"] = menu;
    }
    state.SetLabel(QStringLiteral("book at %1 %").arg(state.range(0)).toStdString());
}

BENCHMARK(BM_ProcessStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_StartOfARun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ScreenSwitchBeyondTransition)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_MemoryOfTheProcessTree)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_MemoryAtTheMenuByBookScale)->Arg(100)->Arg(200)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    nv::bench::originalEnvironment();
    // NV_BENCH_ENGINE=default: the engine as the other programs set it up, for comparison.
    if (qgetenv("NV_BENCH_ENGINE") == "default")
        nv::html::prepareWebEngine();
    else {
        nv::html::prepareLightWebEngine();
        nv::html::setReleaseFreedMemory(true);
    }
    nv::Application app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--startup-child")
        return startupChild();
    if (mode == "--intro-child")
        return introChild();
    if (mode == "--switch-child")
        return switchChild(argc > 2 ? std::atoi(argv[2]) : 5);
    if (mode == "--memory-child")
        return memoryChild(argc > 2 ? std::atoi(argv[2]) : 0);
    return nv::bench::runBenchmarks(argc, argv);
}
