#pragma once

#include "common/platform/gui/prompts.h"

namespace nv::player {

// The book's own look for what it asks and tells: its message box for a notice without a
// caption, its print question for the slides, the system's print dialog; the desktop's boxes and
// dialogs for the rest.
Prompts &bookPrompts();

} // namespace nv::player
