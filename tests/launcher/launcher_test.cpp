#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/gui/display.h"
#include "common/platform/inifile.h"
#include "common/platform/launch.h"
#include "common/platform/paths.h"
#include "common/platform/registry.h"
#include "common/widgets/accessibility.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/transitions.h"
#include "launcher/menu.h"
#include "launcher/principal.h"
#include "tests/support/avi.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/pe.h"

#include <QAccessible>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVideoWidget>

#include <QTest>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::launcher;
using nv::test::ScopedEnv;
using nv::test::TempTree;
using nv::test::recorder;
using nv::test::waitForFile;
using nv::test::waitUntil;

namespace {

// Reports whatever size a test sets in current. A mode change is noted but leaves current as it
// was, so the test reads what was asked for in changes, not in size().
struct FixedDisplay final : DisplayModes
{
    QSize current{1024, 768};
    int bits = 24;
    QStringList changes;
    QSize size() const override { return current; }
    int depth() const override { return bits; }
    bool changeMode(int w, int h, int b) override
    {
        // Written as width, height and depth, so changeMode(800, 600, 24) leaves "800x600x24".
        changes << QStringLiteral("%1x%2x%3").arg(w).arg(h).arg(b);
        return true;
    }
};

// A disc folder with the launcher's INI, a browser that records what it opens, and the launcher's
// services with the machine and the end of the program observed.
struct Disc
{
    // Declaration order matters from here on: env reads windir.path() when it is built, and asked
    // is a reference into prompts, so windir and prompts have to come before them.
    TempTree tree;
    TempTree windir;
    ScopedEnv env{"WINDIR", windir.path()};
    // Shared with the services, so a test can still alter current after the Disc is built and the
    // checks will see the new size.
    std::shared_ptr<FixedDisplay> display = std::make_shared<FixedDisplay>();
    nv::test::ScriptedPrompts prompts; // the checks' questions: "Sí" unless a case says otherwise
    QStringList &asked = prompts.questions;
    QStringList waitedFor;
    QStringList errors; // what reached the error box
    int menus = 0;
    // Counts both ways of ending, the one the checks call and the one the launcher calls, so a
    // value of 1 also shows that the two did not both fire.
    int terminations = 0;
    QString browser;
    LauncherServices services;

    explicit Disc(const QByteArray &ini = QByteArray())
    {
        // The codec and Flash tests look for their files in this folder, under the WINDIR that env
        // has set.
        windir.mkdir(QStringLiteral("system32"));
        if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
            app->setErrorBox([this](const QString &, const QString &message) { errors << message; });
        // Null and empty differ here: a Disc built without an argument gets no INI file at all,
        // while an empty but non-null text would still write an empty one.
        if (!ini.isNull())
            tree.write(QStringLiteral("nvcheck.ini"), ini);
        // The recorder leaves its arguments in a file of the same name plus ".args". That file is
        // the proof that a program was started, and its absence that none was.
        browser = recorder(tree, QStringLiteral("bin/navegador"));
        // The browser is found in two steps, from the extension .htm to the class htmlfile and
        // from there to its open command, where %1 stands for the page.
        const QString reg = tree.write(QStringLiteral("reg.ini"),
                                       "[HKEY_CLASSES_ROOT\\.htm]\r\n@=htmlfile\r\n"
                                       "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n@=\"" +
                                           browser.toUtf8() + "\" \"%1\" -nueva\r\n"); // (one pair of enclosing quotes would go)
        // The path lies in the same folder as nvcheck.ini, so the launcher's own folder is the
        // temporary disc.
        services.executable = tree.path(QStringLiteral("nvcheck"));
        services.registry = std::make_shared<FileRegistry>(reg);
        // 512 shifted left by 20 is 536870912 bytes, or 512 MB. That is enough for the default of
        // 16, and too little for the case that asks for 4096.
        services.requirements.memory = [] { return uint32_t(512u << 20); };
        services.requirements.soundCard = [] { return true; };
        services.requirements.display = display;
        services.requirements.registry = services.registry;
        prompts.answerAlways(QStringLiteral(u"Sí"));
        services.requirements.prompts = &prompts;
        services.requirements.start = [](const QString &) {};
        services.requirements.terminate = [this] { ++terminations; };
        // Programs are really started, since the tests read what the recorders write; runAndWait
        // below only notes the command line, so an installer need not exist.
        services.start = [](const QString &commandLine) { return RunProgram(commandLine, QString(), false); };
        services.runAndWait = [this](const QString &commandLine) { waitedFor << commandLine; };
        // Only counts, so the start goes on at once without a modal menu. A test that needs a menu
        // on screen replaces this before it builds the window.
        services.showMenu = [this](Tprincipal &) { ++menus; };
        services.terminate = [this] { ++terminations; };
    }
    // What the browser was asked to open.
    QString opened()
    {
        // The browser is another process and may write its file late, hence the wait; the newline
        // the recorder adds is trimmed so that the result compares with a plain path.
        return QString::fromUtf8(waitForFile(browser + QStringLiteral(".args"))).trimmed();
    }
};

// Sends both events straight to the widget with sendEvent, which returns after they are handled,
// so the caller can check the outcome on the next line without waiting.
void click(QWidget *w)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // By the time of a release the button is no longer held, so the set of pressed buttons is
    // empty, while the button that caused the event is still the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

} // namespace

