/*
 * Checks the splash window, the about box and the test for the editing component against a
 * throwaway application folder. Each splash and about test first builds a Folder, writes the
 * pictures, settings or pages it needs under DAT, and only then creates the window, whose
 * constructor depends on them. Windows are driven by simulated clicks and keys or by calling their
 * handlers, with hooks such as shellOpen and the error box replaced by recorders.
 */
#include "common/html/htmlview.h"
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/widgets/nvpanel.h"
#include "poster/core/globals.h"
#include "poster/core/gui/startup.h"
#include "tests/support/fixtures.h"

#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

// Points the application path at a temporary tree for one test. The trailing backslash lets
// AppPath() be joined directly with names such as "DAT\\FICHA.HTM". The destructor body runs
// before tree is destroyed, so the path is cleared while the folder still exists.
struct Folder
{
    TempTree tree;
    Folder() { setAppPath(tree.path() + u'\\'); }
    ~Folder() { setAppPath(QString()); }
};

} // namespace

TEST(Splash, APictureSplashTakesItsSizeAndAClickClosesIt)
{
    Folder f;
    QImage picture(300, 180, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    f.tree.mkdir(QStringLiteral("DAT"));
    picture.save(f.tree.path(QStringLiteral("DAT/SPLASH.JPG")), "JPG");
    TfrmSplash splash;
    EXPECT_FALSE(splash.hasVideo());
    EXPECT_EQ(splash.size(), QSize(300, 180));
    EXPECT_EQ(splash.tiempo->interval(), 5000);
    EXPECT_FALSE(splash.tiempo->isActive());
    splash.show();
    // The timer starts once the blend has run.
    ASSERT_TRUE(nv::test::waitUntil([&] { return splash.tiempo->isActive(); }, 10000));
    QTest::mouseClick(splash.fondo, Qt::LeftButton);
    EXPECT_EQ(splash.result(), QDialog::Accepted);
    EXPECT_FALSE(splash.isVisible());
}

// Opened with a poster from a file manager, the editor is under the splash: the author's first
// click or key there closes the splash and goes on to the editor.
TEST(Splash, AClickOrAKeyInTheEditorClosesItAndReachesTheEditor)
{
    Folder f;
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    f.tree.mkdir(QStringLiteral("DAT"));
    picture.save(f.tree.path(QStringLiteral("DAT/SPLASH.JPG")), "JPG");
    for (const bool key : {false, true}) {
        QWidget editor;
        editor.resize(300, 200);
        editor.show();
        int presses = 0;
        // Adding the comparison as 0 or 1 counts presses but not releases, so one full click or
        // key stroke gives 1. Returning false lets the event continue to the editor.
        struct Count : QObject
        {
            int &n;
            explicit Count(int &counter) : n(counter) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                n += e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress;
                return false;
            }
        } count(presses);
        // Installed before the splash exists: Qt runs the newest filter first, so a press
        // swallowed by a later filter on the editor would leave presses at 0.
        editor.installEventFilter(&count);
        TfrmSplash splash(&editor);
        splash.show();
        // Waits for visibility only, not for the timer, so the press may arrive while the blend is
        // still running.
        ASSERT_TRUE(nv::test::waitUntil([&] { return splash.isVisible(); }, 5000));
        if (key)
            QTest::keyClick(&editor, Qt::Key_A);
        else
            QTest::mouseClick(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_FALSE(splash.isVisible()) << key;
        EXPECT_EQ(presses, 1) << key;
    }
}

TEST(Splash, APictureSplashClosesItselfAfterItsTime)
{
    Folder f;
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    f.tree.mkdir(QStringLiteral("DAT"));
    picture.save(f.tree.path(QStringLiteral("DAT/splash.jpg")), "JPG"); // found in any letter case
    TfrmSplash splash;
    // Must come before the timer starts, which happens only after show() and the blend.
    splash.tiempo->setInterval(50); // the 5 s are checked above; here only what the tick does
    splash.show();
    ASSERT_TRUE(nv::test::waitUntil([&] { return !splash.isVisible(); }, 10000));
    EXPECT_EQ(splash.result(), QDialog::Accepted);
}

TEST(Splash, WithoutAPictureNothingShowsAndTheErrorIsRaised)
{
    Folder f;
    EXPECT_THROW(TfrmSplash splash, Error);
}

TEST(About, CaptionPictureAndLinks)
{
    Folder f;
    // Has to precede the picture: QImage::save creates no folders, so DAT must already be there
    // from this write.
    f.tree.write(QStringLiteral("DAT/mu.nvi"), "[GENERAL]\r\nNombre=Muralis 1.0\r\n");
    QImage picture(120, 200, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    picture.save(f.tree.path(QStringLiteral("DAT/about.bmp")), "BMP");
    TfrmAcercaDe box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Muralis 1.0"));
    EXPECT_EQ(box.Imagen->size(), QSize(120, 200));
    QStringList opened;
    box.shellOpen = [&](const QString &file) {
        opened << file;
        return true;
    };
    // ".htm" pages open inside; anything else opens from DAT\ with the desktop's program.
    EXPECT_FALSE(box.htmTextoHotSpotClick(QStringLiteral("creditos.htm")));
    // Letter case and the "#arriba" anchor don't stop this counting as a page, so the result is
    // false.
    EXPECT_FALSE(box.htmTextoHotSpotClick(QStringLiteral("Otra.HTM#arriba")));
    EXPECT_TRUE(box.htmTextoHotSpotClick(QStringLiteral("manual.pdf")));
    // Only the last part of the path is kept: "../../etc/passwd" is opened as DAT\passwd.
    EXPECT_TRUE(box.htmTextoHotSpotClick(QStringLiteral("../../etc/passwd")));
    // Two entries for four clicks: the pages never reached shellOpen.
    EXPECT_EQ(opened, QStringList({AppPath() + QStringLiteral("DAT\\manual.pdf"), AppPath() + QStringLiteral("DAT\\passwd")}));

    // With no program for the file, the user is told which kind of program is missing.
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QStringList errors;
    app->setErrorBox([&](const QString &, const QString &m) { errors << m; });
    box.shellOpen = [](const QString &) { return false; };
    // The click counts as handled even when opening fails, and the message shows the extension in
    // capitals, "pdf" as PDF.
    EXPECT_TRUE(box.htmTextoHotSpotClick(QStringLiteral("Manual.pdf")));
    // The handler holds a reference to the local errors list and the application outlives this
    // test, so it is removed here.
    app->setErrorBox({});
    EXPECT_EQ(errors, QStringList(QStringLiteral(u"No se puede abrir Manual.pdf: no hay ningún programa instalado para "
                                                 u"abrir archivos PDF.")));
}

TEST(About, TheScrollBarFollowsTheSheet)
{
    Folder f;
    QByteArray sheet = "<html><body>";
    // Enough paragraphs to push the scroll range past 500, which keeps the later value of 300 from
    // being clamped.
    for (int i = 0; i < 120; ++i)
        sheet += "<p>L\xEDnea " + QByteArray::number(i) + "</p>";
    f.tree.write(QStringLiteral("DAT/FICHA.HTM"), sheet + "</body></html>");
    TfrmAcercaDe box;
    box.show();
    // wait() succeeds only on a signal emitted while it is waiting, so the layout has to report
    // progress after LoadFromFile returns.
    QSignalSpy laidOut(box.htmTexto, &html::THtmlView::progress);
    box.htmTexto->LoadFromFile(AppPath() + QStringLiteral("DAT\\FICHA.HTM"));
    ASSERT_TRUE(laidOut.wait(15000));
    EXPECT_GT(box.scroll->maximum(), 500);
    EXPECT_EQ(box.scroll->maximum(), box.htmTexto->VScrollBarRange());
    box.scroll->setValue(300);
    EXPECT_EQ(box.htmTexto->VScrollBarPosition(), 300);
}

TEST(About, WithoutCustomerSettingsTheCaptionIsEmpty)
{
    // With the folder left empty the box still opens, unlike the splash, which throws without its
    // picture.
    Folder f;
    TfrmAcercaDe box;
    EXPECT_EQ(box.windowTitle(), QString());
}

TEST(Startup, TheEditingComponentIsHere)
{
    EXPECT_TRUE(EditingComponentAvailable());
    // The second call must see the changed variable, so an answer remembered from the first would
    // fail here.
    nv::test::ScopedEnv missing("QTWEBENGINEPROCESS_PATH", QStringLiteral("/nada/QtWebEngineProcess"));
    EXPECT_FALSE(EditingComponentAvailable());
}
