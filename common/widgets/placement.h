#pragma once

class QWidget;

namespace nv {

// Moves a window so that its middle is the primary screen's (a Wayland compositor places
// windows itself and ignores this).
void centreOnScreen(QWidget *w);

} // namespace nv