TEST(LauncherSettings, ColoursByNameOrNumber)
{
    // Numbers carry blue in the high byte and red in the low one, the reverse of QRgb: $0000FF is
    // red, FF0000 here. 65280 is 00FF00, green in either order. With the top bit set the low bytes
    // are not read as a colour: $8000000F gives C0C0C0, not 0F0000.
    const struct
    {
        const char *text;
        QRgb rgb;
    } colours[] = {{"clBlack", 0x000000}, {"clNavy", 0x000080}, {"CLWHITE", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0},
                   {"$0000FF", 0xFF0000}, {"$FF0000", 0x0000FF}, {"65280", 0x00FF00}, {"$8000000F", 0xC0C0C0},
                   {"clNone", 0xFFFFFF},  {"$8000001D", 0x316AC5}};
    // QColor::rgb() fills the top byte with an opaque alpha, so it is masked off before the
    // comparison.
    for (const auto &c : colours)
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)).rgb() & 0xFFFFFF, c.rgb) << c.text;
    // An unknown name, an empty text and a number with letters after it each raise an error
    // instead of falling back to some colour.
    for (const char *bad : {"clAzulito", "", "12px"})
        EXPECT_THROW(StringToColor(QString::fromLatin1(bad)), Error) << bad;
}

TEST(LauncherSettings, EveryKeyWithItsDefault)
{
    TempTree tree;
    // A missing INI is no error: the settings come back with their defaults, which a disc without
    // the file then runs on.
    const LauncherSettings none = ReadSettings(tree.path(QStringLiteral("nada.ini")));
    EXPECT_EQ(none.titulo, QString());
    EXPECT_EQ(none.run, QString());
    EXPECT_FALSE(none.completa);
    EXPECT_EQ(none.colorFondo, QColor(Qt::black));
    EXPECT_EQ(none.colorLetra, QColor(Qt::white));
    EXPECT_EQ(none.requirements.memoria, 16);
    EXPECT_EQ(none.requirements.anchoRequerido, 640);
    EXPECT_EQ(none.requirements.profundidadRequerida, 4);
    EXPECT_EQ(none.flashVersion, 0);
    EXPECT_FALSE(none.activar);

    // Spellings vary on purpose: completa=2 counts as true, and the section is [video] here but
    // [VIDEO] in the codec test, so section names have to match without regard to case. RUN keeps
    // its text whole, comma included; splitting it is left to the launch.
    const QString ini = tree.write(QStringLiteral("nvcheck.ini"),
                                   "[NVCHECK]\r\ntitulo=Atlas\r\nRUN=index.htm,max\r\nintro=logo.bmp,x\r\n"
                                   "mensaje=Hola\r\ncompleta=2\r\nColorFondo=$00FF00\r\nColorLetra=clYellow\r\n"
                                   "[ORDENADOR]\r\nmemoria=x\r\nresolucion=800\r\ncolores=16\r\n"
                                   "[video]\r\nIndeo5=CODEC\\\r\n[FLASH]\r\nVersion=6\r\nPATH=DRIVERS\\\r\n"
                                   "[MULTIPLES_RUN]\r\nActivar=1\r\n");
    const LauncherSettings s = ReadSettings(ini);
    EXPECT_EQ(s.titulo, QStringLiteral("Atlas"));
    EXPECT_EQ(s.run, QStringLiteral("index.htm,max"));
    EXPECT_TRUE(s.completa);
    EXPECT_EQ(s.colorFondo, QColor(0, 255, 0));
    EXPECT_EQ(s.colorLetra, QColor(Qt::yellow));
    EXPECT_EQ(s.requirements.memoria, 16); // not a number: the default
    EXPECT_EQ(s.requirements.anchoRequerido, 800);
    EXPECT_EQ(s.indeo5, QStringLiteral("CODEC\\"));
    EXPECT_EQ(s.flashVersion, 6);
    EXPECT_EQ(s.flashPath, QStringLiteral("DRIVERS\\"));
    EXPECT_TRUE(s.activar);
}

