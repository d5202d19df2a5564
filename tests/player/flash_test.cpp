#include "common/platform/gui/application.h"
#include "player/movie/flashmovie.h"
#include "tests/support/fixtures.h"
#include "tools/swf/swfwriter.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::TempTree;

namespace {

// Writes a three-frame movie: frame 1 sends two commands, and frame 3 sends one and stops. Left
// alone it therefore gives exactly three commands, the number the tests wait for; releasing the
// mouse on its button adds PANTALLA|99 as a fourth.
QString movieWithCommands(TempTree &tree)
{
    swf::Movie movie(QSize(400, 300), QColor(0, 40, 80), 12, 3);
    swf::Button button;
    // Covers x 50 to 169 and y 50 to 109, so the click at (110, 80) falls in its middle.
    button.rect = QRect(50, 50, 120, 60);
    button.up = swf::textPicture(QStringLiteral("Salir"), button.rect.size(), Qt::darkBlue, Qt::white);
    button.onRelease = {swf::Action::fscommand(QStringLiteral("PANTALLA"), QStringLiteral("99"))};
    movie.addButton(button);
    // The lower-case name and the blank before the 5 have to reach the listener unchanged.
    movie.addFrameActions(1, {swf::Action::fscommand(QStringLiteral("uno"), QStringLiteral("1")),
                              swf::Action::fscommand(QStringLiteral("pantalla"), QStringLiteral(" 5"))});
    // Without the stop the movie would go back to frame 1 and send its commands again, so the
    // exact counts would not hold. The ñ checks that text outside ASCII survives the trip.
    movie.addFrameActions(3, {swf::Action::fscommand(QStringLiteral("TRES"), QStringLiteral(u"ñ")), swf::Action::stop()});
    const QString path = tree.path(QStringLiteral("DAT/menu.swf"));
    tree.mkdir(QStringLiteral("DAT"));
    EXPECT_TRUE(movie.save(path));
    return path;
}

// A 400 x 300 screen holding one movie control, and the commands the control sends.
struct MovieScreen
{
    QWidget screen;
    TShockNorvaleFlash *flash;
    QSignalSpy commands;
    MovieScreen()
        : flash(new TShockNorvaleFlash(&screen)), commands(flash, &TShockNorvaleFlash::FSCommand)
    {
        screen.resize(400, 300);
        flash->setGeometry(0, 0, 400, 300);
    }
};

// Turns each recorded signal into "command|argument", so that order and content can be compared in
// one go.
QStringList commandsOf(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString() + u'|' + args.at(1).toString();
    return out;
}

} // namespace

TEST(FlashMovie, CommandsArriveInOrderAndClicksReachButtons)
{
    TempTree tree;
    const QString movie = movieWithCommands(tree);
    MovieScreen s;
    auto *flash = s.flash;
    QSignalSpy &commands = s.commands;
    flash->setMenu(false);
    QSignalSpy shown(flash, &TShockNorvaleFlash::firstFrame);
    s.screen.show();
    flash->setMovie(tree.path() + QStringLiteral("\\dat\\MENU.SWF"));
    flash->Play();
    ASSERT_TRUE(nv::test::waitUntil([&] { return (commands.count()) == (3); }, 20000));
    EXPECT_EQ(commandsOf(commands), QStringList({QStringLiteral("uno|1"), QStringLiteral("pantalla| 5"),
                                                 QStringLiteral(u"TRES|ñ")}));
    EXPECT_GE(shown.count(), 1);
    EXPECT_EQ(flash->webView()->contextMenuPolicy(), Qt::NoContextMenu);

    // A real click on the movie's button.
    QWidget *input = flash->webView()->focusProxy();
    ASSERT_NE(input, nullptr);
    QTest::mouseMove(input, QPoint(110, 80));
    QTest::qWait(100);
    QTest::mousePress(input, Qt::LeftButton, Qt::NoModifier, QPoint(110, 80));
    QTest::qWait(100);
    QTest::mouseRelease(input, Qt::LeftButton, Qt::NoModifier, QPoint(110, 80));
    ASSERT_TRUE(nv::test::waitUntil([&] { return (commands.count()) == (4); }, 10000));
    EXPECT_EQ(commandsOf(commands).last(), QStringLiteral("PANTALLA|99"));
}

