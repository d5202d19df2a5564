#pragma once

namespace nv::html {

// glibc gives back only the top of its heaps; what a process frees in between stays resident
// until malloc_trim() walks them, and neither Qt nor the web engine calls it. A program that
// links releasefree.cpp counts what its frees give back to glibc's heaps and, once switched on,
// trims them on its main thread when enough was freed (at most once a second). Costs a few
// nanoseconds per free; with another allocator loaded first, frees are only passed on.
void setReleaseFreedMemory(bool on);

} // namespace nv::html
