/*
 * Lays out a PE file of fixed size by writing fields at known offsets into a zeroed buffer. The
 * first 0x200 bytes hold the headers, which lead from one to the next, and the second 0x200 hold
 * the resource section. Fields that are not written stay zero, so offsets and sizes must be
 * changed together.
 */
#include "tests/support/pe.h"

#include <cstring>

namespace nv::test {
namespace {

// Overwrites two bytes in place, low byte first, and does not grow the array: both positions must
// already exist.
void put16(QByteArray &b, qsizetype at, uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray &b, qsizetype at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

} // namespace

QByteArray buildPeImage(uint16_t a, uint16_t b, uint16_t c, uint16_t d, bool withVersion)
{
    // The 24 bytes are the 4 byte signature and the 20 byte file header. The section header starts
    // at 0x138 and takes 40 bytes, so it ends at 0x160, well before the resources at 0x200.
    constexpr qsizetype kPe = 0x40, kOpt = kPe + 24, kSection = kOpt + 224, kRsrc = 0x200;
    constexpr uint32_t kRva = 0x1000;
    QByteArray img(0x400, '\0');
    img[0] = 'M';
    img[1] = 'Z';
    // The DOS header's pointer to the PE signature, which readers follow to find the rest.
    put32(img, 0x3C, kPe);
    std::memcpy(img.data() + kPe, "PE\0\0", 4);
    put16(img, kPe + 4, 0x14C);   // i386
    put16(img, kPe + 6, 1);       // one section
    put16(img, kPe + 20, 224);    // optional header size
    put16(img, kPe + 22, 0x2102); // executable, 32-bit, DLL
    put16(img, kOpt, 0x10B);      // PE32
    put32(img, kOpt + 28, 0x10000000);
    put32(img, kOpt + 32, 0x1000);
    put32(img, kOpt + 36, 0x200);
    put16(img, kOpt + 40, 4); // OS version
    put16(img, kOpt + 48, 4); // subsystem version
    // Image size in memory: one 0x1000 page for the headers and one for the section.
    put32(img, kOpt + 56, 0x2000);
    put32(img, kOpt + 60, 0x200);
    put16(img, kOpt + 68, 2); // GUI subsystem
    // Sixteen directory entries of 8 bytes after 96 bytes of fields make the 224 declared above.
    // The resource directory is entry 2.
    put32(img, kOpt + 92, 16);
    put32(img, kOpt + 96 + 2 * 8, kRva); // resource directory
    put32(img, kOpt + 96 + 2 * 8 + 4, 0x100);
    std::memcpy(img.data() + kSection, ".rsrc", 5);
    put32(img, kSection + 8, 0x100);
    put32(img, kSection + 12, kRva);
    put32(img, kSection + 16, 0x200);
    // Address 0x1000 in memory is offset 0x200 in the file, so the version data at 0x1058 is found
    // at 0x258.
    put32(img, kSection + 20, kRsrc);
    put32(img, kSection + 36, 0x40000040); // initialised data, readable

    // Type -> name -> language -> data, each directory with one id entry.
    const uint32_t type = withVersion ? 16 : 3;
    // A directory is 16 bytes, with its count of id entries at 14, and its single entry adds 8.
    // That places the three directories at 0, 0x18 and 0x30, and the data entry at 0x48.
    put16(img, kRsrc + 14, 1);
    put32(img, kRsrc + 16, type);
    // The high bit says that the offset leads to another directory. Such offsets count from the
    // start of the section.
    put32(img, kRsrc + 20, 0x80000000u | 0x18);
    put16(img, kRsrc + 0x18 + 14, 1);
    put32(img, kRsrc + 0x18 + 16, 1);
    put32(img, kRsrc + 0x18 + 20, 0x80000000u | 0x30);
    put16(img, kRsrc + 0x30 + 14, 1);
    put32(img, kRsrc + 0x30 + 16, 0x0C0A); // Spanish
    put32(img, kRsrc + 0x30 + 20, 0x48);
    // Unlike the directory offsets, this one is an address in the image, so the section's address
    // is added.
    put32(img, kRsrc + 0x48, kRva + 0x58);
    put32(img, kRsrc + 0x48 + 4, 92);
    put32(img, kRsrc + 0x48 + 8, 1252);

    // VS_VERSIONINFO: header, "VS_VERSION_INFO" in UTF-16, padding, VS_FIXEDFILEINFO.
    const qsizetype vi = kRsrc + 0x58;
    put16(img, vi, 92);
    // Length of the fixed block: 40 bytes before it and 52 in it make the total of 92.
    put16(img, vi + 2, 52);
    const char *key = "VS_VERSION_INFO";
    for (int i = 0; key[i]; ++i)
        put16(img, vi + 6 + 2 * i, uint8_t(key[i]));
    // The 6 byte header and the key of 15 characters with its terminator end at 38; the fixed
    // block has to start on a multiple of four.
    const qsizetype fixed = vi + 40;
    put32(img, fixed, 0xFEEF04BDu);
    put32(img, fixed + 4, 0x00010000);
    put32(img, fixed + 8, (uint32_t(a) << 16) | b);
    put32(img, fixed + 12, (uint32_t(c) << 16) | d);
    put32(img, fixed + 16, (uint32_t(a) << 16) | b);
    put32(img, fixed + 20, (uint32_t(c) << 16) | d);
    put32(img, fixed + 32, 0x40004); // NT, Windows 32
    put32(img, fixed + 36, 2);       // DLL
    return img;
}

} // namespace nv::test
