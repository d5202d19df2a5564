/*
 * Answers questions about the host: memory size, system folder, sound output, a file's version, a
 * screen height for a width. Where the system or a file must be read, one function fetches the raw
 * data and another, given that data as an argument, decides the answer: MemoriaFisica with
 * capMemory, HayTarjetaSonido with hasPlaybackDevice, VersionFichero with peFileVersion. No state
 * is kept here between calls.
 */
#include "common/platform/probes.h"

#include "common/platform/paths.h"
#include "common/text/words.h"

#include <QFile>

#include <cstring>
#include <sys/sysinfo.h>

namespace nv {

// Saturates instead of truncating: 8 GiB (0x200000000) gives 0xFFFFFFFF, where a plain cast would
// give 0.
uint32_t capMemory(uint64_t bytes)
{
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(bytes);
}

uint32_t MemoriaFisica()
{
    struct sysinfo info;
    if (::sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes. It is widened first, since a product in a narrower
    // type could wrap before capMemory sees it.
    return capMemory(uint64_t(info.totalram) * info.mem_unit);
}

QString DirectorioSistema()
{
    return paths::systemDirectory();
}

QString DirectorioSistemaBarra()
{
    return AddBackslash(paths::systemDirectory());
}

bool hasPlaybackDevice(QByteArrayView pcm)
{
    // Lines read "00-00: ID : name : playback 1 : capture 1".
    for (const QByteArray &line : pcm.toByteArray().split('\n'))
        if (line.contains(": playback "))
            return true;
    return false;
}

bool HayTarjetaSonido()
{
    QFile f(QStringLiteral("/proc/asound/pcm"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return hasPlaybackDevice(f.readAll());
}

namespace {

// Little-endian reads that fail instead of running past the end.
struct Reader
{
    QByteArrayView data;
    // Sticky: a read outside the data returns 0 and clears the flag, and nothing sets it again, so
    // several reads can run in a row and be tested once.
    bool ok = true;

    uint32_t u32(qsizetype at)
    {
        if (at < 0 || at + 4 > data.size()) {
            ok = false;
            return 0;
        }
        uint32_t v;
        // Copied rather than dereferenced, because file offsets need not be aligned for the type.
        std::memcpy(&v, data.data() + at, 4);
        return v;
    }
    uint16_t u16(qsizetype at)
    {
        if (at < 0 || at + 2 > data.size()) {
            ok = false;
            return 0;
        }
        uint16_t v;
        std::memcpy(&v, data.data() + at, 2);
        return v;
    }
};

} // namespace

std::optional<QString> peFileVersion(QByteArrayView image)
{
    Reader r{image};
    if (r.u16(0) != 0x5A4D) // "MZ"
        return std::nullopt;
    const qsizetype pe = r.u32(0x3C);
    if (!r.ok || r.u32(pe) != 0x00004550) // "PE\0\0"
        return std::nullopt;
    const qsizetype coff = pe + 4;
    const int sections = r.u16(coff + 2);
    const int optSize = r.u16(coff + 16);
    const qsizetype opt = coff + 20;
    const uint16_t magic = r.u16(opt);
    // The PE32+ optional header (magic 0x20B) has 16 more bytes before the data directories than
    // PE32, so their start and the count just before them shift together.
    const qsizetype dirs = opt + (magic == 0x20B ? 112 : 96);
    const uint32_t count = r.u32(opt + (magic == 0x20B ? 108 : 92));
    // Resources are directory entry 2, so the table needs at least three entries.
    if (!r.ok || count < 3)
        return std::nullopt;
    const uint32_t rsrcRva = r.u32(dirs + 2 * 8);
    if (!r.ok || rsrcRva == 0)
        return std::nullopt;

    const qsizetype table = opt + optSize;
    // Turns a memory address (RVA) into a file offset through the section table, or -1 when no
    // section covers it. A section at 0x3000 with raw data at 0x1200 maps 0x3010 to 0x1210.
    auto toOffset = [&](uint32_t rva) -> qsizetype {
        for (int i = 0; i < sections; ++i) {
            const qsizetype s = table + i * 40;
            const uint32_t va = r.u32(s + 12);
            const uint32_t size = std::max(r.u32(s + 8), r.u32(s + 16));
            const uint32_t raw = r.u32(s + 20);
            if (r.ok && rva >= va && rva - va < size)
                return qsizetype(raw) + (rva - va);
        }
        return -1;
    };
    const qsizetype rsrc = toOffset(rsrcRva);
    if (rsrc < 0)
        return std::nullopt;

    // Type 16 (version), then the first name and the first language.
    auto entryFor = [&](qsizetype dir, std::optional<uint32_t> id) -> std::optional<uint32_t> {
        const int named = r.u16(dir + 12);
        const int ids = r.u16(dir + 14);
        for (int i = 0; i < named + ids && i < 4096 && r.ok; ++i) {
            const qsizetype e = dir + 16 + i * 8;
            if (!id || r.u32(e) == *id)
                return r.u32(e + 4);
        }
        return std::nullopt;
    };
    auto sub = entryFor(rsrc, 16u);
    // The top bit marks a subdirectory, and the other 31 bits count from the start of the resource
    // data. Type and name must lead to subdirectories, the language to a leaf.
    if (!sub || !(*sub & 0x80000000u))
        return std::nullopt;
    auto name = entryFor(rsrc + (*sub & 0x7FFFFFFFu), std::nullopt);
    if (!name || !(*name & 0x80000000u))
        return std::nullopt;
    auto lang = entryFor(rsrc + (*name & 0x7FFFFFFFu), std::nullopt);
    if (!lang || (*lang & 0x80000000u))
        return std::nullopt;
    const qsizetype dataEntry = rsrc + *lang;
    // Unlike the offsets in the tree, the leaf's address is an RVA and has to go through toOffset
    // again.
    const qsizetype info = toOffset(r.u32(dataEntry));
    const uint32_t size = r.u32(dataEntry + 4);
    if (!r.ok || info < 0)
        return std::nullopt;

    // VS_FIXEDFILEINFO follows the "VS_VERSION_INFO" key on a 32-bit boundary.
    const qsizetype end = std::min<qsizetype>(info + size, image.size());
    // 52 bytes is the size of the whole structure, so a match near the end still has all its
    // fields.
    for (qsizetype at = info; at + 52 <= end; at += 4) {
        if (r.u32(at) == 0xFEEF04BDu) {
            const uint32_t ms = r.u32(at + 8);
            const uint32_t ls = r.u32(at + 12);
            return QStringLiteral("%1.%2.%3.%4")
                .arg(ms >> 16)
                .arg(ms & 0xFFFF)
                .arg(ls >> 16)
                .arg(ls & 0xFFFF);
        }
    }
    return std::nullopt;
}

QString VersionFichero(const QString &path)
{
    QFile f(paths::resolve(path));
    // Tested before opening, so that a missing file ("-1") stays distinct from one that exists but
    // cannot be opened.
    if (!f.exists())
        return QStringLiteral("-1");
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("0.0.0.0");
    // Version resources sit in the first megabytes of any control the check looks at.
    const QByteArray image = f.read(64 << 20);
    return peFileVersion(image).value_or(QStringLiteral("0.0.0.0"));
}

int AltoParaAncho(int width, int fallback)
{
    switch (width) {
    case 640:
        return 480;
    case 800:
        return 600;
    case 1024:
        return 768;
    default:
        return fallback;
    }
}

} // namespace nv
