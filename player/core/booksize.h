#pragma once

#include <QSize>

namespace nv::player {

// The size the book's screens are laid out for, in logical pixels; the book is scaled from it.
inline constexpr QSize kBookSize{800, 600};

} // namespace nv::player
