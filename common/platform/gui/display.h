#pragma once

#include <QSize>

#include <cstdint>

typedef struct _XDisplay Display;

namespace nv {

// The screen's mode, and changing it as a display driver would: sizes the server offers are
// set for the session only; a colour depth other than the current one is refused.
class DisplayModes
{
public:
    virtual ~DisplayModes() = default;
    virtual QSize size() const = 0;
    virtual int depth() const = 0; // bits per pixel
    virtual bool changeMode(int width, int height, int bitsPerPixel) = 0;
    // Whether a mode change may be offered at all.
    virtual bool canChangeMode() const { return true; }
};

// The real screen: XRandR on an X server, otherwise the primary screen as Qt sees it (where
// every change is refused). Sizes are in the desktop's logical pixels, the unit windows are laid
// out in; a scaled desktop's mode is never changed (its scale would no longer fit the screen).
class SystemDisplay final : public DisplayModes
{
public:
    QSize size() const override;
    // The screen in device pixels, as the display reports it.
    QSize deviceSize() const;
    int depth() const override;
    bool changeMode(int width, int height, int bitsPerPixel) override;
    bool canChangeMode() const override;
};

// True when the display mode was changed.
bool CambiarModoPantalla(uint16_t width, uint16_t height, uint16_t bitsPerPixel);

// XRandR on one connection to an X server.
namespace x11 {
QSize screenSize(Display *display);
int depth(Display *display);
bool changeMode(Display *display, int width, int height, int bitsPerPixel);
} // namespace x11

} // namespace nv
