/*
 * Pins down how text becomes a 32-bit integer and how errors are worded for the user. A table
 * drives TryStrToInt, which reports failure as an empty optional, while StrToInt raises an Error
 * with a Spanish message. The last test covers the translation of system error texts and the form
 * in which paths are shown.
 */
#include "common/platform/error.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace nv;

struct IntCase
{
    const char *text;
    // Empty when the text must be refused.
    std::optional<int> value;
    friend void PrintTo(const IntCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }
};

class StrToIntTest : public testing::TestWithParam<IntCase>
{
};

TEST_P(StrToIntTest, ReadsAsTheSystemDoes)
{
    const auto &c = GetParam();
    EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is refused as too
// large; $100000000 needs a 33rd bit. The sign goes before the prefix, and leading spaces pass but
// a tab or a trailing space does not.
INSTANTIATE_TEST_SUITE_P(
    Integers, StrToIntTest,
    testing::Values(IntCase{"5", 5}, IntCase{" 5", 5}, IntCase{"   -12", -12}, IntCase{"+7", 7},
                    IntCase{"$1F", 31}, IntCase{"0x1f", 31}, IntCase{"0X1F", 31},
                    IntCase{"-$10", -16}, IntCase{"$FFFFFFFF", -1}, IntCase{"2147483647", 2147483647},
                    IntCase{"-2147483648", std::numeric_limits<int>::min()},
                    IntCase{"2147483648", std::nullopt}, IntCase{"$100000000", std::nullopt},
                    IntCase{"5a", std::nullopt}, IntCase{"5 ", std::nullopt},
                    IntCase{"", std::nullopt}, IntCase{" ", std::nullopt}, IntCase{"-", std::nullopt},
                    IntCase{"$", std::nullopt}, IntCase{"0x", std::nullopt},
                    IntCase{"1.5", std::nullopt}, IntCase{"\t5", std::nullopt},
                    IntCase{"$G", std::nullopt}, IntCase{"99999999999999999999", std::nullopt}));

TEST(StrToInt, RaisesTheSystemsMessage)
{
    EXPECT_EQ(StrToInt(QStringLiteral(" 42")), 42);
    try {
        StrToInt(QStringLiteral("5a"));
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral(u"'5a' no es un valor entero válido"));
        EXPECT_STREQ(e.what(), "'5a' no es un valor entero válido");
    }
}

TEST(ErrorTexts, LibraryErrorsReachTheUserInSpanish)
{
    // What Qt's file classes say of a missing file and a forbidden one, in the C library's words.
    QFile missing(QStringLiteral("/nonexistent-folder/archivo.txt"));
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(spanishErrorText(missing.errorString()), QStringLiteral("no existe el archivo o la carpeta"));
    const struct
    {
        int number;
        const char16_t *spanish;
    } cases[] = {{EACCES, u"permiso denegado"}, {EPERM, u"operación no permitida"}, {ENOSPC, u"no queda espacio en el disco"},
                 {EROFS, u"el disco es de solo lectura"}};
    for (const auto &c : cases) {
        EXPECT_EQ(systemErrorText(c.number), QString::fromUtf16(c.spanish));
        // The same Spanish must come from the number and from the C library's wording, because
        // Qt's file classes hand over just the text.
        EXPECT_EQ(spanishErrorText(QString::fromLocal8Bit(::strerror(c.number))), QString::fromUtf16(c.spanish));
    }
    // Text that matches no known message comes back unchanged.
    EXPECT_EQ(spanishErrorText(QStringLiteral(u"ya en español")), QStringLiteral(u"ya en español"));
    EXPECT_EQ(displayPath(QStringLiteral("C:\\Datos/pósters\\a.muf")), QStringLiteral(u"C:/Datos/pósters/a.muf"));
}
