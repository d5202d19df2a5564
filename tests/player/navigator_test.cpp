/*
 * Runs the player's main window against small books in temporary folders, and the single-instance
 * lock against copies in one process. Book points WINDIR at an INI file that names the content
 * folder, so it has to exist before Shell, whose window reads it at start-up. Shell replaces the
 * outside services with recorders. Tests either call MostrarPantalla, which changes the screen
 * directly, or go through ProgramarPantalla and its timer and wait with waitUntil. Reading places
 * and bookmarks are read back from their files to show that they were really kept.
 */
#include "common/platform/gui/singleinstance.h"
#include "common/platform/gui/application.h"
#include "common/widgets/formcontainer.h"
#include "common/widgets/nvbutton.h"
#include "player/movie/flashmovie.h"
#include "player/shell/principal.h"
#include "common/html/htmlview.h"
#include "common/widgets/nvpanel.h"
#include "player/screens/bookmarks.h"
#include "player/shell/booksearchdialog.h"
#include "player/screens/chapters.h"
#include "player/core/readingplaces.h"
#include "player/screens/gallery.h"
#include "player/screens/slides.h"
#include "player/shell/studytools.h"
#include "player/viewers/virtuallist.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tools/swf/swfwriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QStandardPaths>
#include <QSysInfo>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <QAccessible>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::ScopedEnv;
using nv::test::TempTree;

namespace {

// WINDIR leads to NORVALE.INI, whose DIR line leads to the book. Members are destroyed in reverse
// order, so env goes before the two folders it refers to.
struct Book
{
    TempTree windir;
    TempTree book;
    std::unique_ptr<ScopedEnv> env;
    Book(bool withIntro)
    {
        env = std::make_unique<ScopedEnv>("WINDIR", windir.path());
        windir.write(QStringLiteral("NORVALE.INI"), "[QTR]\r\nDIR=" + book.folder().toUtf8() + "\r\n");
        book.write(QStringLiteral("DAT/CONF.INI"), "[GENERAL]\r\nTitulo=Libro de prueba\r\n");
        // Whether DAT/intro.swf exists decides what code 0 does: open the intro screen, or leave
        // the window empty and schedule the menu.
        if (withIntro) {
            swf::Movie intro(QSize(800, 600), Qt::black, 12, 1);
            intro.save(book.path(QStringLiteral("DAT/intro.swf")));
        }
    }
};

// The lambdas hold this, so a Shell has to stay where it was built. window is the last member and
// is destroyed first, while popups and terminated still exist for whatever it calls on the way
// out.
struct Shell
{
    bool terminated = false;
    QStringList popups;
    std::unique_ptr<T_principal> window;
    explicit Shell(QSize screen = QSize(1024, 768))
    {
        T_principal::Services s;
        s.MostrarTextoHtml = [this](const QString &t, const QString &f) { popups << t + u'|' + f; };
        s.RunProgram = [](const QString &, const QString &, bool) { return true; };
        // Exit only sets a flag, so a test can go on looking at the window after the player has
        // asked to end.
        s.terminate = [this] { terminated = true; };
        s.screenSize = [screen] { return screen; };
        window = std::make_unique<T_principal>(s);
        window->show();
    }
    // Null until a first screen has been shown. A screen change replaces the form, so a pointer
    // taken earlier has to be fetched again.
    QWidget *screen() const { return window->_contenedor->ActiveForm(); }
};

// Pages long enough to scroll, at the given places of a book.
void writeLongPages(TempTree &book, std::initializer_list<const char *> files)
{
    // The pages are Latin-1 bytes, where \xed is í. Two hundred paragraphs make a text with more
    // than the 1000 pixels of scroll range that dragTextTo waits for.
    QByteArray page;
    for (int i = 0; i < 200; ++i)
        page += "<p>L\xednea " + QByteArray::number(i) + "</p>";
    for (const char *f : files)
        book.write(QString::fromLatin1(f), page);
}

// Scrolls the chapter's text as the reader drags its bar, until the page has said where it is.
bool dragTextTo(TformOpcion2 *chapters, int y)
{
    // The page is laid out some time after it is asked for. Until then the bar has too little
    // range, and setValue would cut y down to its maximum.
    if (!nv::test::waitUntil([&] { return chapters->htmTexto->VScrollBarRange() > 1000; }, 10000))
        return false;
    // Made before the bar moves, so that no report is missed. The wait below compares the last
    // report with y, as earlier ones may carry other positions.
    QSignalSpy reports(chapters->htmTexto, &html::THtmlView::scrolled);
    chapters->scroll->setValue(y);
    return nv::test::waitUntil([&] { return !reports.isEmpty() && reports.last().value(0).toInt() == y; }, 5000);
}

} // namespace

TEST(Navigator, ContainerCentredWithHalvesTruncatedTowardZero)
{
    // The offset is half of what the screen has beyond 800 by 600: (1024 - 800) / 2 = 112 and (768
    // - 600) / 2 = 84. A smaller screen gives a negative one, (640 - 800) / 2 = -80, so both edges
    // are cut alike. A single spare pixel, as in 801, gives 1 / 2 = 0.
    EXPECT_EQ(T_principal::containerPosition(QSize(1024, 768)), QPoint(112, 84));
    EXPECT_EQ(T_principal::containerPosition(QSize(800, 600)), QPoint(0, 0));
    EXPECT_EQ(T_principal::containerPosition(QSize(640, 480)), QPoint(-80, -60));
    EXPECT_EQ(T_principal::containerPosition(QSize(801, 601)), QPoint(0, 0));
    Book book(false);
    Shell shell(QSize(640, 480));
    EXPECT_EQ(shell.window->size(), QSize(640, 480));
    EXPECT_EQ(shell.window->_contenedor->geometry(), QRect(-80, -60, 800, 600));
    // The window's real size wins once it is known (a panel, a late mode change).
    shell.window->resize(1024, 700);
    // The height gives (700 - 600) / 2 = 50. The wait is there because the new size may arrive
    // through the event loop.
    EXPECT_TRUE(nv::test::waitUntil(
        [&] { return shell.window->_contenedor->geometry() == QRect(112, 50, 800, 600); }, 5000));
}

