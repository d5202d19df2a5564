// Arbitrary text as a launcher colour: a valid opaque colour or the conversion error.
#include "common/platform/error.h"
#include "common/text/codepage.h"
#include "launcher/core/colors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int NvFuzzColors(const uint8_t *data, size_t size)
{
    const QString text = nv::codepage::fromAnsi(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        const QColor c = nv::launcher::StringToColor(text);
        if (!c.isValid() || c.alpha() != 255)
            std::abort();
    } catch (const nv::Error &) {
    }
    return 0;
}
