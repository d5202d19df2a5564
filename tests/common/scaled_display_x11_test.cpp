// The display as the programs see it on a real X server, at the desktop scale the suite runs it
// with (QT_SCALE_FACTOR, as GNOME and KDE set it): sizes in logical pixels, a scaled desktop's mode
// left alone.
#include "common/platform/gui/display.h"
#include "common/platform/gui/requirements.h"
#include "tests/support/scriptedprompts.h"

#include <QGuiApplication>

#include <cmath>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// Last: its macros would clash with names above.
#include <X11/Xlib.h>

using namespace nv;

TEST(ScaledDesktop, SizesAreLogicalAndAScaledDesktopKeepsItsMode)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    const QSize device = x11::screenSize(dpy);
    XCloseDisplay(dpy);

    SystemDisplay display;
    const QSize logical(qRound(device.width() / scale), qRound(device.height() / scale));
    EXPECT_EQ(display.size(), logical);
    EXPECT_EQ(display.size(), QGuiApplication::primaryScreen()->geometry().size());
    EXPECT_EQ(display.canChangeMode(), scale == 1.0);

    // A window laid out at that size covers the screen, as the book's window does (to the pixel
    // a fractional scale rounds).
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(QRect(QPoint(0, 0), display.size()));
    window.show();
    const QSizeF covered = QSizeF(window.windowHandle()->geometry().size()) * window.devicePixelRatio();
    EXPECT_LE(std::abs(covered.width() - device.width()), 1.0) << covered.width();
    EXPECT_LE(std::abs(covered.height() - device.height()), 1.0) << covered.height();

    // A book wider than the screen: the question of a mode change only where one can be made.
    TNVRequerimientos req;
    req.anchoRequerido = logical.width() + 8;
    RequirementsEnv env;
    env.memory = [] { return uint32_t(1) << 30; };
    env.soundCard = [] { return true; };
    env.display = std::make_shared<SystemDisplay>();
    nv::test::ScriptedPrompts prompts;
    prompts.answerAlways(QStringLiteral("No"));
    const QStringList &asked = prompts.questions;
    env.prompts = &prompts;
    ComprobarRequerimientos(req, env);
    EXPECT_EQ(req.anchoPantalla, logical.width());
    EXPECT_EQ(req.altoPantalla, logical.height());
    EXPECT_EQ(asked.size(), scale == 1.0 ? 1 : 0) << qPrintable(asked.join(u'\n'));
    EXPECT_EQ(display.size(), logical); // nothing changed
}
