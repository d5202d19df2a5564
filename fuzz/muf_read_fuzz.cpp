// Arbitrary bytes as a poster container, read in memory: an error or a poster, never a crash.
// Containers that open are also extracted, and every file written must lie inside the folder.
#include "common/platform/error.h"
#include "fuzz/scratch.h"
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"

#include <QDir>

#include <cstdint>

extern "C" int NvFuzzMufRead(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    nv::poster::TMuralisFile poster;
    try {
        poster.LoadFromBytes(bytes);
    } catch (const nv::Error &) {
    }
    // Extraction, which writes files, for one archive-like input in eight (by its last byte).
    if (!bytes.contains("PK\x05\x06") || (data[size - 1] & 7) != 0)
        return 0;
    nv::poster::memoryfiles::enable(true);
    nv::poster::memoryfiles::clear();
    const QString container = nv::fuzz::scratchFolder() + QStringLiteral("/in.muf");
    nv::poster::memoryfiles::put(container, bytes);
    nv::poster::TMuralisFile opened;
    const QString folder = nv::fuzz::scratchFolder() + QStringLiteral("/out/x");
    QDir(nv::fuzz::scratchFolder() + QStringLiteral("/out")).removeRecursively();
    try {
        opened.LoadFromFile(container);
    } catch (const nv::Error &) {
    }
    if (opened.FileName() == container) {
        opened.ExtractFiles(QStringLiteral("*.*"), folder);
        if (QDir(folder).exists())
            nv::fuzz::requireOnlyFilesInside(folder);
    }
    nv::poster::memoryfiles::clear();
    nv::poster::memoryfiles::enable(false);
    return 0;
}