// The screen's keyboard is the movie's: the very first Tab reaches its button and Return presses it.
TEST(FlashMovie, TheFirstTabReachesTheMoviesButton)
{
    TempTree tree;
    const QString movie = movieWithCommands(tree);
    MovieScreen s;
    auto *flash = s.flash;
    QSignalSpy &commands = s.commands;
    QWidget &screen = s.screen;
    screen.setFocusProxy(flash);
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    flash->setMovie(movie);
    flash->Play();
    ASSERT_TRUE(nv::test::waitUntil([&] { return commands.count() == 3; }, 20000));
    screen.setFocus(Qt::OtherFocusReason);
    QWidget *input = flash->webView()->focusProxy();
    ASSERT_TRUE(nv::test::waitUntil([&] { return input->hasFocus(); }, 5000));
    // The page takes the keyboard in once its movie is in (what a reader's first Tab would do).
    nv::test::waitUntil([&] {
        bool in = false, done = false;
        flash->webView()->page()->runJavaScript(
            QStringLiteral("!!(window.__player && window.__player.shadowRoot.activeElement)"),
            [&](const QVariant &v) { in = v.toBool(); done = true; });
        nv::test::waitUntil([&] { return done; }, 5000);
        return in;
    }, 10000);
    QTest::keyClick(input, Qt::Key_Tab);
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(nv::test::waitUntil([&] { return commands.count() == 4; }, 10000));
    EXPECT_EQ(commandsOf(commands).last(), QStringLiteral("PANTALLA|99"));
}

// A movie's getURL to a "javascript:" address would run in the movie page, where the bridge to
// the player is one call away: refused, as such links are. Its commands still arrive.
TEST(FlashMovie, AMoviesScriptAddressRunsNothing)
{
    TempTree tree;
    const auto getUrl = [](const QByteArray &url, const QByteArray &target) {
        const QByteArray body = url + '\0' + target + '\0';
        QByteArray code("\x83", 1);
        code += char(body.size() & 0xff);
        code += char(body.size() >> 8);
        return swf::Action::encoded(code + body);
    };
    const QByteArray steal = "javascript:new QWebChannel(qt.webChannelTransport,function(c){"
                             "c.objects.nvFlash.fsCommand(window.__loadNo,'robado','')});void 0";
    swf::Movie movie(QSize(200, 100), QColor(0, 40, 80), 12, 3);
    movie.addFrameActions(1, {getUrl(steal, ""), getUrl(steal, "_self"),
                              swf::Action::fscommand(QStringLiteral("uno"), QStringLiteral("1"))});
    movie.addFrameActions(3, {swf::Action::fscommand(QStringLiteral("fin"), QString()), swf::Action::stop()});
    tree.mkdir(QStringLiteral("DAT"));
    ASSERT_TRUE(movie.save(tree.path(QStringLiteral("DAT/robo.swf"))));
    MovieScreen s;
    s.screen.show();
    s.flash->setMovie(tree.path(QStringLiteral("DAT/robo.swf")));
    s.flash->Play();
    ASSERT_TRUE(nv::test::waitUntil([&] { return commandsOf(s.commands).contains(QStringLiteral("fin|")); }, 20000));
    // Whatever the page was given to run has run once a script sent after it has come back.
    bool done = false;
    s.flash->webView()->page()->runJavaScript(QStringLiteral("1"), [&](const QVariant &) { done = true; });
    ASSERT_TRUE(nv::test::waitUntil([&] { return done; }, 10000));
    EXPECT_EQ(commandsOf(s.commands), QStringList({QStringLiteral("uno|1"), QStringLiteral("fin|")}));
}