TEST(Navigator, StartUpReadsTheContentFolderAndTitle)
{
    Book book(false);
    Shell shell;
    EXPECT_EQ(shell.window->state.contentFolder, book.book.folder());
    EXPECT_EQ(Application::title(), QStringLiteral("Libro de prueba"));
    EXPECT_EQ(shell.window->color(), QColor(Qt::red));
    // Code 0, the intro, is already scheduled a second ahead. Tests that call MostrarPantalla
    // themselves don't wait for it.
    EXPECT_EQ(shell.window->pendingCode(), 0);
    EXPECT_TRUE(shell.window->screenTimer->isActive());
    EXPECT_EQ(shell.window->screenTimer->interval(), 1000);
}

TEST(Navigator, LastRequestWinsAndUnknownCodesDoNothing)
{
    Book book(false);
    Shell shell;
    T_principal &w = *shell.window;
    // Both requests are made before the event loop runs, so the timer can't fire between them: the
    // second replaces code 6, the exit screen, with 2, the menu.
    w.ProgramarPantalla(true, 1, 6);
    w.ProgramarPantalla(true, 1, 2);
    ASSERT_TRUE(nv::test::waitUntil([&] { return w._contenedor->ActiveForm() != nullptr; }, 5000));
    EXPECT_EQ(shell.screen()->objectName(), QStringLiteral("formMenu"));
    EXPECT_FALSE(w.screenTimer->isActive()); // each request fires once

    // A QPointer turns null when its form is deleted, which a plain pointer couldn't show.
    QPointer<QWidget> menu = shell.screen();
    // None of these codes has a screen. 257 goes past one byte, where it would wrap to 1.
    for (int code : {1, 7, 200, 256 + 1}) {
        w.ProgramarPantalla(true, 1, code);
        // The stopped timer shows that the request was handled. Without this wait an unchanged
        // form would prove nothing.
        ASSERT_TRUE(nv::test::waitUntil([&] { return !w.screenTimer->isActive(); }, 5000)) << code;
        EXPECT_EQ(shell.screen(), menu.data()) << code;
    }
    // The shown screen requested again: a fresh form, the old one gone.
    w.ProgramarPantalla(true, 1, 2);
    // The old form may be deleted later than the new one appears, hence the wait.
    ASSERT_TRUE(nv::test::waitUntil([&] { return menu.isNull(); }, 5000));
    EXPECT_EQ(shell.screen()->objectName(), QStringLiteral("formMenu"));
}

TEST(Navigator, WithoutIntroMovieTheMenuFollowsAndTheWindowStaysRed)
{
    Book book(false);
    Shell shell;
    // Called directly, so the outcome is there on return: no form, and code 2 scheduled a second
    // ahead.
    shell.window->MostrarPantalla(0);
    EXPECT_EQ(shell.screen(), nullptr);
    EXPECT_EQ(shell.window->pendingCode(), 2);
    EXPECT_EQ(shell.window->screenTimer->interval(), 1000);
    EXPECT_EQ(shell.window->color(), QColor(Qt::red));
}

