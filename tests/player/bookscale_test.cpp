// The book's size on the screen: the factors it steps through, the choice kept per user, and on a
// real X server at several desktop scales and screen sizes the book whole, centred, drawn at the
// device's resolution and answering clicks where it is drawn.
#include "common/html/toolkitscale.h"
#include "common/platform/gui/display.h"
#include "common/widgets/formcontainer.h"
#include "common/widgets/nvbutton.h"
#include "player/shell/bookscale.h"
#include "player/shell/principal.h"
#include "player/screens/screens.h"
#include "tests/support/fixtures.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWebEngineView>

#include <cmath>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::ScopedEnv;
using nv::test::TempTree;
using nv::test::waitUntil;

TEST(BookScale, FitsStepsAndTheStartsFactor)
{
    EXPECT_DOUBLE_EQ(TBookScale::fitFactor(QSize(1600, 1200)), 2.0);
    EXPECT_DOUBLE_EQ(TBookScale::fitFactor(QSize(1920, 1080)), 1.8); // the height limits
    EXPECT_NEAR(TBookScale::fitFactor(QSize(911, 512)), 512.0 / 600, 1e-9); // 1366 x 768 at 150 %

    struct Step
    {
        double from, fit, up, down;
    } steps[] = {
        {1.0, 1.8, 1.1, 0.9},
        {1.75, 1.8, 1.8, 1.5}, // the fit is the last step up
        {1.8, 1.8, 1.8, 1.75},
        {0.5, 1.8, 0.67, 0.5}, // 50 % is the floor
        {3.6, 3.6, 3.6, 3.0},
        {0.853, 0.853, 0.853, 0.8},
        {0.4, 0.4, 0.4, 0.4}, // a screen smaller than half the book: only its fit
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.from);
        EXPECT_NEAR(TBookScale::stepUp(s.from, s.fit), s.up, 1e-9);
        EXPECT_NEAR(TBookScale::stepDown(s.from, s.fit), s.down, 1e-9);
    }

    using C = TBookScale::Choice;
    struct Start
    {
        const char *what;
        C choice;
        QSize screen;
        bool canChangeMode;
        double factor;
    } starts[] = {
        {"the designed size by default", {}, QSize(1920, 1080), true, 1.0},
        {"the screen's fit", {true, 1.0}, QSize(1920, 1080), true, 1.8},
        {"a factor kept", {false, 1.5}, QSize(1920, 1080), true, 1.5},
        {"a factor beyond this screen", {false, 2.5}, QSize(1024, 768), true, 1.28},
        {"a scaled laptop: shrunk to fit, unasked", {}, QSize(911, 512), false, 512.0 / 600},
        {"an unscaled small screen: the mode change is offered", {}, QSize(640, 480), true, 1.0},
    };
    for (const Start &s : starts) {
        SCOPED_TRACE(s.what);
        EXPECT_NEAR(TBookScale::startFactor(s.choice, s.screen, s.canChangeMode), s.factor, 1e-9);
    }
}

// Kept in the user's configuration folder; a value edited by hand into nonsense is the designed size.
TEST(BookScale, TheChoiceIsKeptPerUser)
{
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/NveBook/NveBook.ini");
    QFile::remove(file);
    EXPECT_EQ(TBookScale::load(), TBookScale::Choice{});
    TBookScale::save({false, 1.25});
    EXPECT_EQ(TBookScale::load(), (TBookScale::Choice{false, 1.25}));
    TBookScale::save({true, 1.8});
    EXPECT_TRUE(TBookScale::load().fit);
    ASSERT_TRUE(QFile::exists(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Libro]\nEscala=grande\n");
    f.close();
    EXPECT_EQ(TBookScale::load(), TBookScale::Choice{});
    QFile::remove(file);
}

namespace {

QSize deviceScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
}

// The widget's rectangle in the X server's pixels.
QRectF deviceRect(const QWidget *widget)
{
    const qreal dpr = widget->devicePixelRatioF();
    return QRectF(QPointF(widget->mapToGlobal(QPoint(0, 0))) * dpr, QSizeF(widget->size()) * dpr);
}

bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

double pageRatio(QWebEngineView *view)
{
    double ratio = 0;
    bool done = false;
    view->page()->runJavaScript(QStringLiteral("window.devicePixelRatio"), [&](const QVariant &v) {
        ratio = v.toDouble();
        done = true;
    });
    waitUntil([&] { return done; });
    return ratio;
}

} // namespace