TEST(LauncherStart, IntroPictureAndLayout)
{
    QImage logo(120, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    for (const bool full : {false, true}) {
        // Both passes use the same picture and differ only in completa, so any difference in
        // layout comes from that key.
        Disc disc("[NVCHECK]\r\ntitulo=Atlas\r\nintro=logo.bmp,x\r\nmensaje=Cargando\r\ncompleta=" +
                  QByteArray(full ? "1" : "0") + "\r\nColorFondo=clNavy\r\n");
        // Saved as LOGO.bmp while the INI says logo.bmp, so the picture has to be found without
        // regard to case.
        ASSERT_TRUE(logo.save(disc.tree.path(QStringLiteral("LOGO.bmp"))));
        Tprincipal w(disc.services);
        w.FormCreate();
        EXPECT_EQ(Application::title(), QStringLiteral("Atlas"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Atlas"));
        EXPECT_FALSE(w.VideoIntro);
        // The panel takes the picture's size of 120x80, and in the windowed case the window
        // shrinks to fit it.
        EXPECT_EQ(w.fondo->size(), QSize(120, 80));
        EXPECT_EQ(w.fondo->Caption, QStringLiteral("Cargando"));
        EXPECT_EQ(w.fondo->InteriorColor, QColor(0, 0, 128));
        if (full) {
            EXPECT_EQ(w.size(), screen);
            // Centred by halving what is left over: on an 800x600 screen the panel would sit at
            // (340, 260).
            EXPECT_EQ(w.fondo->pos(), QPoint((screen.width() - 120) / 2, (screen.height() - 80) / 2));
        } else {
            EXPECT_EQ(w.size(), QSize(120, 80));
            EXPECT_EQ(w.fondo->pos(), QPoint(0, 0));
        }
        // The start message runs the checks once the event loop turns; a picture intro stays.
        ASSERT_TRUE(waitUntil([&] { return w.stage() == QStringLiteral("launched"); }));
        // The INI has no RUN, yet the timer that ends the program is running: having nothing to
        // start does not keep the launcher open.
        EXPECT_TRUE(w.tiemposalir->isActive());
        // The title belongs to the application and outlives the window; left as "Atlas", it would
        // let the next pass succeed without the launcher setting it.
        Application::setTitle(QStringLiteral("AutoRun"));
    }
}

TEST(LauncherStart, FailuresStopTheSequenceWhereTheyHappen)
{
    // Each case also has a RUN, so a sequence that went on after the failure would have something
    // to launch.
    const struct
    {
        const char *name;
        QByteArray ini;
    } cases[] = {{"missing intro", "[NVCHECK]\r\nintro=nada.bmp\r\nRUN=x\r\n"},
                 {"missing video", "[NVCHECK]\r\nintro=nada.avi\r\nRUN=x\r\n"},
                 {"video it cannot open", "[NVCHECK]\r\nintro=roto.avi\r\nRUN=x\r\n"},
                 {"bad colour", "[NVCHECK]\r\nColorFondo=azul\r\nRUN=x\r\n"}};
    for (const auto &c : cases) {
        Disc disc(c.ini);
        // Written for every case, though only the third names it, as roto.avi: that one must fail
        // on the content, and the two missing files on the search.
        disc.tree.write(QStringLiteral("ROTO.AVI"), "RIFF\x10\0\0\0AVI LIST no es un video");
        Tprincipal w(disc.services);
        EXPECT_THROW(w.FormCreate(), Error) << c.name;
        // The window still comes up centred, not in the corner.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(w.pos(), screen.center() - QPoint(w.width() / 2, w.height() / 2)) << c.name;
        // Gives a start message, had one been posted, the chance to arrive. Without this the stage
        // would still be "created" whatever FormCreate had done.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.stage(), QStringLiteral("created")) << c.name;
        EXPECT_TRUE(disc.asked.isEmpty()) << c.name;
    }

    // No INI at all: the checks run with their defaults, nothing starts, the end still comes.
    Disc empty;
    Tprincipal w(empty.services);
    // Set before FormCreate, so that the timer is already short when the launch arms it and the
    // test does not sit through the normal delay.
    w.tiemposalir->setInterval(20);
    w.FormCreate();
    ASSERT_TRUE(waitUntil([&] { return empty.terminations == 1; }));
    // The machine of Disc, with 512 MB, 1024x768 and 24 bits, meets the defaults of 16, 640 and 4,
    // so nothing needs asking.
    EXPECT_TRUE(empty.asked.isEmpty());
}

TEST(LauncherStart, RunFormsAndTheMenu)
{
    {
        // A program with its arguments, upper-cased, found without regard to case.
        Disc disc("[NVCHECK]\r\nRUN=setup.exe /s,ignorado\r\n");
        const QString setup = recorder(disc.tree, QStringLiteral("setup.exe"));
        Tprincipal w(disc.services);
        w.tiemposalir->setInterval(30);
        w.FormCreate();
        // From "setup.exe /s,ignorado" the part after the comma is dropped and the rest
        // upper-cased, so the program gets /S as its one argument.
        EXPECT_EQ(waitForFile(setup + QStringLiteral(".args")), QByteArray("/S\n"));
        ASSERT_TRUE(waitUntil([&] { return disc.terminations == 1; }));
    }
    for (const char *run : {"index.htm", "manual\\index.htm,1"}) {
        Disc disc("[NVCHECK]\r\nRUN=" + QByteArray(run) + "\r\n");
        // Takes the first field of RUN and turns its backslashes round: "manual\index.htm,1"
        // becomes manual/index.htm, the file that the browser must be given.
        const QString page = disc.tree.write(QString::fromLatin1(run).section(u',', 0, 0).replace(u'\\', u'/'), "<p>");
        Tprincipal w(disc.services);
        w.FormCreate();
        EXPECT_EQ(disc.opened(), page) << run << qPrintable(disc.errors.join(u'\n'));
        EXPECT_TRUE(w.tiemposalir->isActive()) << run;
    }
    {
        // A browser that cannot start: its error, and no end is armed.
        Disc disc("[NVCHECK]\r\nRUN=index.htm\r\n");
        const QString reg = disc.tree.write(QStringLiteral("roto.ini"),
                                            "[HKEY_CLASSES_ROOT\\.htm]\r\n@=htmlfile\r\n"
                                            "[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n"
                                            "@=/no/hay/navegador %1\r\n");
        // Replaced before the window is built from the services. The checks keep the first
        // registry through their own pointer, so only the launch meets the broken command.
        disc.services.registry = std::make_shared<FileRegistry>(reg);
        Tprincipal w(disc.services);
        w.FormCreate();
        // The launch runs from the event loop, after FormCreate has returned, so its error cannot
        // be caught around that call and is looked for in the error box.
        ASSERT_TRUE(waitUntil([&] { return !disc.errors.isEmpty(); }));
        EXPECT_EQ(disc.errors, QStringList{QStringLiteral("Imposible ejecutar el navegador de Internet")});
        EXPECT_FALSE(w.tiemposalir->isActive());
    }
    {
        // No to the memory question: nothing is started.
        Disc disc("[NVCHECK]\r\nRUN=setup.exe\r\n[ORDENADOR]\r\nmemoria=4096\r\n");
        const QString setup = recorder(disc.tree, QStringLiteral("setup.exe"));
        // Overrides the standing "Sí" for the question that 4096 against 512 MB brings up.
        disc.prompts.answer(QStringLiteral("No"));
        Tprincipal w(disc.services);
        w.FormCreate();
        ASSERT_TRUE(waitUntil([&] { return w.stage() == QStringLiteral("ended"); }));
        EXPECT_EQ(disc.terminations, 1);
        EXPECT_FALSE(w.tiemposalir->isActive());
        // The end has already come, so a program started earlier in the sequence would be the only
        // source of this file.
        EXPECT_FALSE(QFile::exists(setup + QStringLiteral(".args")));
    }
    {
        Disc disc("[NVCHECK]\r\nRUN=index.htm\r\n[MULTIPLES_RUN]\r\nActivar=1\r\n");
        Tprincipal w(disc.services);
        w.FormCreate();
        // With Activar=1 the menu takes the place of RUN: the page named there is not opened, and
        // no end is armed, as the choice now lies with the menu.
        ASSERT_TRUE(waitUntil([&] { return disc.menus == 1; }));
        EXPECT_FALSE(w.tiemposalir->isActive());
        EXPECT_FALSE(QFile::exists(disc.browser + QStringLiteral(".args")));
    }
}

TEST(LauncherStart, ChecksAskAndTheFlashInstallerIsAwaited)
{
    Disc disc("[NVCHECK]\r\nRUN=x\r\n[ORDENADOR]\r\nresolucion=800\r\n[FLASH]\r\nVersion=6\r\nPATH=DRIVERS\\\r\n");
    // Narrower than the 800 the INI asks for, which brings up the first question; the old Flash
    // file in the next line brings up the second.
    disc.display->current = QSize(640, 480);
    disc.windir.write(QStringLiteral("system32/Macromed/Flash/flash.ocx"), nv::test::buildPeImage(5, 0, 0, 1));
    Tprincipal w(disc.services);
    w.FormCreate();
    ASSERT_TRUE(waitUntil([&] { return w.stage() == QStringLiteral("launched"); }));
    ASSERT_EQ(disc.asked.size(), 2);
    EXPECT_TRUE(disc.asked[0].startsWith(QStringLiteral(u"Es necesaria que su monitor tenga una resolución de 800x600\n")));
    EXPECT_TRUE(disc.asked[1].startsWith(QStringLiteral("Es necesario instalar el componente FLASH actualizado")));
    // The width comes from the INI, 600 is the height that goes with it, and 24 is the depth the
    // display already reports.
    EXPECT_EQ(disc.display->changes, QStringList{QStringLiteral("800x600x24")});
    // The INI's PATH is joined on as written, backslash included, and FLASH.EXE is added. No such
    // file exists on the disc, and none is needed, because runAndWait only records.
    EXPECT_EQ(disc.waitedFor, QStringList{disc.tree.path() + QStringLiteral("/DRIVERS\\FLASH.EXE")});
}

TEST(LauncherStart, VideoIntroEndsByItselfOrByAClick)
{
    // By itself, by a click, by a key.
    for (const int way : {0, 1, 2}) {
        const bool byClick = way != 0;
        Disc disc("[NVCHECK]\r\nintro=intro.avi\r\nRUN=x\r\n");
        // A long clip for the click and the key, so that it is still playing when they arrive, and
        // a short one where it has to run out by itself.
        disc.tree.write(QStringLiteral("INTRO.AVI"), nv::test::buildAvi(QSize(160, 120), byClick ? 250 : 6, 25));
        Tprincipal w(disc.services);
        w.tiempo->setInterval(20);
        w.FormCreate();
        EXPECT_TRUE(w.VideoIntro);
        w.showIntro();
        // The panel takes the video's own size once the player knows it.
        ASSERT_TRUE(waitUntil([&] { return w.fondo->size() == QSize(160, 120); }, 20000)) << byClick;
        EXPECT_EQ(w.size(), QSize(160, 120));
        if (byClick) {
            // Interrupting before playback has begun would test a different path, so the click or
            // key waits until the player reports that it is playing.
            ASSERT_TRUE(waitUntil([&] { return w.media->playbackState() == QMediaPlayer::PlayingState; }));
            EXPECT_EQ(w.stage(), QStringLiteral("intro"));
            if (way == 1) {
                click(w.video);
            } else {
                w.activateWindow();
                QApplication::setActiveWindow(&w);
                QTest::keyClick(&w, Qt::Key_Escape);
            }
            // Checked without waiting: the click or key itself has to carry the start through to
            // the launch before it returns.
            EXPECT_EQ(w.stage(), QStringLiteral("launched")) << way;
        } else {
            // Here nothing is sent to the window. The end of playback alone must move the stage
            // on, hence the generous limit.
            ASSERT_TRUE(waitUntil([&] { return w.stage() == QStringLiteral("launched"); }, 20000));
        }
        // A click after the video does nothing more; the panel shows again, not the video's surface.
        click(w.fondo);
        EXPECT_EQ(w.stage(), QStringLiteral("launched"));
        EXPECT_TRUE(w.video->isHidden()) << byClick;
    }

    // Motion JPEG tells its size only in its frames: the panel takes it from the first.
    Disc mjpeg("[NVCHECK]\r\nintro=intro.avi\r\nRUN=x\r\n");
    mjpeg.tree.write(QStringLiteral("INTRO.AVI"), nv::test::buildMjpegAvi(QSize(320, 200), 250, 25));
    {
        // The inner block destroys this window and its player before the full-screen case builds
        // its own.
        Tprincipal w(mjpeg.services);
        w.FormCreate();
        EXPECT_TRUE(w.VideoIntro);
        w.showIntro();
        ASSERT_TRUE(waitUntil([&] { return w.fondo->size() == QSize(320, 200); }, 20000)) << "mjpeg";
        EXPECT_EQ(w.size(), QSize(320, 200));
        // The surface the video is drawn on has to follow the panel, or the picture would be cut
        // or leave a border once the size is learned.
        EXPECT_EQ(w.video->size(), QSize(320, 200));
        click(w.video);
    }

    // Full screen: the video's panel in the middle of a screen of the background colour.
    Disc full("[NVCHECK]\r\nintro=intro.avi\r\nRUN=x\r\ncompleta=1\r\nColorFondo=clTeal\r\n");
    full.tree.write(QStringLiteral("INTRO.AVI"), nv::test::buildAvi(QSize(160, 120), 4, 25));
    Tprincipal w(full.services);
    w.FormCreate();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(w.size(), screen);
    // Expected straight after FormCreate, without showIntro or a wait, so this clip's size must be
    // known before it plays. On a 1024x768 screen the panel would start at (432, 324).
    EXPECT_EQ(w.fondo->geometry(), QRect(QPoint((screen.width() - 160) / 2, (screen.height() - 120) / 2), QSize(160, 120)));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0, 128, 128));
}

TEST(LauncherCodec, TheStartInstallsTheCodecItIsGiven)
{
    Disc disc("[NVCHECK]\r\nRUN=x\r\n[VIDEO]\r\nIndeo5=VIDEO\\\r\n");
    disc.tree.write(QStringLiteral("VIDEO/ir50_32.dll"), "codec");
    Tprincipal w(disc.services);
    w.FormCreate();
    // Read right after FormCreate, with no wait, so the codec is in place before the event loop
    // starts the checks and the launch.
    EXPECT_EQ(disc.windir.read(QStringLiteral("system32/ir50_32.dll")), QByteArray("codec"));
    EXPECT_TRUE(disc.windir.read(QStringLiteral("System.ini")).contains("VIDC.IV50=ir50_32.dll"));
}

TEST(LauncherCodec, WrittenOnceAndNeverOverwritten)
{
    TempTree disc;
    TempTree windir;
    ScopedEnv env("WINDIR", windir.path()); // a new user's: no system folder yet
    disc.write(QStringLiteral("CODEC/ir50_32.dll"), "codec");
    // The result tells whether anything was installed: true on this first call, false on the
    // second, when System.ini already names the codec.
    EXPECT_TRUE(InstallIndeoCodec(disc.path() + QStringLiteral("\\CODEC\\")));
    // The bare file name resolves to the Windows folder that WINDIR points at, which is why the
    // test can read the same file through windir.
    EXPECT_EQ(IniFile(QStringLiteral("System.ini")).readString(QStringLiteral("drivers32"), QStringLiteral("VIDC.IV50"), QString()),
              QStringLiteral("ir50_32.dll"));
    EXPECT_EQ(windir.read(QStringLiteral("system32/ir50_32.dll")), QByteArray("codec"));

    // Already named: System.ini and the system folder stay as they are.
    windir.write(QStringLiteral("system32/ir50_32.dll"), "older");
    disc.write(QStringLiteral("CODEC/ir50_32.dll"), "newer");
    // The two copies now hold different texts, "older" installed and "newer" on the disc, so a
    // second copy would show; System.ini is compared byte for byte for the same reason.
    const QByteArray before = windir.read(QStringLiteral("System.ini"));
    EXPECT_FALSE(InstallIndeoCodec(disc.path() + QStringLiteral("\\CODEC\\")));
    EXPECT_EQ(windir.read(QStringLiteral("System.ini")), before);
    EXPECT_EQ(windir.read(QStringLiteral("system32/ir50_32.dll")), QByteArray("older"));
}

TEST(LaunchMenu, EntriesGapsAndLimits)
{
    // The INI promises 12 entries, but 2 and 4 are absent and the menu has nine buttons, so gaps
    // stay hidden and 10 to 12 find no place.
    QByteArray ini = "[MULTIPLES_RUN]\r\ncuantos=12\r\n1=Atlas#NVEBOOK\r\n3=Manual#manual\\index.htm,max\r\n"
                     "5=Sin orden\r\n";
    for (int n = 6; n <= 12; ++n)
        ini += QByteArray::number(n) + "=Entrada " + QByteArray::number(n) + "#E" + QByteArray::number(n) + "\r\n";
    ini += "[MULTIPLES_RUN2]\r\ncuantos=1\r\n1=Otros#otros\\index.htm\r\n";
    Disc disc(ini);
    TFrmMenu menu(disc.tree.path() + u'\\', disc.services);
    // The menu is never shown here, so isVisible() would be false for each button. isVisibleTo
    // asks instead whether a button would appear along with the menu.
    const bool shown[9] = {true, false, true, false, true, true, true, true, true};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(menu.btn[size_t(i)]->isVisibleTo(&menu), shown[i]) << i + 1;
    EXPECT_EQ(menu.btn[0]->Caption(), QStringLiteral("Atlas"));
    // An entry splits at the '#': the caption stands before it and the target after it. Entry 5
    // has no '#', so it keeps its caption and has an empty target.
    EXPECT_EQ(TFrmMenu::hint(menu.btn[0]), QStringLiteral("NVEBOOK"));
    EXPECT_EQ(menu.btn[4]->Caption(), QStringLiteral("Sin orden"));
    EXPECT_EQ(TFrmMenu::hint(menu.btn[4]), QString());
    EXPECT_EQ(menu.btn[0]->geometry(), QRect(8, 218, 256, 21));
    EXPECT_EQ(menu.btn[8]->geometry(), QRect(0, 410, 200, 21));
    EXPECT_TRUE(menu.lblOtros->isVisibleTo(&menu));
    EXPECT_TRUE(menu.btnb[0]->isVisibleTo(&menu));
    EXPECT_FALSE(menu.btnb[1]->isVisibleTo(&menu));
    EXPECT_EQ(menu.btnb[0]->Caption(), QStringLiteral("1"));
    // The button shows no more than its number, so the project's name is given to assistive
    // technology through the accessible name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(menu.btnb[0])->text(QAccessible::Name),
              QStringLiteral("Otro proyecto 1: Otros"));
    EXPECT_EQ(menu.size(), QSize(500, 440));

    // The manual opens in the browser from the disc's folder.
    const QString manual = disc.tree.write(QStringLiteral("Manual/Index.htm"), "<p>");
    menu.btn[2]->Click();
    EXPECT_EQ(disc.opened(), manual);
    EXPECT_FALSE(menu.tiemposalir->isActive()); // no AUTOEXIT

    // A count of 0 hides entries that are present, in both sections.
    Disc none("[MULTIPLES_RUN]\r\ncuantos=0\r\n1=Atlas#NVEBOOK\r\n[MULTIPLES_RUN2]\r\ncuantos=0\r\n1=Otros#x\r\n");
    TFrmMenu empty(none.tree.path() + u'\\', none.services);
    EXPECT_FALSE(empty.btn[0]->isVisibleTo(&empty));
    EXPECT_FALSE(empty.lblOtros->isVisibleTo(&empty));
}