TEST(Navigator, IntroSkipExitYesAndNo)
{
    Book book(true);
    Shell shell;
    T_principal &w = *shell.window;
    w.MostrarPantalla(0);
    ASSERT_NE(shell.screen(), nullptr);
    EXPECT_EQ(shell.screen()->objectName(), QStringLiteral("formEntrada"));
    EXPECT_EQ(w.color(), QColor(70, 87, 141));
    auto *skip = shell.screen()->findChild<TNVButton *>(QStringLiteral("BTNsALTAR"));
    ASSERT_NE(skip, nullptr);
    // The button ends at the right edge of the container, 590 + 210 = 800, and runs 3 pixels below
    // it, 577 + 26 = 603.
    EXPECT_EQ(skip->geometry(), QRect(590, 577, 210, 26));
    EXPECT_EQ(skip->toolTip(), QStringLiteral("Saltar"));
    // The keyboard is the movie's from the start; Esc skips as "Saltar" does.
    auto *movie = shell.screen()->findChild<TShockNorvaleFlash *>(QStringLiteral("flash"));
    ASSERT_NE(movie, nullptr);
    // Focus is handed on twice, from the form to the movie and from there to its web view, so keys
    // end up in the page.
    EXPECT_EQ(shell.screen()->focusProxy(), movie);
    EXPECT_EQ(movie->focusProxy(), static_cast<QWidget *>(movie->webView()));
    w.activateWindow();
    // Tells Qt at once that this window is active, without waiting for the window system to say
    // so.
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.pendingCode(), 2);
    EXPECT_EQ(w.screenTimer->interval(), 10);
    // Stopped so that the scheduled menu can't replace this form before its button is clicked.
    w.screenTimer->stop();
    QTest::mouseClick(skip, Qt::LeftButton);
    EXPECT_EQ(w.pendingCode(), 2);
    EXPECT_EQ(w.screenTimer->interval(), 10);

    w.MostrarPantalla(6);
    ASSERT_EQ(shell.screen()->objectName(), QStringLiteral("formSalir"));
    auto *no = shell.screen()->findChild<TNVButton *>(QStringLiteral("btnNo"));
    auto *si = shell.screen()->findChild<TNVButton *>(QStringLiteral("btnSi"));
    ASSERT_TRUE(no && si);
    EXPECT_EQ(si->geometry(), QRect(325, 288, 53, 44));
    EXPECT_EQ(si->accessibleDescription(), QStringLiteral(u"¿Desea salir del libro?")); // the picture's question, in words
    EXPECT_EQ(no->geometry(), QRect(427, 289, 46, 43));
    QTest::mouseClick(no, Qt::LeftButton);
    EXPECT_EQ(w.pendingCode(), 2);
    EXPECT_EQ(w.screenTimer->interval(), 1);
    EXPECT_FALSE(shell.terminated);
    // By keyboard: Esc is "No"; Tab reaches "Sí", which Return presses. Screen readers get their names.
    w.screenTimer->stop();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.screenTimer->interval(), 1);
    // The timer was stopped above, so it can only be running because Esc asked for the menu.
    EXPECT_TRUE(w.screenTimer->isActive());
    EXPECT_FALSE(shell.terminated);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(si)->text(QAccessible::Name), QStringLiteral(u"Sí"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(no)->role(), QAccessible::Button);
    si->setFocus();
    QTest::keyClick(si, Qt::Key_Return);
    EXPECT_TRUE(shell.terminated);
    // Cleared so that the mouse click has to set it again; Return has already done so.
    shell.terminated = false;
    QTest::mouseClick(si, Qt::LeftButton);
    EXPECT_TRUE(shell.terminated);
}

TEST(Navigator, MenuCommandsReachTheSharedHandler)
{
    Book book(false);
    Shell shell;
    shell.window->MostrarPantalla(2);
    auto *flash = shell.screen()->findChild<TShockNorvaleFlash *>(QStringLiteral("flash"));
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->geometry(), QRect(0, 0, 800, 600));
    // Emitting the signal stands in for the movie's own command, so no page has to load. PANTALLA
    // 1 opens the introduction pop-up, although 1 as a screen code does nothing.
    Q_EMIT flash->FSCommand(QStringLiteral("PANTALLA"), QStringLiteral("1"));
    EXPECT_EQ(shell.popups, QStringList(QStringLiteral(u"Introducción|") + book.book.folder() +
                                        QStringLiteral("DAT\\INTRO\\INTRO.HTM")));
    // The command's name is matched whatever its case. 31 is not a screen code: it chooses part P2
    // and asks for screen 3, the chapters.
    Q_EMIT flash->FSCommand(QStringLiteral("pantalla"), QStringLiteral("31"));
    EXPECT_EQ(shell.window->state.partKey, QStringLiteral("P2"));
    EXPECT_EQ(shell.window->pendingCode(), 3);
}

TEST(SingleInstance, SecondCopyActivatesTheFirstAndStaleLocksRecover)
{
    // The process id keeps test runs side by side from meeting at the same lock.
    const QString name = QStringLiteral("nvtest-%1").arg(QCoreApplication::applicationPid());
    int activations = 0;
    {
        SingleInstance first(name);
        ASSERT_TRUE(first.isFirst());
        QStringList tokens;
        // The copies live in one process, so the first hears from the others while waitUntil runs
        // the event loop.
        first.setOnActivate([&](const QString &token) {
            ++activations;
            tokens << token;
        });
        SingleInstance second(name);
        EXPECT_FALSE(second.isFirst());
        ASSERT_TRUE(nv::test::waitUntil([&] { return activations == 1; }, 5000));
        // The activation token the desktop gave a later copy reaches the first, which the
        // compositor brings forward with it.
        SingleInstance third(name, nullptr, QStringLiteral("sway-token_42"));
        ASSERT_TRUE(nv::test::waitUntil([&] { return activations == 2; }, 5000));
        // The second copy was given no token, and that arrives as an empty string.
        EXPECT_EQ(tokens, QStringList({QString(), QStringLiteral("sway-token_42")}));
        // The socket is the user's own, in the runtime folder, never in the shared temporary one.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // User and name together make the key. The socket here and the lock file further down are
        // both named after it.
        const QString key = QStringLiteral("nv-%1-%2").arg(qEnvironmentVariable("USER", QStringLiteral("user")), name);
        EXPECT_TRUE(QFileInfo(runtime + u'/' + key + QStringLiteral(".sock")).exists());
        EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + u'/' + key));
    }
    {
        // Requests that arrive while the first copy is still starting wait for its window.
        SingleInstance first(name);
        // The scope above has ended and given up the name, so a new first copy can take it. It has
        // no callback yet, so these two requests are counted and held.
        SingleInstance second(name, nullptr, QStringLiteral("old"));
        SingleInstance third(name, nullptr, QStringLiteral("new"));
        EXPECT_FALSE(third.isFirst());
        ASSERT_TRUE(nv::test::waitUntil([&] { return first.waitingRequests() == 2; }, 5000));
        activations = 0;
        QString token;
        first.setOnActivate([&](const QString &t) {
            ++activations;
            token = t;
        });
        // Setting the callback answers the two waiting requests with a single call, made before
        // setOnActivate returns, and passes on the newest token.
        EXPECT_EQ(activations, 1);
        EXPECT_EQ(token, QStringLiteral("new"));
        EXPECT_EQ(first.waitingRequests(), 0);
    }
    // A lock left by a copy that died (its pid is gone) does not block the next start.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Where there is no runtime folder, the lock is looked for in the temporary one.
    QFile stale((runtime.isEmpty() ? QDir::tempPath() : runtime) + QStringLiteral("/nv-%1-%2.lock")
                                                                     .arg(qEnvironmentVariable("USER", QStringLiteral("user")), name));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The lines hold a pid, an application name and a host. A pid means something only on its own
    // machine, so the host has to be this one for the lock to count as left behind.
    stale.write("999999\nNveBook\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    // Closing writes the text out before the next copy looks for the lock.
    stale.close();
    SingleInstance again(name);
    EXPECT_TRUE(again.isFirst());
}

