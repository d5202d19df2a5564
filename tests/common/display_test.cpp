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
    // Colour depth counts bits per pixel: a 24-bit visual is stored in 32.
    ASSERT_EQ(x11::depth(dpy), 32);

    EXPECT_TRUE(x11::changeMode(dpy, 800, 600, 32));
    EXPECT_EQ(x11::screenSize(dpy), QSize(800, 600));

    // A size the server does not offer, and a depth change: refused, nothing changes.
    EXPECT_FALSE(x11::changeMode(dpy, 801, 599, 32));
    EXPECT_FALSE(x11::changeMode(dpy, 1024, 768, 16));
    EXPECT_FALSE(x11::changeMode(dpy, 1024, 768, 24));
    EXPECT_EQ(x11::screenSize(dpy), QSize(800, 600));

    EXPECT_TRUE(x11::changeMode(dpy, 1024, 768, 32));
    EXPECT_EQ(x11::screenSize(dpy), QSize(1024, 768));
}

TEST(DisplayModes, A16BitScreenIs16BitsPerPixel)
{
    test::XServer server(800, 600, 16);
    ASSERT_TRUE(server.isRunning()) << "Xvnc did not start";
    EXPECT_EQ(x11::depth(server.display()), 16);
    EXPECT_TRUE(x11::changeMode(server.display(), 800, 600, 16));
}

TEST(DisplayModes, OffX11EveryChangeIsRefused)
{
    // The tests run on Qt's offscreen platform.
    SystemDisplay display;
    EXPECT_FALSE(display.changeMode(800, 600, display.depth()));
    EXPECT_FALSE(CambiarModoPantalla(640, 480, 24));
    EXPECT_GT(display.size().width(), 0);
}
