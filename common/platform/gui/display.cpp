/*
 * Reads the desktop's size and colour depth and changes its screen mode. Each SystemDisplay query
 * opens its own short-lived X connection when Qt runs on xcb and passes it to the x11 helpers.
 * Without a connection the queries answer from Qt's primary screen, and a mode change returns
 * false. The helpers count in device pixels; size() converts them to logical ones.
 */
#include "common/platform/gui/display.h"
#include "common/platform/gui/waylandsession.h"

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace nv {
namespace x11 {

QSize screenSize(Display *display)
{
    const Window root = DefaultRootWindow(display);
    // Null when the server offers no usable RandR; the core protocol's screen size then stands in.
    XRRScreenConfiguration *conf = XRRGetScreenInfo(display, root);
    if (!conf)
        return QSize(DisplayWidth(display, DefaultScreen(display)),
                     DisplayHeight(display, DefaultScreen(display)));
    Rotation rotation;
    const SizeID current = XRRConfigCurrentConfiguration(conf, &rotation);
    int count = 0;
    XRRScreenSize *sizes = XRRConfigSizes(conf, &count);
    // The index is checked against the table before use. The table belongs to conf, so the size is
    // copied out before conf is freed.
    const QSize size = current < count ? QSize(sizes[current].width, sizes[current].height)
                                       : QSize(DisplayWidth(display, DefaultScreen(display)),
                                               DisplayHeight(display, DefaultScreen(display)));
    XRRFreeScreenConfigInfo(conf);
    return size;
}

int depth(Display *display)
{
    // Bits per pixel, as the system counts colour depth: a 24-bit visual is stored in 32 bits.
    const int visualDepth = DefaultDepth(display, DefaultScreen(display));
    // Stays at the visual's depth if no pixmap format matches it. With a depth of 24 and a format
    // of 24 stored in 32 bits, the result is 32.
    int bpp = visualDepth;
    int count = 0;
    if (XPixmapFormatValues *formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == visualDepth)
                bpp = formats[i].bits_per_pixel;
        XFree(formats);
    }
    return bpp;
}

// Accepts only a size the server lists exactly. The depth must equal what depth() reports: where
// that is 32, a request for 24 returns false.
bool changeMode(Display *display, int width, int height, int bitsPerPixel)
{
    // X cannot change the depth of a running screen.
    if (bitsPerPixel != depth(display))
        return false;
    int eventBase, errorBase;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return false;
    const Window root = DefaultRootWindow(display);
    XRRScreenConfiguration *conf = XRRGetScreenInfo(display, root);
    if (!conf)
        return false;
    int count = 0;
    XRRScreenSize *sizes = XRRConfigSizes(conf, &count);
    // Stays -1 when no size matches; the switch is then skipped, but conf is still freed below.
    int index = -1;
    for (int i = 0; i < count && index < 0; ++i)
        if (sizes[i].width == width && sizes[i].height == height)
            index = i;
    bool ok = false;
    if (index >= 0) {
        Rotation rotation;
        // The current rotation is handed back unchanged, so only the size changes.
        XRRConfigCurrentConfiguration(conf, &rotation);
        ok = XRRSetScreenConfig(display, conf, root, SizeID(index), rotation, CurrentTime) ==
             RRSetConfigSuccess;
    }
    XRRFreeScreenConfigInfo(conf);
    // Waits until the server has handled the requests, since the caller closes the connection soon
    // after.
    XSync(display, False);
    return ok;
}

} // namespace x11

namespace {

// A connection of our own to the session's X server, or null off X.
struct XConnection
{
    Display *display = nullptr;
    XConnection()
    {
        // An X server can also be running under a Wayland session, so the test is the platform Qt
        // really uses, not whether a display opens.
        if (QGuiApplication::platformName() == u"xcb")
            display = XOpenDisplay(nullptr);
    }
    ~XConnection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

// Device pixels per logical pixel on the desktop: 1 unless it is scaled.
qreal desktopScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

QSize SystemDisplay::size() const
{
    // Closed by its destructor on whichever return is taken.
    XConnection x;
    if (x.display) {
        // XRandR counts device pixels.
        const QSize device = x11::screenSize(x.display);
        const qreal scale = desktopScale();
        // At a scale of 1.5, 2560 device pixels become 1706.67 and round to 1707 logical ones.
        return QSize(qRound(device.width() / scale), qRound(device.height() / scale));
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

QSize SystemDisplay::deviceSize() const
{
    XConnection x;
    if (x.display)
        return x11::screenSize(x.display);
    // The reverse of size(): Qt's logical size times the ratio, so 1280 at 2 gives 2560.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize() : QSize();
}

bool SystemDisplay::canChangeMode() const
{
    // XWayland lists modes it never sets: under a Wayland session the screen stays as it is.
    return QGuiApplication::platformName() == u"xcb" && !waylandSession() && qFuzzyCompare(desktopScale(), 1.0);
}

int SystemDisplay::depth() const
{
    XConnection x;
    if (x.display)
        return x11::depth(x.display);
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}

bool SystemDisplay::changeMode(int width, int height, int bitsPerPixel)
{
    // This also requires a scale of 1, where logical and device pixels agree, so width and height
    // can be compared with the server's list as they are.
    if (!canChangeMode())
        return false;
    XConnection x;
    // The new mode outlasts this connection, which closes on return.
    return x.display && x11::changeMode(x.display, width, height, bitsPerPixel);
}

bool CambiarModoPantalla(uint16_t width, uint16_t height, uint16_t bitsPerPixel)
{
    return SystemDisplay().changeMode(width, height, bitsPerPixel);
}

} // namespace nv