TEST(Navigator, TheSlideScreenOpensTheSeriesTheMenuChose)
{
    Book book(false);
    // Replaces the fixture's file while no window has read it yet.
    book.book.write(QStringLiteral("DAT/CONF.INI"), "[GENERAL]\r\nTitulo=Libro\r\n[PRESENTACIONES]\r\nCDC=2\r\nCOM=x\r\n");
    QImage slide(40, 30, QImage::Format_RGB32);
    slide.fill(Qt::green);
    for (const char *folder : {"DAT/PPT/PRESCDC", "DAT/PPT/PRESCDC_T"}) {
        book.book.mkdir(QString::fromLatin1(folder));
        slide.save(book.book.path(QString::fromLatin1(folder) + QStringLiteral("/Diapositiva1.jpg")));
    }
    QStringList errors;
    // The error box is a callback on the application object, which outlives this test. It holds
    // errors by reference, so it is taken away again at the end.
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        app->setErrorBox([&](const QString &, const QString &m) { errors << m; });
    Shell shell;
    shell.window->state.seriesKey = QStringLiteral("CDC");
    shell.window->MostrarPantalla(4);
    auto *slides = qobject_cast<TformPowerPoint *>(shell.screen());
    ASSERT_NE(slides, nullptr);
    // The count comes from CDC=2 in CONF.INI and not from the files, as the folder holds a single
    // picture.
    EXPECT_EQ(slides->slideCount(), 2);
    EXPECT_FALSE(slides->imgDIapo->pixmap().isNull());

    // A count that is not a number: the error box, and the screen without slides.
    shell.window->state.seriesKey = QStringLiteral("COM");
    shell.window->MostrarPantalla(4);
    // MostrarPantalla has replaced the form, so the pointer is fetched again.
    slides = qobject_cast<TformPowerPoint *>(shell.screen());
    ASSERT_NE(slides, nullptr);
    EXPECT_TRUE(slides->imgDIapo->pixmap().isNull());
    EXPECT_EQ(errors, QStringList{QStringLiteral(u"'x' no es un valor entero válido")});
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        app->setErrorBox({});
}

TEST(Navigator, TheChapterScreenOpensOnTheFirstChapterOfThePart)
{
    Book book(false);
    // A line is number=title#target, where the target is a section for a chapter and a page for a
    // sub-part. A section may be written with or without brackets.
    book.book.write(QStringLiteral("DAT/MAN/conf.ini"),
                    "[P2]\r\n1=Primero#[P2C1]\r\n2=Segundo#P2C2\r\n[P2C1]\r\n1=Uno#uno.htm\r\n2=Dos#dos.htm\r\n");
    book.book.write(QStringLiteral("DAT/MAN/P2/01/uno.htm"), "<p>Uno</p>");
    Shell shell;
    shell.window->state.partKey = QStringLiteral("P2");
    shell.window->state.chapter = 2; // left from an earlier visit
    shell.window->MostrarPantalla(3);
    auto *chapters = qobject_cast<TformOpcion2 *>(shell.screen());
    ASSERT_NE(chapters, nullptr);
    // The part has no reading place on record, so the chapter 2 left in the state gives way to the
    // first one.
    EXPECT_EQ(shell.window->state.chapter, 1);
    EXPECT_EQ(shell.window->state.section, QStringLiteral("P2C1"));
    EXPECT_EQ(chapters->lblTitulo->Caption, QStringLiteral("Primero"));
    EXPECT_EQ(chapters->lblCapitulo->Caption, QStringLiteral("Uno"));
    // The page loads in the background, after the form is already there.
    EXPECT_TRUE(nv::test::waitUntil([&] { return chapters->htmTexto->currentUrl().path().endsWith(QStringLiteral("uno.htm")); }));
}

