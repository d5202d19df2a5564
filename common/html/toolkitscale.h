#pragma once

namespace nv::html {

// The scale the desktop asked the toolkit for (QT_SCALE_FACTOR, as GNOME and KDE set it): 1 when
// unscaled. A scale of our own multiplies it.
double desktopToolkitScale();

// Lays out every window in logical pixels `factor` times the desktop's: windows keep their size in
// logical pixels and grow by `factor` on the screen, and everything is drawn again at the
// device's resolution (text, pictures and web pages sharp, not a stretched copy). Full-screen and
// frameless screen-sized windows are fitted to the screen's new logical size. Before the first
// window, it only sets the scale.
void setToolkitScale(double factor);

// Our own factor over the desktop's: 1 until setToolkitScale.
double toolkitScale();

} // namespace nv::html