TEST(BookScaleOnScreen, TheBookIsWholeCentredSharpAndClickableAtEveryScale)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const double desktop = html::desktopToolkitScale();
    const QSizeF screen = TBookScale::desktopScreen(); // the desktop's logical pixels
    EXPECT_EQ(screen.toSize(), SystemDisplay().size());
    const QSize device = deviceScreen();
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/NveBook/NveBook.ini"));
    TBookScale::applyAtStart();
    const double fit = TBookScale::fitFactor(screen);
    const double start = html::toolkitScale();
    EXPECT_NEAR(start, fit < 1 && desktop != 1.0 ? fit : 1.0, 1e-9) << "a book too big for a scaled desktop shrinks";

    TempTree windir, book;
    ScopedEnv env("WINDIR", windir.path());
    windir.write(QStringLiteral("NORVALE.INI"), "[QTR]\r\nDIR=" + book.folder().toUtf8() + "\r\n");
    book.write(QStringLiteral("DAT/CONF.INI"), "[GENERAL]\r\nTitulo=Libro de prueba\r\n");
    T_principal::Services services;
    services.MostrarTextoHtml = [](const QString &, const QString &) {};
    services.RunProgram = [](const QString &, const QString &, bool) { return true; };
    services.terminate = [] {};
    services.screenSize = [] { return SystemDisplay().size(); };
    T_principal window(services);
    auto *scale = new TBookScale(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    window.MostrarPantalla(6);
    TformSalir *exit = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        exit = qobject_cast<TformSalir *>(window._contenedor->ActiveForm());
        return exit && exit->isVisible() && !window._contenedor->isTransitionRunning();
    }));
    // Only the click is looked at: the menu it would bring is not part of this book.
    QObject::disconnect(exit->btnNo, nullptr, exit, nullptr);
    QSignalSpy clicks(exit->btnNo, &TNVButton::clicked);
    // A web page in the book, to see the engine draw at the device's resolution.
    auto *page = new QWebEngineView(window._contenedor);
    page->setGeometry(0, 0, 80, 60);
    bool loaded = false;
    QObject::connect(page, &QWebEngineView::loadFinished, [&] { loaded = true; });
    page->setHtml(QStringLiteral("<p>Texto</p>"));
    page->show();
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 30000));

    // Through the keyboard, as a reader does: Ctrl+0 fits the screen, Ctrl+minus steps down,
    // Ctrl+0 brings the designed size back (or, where it does not fit, stays).
    struct Stage
    {
        const char *keys;
        double factor;
    } stages[] = {
        {nullptr, start},
        {"ctrl+0", fit},
        {"ctrl+minus", TBookScale::stepDown(fit, fit)},
        {"ctrl+plus", fit},
        {"ctrl+0", std::min(1.0, fit)},
    };
    for (const Stage &stage : stages) {
        SCOPED_TRACE(stage.keys ? stage.keys : "start");
        if (stage.keys) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(stage.keys)}));
        }
        const double dpr = desktop * stage.factor;
        const QSizeF book = QSizeF(800, 600) * dpr;
        // Whole and centred on the device's pixels, to the pixel the rounding of a fraction gives.
        ASSERT_TRUE(waitUntil([&] {
            const QRectF r = deviceRect(window._contenedor);
            return std::abs(window.devicePixelRatioF() - dpr) < 1e-3 && std::abs(r.width() - book.width()) <= 2 &&
                   std::abs(r.left() - (device.width() - book.width()) / 2) <= 2 &&
                   std::abs(r.top() - (device.height() - book.height()) / 2) <= 2;
        })) << deviceRect(window._contenedor).x() << "," << deviceRect(window._contenedor).y() << " "
            << deviceRect(window._contenedor).width() << " at " << window.devicePixelRatioF() << ", wanted " << dpr;
        EXPECT_GE(deviceRect(window._contenedor).left(), -1);
        EXPECT_LE(deviceRect(window._contenedor).right(), device.width() + 1);
        EXPECT_NEAR(scale->factor(), stage.factor, 1e-9);
        // The engine draws at the new resolution, not a stretched copy.
        EXPECT_TRUE(waitUntil([&] { return std::abs(pageRatio(page) - dpr) < 0.01; })) << pageRatio(page);

        // A click where the button is drawn reaches it.
        const QPointF at = deviceRect(exit->btnNo).center();
        const int before = clicks.size();
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(qRound(at.x())), QString::number(qRound(at.y())),
                             QStringLiteral("click"), QStringLiteral("1")}));
        EXPECT_TRUE(waitUntil([&] { return clicks.size() == before + 1; }));
    }
    // The designed size is kept as a factor; where it does not fit, the fit is kept.
    EXPECT_EQ(TBookScale::load().fit, fit < 1);
}