TEST(Navigator, TheWholeBookIsSearchedAndAResultOpensItsPlace)
{
    Book book(false);
    // The list says PIERNA.HTM and the file is pierna.htm: a page has to be found whatever its
    // case, also on a file system that tells the two apart.
    book.book.write(QStringLiteral("DAT/man/CONF.INI"),
                    "[P1]\r\n1=Huesos#[P1C1]\r\n2=Vasos#P1C2\r\n[P1C1]\r\n1=Cr\xe1neo#craneo.htm\r\n2=Pierna#PIERNA.HTM\r\n"
                    "[P1C2]\r\n1=Arterias#arterias.htm\r\n[P2]\r\n1=Nervios#P2C1\r\n[P2C1]\r\n1=Plexo#plexo.htm\r\n");
    // The literal is split because a hex escape takes in every hex digit that follows, and the f
    // of the next part is one.
    book.book.write(QStringLiteral("DAT/man/p1/01/craneo.htm"), "<p>El cr\xe1neo protege el enc\xe9" "falo.</p>");
    book.book.write(QStringLiteral("DAT/man/p1/01/pierna.htm"),
                    "<p>La pierna tiene dos huesos.</p><p>Entre ellos, el peron\xe9 es el m\xe1s fino.</p>");
    book.book.write(QStringLiteral("DAT/man/p1/02/arterias.htm"), "<p>La arteria tibial irriga la pierna.</p>");
    book.book.write(QStringLiteral("DAT/man/p2/01/plexo.htm"), "<p>El nervio peroneo rodea el cuello del peron\xe9.</p>");
    book.book.write(QStringLiteral("DAT/man/p1/INDICE.HTML"), "<p>Peron\xe9: cap\xedtulo 1.</p>");
    Shell shell;
    T_principal &w = *shell.window;
    nv::test::TempTree cache;
    // Set before the first search, so that the index is built in this test's own folder.
    w.study->indexFolder = cache.path(QStringLiteral("indice"));
    w.MostrarPantalla(2);

    // Built in the background the first time, then searched: accents and case ignored.
    TdlgBuscarLibro *dialog = w.study->BuscarEnLibro(QStringLiteral("PERONE"));
    // Three pages hold the word: pierna.htm, plexo.htm and INDICE.HTML. The long limit leaves time
    // for building the index.
    ASSERT_TRUE(nv::test::waitUntil([&] { return dialog->hits().size() == 3; }, 30000))
        << qPrintable(dialog->lblEstado->text());
    EXPECT_EQ(dialog->lblEstado->text(), QStringLiteral("3 resultados"));
    QStringList items;
    // The first line of an item is its place. The list is sorted so that the ranking of the
    // results doesn't matter here.
    for (int i = 0; i < dialog->lstResultados->count(); ++i)
        items << dialog->lstResultados->item(i)->text().section(u'\n', 0, 0);
    items.sort();
    EXPECT_EQ(items, (QStringList{QStringLiteral(u"Primera parte · Huesos · Pierna"), QStringLiteral(u"Primera parte · Índice general"),
                                  QStringLiteral(u"Segunda parte · Nervios · Plexo")}));

    // Opening a sub-part goes to its chapter screen, with the word selected.
    const auto open = [&](const QString &where) {
        for (int i = 0; i < dialog->lstResultados->count(); ++i)
            if (dialog->lstResultados->item(i)->text().startsWith(where))
                dialog->lstResultados->setCurrentRow(i);
        dialog->btnAbrirClick();
    };
    // Asks the page itself what is selected, so it also shows that the page has loaded.
    const auto selection = [&](TformOpcion2 *c) { return c->htmTexto->evaluate(QStringLiteral("String(getSelection())")).toString(); };
    open(QStringLiteral(u"Primera parte · Huesos · Pierna"));
    TformOpcion2 *chapters = nullptr;
    ASSERT_TRUE(nv::test::waitUntil([&] {
        // Looked up again at each try, since the old form stays until the requested screen
        // replaces it.
        chapters = qobject_cast<TformOpcion2 *>(shell.screen());
        return chapters && selection(chapters) == QStringLiteral(u"peroné");
    }, 20000));
    EXPECT_EQ(w.state.partKey, QStringLiteral("P1"));
    EXPECT_EQ(chapters->lblCapitulo->Caption, QStringLiteral("Pierna"));
    // Another part: its own screen; the index page: the pop-up.
    open(QStringLiteral(u"Segunda parte"));
    ASSERT_TRUE(nv::test::waitUntil([&] {
        // Comparing with chapters demands a new form instead of the one opened for P1. This page
        // has peroneo before peroné, so the selection also shows that the whole word is marked.
        auto *c = qobject_cast<TformOpcion2 *>(shell.screen());
        return c && c != chapters && w.state.partKey == u"P2" && selection(c) == QStringLiteral(u"peroné");
    }, 20000));
    open(QStringLiteral(u"Primera parte · Índice general"));
    // The two results opened before led to screens, so this is the first pop-up recorded.
    EXPECT_EQ(shell.popups.value(0), QStringLiteral("Indice General|") + w.state.contentFolder + QStringLiteral("DAT\\MAN\\P1\\INDICE.HTML"));

    // Word forms and nothing found; the index is up to date the next time.
    dialog->edtBuscar->setText(QStringLiteral("hueso pierna"));
    dialog->btnBuscarClick();
    // With the index already built the search answers within the call, so nothing is waited for.
    ASSERT_EQ(dialog->hits().size(), 1);
    EXPECT_EQ(dialog->hits().first().place.title, QStringLiteral("Pierna"));
    dialog->edtBuscar->setText(QStringLiteral("esternocleidomastoideo"));
    dialog->btnBuscarClick();
    EXPECT_TRUE(dialog->hits().isEmpty());
    EXPECT_EQ(dialog->lblEstado->text(), QStringLiteral(u"No se ha encontrado «esternocleidomastoideo» en el libro"));
    // A second TBookIndex on the same folders judges what is on disk and not what the dialog holds
    // in memory.
    EXPECT_TRUE(TBookIndex(w.state.contentFolder, w.study->indexFolder).upToDate());
}

