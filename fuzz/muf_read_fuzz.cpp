// Arbitrary bytes as a poster container, read in memory: an error or a poster, never a crash.
#include "common/platform/error.h"
#include "poster/core/muralisfile.h"

#include <cstdint>

extern "C" int NvFuzzMufRead(const uint8_t *data, size_t size)
{
    nv::poster::TMuralisFile poster;
    try {
        poster.LoadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const nv::Error &) {
    }
    return 0;
}
