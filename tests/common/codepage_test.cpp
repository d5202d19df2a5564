/*
 * Compares the Windows-1252 and OEM 850 conversions with two references: a table written out here,
 * and the system's iconv, asked for one byte at a time through a small helper. It also covers the
 * way back to Windows-1252 bytes and what becomes of characters that the code page lacks, in plain
 * text and in HTML.
 */
#include "common/text/codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>

using namespace nv::codepage;

namespace {

// What glibc's iconv makes of one byte, or U+FFFF when it refuses the byte.
char32_t iconvDecode(const char *codepage, unsigned char byte)
{
    // iconv_open takes the target first. Naming the byte order keeps iconv from writing a byte
    // order mark, so the four bytes land in `out` as one character on a little-endian machine.
    iconv_t cd = iconv_open("UTF-32LE", codepage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0xFFFF;
    char in[1] = {static_cast<char>(byte)};
    char32_t out = 0xFFFF;
    char *inp = in;
    char *outp = reinterpret_cast<char *>(&out);
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    return r == static_cast<size_t>(-1) ? 0xFFFF : out;
}

} // namespace

struct AnsiCase
{
    unsigned char byte;
    char16_t unicode;
    // Prints the byte as a number, so a failing case reads 128 rather than a raw character.
    friend void PrintTo(const AnsiCase &c, std::ostream *os) { *os << int(c.byte); }
};

class Ansi80Test : public testing::TestWithParam<AnsiCase>
{
};

TEST_P(Ansi80Test, DecodesAndEncodes)
{
    const auto c = GetParam();
    const QByteArray b(1, static_cast<char>(c.byte));
    // 0x80 becomes U+20AC and comes back as 0x80. An undefined byte keeps its number, 0x81 as
    // U+0081, so it survives the trip too.
    ASSERT_EQ(fromAnsi(b), QString(QChar(c.unicode)));
    EXPECT_EQ(toAnsi(QString(QChar(c.unicode))), b);
    EXPECT_EQ(ansiByte(QChar(c.unicode)), c.byte);
}

// The range where Windows-1252 differs from Latin-1, including its five undefined bytes.
INSTANTIATE_TEST_SUITE_P(
    Cp1252, Ansi80Test,
    testing::Values(AnsiCase{0x80, 0x20AC}, AnsiCase{0x81, 0x0081}, AnsiCase{0x82, 0x201A},
                    AnsiCase{0x83, 0x0192}, AnsiCase{0x84, 0x201E}, AnsiCase{0x85, 0x2026},
                    AnsiCase{0x86, 0x2020}, AnsiCase{0x87, 0x2021}, AnsiCase{0x88, 0x02C6},
                    AnsiCase{0x89, 0x2030}, AnsiCase{0x8A, 0x0160}, AnsiCase{0x8B, 0x2039},
                    AnsiCase{0x8C, 0x0152}, AnsiCase{0x8D, 0x008D}, AnsiCase{0x8E, 0x017D},
                    AnsiCase{0x8F, 0x008F}, AnsiCase{0x90, 0x0090}, AnsiCase{0x91, 0x2018},
                    AnsiCase{0x92, 0x2019}, AnsiCase{0x93, 0x201C}, AnsiCase{0x94, 0x201D},
                    AnsiCase{0x95, 0x2022}, AnsiCase{0x96, 0x2013}, AnsiCase{0x97, 0x2014},
                    AnsiCase{0x98, 0x02DC}, AnsiCase{0x99, 0x2122}, AnsiCase{0x9A, 0x0161},
                    AnsiCase{0x9B, 0x203A}, AnsiCase{0x9C, 0x0153}, AnsiCase{0x9D, 0x009D},
                    AnsiCase{0x9E, 0x017E}, AnsiCase{0x9F, 0x0178}));

TEST(CodePage, EveryAnsiByteRoundTrips)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    // This holds only if the 256 bytes decode to 256 different characters.
    EXPECT_EQ(toAnsi(fromAnsi(all)), all);
    EXPECT_EQ(fromAnsi("\xE1\xE9\xED\xF3\xFA\xF1\xBF\xA1"), QStringLiteral(u"áéíóúñ¿¡"));
}

TEST(CodePage, UnmappableCharacters)
{
    EXPECT_EQ(toAnsi(QStringLiteral(u"a\u4E00b")), QByteArray("a?b"));
    EXPECT_FALSE(fitsAnsi(QStringLiteral(u"a\u4E00")));
    EXPECT_TRUE(fitsAnsi(QStringLiteral(u"Año €")));
    // In HTML nothing is dropped: numeric references, astral characters as one reference.
    EXPECT_EQ(toAnsiHtml(QStringLiteral(u"€ \u4E00 \U0001F600")),
              QByteArray("\x80 &#19968; &#128512;"));
    // ñ and € fit in Windows-1252 but not in ASCII, so here they become references as well: U+20AC
    // is 8364.
    EXPECT_EQ(toAsciiHtml(QStringLiteral(u"€ ñ \U0001D6FC")), QByteArray("&#8364; &#241; &#120572;"));
}

TEST(CodePage, Oem850MatchesTheSystemTable)
{
    for (int b = 0; b < 256; ++b) {
        const char32_t expected = iconvDecode("CP850", static_cast<unsigned char>(b));
        // Code page 850 defines all 256 bytes, so the marker can only mean that the system has no
        // such table.
        ASSERT_NE(expected, 0xFFFFu) << "iconv lacks CP850";
        EXPECT_EQ(fromOem(QByteArray(1, static_cast<char>(b))), QString(QChar(char16_t(expected))))
            << "byte " << b;
    }
    // ñ, é and ã: A4, 82 and C6 in OEM 850 are F1, E9 and E3 in Windows-1252.
    EXPECT_EQ(oemToAnsi("\xA4\x82\xC6"), QByteArray("\xF1\xE9\xE3"));
}

TEST(CodePage, Ansi1252MatchesTheSystemTableWhereDefined)
{
    for (int b = 0; b < 256; ++b) {
        const char32_t expected = iconvDecode("CP1252", static_cast<unsigned char>(b));
        if (expected == 0xFFFF)
            continue; // the five undefined bytes
        EXPECT_EQ(fromAnsi(QByteArray(1, static_cast<char>(b))), QString(QChar(char16_t(expected))))
            << "byte " << b;
    }
}