TEST(Navigator, EachPartAndSeriesReopensWhereTheReaderLeftIt)
{
    Book book(false);
    book.book.write(QStringLiteral("DAT/CONF.INI"), "[GENERAL]\r\nTitulo=Libro\r\n[PRESENTACIONES]\r\nCOM=5\r\n");
    book.book.write(QStringLiteral("DAT/man/CONF.INI"),
                    "[P1]\r\n1=Uno#P1C1\r\n2=Dos#P1C2\r\n[P1C1]\r\n1=A#a.htm\r\n[P1C2]\r\n1=B#b.htm\r\n2=C#c.htm\r\n");
    writeLongPages(book.book, {"DAT/man/p1/01/a.htm", "DAT/man/p1/02/b.htm", "DAT/man/p1/02/c.htm"});
    QImage slide(40, 30, QImage::Format_RGB32);
    for (int k = 1; k <= 5; ++k) {
        slide.fill(QColor(10 * k, 0, 0));
        for (const char *folder : {"DAT/PPT/PRESCOM", "DAT/PPT/PRESCOM_T"}) {
            book.book.mkdir(QString::fromLatin1(folder));
            slide.save(book.book.path(QString::fromLatin1(folder) + QStringLiteral("/Diapositiva%1.jpg").arg(k)));
        }
    }
    const auto scrolled = [](TformOpcion2 *c) { return c->htmTexto->VScrollBarPosition(); };
    {
        Shell shell;
        shell.window->MostrarPantalla(3);
        auto *chapters = qobject_cast<TformOpcion2 *>(shell.screen());
        ASSERT_NE(chapters, nullptr);
        // The arrays count from 0: this is the second chapter, Dos, and the next line its second
        // sub-part, C.
        chapters->btnOpc[1]->Click();
        chapters->btnSubOpc[1]->Click();
        ASSERT_TRUE(dragTextTo(chapters, 600));
        shell.window->state.seriesKey = QStringLiteral("COM");
        shell.window->MostrarPantalla(4);
        auto *slides = qobject_cast<TformPowerPoint *>(shell.screen());
        ASSERT_NE(slides, nullptr);
        // Two steps down bring slide 3 to the first place, and the third button then stands for 3
        // + 2 = 5.
        slides->btnAbajoClick();
        slides->btnAbajoClick();
        slides->btn01Click(slides->btn[2]); // the fifth slide
    } // the player ends
    {
        // A new TReadingPlaces on the default file sees what the ended player left on disk.
        const auto kept = TReadingPlaces(book.book.folder(), TReadingPlaces::defaultFile(book.book.folder())).chapterPlace(QStringLiteral("P1"));
        ASSERT_TRUE(kept.has_value());
        EXPECT_GT(kept->scroll, 0.05); // a share of the text, the same at any text size
        EXPECT_LT(kept->scroll, 0.9);
    }

    // Started again: the part at its chapter, sub-part and place in the text; the series at its slide.
    {
        Shell shell;
        shell.window->MostrarPantalla(3);
        auto *chapters = qobject_cast<TformOpcion2 *>(shell.screen());
        ASSERT_NE(chapters, nullptr);
        EXPECT_EQ(chapters->lblCapitulo->Caption, QStringLiteral("C"));
        EXPECT_EQ(shell.window->state.chapter, 2);
        // The kept share is turned back into pixels once the text is laid out. It gives 600 again
        // because the window and the text have the same size as before.
        EXPECT_TRUE(nv::test::waitUntil([&] { return scrolled(chapters) == 600; }, 10000)) << scrolled(chapters);
        shell.window->state.seriesKey = QStringLiteral("COM");
        shell.window->MostrarPantalla(4);
        auto *slides = qobject_cast<TformPowerPoint *>(shell.screen());
        ASSERT_NE(slides, nullptr);
        // Both numbers count from 1, hence the - 1: with slide 3 first and the third place chosen,
        // 3 + 3 - 1 = 5.
        EXPECT_EQ(slides->firstNumber() + slides->selectedPlace() - 1, 5);
    }

    // A book whose lists changed starts at its beginning, without a word.
    book.book.write(QStringLiteral("DAT/man/CONF.INI"), "[P1]\r\n1=Uno#P1C1\r\n[P1C1]\r\n1=A#a.htm\r\n");
    QFile(book.book.path(QStringLiteral("DAT/man/CONF.INI")))
        .setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
    Shell shell;
    shell.window->MostrarPantalla(3);
    auto *chapters = qobject_cast<TformOpcion2 *>(shell.screen());
    ASSERT_NE(chapters, nullptr);
    // The place on record is in chapter 2, which the new list lacks, so the part opens on chapter
    // 1 with its only sub-part.
    EXPECT_EQ(chapters->lblCapitulo->Caption, QStringLiteral("A"));
    EXPECT_EQ(shell.window->state.chapter, 1);
}

