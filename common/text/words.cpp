/*
 * Splits text into words at delimiter characters, and replaces, deletes, pads and converts short
 * strings. The public word functions cut their text to 255 or 65535 characters and hand it to
 * shared helpers, which work with 0-based positions and -1 for no word; the wrappers turn these
 * into 1-based positions and 0. CharSet holds one bit per ANSI byte and relies on the codepage
 * functions to place a character.
 */
#include "common/text/words.h"

#include "common/text/codepage.h"

namespace nv {

CharSet::CharSet(std::initializer_list<char> chars)
{
    // The cast matters where char is signed: a byte from 0x80 up would otherwise become a huge
    // index, and set() would throw.
    for (char c : chars)
        m_bits.set(static_cast<unsigned char>(c));
}

CharSet CharSet::of(QStringView chars)
{
    CharSet s;
    for (QChar c : chars) {
        const int b = codepage::ansiByte(c);
        // Characters without an ANSI byte are left out silently.
        if (b >= 0)
            s.m_bits.set(static_cast<size_t>(b));
    }
    return s;
}

bool CharSet::contains(QChar c) const
{
    const char16_t u = c.unicode();
    // In these ranges the character's value is its byte, so the table search is needed only for
    // the rest.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return m_bits.test(u);
    const int b = codepage::ansiByte(c);
    return b >= 0 && m_bits.test(static_cast<size_t>(b));
}

namespace {

constexpr qsizetype kShort = 255;
constexpr qsizetype kLong = 65535;

// Runs of delimiters count as one break and those at either end add nothing: with "#" as
// delimiter, "#a##b#" has two words.
qsizetype countWords(QStringView t, const CharSet &d)
{
    qsizetype pos = 0, count = 0;
    const qsizetype len = t.size();
    while (pos < len) {
        while (pos < len && d.contains(t[pos]))
            ++pos;
        if (pos < len)
            ++count;
        while (pos < len && !d.contains(t[pos]))
            ++pos;
    }
    return count;
}

// 0-based index of word n's first character, or -1.
qsizetype wordStart(unsigned n, QStringView t, const CharSet &d)
{
    if (n == 0)
        return -1;
    qsizetype pos = 0;
    unsigned count = 0;
    const qsizetype len = t.size();
    while (pos < len) {
        while (pos < len && d.contains(t[pos]))
            ++pos;
        if (pos >= len)
            break;
        if (++count == n)
            return pos;
        while (pos < len && !d.contains(t[pos]))
            ++pos;
    }
    return -1;
}

QString nthWord(unsigned n, QStringView t, const CharSet &d)
{
    const qsizetype start = wordStart(n, t, d);
    if (start < 0)
        return {};
    qsizetype end = start;
    while (end < t.size() && !d.contains(t[end]))
        ++end;
    return t.sliced(start, end - start).toString();
}

QString replaceChars(QStringView t, const QString &from, const QString &to)
{
    // Checked first, because a position found in the first list is used as an index into the
    // second.
    if (from.size() != to.size())
        return t.toString();
    QString out = t.toString();
    for (QChar &c : out) {
        // The first occurrence wins when a character is listed twice. Each character is looked up
        // once, so exchanging "ab" for "ba" works.
        const qsizetype p = from.indexOf(c);
        if (p >= 0)
            c = to[p];
    }
    return out;
}

} // namespace

uint8_t CountWords(const QString &text, const CharSet &delims)
{
    // 255 characters hold at most 128 words, so the count fits a byte.
    return static_cast<uint8_t>(countWords(QStringView(text).left(kShort), delims));
}

uint16_t CountWordsL(const QString &text, const CharSet &delims)
{
    return static_cast<uint16_t>(countWords(QStringView(text).left(kLong), delims));
}

uint8_t WordStart(unsigned n, const QString &text, const CharSet &delims)
{
    // The added 1 makes the position 1-based and turns -1 into 0. The cut keeps the result at 255
    // or below, so the cast loses nothing.
    return static_cast<uint8_t>(wordStart(n, QStringView(text).left(kShort), delims) + 1);
}

uint16_t WordStartL(unsigned n, const QString &text, const CharSet &delims)
{
    return static_cast<uint16_t>(wordStart(n, QStringView(text).left(kLong), delims) + 1);
}

QString NthWord(unsigned n, const QString &text, const CharSet &delims)
{
    return nthWord(n, QStringView(text).left(kShort), delims);
}

QString NthWordL(unsigned n, const QString &text, const CharSet &delims)
{
    return nthWord(n, QStringView(text).left(kLong), delims);
}

QString AddBackslash(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("\\");
    const QChar last = path.back();
    if (last == u'\\' || last == u':' || last == QChar(u'\0'))
        return path.left(kShort);
    return (path + u'\\').left(kShort);
}

QString ZeroPad(long long value, unsigned digits)
{
    digits = std::min(digits, 255u);
    // Reduces the value modulo 65536: 65537 becomes 1 and -1 becomes 65535.
    auto v = static_cast<unsigned>(static_cast<uint16_t>(value));
    QString out(static_cast<qsizetype>(digits), u'0');
    // Fills from the right and stops when the places run out, so 7 in three digits gives "007" and
    // 1234 in two gives "34".
    for (qsizetype i = out.size() - 1; i >= 0 && v != 0; --i) {
        out[i] = QChar(u'0' + v % 10);
        v /= 10;
    }
    return out;
}

QString ReplaceChars(const QString &text, const QString &from, const QString &to)
{
    return replaceChars(QStringView(text).left(kShort), from, to);
}

QString ReplaceCharsL(const QString &text, const QString &from, const QString &to)
{
    return replaceChars(QStringView(text).left(kLong), from, to);
}

QString DeleteChars(const QString &text, const CharSet &chars)
{
    QString out;
    out.reserve(text.size());
    // Text beyond 65535 characters is dropped, even when nothing in it is to be deleted.
    for (QChar c : QStringView(text).left(kLong))
        if (!chars.contains(c))
            out.append(c);
    return out;
}

QString OemTitleToAnsi(const QByteArray &oemText)
{
    // Park the two letters on control bytes, convert, then put them back as ANSI letters, so the
    // result does not depend on how the OEM page spells them.
    QByteArray bytes = oemText.left(kShort);
    // 0x1E and 0x1F lie below 0x80, where both pages match Unicode, so they pass through the
    // conversions unchanged.
    for (char &b : bytes) {
        if (static_cast<unsigned char>(b) == 0xC6)
            b = 0x1E;
        else if (static_cast<unsigned char>(b) == 0xE4)
            b = 0x1F;
    }
    const QString ansi = codepage::fromAnsi(codepage::oemToAnsi(bytes));
    // Runs after decoding, since the replacement works on characters, not bytes.
    return ReplaceChars(ansi, QStringLiteral("\x1E\x1F"), QStringLiteral(u"ãõ"));
}

QString OemTitleToAnsi(const QString &oemTextAsAnsi)
{
    // Decoding as ANSI gives each byte a character of its own, so encoding again restores the
    // original OEM bytes.
    return OemTitleToAnsi(codepage::toAnsi(oemTextAsAnsi));
}

} // namespace nv
