#include "common/platform/gui/display.h"
#include "tests/support/xserver.h"

#include <gtest/gtest.h>

using namespace nv;

TEST(DisplayModes, XRandRChangesTheScreenSizeOnARealServer)
{
    test::XServer server(1024, 768, 24);
    ASSERT_TRUE(server.isRunning()) << "Xvnc did not start";
    Display *dpy = server.display();
    ASSERT_EQ(x11::screenSize(dpy), QSize(1024, 768));
    ASSERT_EQ(x11::depth(dpy), 24);

    EXPECT_TRUE(x11::changeMode(dpy, 800, 600, 24));
    EXPECT_EQ(x11::screenSize(dpy), QSize(800, 600));

    // A size the server does not offer, and a depth change: refused, nothing changes.
    EXPECT_FALSE(x11::changeMode(dpy, 801, 599, 24));
    EXPECT_FALSE(x11::changeMode(dpy, 1024, 768, 16));
    EXPECT_EQ(x11::screenSize(dpy), QSize(800, 600));

    EXPECT_TRUE(x11::changeMode(dpy, 1024, 768, 24));
    EXPECT_EQ(x11::screenSize(dpy), QSize(1024, 768));
}

TEST(DisplayModes, OffX11EveryChangeIsRefused)
{
    // The tests run on Qt's offscreen platform.
    SystemDisplay display;
    EXPECT_FALSE(display.changeMode(800, 600, display.depth()));
    EXPECT_FALSE(CambiarModoPantalla(640, 480, 24));
    EXPECT_GT(display.size().width(), 0);
}
