/*
 * Writes a ZIP archive byte by byte in one pass over the entries. Each entry's local header and
 * data go straight to the output, while its directory record collects in a second buffer. That
 * buffer is appended after the last entry, followed by the end record that says where it starts.
 * Names and declared sizes are written as given, without checks.
 */
#include "tests/support/rawzip.h"

#include <zlib.h>

#include <stdexcept>

namespace nv::test {
namespace {

void put16(QByteArray &b, uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Negative window bits give a bare deflate stream without zlib's header and checksum, which is the
// form ZIP method 8 holds.
QByteArray rawDeflate(const QByteArray &data)
{
    z_stream s{};
    if (deflateInit2(&s, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound() needs the initialised stream and gives the worst case, so a single Z_FINISH
    // call can complete the stream.
    QByteArray out(int(deflateBound(&s, uLong(data.size()))), Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    if (deflate(&s, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    // The buffer was sized for the worst case; only the bytes produced are kept.
    out.truncate(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

} // namespace

QByteArray buildZip(const QList<RawZipEntry> &entries, const QByteArray &comment)
{
    QByteArray out, central;
    for (const RawZipEntry &e : entries) {
        const QByteArray packed = e.deflate ? rawDeflate(e.data) : e.data;
        // The checksum covers the data before compression and stays true even when the declared
        // size does not.
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()),
                                            uInt(e.data.size())));
        // Only the uncompressed size can be made to lie; the packed size stays real. Ten stored
        // bytes declared as 5 still take ten bytes in the file.
        const uint32_t size = e.declaredSize.value_or(uint32_t(e.data.size()));
        // Taken before the local header is written, so it points at the header. A stored entry
        // with a 5 byte name and 3 data bytes takes 30 + 5 + 3, which puts the next one at 38.
        const uint32_t offset = uint32_t(out.size());
        const uint32_t method = e.deflate ? 8 : 0;

        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, method);
        put16(out, 0);      // time
        // A fixed time and date keep the output the same from run to run.
        put16(out, 0x5921); // date
        put32(out, crc);
        put32(out, uint32_t(packed.size()));
        put32(out, size);
        put16(out, uint32_t(e.name.size()));
        put16(out, 0);
        out += e.name + packed;

        put32(central, 0x02014b50);
        // The Unix mark in the high byte tells readers that the upper half of the external
        // attributes holds a file mode.
        put16(central, (3 << 8) | 20); // made by Unix
        put16(central, 20);
        put16(central, 0);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x5921);
        put32(central, crc);
        put32(central, uint32_t(packed.size()));
        put32(central, size);
        put16(central, uint32_t(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The default mode 0100644 is 0x81A4 and is stored as 0x81A40000. The file type bits in it
        // are what make an entry a link.
        put32(central, e.unixMode << 16);
        put32(central, offset);
        central += e.name;
    }
    // Must be read before the directory is appended, as the end record needs its start.
    const uint32_t cdOffset = uint32_t(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The same count goes in twice: entries on this disk and entries in all.
    put16(out, uint32_t(entries.size()));
    put16(out, uint32_t(entries.size()));
    put32(out, uint32_t(central.size()));
    put32(out, cdOffset);
    put16(out, uint32_t(comment.size()));
    out += comment;
    return out;
}

} // namespace nv::test
