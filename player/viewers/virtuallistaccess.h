#pragma once

namespace nv::player {

// The virtual list as screen readers see it (AT-SPI through Qt): its grid a named list whose
// items are made only when asked for, each named by its text, the current one selected and
// focused. Installed once by a window that shows such lists, before it makes them; the lists tell
// their moves themselves.
void installVirtualListAccessibility();

} // namespace nv::player