TEST(FlashMovie, AMovieHeldForPlayStaysStillUntilThen)
{
    TempTree tree;
    const QString movie = movieWithCommands(tree);
    QWidget screen;
    screen.resize(400, 300);
    auto *flash = new TShockNorvaleFlash(&screen);
    flash->resize(400, 300);
    QSignalSpy commands(flash, &TShockNorvaleFlash::FSCommand);
    QSignalSpy shown(flash, &TShockNorvaleFlash::firstFrame);
    screen.show();
    // Set before the movie is given, so that loading it does not start it.
    flash->setAutoPlay(false);
    flash->setMovie(movie);
    // The first frame is reported even though the movie is held, which shows that it has loaded
    // and is merely waiting.
    ASSERT_TRUE(shown.wait(20000));
    auto playing = [&] {
        QVariant result;
        bool done = false;
        // The answer comes back later through the callback, so the event loop has to run until
        // `done` is set. Both locals are captured by reference and must outlive that wait.
        flash->webView()->page()->runJavaScript(QStringLiteral("window.__player.ruffle().isPlaying"),
                                                [&](const QVariant &v) { result = v; done = true; });
        nv::test::waitUntil([&] { return done; }, 5000);
        return result.toBool();
    };
    EXPECT_FALSE(playing());
    flash->Play();
    ASSERT_TRUE(nv::test::waitUntil([&] { return commands.count() == 3; }, 20000));
    EXPECT_EQ(commandsOf(commands).last(), QStringLiteral(u"TRES|ñ"));
}

TEST(FlashMovie, MissingMovieSendsNothingAndGoneControlsStayQuiet)
{
    TempTree tree;
    QWidget screen;
    screen.resize(200, 100);
    auto *flash = new TShockNorvaleFlash(&screen);
    flash->resize(200, 100);
    QSignalSpy commands(flash, &TShockNorvaleFlash::FSCommand);
    screen.show();
    // Neither the file nor its folder exists at this point; movieWithCommands creates DAT further
    // down.
    flash->setMovie(tree.path(QStringLiteral("DAT/nada.swf")));
    // Silence gives no signal to wait for, so a fixed time has to pass.
    QTest::qWait(1500);
    EXPECT_EQ(commands.count(), 0);

    // A control destroyed while its movie runs: no late command, no crash.
    const QString movie = movieWithCommands(tree);
    auto *other = new TShockNorvaleFlash(&screen);
    other->resize(200, 100);
    int sent = 0;
    // The count is kept in a local of the test, so it can still be read after the control has been
    // deleted.
    QObject::connect(other, &TShockNorvaleFlash::FSCommand, &screen, [&] { ++sent; });
    other->show();
    other->setMovie(movie);
    // Gone while it runs: after its first frame's commands, before the third frame's.
    ASSERT_TRUE(nv::test::waitUntil([&] { return sent >= 1; }, 20000));
    // May be 1 or 2 here, because frame 1 sends two commands and the wait ends as soon as one has
    // arrived.
    const int before = sent;
    delete other;
    // A second copy of the movie, started after: once it reaches its third frame, the deleted
    // one would have too.
    auto *probe = new TShockNorvaleFlash(&screen);
    probe->resize(200, 100);
    probe->show();
    // Stays set once TRES has been heard, whatever commands follow.
    bool third = false;
    QObject::connect(probe, &TShockNorvaleFlash::FSCommand, &screen,
                     [&](const QString &command) { third = third || command == u"TRES"; });
    probe->setMovie(movie);
    ASSERT_TRUE(nv::test::waitUntil([&] { return third; }, 20000));
    // Frame 1 accounts for at most two commands. A count of 3 would mean that the TRES of the
    // third frame came from the control after its deletion.
    EXPECT_LE(sent, 2);
    EXPECT_GE(before, 1);
}

TEST(FlashMovie, ShutdownTakesTheSpareAndLeavesTakenPlayersToTheirControls)
{
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QWidget screen;
    auto *flash = new TShockNorvaleFlash(&screen);
    // QPointer turns null when the view is destroyed, so it shows whether the shutdown or the
    // control's own deletion ended it.
    const QPointer<QWebEngineView> taken = flash->webView();
    TShockNorvaleFlash::warmUp();
    ASSERT_TRUE(TShockNorvaleFlash::spareReady());
    // Runs the shutdown actions while one view belongs to a control and another is the unused
    // spare; just the spare may go.
    app->runShutdownActions();
    EXPECT_FALSE(TShockNorvaleFlash::spareReady());
    EXPECT_FALSE(taken.isNull());
    delete flash; // its bridge is still its own
    EXPECT_TRUE(taken.isNull());
    // Later controls make their own players, and a new spare is looked after again.
    TShockNorvaleFlash again(&screen);
    EXPECT_NE(again.webView(), nullptr);
    TShockNorvaleFlash::warmUp();
    // The spare made after the first shutdown run must be caught by this second one too.
    app->runShutdownActions();
    EXPECT_FALSE(TShockNorvaleFlash::spareReady());
}