TEST(Navigator, BookmarksAreMarkedKeptEditedExportedAndOpened)
{
    Book book(false);
    book.book.write(QStringLiteral("DAT/man/CONF.INI"),
                    "[P1]\r\n1=Huesos#P1C1\r\n2=Vasos#P1C2\r\n[P1C1]\r\n1=A#a.htm\r\n[P1C2]\r\n1=B#b.htm\r\n2=Aorta#c.htm\r\n");
    writeLongPages(book.book, {"DAT/man/p1/01/a.htm", "DAT/man/p1/02/b.htm", "DAT/man/p1/02/c.htm"});
    Shell shell;
    T_principal &w = *shell.window;
    w.MostrarPantalla(3);
    auto *chapters = qobject_cast<TformOpcion2 *>(shell.screen());
    ASSERT_NE(chapters, nullptr);
    chapters->btnOpc[1]->Click();
    chapters->btnSubOpc[1]->Click();
    ASSERT_TRUE(dragTextTo(chapters, 500));

    // Ctrl+D asks for its name and note.
    QStringList asked;
    // Stands in for the edit dialog: true keeps the bookmark with the changes made to m, false
    // drops it.
    w.study->editarMarcador = [&](TBookmark &m) {
        asked << m.title + u'|' + m.where;
        m.note = QStringLiteral("Repasar para el examen");
        return true;
    };
    QApplication::setActiveWindow(&w);
    chapters->htmTexto->setFocus();
    QTest::keyClick(chapters->htmTexto, Qt::Key_D, Qt::ControlModifier);
    // The title offered is that of the sub-part; the place adds the part and the chapter.
    ASSERT_EQ(asked, QStringList(QStringLiteral(u"Aorta|Primera parte · Vasos · Aorta")));
    w.study->editarMarcador = [](TBookmark &) { return false; }; // cancelled: nothing kept
    chapters->MarcarLugar();
    // Read anew from the file: a count of 1 shows that the first bookmark was written and the
    // cancelled one was not.
    const TBookmarks kept(TBookmarks::defaultFile(w.state.contentFolder));
    ASSERT_EQ(kept.items().size(), 1);
    EXPECT_GT(kept.items().first().scroll, 0.05);
    EXPECT_EQ(kept.items().first().note, QStringLiteral("Repasar para el examen"));

    // The list: renamed, exported as text and as a page, then opened from the menu.
    nv::test::TempTree out;
    // Stands in for the list of bookmarks that a reader would see. What it returns is the index of
    // the bookmark to open, or -1 for none.
    w.study->elegirMarcador = [&](TBookmarks &marks) {
        TdlgMarcadores dialog(marks, QStringLiteral("Atlas"));
        EXPECT_EQ(dialog.lstMarcadores->topLevelItemCount(), 1);
        // The comma operator sets the title and then yields true. The dialog's caption serves as
        // the new title, which is why the bookmark ends up as Cambiar nombre.
        dialog.edit = [](TBookmark &m, const QString &caption) { return m.title = caption, true; };
        dialog.btnNombreClick();
        EXPECT_EQ(dialog.lstMarcadores->topLevelItem(0)->text(0), QStringLiteral("Cambiar nombre"));
        nv::test::ScriptedPrompts prompts;
        dialog.prompts = &prompts;
        for (const char *name : {"marcas.txt", "marcas.html"}) {
            // The answer has to be queued before the click that asks for a file. The ending of the
            // name picks the format, plain text or a page.
            prompts.answerFile(out.path(QString::fromLatin1(name)));
            dialog.btnExportarClick();
        }
        dialog.btnAbrirClick();
        return dialog.chosen();
    };
    // Leaves the chapter screen, so a chapter form found below was opened by the bookmark.
    w.MostrarPantalla(2);
    w.study->MostrarMarcadores();
    EXPECT_TRUE(out.read(QStringLiteral("marcas.txt")).contains("Repasar para el examen"));
    EXPECT_TRUE(out.read(QStringLiteral("marcas.html")).contains("<h2>Cambiar nombre</h2>"));
    ASSERT_TRUE(nv::test::waitUntil([&] {
        auto *c = qobject_cast<TformOpcion2 *>(shell.screen());
        // The share kept in the bookmark has to lead back to the 500 pixels it was made at.
        return c && c->lblCapitulo->Caption == u"Aorta" && c->htmTexto->VScrollBarPosition() == 500;
    }, 10000));
    EXPECT_EQ(TBookmarks(TBookmarks::defaultFile(w.state.contentFolder)).items().first().title, QStringLiteral("Cambiar nombre"));

    // A book changed since: the bookmark says it leads nowhere, and nothing else opens.
    book.book.write(QStringLiteral("DAT/man/CONF.INI"), "[P1]\r\n1=Huesos#P1C1\r\n[P1C1]\r\n1=A#a.htm\r\n");
    nv::test::ScriptedPrompts prompts;
    w.study->prompts = &prompts;
    // A reference, so it also shows the notices that arrive after this line.
    const QStringList &said = prompts.notices;
    // 0 is the index of the first bookmark, here the only one.
    w.study->elegirMarcador = [](TBookmarks &) { return 0; };
    w.MostrarPantalla(2);
    w.study->MostrarMarcadores();
    EXPECT_EQ(said, QStringList(QStringLiteral(u"El marcador «Cambiar nombre» ya no lleva a ninguna parte del libro")));
    EXPECT_FALSE(w.screenTimer->isActive()); // no screen asked for

    // Removed after a yes, and gone for good.
    w.study->elegirMarcador = [](TBookmarks &marks) {
        TdlgMarcadores dialog(marks, QStringLiteral("Atlas"));
        nv::test::ScriptedPrompts prompts;
        dialog.prompts = &prompts;
        // Answers are used in the order they were queued: the first click gets No and the second
        // Sí.
        prompts.answer(QStringLiteral("No")).answer(QStringLiteral(u"Sí"));
        const QStringList &questions = prompts.questions;
        dialog.btnQuitarClick(); // "No"
        EXPECT_EQ(dialog.lstMarcadores->topLevelItemCount(), 1);
        dialog.btnQuitarClick();
        EXPECT_EQ(questions.value(0), QStringLiteral(u"¿Quitar el marcador «Cambiar nombre» y su nota?"));
        EXPECT_EQ(dialog.lstMarcadores->topLevelItemCount(), 0);
        return -1;
    };
    w.study->MostrarMarcadores();
    // Read from the file once more: the removal has been written too.
    EXPECT_TRUE(TBookmarks(TBookmarks::defaultFile(w.state.contentFolder)).items().isEmpty());
}

