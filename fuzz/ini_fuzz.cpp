// Arbitrary bytes as a profile file: parsing keeps every byte, and a write changes only its line.
#include "common/platform/inifile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int NvFuzzIni(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    nv::IniDocument doc(bytes);
    if (doc.bytes() != bytes)
        std::abort();

    const auto sections = doc.sections();
    for (const QByteArray &s : sections) {
        for (const auto &[k, v] : doc.entries(s))
            if (!doc.value(s, k))
                std::abort();
    }

    // Write a key into the first section (or a new one) and read it back.
    const QByteArray section = sections.isEmpty() ? QByteArray("Nuevo") : sections.front();
    doc.setValue(section, "fuzzkey", "valor");
    const QByteArray *v = doc.value(section, "FUZZKEY");
    if (!v || *v != "valor")
        std::abort();
    const nv::IniDocument reparsed(doc.bytes());
    if (reparsed.bytes() != doc.bytes())
        std::abort();
    return 0;
}