// A reader who chose high contrast in the book finds the entry under the pointer at 7:1 or more.
TEST(LaunchMenu, HighContrastEntryForTheBooksReader)
{
    const nv::test::TempTree config;
    const nv::test::ScopedEnv home("XDG_CONFIG_HOME", config.path());
    config.write(QStringLiteral("NveBook/NveBook.ini"), "[Lectura]\nTema=contraste\n");
    Disc disc("[MULTIPLES_RUN]\r\ncuantos=1\r\n1=Atlas#NVEBOOK\r\n");
    TFrmMenu menu(disc.tree.path() + u'\\', disc.services);
    const QImage art = menu.fondo->Background().toImage();
    const QRect entry = menu.btn[0]->geometry();
    // 21 is the highest contrast two colours can have, black on white, so it is a neutral start
    // for a minimum. The loop keeps the worst sample, since one pale patch under the text is
    // enough to make it hard to read.
    double least = 21;
    for (int y = entry.top(); y <= entry.bottom(); y += 2)
        for (int x = entry.left(); x <= entry.right(); x += 4)
            least = std::min(least, nv::contrastRatio(menu.btn[0]->FontColor(), art.pixelColor(x, y)));
    EXPECT_GE(least, 7) << menu.btn[0]->FontColor().name().toStdString();
}

