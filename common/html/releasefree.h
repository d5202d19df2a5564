#pragma once

namespace nv::html {

// glibc gives back only the top of its heaps; what a process frees in between stays resident
// until malloc_trim() walks them, and neither Qt nor the web engine calls it. A program that
// links releasefree.cpp counts every free and, once switched on, trims its heaps when enough was
// freed (at most once a second). Costs a few nanoseconds per free.
void setReleaseFreedMemory(bool on);

} // namespace nv::html