TEST(Navigator, TheGalleryReopensAtItsTopicAndPageAndOpensOnAFoundTerm)
{
    Book book(false);
    book.book.write(QStringLiteral("DAT/GAL/TEMAS.NVT"), "Huesos#HUE\r\nVasos#VAS\r\n");
    QByteArray lines;
    // Thirty entries give the topic at least the three pages turned to below. A line starts with
    // the key of its topic; term and definition stand between the # signs, parted by @.
    for (int i = 1; i <= 30; ++i)
        lines += "VAS\tvas" + QByteArray::number(i) + "\t#Vaso " + QByteArray::number(i) + "@Una arteria#x\r\n";
    // Split so that the escape ends at \xed, since the f after it is a hex digit.
    lines += "HUE\thue1\t#Ep\xed" "fisis@Extremo de un hueso largo#x\r\n";
    book.book.write(QStringLiteral("DAT/GAL/GALERIA.NVT"), lines);
    {
        Shell shell;
        shell.window->MostrarPantalla(5);
        auto *gallery = qobject_cast<TformGaleria *>(shell.screen());
        ASSERT_NE(gallery, nullptr);
        gallery->Temas->setCurrentRow(1);
        // Setting the row in code is not a click, so the slot is called by hand to change the
        // topic.
        gallery->TemasClick();
        gallery->btnOpc3Click();
        gallery->btnOpc3Click(); // the third page of the topic
    }
    Shell shell;
    T_principal &w = *shell.window;
    w.MostrarPantalla(5);
    auto *gallery = qobject_cast<TformGaleria *>(shell.screen());
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->topic(), QStringLiteral("VAS"));
    EXPECT_EQ(gallery->Temas->currentRow(), 1);
    // The bar counts pages from 0, so 2 is the third.
    EXPECT_EQ(gallery->barra->value(), 2);

    // A term found by the book's search: the term index open on it, chosen.
    BookHit hit;
    hit.place.kind = BookPlace::Kind::Term;
    hit.place.title = QStringLiteral(u"Epífisis");
    w.MostrarPantalla(2);
    // Epífisis belongs to topic HUE while the gallery was left at VAS, so the term has to be found
    // outside the topic on record.
    w.study->AbrirLugar(hit);
    ASSERT_TRUE(nv::test::waitUntil([&] { return qobject_cast<TformGaleria *>(shell.screen()) != nullptr; }, 5000));
    gallery = qobject_cast<TformGaleria *>(shell.screen());
    EXPECT_EQ(gallery->edtBuscar->text(), QStringLiteral(u"Epífisis"));
    // Asks whether the panel would show within the form, whatever the state of the window around
    // it.
    EXPECT_TRUE(gallery->pnlIndice->isVisibleTo(gallery));
    EXPECT_EQ(gallery->lista->ItemIndex(), 0);
    // The text in the search box narrows the 31 entries to one.
    EXPECT_EQ(gallery->lista->Items(), 1);
}

TEST(Navigator, TheGalleryOrTheErrorBoxWhenItsListsAreMissing)
{
    Book book(false);
    book.book.write(QStringLiteral("DAT/GAL/TEMAS.NVT"), "Huesos#HUE\r\n");
    QStringList errors;
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        app->setErrorBox([&](const QString &, const QString &m) { errors << m; });
    Shell shell;
    shell.window->MostrarPantalla(2);
    QWidget *menu = shell.screen();
    ASSERT_NE(menu, nullptr);
    shell.window->MostrarPantalla(5); // no GALERIA.NVT
    // A screen that can't open leaves the menu where it was: still the very same form.
    EXPECT_EQ(shell.screen(), menu);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("GALERIA.NVT"))) << errors.first().toStdString();
    // The missing list is added while the player runs. Asking for the screen again picks it up,
    // with no restart.
    book.book.write(QStringLiteral("DAT/GAL/GALERIA.NVT"), "HUE\th1\t#Uno@def#h1\r\n");
    shell.window->MostrarPantalla(5);
    auto *gallery = qobject_cast<TformGaleria *>(shell.screen());
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->topic(), QStringLiteral("HUE"));
    if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
        app->setErrorBox({});
}

TEST(Navigator, AFolderWithNoBookIsNamedAndThePlayerEnds)
{
    TempTree windir;
    // No Book is used here, as its INI file would name a folder that exists.
    ScopedEnv env("WINDIR", windir.path());
    windir.write(QStringLiteral("NORVALE.INI"), "[QTR]\r\nDIR=" + windir.path().toUtf8() + "\\NoEsta\\\r\n");
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QStringList errors;
    // Set before the Shell, because the message comes while the window is being built.
    app->setErrorBox([&](const QString &, const QString &m) { errors << m; });
    Shell shell;
    app->setErrorBox({});
    EXPECT_TRUE(shell.terminated);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first(), QStringLiteral(u"No se encuentra ningún libro en la carpeta %1/NoEsta. Compruebe que el "
                                             u"disco está en la unidad o la carpeta indicada en NORVALE.INI.")
                                  .arg(windir.path()));
    EXPECT_FALSE(shell.window->screenTimer->isActive()); // no screen is coming
}
