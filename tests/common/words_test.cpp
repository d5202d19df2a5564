/*
 * Fixes the behaviour of the word and character helpers: splitting by a set of delimiters,
 * padding, replacing and decoding titles. Words and positions count from 1, so 0 means not found.
 * Several functions come in a short form, which works on 255 characters at most, and a form ending
 * in L without that limit; below it the two must agree.
 */
#include "common/text/words.h"

#include <gtest/gtest.h>

using namespace nv;

namespace {
const CharSet kHash{'#'};
const CharSet kComma{','};
const CharSet kDot{'.'};
} // namespace

struct CountCase
{
    const char *text;
    int words;
    friend void PrintTo(const CountCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }
};

class CountWordsTest : public testing::TestWithParam<CountCase>
{
};

TEST_P(CountWordsTest, BothFormsAgree)
{
    const auto &c = GetParam();
    EXPECT_EQ(CountWords(QString::fromLatin1(c.text), kHash), c.words);
    EXPECT_EQ(CountWordsL(QString::fromLatin1(c.text), kHash), c.words);
}

// A run of delimiters separates once, and those at either end create no empty words: "##a##b#" has
// two.
INSTANTIATE_TEST_SUITE_P(Words, CountWordsTest,
                         testing::Values(CountCase{"", 0}, CountCase{"###", 0}, CountCase{"a", 1},
                                         CountCase{"ab#c", 2}, CountCase{"##a##b#", 2},
                                         CountCase{"a.css#b.css#", 2}));

TEST(Words, NthWordAndWordStart)
{
    const QString entry = QStringLiteral("Manual#manual\\index.htm,max");
    EXPECT_EQ(NthWord(2, entry, kHash), QStringLiteral("manual\\index.htm,max"));
    EXPECT_EQ(NthWord(1, entry, kComma), QStringLiteral("Manual#manual\\index.htm"));
    EXPECT_EQ(NthWordL(2, entry, kHash), QStringLiteral("manual\\index.htm,max"));

    const QString ab = QStringLiteral("a#b");
    EXPECT_EQ(NthWord(3, ab, kHash), QString());
    // Asking for a word past the end, or for word 0, gives position 0 and an empty string rather
    // than an error.
    EXPECT_EQ(WordStart(3, ab, kHash), 0);
    EXPECT_EQ(NthWord(0, ab, kHash), QString());
    EXPECT_EQ(WordStart(0, ab, kHash), 0);
    // "cd" is the second word and starts at the sixth character.
    EXPECT_EQ(WordStart(2, QStringLiteral("#ab##cd"), kHash), 6);
    EXPECT_EQ(WordStartL(2, QStringLiteral("#ab##cd"), kHash), 6);
    EXPECT_EQ(WordStart(1, QStringLiteral("#ab##cd"), kHash), 2);
    EXPECT_EQ(NthWord(1, QStringLiteral("6.0.79.0"), kDot), QStringLiteral("6"));
    EXPECT_EQ(NthWord(2, QStringLiteral("topic\tpic.jpg"), CharSet{'\t'}), QStringLiteral("pic.jpg"));
}

TEST(Words, ShortFormSeesOnly255Characters)
{
    // Word 2 starts beyond 255 characters: the short form cannot see it, the long form can.
    const QString text = QString(300, u'a') + QStringLiteral("#tail");
    EXPECT_EQ(CountWords(text, kHash), 1);
    EXPECT_EQ(NthWord(2, text, kHash), QString());
    // Cut at 255, so the 300 letters come back shortened.
    EXPECT_EQ(NthWord(1, text, kHash).size(), 255);
    EXPECT_EQ(CountWordsL(text, kHash), 2);
    EXPECT_EQ(NthWordL(2, text, kHash), QStringLiteral("tail"));
    // 300 letters and the delimiter take 301 positions, so the tail starts at 302.
    EXPECT_EQ(WordStartL(2, text, kHash), 302);
}

