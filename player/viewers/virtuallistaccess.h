#pragma once

namespace nv::player {

class TVirtualListBox;

// The virtual list as screen readers see it (AT-SPI through Qt): its grid a named list whose
// items are made only when asked for, each named by its text, the current one selected and
// focused; installed once, by the first list made.
void installVirtualListAccessibility();

// Tells screen readers that the current item is now another one (or the items changed).
void announceCurrentItem(TVirtualListBox *list, bool itemsChanged);

} // namespace nv::player
