/*
 * Converts between Unicode strings and the two single-byte code pages through tables for the bytes
 * that differ from Unicode. ansiChar and ansiByte are the two directions for one 1252 character,
 * and the functions on whole texts loop over them. Unmappable characters are where the encoders
 * part: toAnsi loses them to '?', while both HTML forms share htmlBytes and write references.
 */
#include "common/text/codepage.h"

#include <array>

namespace nv::codepage {
namespace {

// Upper halves (0x80..0xFF) of the two code pages.
constexpr std::array<char16_t, 32> kAnsi80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Indexed by byte minus 0x80: byte 0x82 is entry 2, U+00E9.
constexpr std::array<char16_t, 128> kOem80 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2,
    0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4,
    0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD,
    0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0,
    0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// Only 0x80..0x9F differ from Unicode in 1252; any other byte is its own code point.
char16_t ansiChar(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? kAnsi80[b - 0x80] : char16_t(b);
}

} // namespace

QString fromAnsi(QByteArrayView bytes)
{
    // One byte gives one UTF-16 unit, so the length is known; the loop must fill every place, as
    // the buffer starts uninitialized.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(ansiChar(static_cast<unsigned char>(bytes[i])));
    return out;
}

int ansiByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // The table is searched backwards from character to byte: U+20AC is entry 0 and gives 0x80.
    // U+0081 finds itself, so even undefined bytes survive a round trip, but U+0080 has no byte.
    for (int i = 0; i < 32; ++i)
        if (kAnsi80[i] == u)
            return 0x80 + i;
    return -1;
}

bool fitsAnsi(QStringView text)
{
    for (QChar c : text)
        if (ansiByte(c) < 0)
            return false;
    return true;
}

QByteArray toAnsi(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = ansiByte(text[i]);
        out[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

namespace {
// The characters kept as bytes (ASCII, or all of 1252) as themselves; every other one as a
// numeric reference, a surrogate pair as the one character it is.
template <typename Keep>
QByteArray htmlBytes(QStringView text, Keep keep)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = keep(text[i]);
        if (b >= 0) {
            // Both callers keep '&', '<' and '>' as bytes, so markup in the text passes through
            // and nothing is escaped.
            out.append(static_cast<char>(b));
            continue;
        }
        char32_t cp = text[i].unicode();
        // U+1F600 arrives as D83D DE00 and leaves as "&#128512;"; the extra step skips the low
        // half. A lone surrogate is written with its own number.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        out += "&#" + QByteArray::number(static_cast<uint>(cp)) + ';';
    }
    return out;
}
} // namespace

QByteArray toAnsiHtml(QStringView text)
{
    return htmlBytes(text, [](QChar c) { return ansiByte(c); });
}

QByteArray toAsciiHtml(QStringView text)
{
    // U+00E9 becomes "&#233;" here, where toAnsiHtml writes the single byte 0xE9.
    return htmlBytes(text, [](QChar c) { return c.unicode() < 0x80 ? int(c.unicode()) : -1; });
}

QString fromOem(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = QChar(b < 0x80 ? char16_t(b) : kOem80[b - 0x80]);
    }
    return out;
}

QByteArray oemToAnsi(QByteArrayView bytes)
{
    // Goes through Unicode: 0x82 becomes U+00E9 and then 0xE9, while 0xC4 becomes U+2500, which
    // 1252 lacks, and ends as '?'.
    return toAnsi(fromOem(bytes));
}

} // namespace nv::codepage
