// Arbitrary bytes as a chart file: an error naming the file, or a chart that writes back to a
// text reading as the same chart.
#include "common/platform/error.h"
#include "poster/outputs/chartfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int NvFuzzChart(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    nv::poster::ChartData chart;
    try {
        chart = nv::poster::chartFromText(text, QStringLiteral("fuzz.tee"));
    } catch (const nv::Error &) {
        return 0;
    }
    const QByteArray written = nv::poster::chartToText(chart);
    try {
        if (!(nv::poster::chartFromText(written, QStringLiteral("fuzz.tee")) == chart))
            std::abort();
    } catch (const nv::Error &) {
        std::abort(); // what we write we read
    }
    return 0;
}