TEST(Words, DelimitersOutsideAsciiUseTheAnsiByte)
{
    const CharSet euro = CharSet::of(QStringLiteral(u"€"));
    EXPECT_EQ(CountWords(QStringLiteral(u"a€b"), euro), 2);
    // A character 1252 cannot hold is never a delimiter.
    EXPECT_EQ(CountWords(QStringLiteral(u"a\u4E00b"), CharSet::of(QStringLiteral(u"?"))), 1);
}

TEST(Words, AddBackslash)
{
    // Nothing is added after a colon, an existing backslash or a NUL.
    EXPECT_EQ(AddBackslash(QStringLiteral("C:")), QStringLiteral("C:"));
    EXPECT_EQ(AddBackslash(QStringLiteral("C:\\DATOS")), QStringLiteral("C:\\DATOS\\"));
    EXPECT_EQ(AddBackslash(QStringLiteral("C:\\DATOS\\")), QStringLiteral("C:\\DATOS\\"));
    EXPECT_EQ(AddBackslash(QStringLiteral("a") + QChar(u'\0')), QStringLiteral("a") + QChar(u'\0'));
    // Already at the short form's limit, so there is no room for the backslash.
    EXPECT_EQ(AddBackslash(QString(255, u'x')), QString(255, u'x'));
}

TEST(Words, ZeroPad)
{
    EXPECT_EQ(ZeroPad(7, 2), QStringLiteral("07"));
    // Longer numbers lose their leading digits, keeping the last ones.
    EXPECT_EQ(ZeroPad(123, 2), QStringLiteral("23"));
    // The value is reduced to 16 bits first: 70000 - 65536 = 4464, then padded to five digits. In
    // the same way -1 becomes 65535.
    EXPECT_EQ(ZeroPad(70000, 5), QStringLiteral("04464"));
    EXPECT_EQ(ZeroPad(5, 0), QString());
    EXPECT_EQ(ZeroPad(-1, 6), QStringLiteral("065535"));
}

TEST(Words, ReplaceAndDeleteChars)
{
    EXPECT_EQ(ReplaceChars(QStringLiteral("a;b;c"), QStringLiteral(";"), QStringLiteral("\r")),
              QStringLiteral("a\rb\rc"));
    // The two lists pair up character by character, so lists of different length leave the text as
    // it was.
    EXPECT_EQ(ReplaceChars(QStringLiteral("abc"), QStringLiteral("ab"), QStringLiteral("x")),
              QStringLiteral("abc"));
    // No chaining: a becomes b, and that b is not turned into c.
    EXPECT_EQ(ReplaceChars(QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("bc")),
              QStringLiteral("bc"));
    // The first occurrence in `from` decides.
    EXPECT_EQ(ReplaceChars(QStringLiteral("a"), QStringLiteral("aa"), QStringLiteral("xy")),
              QStringLiteral("x"));
    EXPECT_EQ(ReplaceChars(QString(300, u'a'), QStringLiteral("a"), QStringLiteral("b")).size(), 255);
    EXPECT_EQ(ReplaceCharsL(QString(300, u'a'), QStringLiteral("a"), QStringLiteral("b")),
              QString(300, u'b'));
    EXPECT_EQ(DeleteChars(QStringLiteral("[P1CAP01]"), CharSet{'[', ']'}), QStringLiteral("P1CAP01"));
}

TEST(Words, OemTitleToAnsi)
{
    // 0xC6 and 0xE4 always give ã and õ; the rest follows code page 850 (0xA4 is ñ, 0x82 is é).
    EXPECT_EQ(OemTitleToAnsi(QByteArray("Can\xC6o \xE4 Espa\xA4ol caf\x82")),
              QStringLiteral(u"Canão õ Español café"));
    // Box drawing has no ANSI form.
    EXPECT_EQ(OemTitleToAnsi(QByteArray("\xB3x")), QStringLiteral("?x"));
    // The result is held to 255 characters, as in the other short forms.
    EXPECT_EQ(OemTitleToAnsi(QByteArray(300, 'a')).size(), 255);
    // From text as the INI reader decodes it (the bytes seen as Windows-1252).
    EXPECT_EQ(OemTitleToAnsi(QStringLiteral(u"Espa¤ol")), QStringLiteral(u"Español"));
}