TEST(FlashMovie, ANewScreenTakesOverThePageOfTheScreenItReplaces)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("DAT"));
    // The old screen's movie speaks on every frame, for ever.
    swf::Movie ticking(QSize(200, 100), QColor(80, 0, 0), 24, 2);
    // Both frames send the same command and neither stops, so the movie loops and anything that
    // leaks to the next screen would show as tic|A.
    ticking.addFrameActions(1, {swf::Action::fscommand(QStringLiteral("tic"), QStringLiteral("A"))});
    ticking.addFrameActions(2, {swf::Action::fscommand(QStringLiteral("tic"), QStringLiteral("A"))});
    ASSERT_TRUE(ticking.save(tree.path(QStringLiteral("DAT/a.swf"))));
    swf::Movie once(QSize(200, 100), QColor(0, 80, 0), 12, 1);
    // One frame that stops at once: hola is sent a single time per start.
    once.addFrameActions(1, {swf::Action::fscommand(QStringLiteral("hola"), QStringLiteral("B")), swf::Action::stop()});
    ASSERT_TRUE(once.save(tree.path(QStringLiteral("DAT/b.swf"))));

    QWidget host;
    host.resize(200, 100);
    auto *screenA = new QWidget(&host);
    screenA->resize(200, 100);
    // The control is a child of screenA, not of host, so hiding the screen hides the control with
    // it.
    auto *a = new TShockNorvaleFlash(screenA);
    a->resize(200, 100);
    QSignalSpy fromA(a, &TShockNorvaleFlash::FSCommand);
    host.show();
    a->setMovie(tree.path(QStringLiteral("DAT/a.swf")));
    // Two commands prove that the old movie is really running before the new screen is built.
    ASSERT_TRUE(nv::test::waitUntil([&] { return fromA.count() >= 2; }, 20000));

    // The next screen is built while the old one shows, then the old one is hidden.
    auto *screenB = new QWidget(&host);
    screenB->resize(200, 100);
    auto *b = new TShockNorvaleFlash(screenB);
    b->resize(200, 100);
    QSignalSpy fromB(b, &TShockNorvaleFlash::FSCommand);
    QSignalSpy shownB(b, &TShockNorvaleFlash::firstFrame);
    b->setMovie(tree.path(QStringLiteral("DAT/b.swf")));
    // A child added to a visible parent stays hidden until it is shown, so B has its movie set but
    // no page of its own yet.
    EXPECT_EQ(b->webView(), nullptr);
    // Noted before the switch, to prove below that B gets this very view and not a fresh one.
    const QPointer<QWebEngineView> page = a->webView();
    screenB->show();
    screenA->hide();
    // Checked with no event loop in between: the handover is complete when hide() returns.
    EXPECT_EQ(b->webView(), page.data());
    EXPECT_EQ(a->webView(), nullptr);
    // Taken right after the handover; from here on A must not hear anything until it is shown
    // again.
    const qsizetype heardFromA = fromA.count();
    ASSERT_TRUE(nv::test::waitUntil([&] { return fromB.count() >= 1 && shownB.count() >= 1; }, 20000));
    // What the old movie still said on its way out reached nobody.
    EXPECT_EQ(commandsOf(fromB), QStringList{QStringLiteral("hola|B")});
    EXPECT_EQ(fromA.count(), heardFromA);

    // Shown again, the old screen gets a page of its own and its movie starts over.
    screenA->show();
    ASSERT_TRUE(nv::test::waitUntil([&] { return fromA.count() > heardFromA; }, 20000));
    EXPECT_NE(a->webView(), nullptr);
    // B was not hidden this time, so it keeps its page and A cannot have taken it back.
    EXPECT_NE(a->webView(), b->webView());
    EXPECT_EQ(commandsOf(fromB), QStringList{QStringLiteral("hola|B")});
}
