#pragma once

#include <QByteArray>

#include <cstdint>

namespace nv::test {

// A small but complete 32-bit PE image (a DLL with one .rsrc section) whose version resource
// gives the file version a.b.c.d; without a version, the resource tree holds an icon instead.
QByteArray buildPeImage(uint16_t a, uint16_t b, uint16_t c, uint16_t d, bool withVersion = true);

} // namespace nv::test