TEST(LaunchMenu, AutoExitAndTheExitButton)
{
    Disc disc("[MULTIPLES_RUN]\r\nAUTOEXIT=1\r\ncuantos=2\r\n1=Uno#uno\r\n2=Dos#no_existe\r\n");
    const QString uno = recorder(disc.tree, QStringLiteral("UNO"));
    TFrmMenu menu(disc.tree.path() + u'\\', disc.services);
    menu.tiemposalir->setInterval(40);
    // A target that cannot start still arms the end; a later click re-arms nothing.
    menu.btn[1]->Click();
    // The click on "no_existe" fails to start anything, yet with AUTOEXIT=1 the menu is now set to
    // close.
    EXPECT_TRUE(menu.tiemposalir->isActive());
    menu.btn[0]->Click();
    // A program started without arguments leaves just an empty line, which still sets it apart
    // from one that was not started.
    EXPECT_EQ(waitForFile(uno + QStringLiteral(".args")), QByteArray("\n"));
    ASSERT_TRUE(waitUntil([&] { return disc.terminations == 1; }));

    Disc stay("[MULTIPLES_RUN]\r\nAUTOEXIT=0\r\ncuantos=1\r\n1=Uno#uno\r\n");
    {
        // By keyboard: the first entry has the focus, the arrows move, Return starts; Esc does not end.
        Disc keys("[MULTIPLES_RUN]\r\ncuantos=3\r\n1=Uno#uno\r\n3=Tres#tres\r\n");
        const QString tres = recorder(keys.tree, QStringLiteral("TRES"));
        TFrmMenu m(keys.tree.path() + u'\\', keys.services);
        m.show();
        QApplication::setActiveWindow(&m);
        // Focus arrives through window events, so it is awaited; a key sent earlier could go to no
        // widget at all.
        ASSERT_TRUE(waitUntil([&] { return m.btn[0]->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Entry 2 is missing from the INI, so Down has to pass over its hidden button and land on
        // the third.
        EXPECT_TRUE(m.btn[2]->hasFocus());
        QTest::keyClick(m.btn[2], Qt::Key_Escape);
        EXPECT_TRUE(m.isVisible());
        QTest::keyClick(m.btn[2], Qt::Key_Return);
        EXPECT_EQ(waitForFile(tres + QStringLiteral(".args")), QByteArray("\n"));
    }
    recorder(stay.tree, QStringLiteral("UNO"));
    TFrmMenu kept(stay.tree.path() + u'\\', stay.services);
    kept.btn[0]->Click();
    EXPECT_FALSE(kept.tiemposalir->isActive());
    EXPECT_EQ(stay.terminations, 0);
    // The exit button ends the program at once, whatever AUTOEXIT says: the count is read with no
    // timer in between.
    kept.NVButton1->Click();
    EXPECT_EQ(stay.terminations, 1);
}

// The launch menu opens after the intro's blend, and its own blend runs to the end (a modal loop
// started inside the intro's last animation step froze every animation, leaving the menu black).
TEST(LauncherStart, TheMenuAfterTheIntrosBlendBlendsIn)
{
    Disc disc("[NVCHECK]\r\ntitulo=Atlas\r\n[MULTIPLES_RUN]\r\nActivar=1\r\n");
    bool menuBlendEnded = false;
    // Stands in for the real menu with a window that opens its own blend and its own event loop,
    // called from wherever the launcher opens its menu.
    disc.services.showMenu = [&](Tprincipal &) {
        QWidget menu;
        BlendTransition blend(100);
        QEventLoop loop;
        QObject::connect(&blend, &Transition::AfterTransition, &loop, [&] {
            menuBlendEnded = true;
            loop.quit();
        });
        // Should the blend freeze, this leaves the loop after 10 seconds, and the test then fails
        // on menuBlendEnded instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(10000);
        showWithTransition(&menu, blend);
        loop.exec(); // modal, as the menu's own loop is
    };
    Tprincipal w(disc.services);
    w.FormTransitions->Duration = 100;
    w.FormCreate();
    w.showIntro();
    // The limit is longer than the guard's 10 seconds, as the nested loop runs inside this wait.
    ASSERT_TRUE(waitUntil([&] { return w.stage() == QStringLiteral("menu"); }, 15000));
    EXPECT_TRUE(menuBlendEnded);
}
