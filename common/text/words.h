#pragma once

#include <QString>

#include <bitset>
#include <cstdint>
#include <initializer_list>

// Words in packed INI values ('caption#file', 'a.css#b.css#'): maximal runs of characters outside
// a delimiter set. Word numbers and positions are 1-based. The short forms see at most the first
// 255 characters of their text, the long forms (suffix L) at most 65 535.
namespace nv {

// A set of 8-bit (Windows-1252) characters. A character without a 1252 byte is never a member.
class CharSet
{
public:
    CharSet() = default;
    CharSet(std::initializer_list<char> chars);
    static CharSet of(QStringView chars);

    bool contains(QChar c) const;
    bool containsByte(unsigned char b) const { return m_bits.test(b); }
    CharSet &add(unsigned char b)
    {
        m_bits.set(b);
        return *this;
    }

private:
    std::bitset<256> m_bits;
};

uint8_t CountWords(const QString &text, const CharSet &delims);
uint16_t CountWordsL(const QString &text, const CharSet &delims);

// Position of the first character of word n; 0 when n is 0 or there are fewer than n words.
uint8_t WordStart(unsigned n, const QString &text, const CharSet &delims);
uint16_t WordStartL(unsigned n, const QString &text, const CharSet &delims);

// Word n without delimiters; empty when it does not exist.
QString NthWord(unsigned n, const QString &text, const CharSet &delims);
QString NthWordL(unsigned n, const QString &text, const CharSet &delims);

// Appends "\" unless the path ends in "\", ":" or a NUL character; cut to 255 characters.
QString AddBackslash(const QString &path);

// The last `digits` decimal digits of value modulo 65 536, padded with '0'.
QString ZeroPad(long long value, unsigned digits);

// Each character found in `from` becomes the character at the same place in `to`; no chaining.
// Lists of different lengths leave the text unchanged. The short form is cut to 255 characters.
QString ReplaceChars(const QString &text, const QString &from, const QString &to);
QString ReplaceCharsL(const QString &text, const QString &from, const QString &to);

QString DeleteChars(const QString &text, const CharSet &chars);

// OEM (code page 850) bytes to ANSI text, with 0xC6 and 0xE4 always giving "ã" and "õ".
QString OemTitleToAnsi(const QByteArray &oemText);
// The same for OEM bytes already decoded as Windows-1252 text (as INI reads give them).
QString OemTitleToAnsi(const QString &oemTextAsAnsi);

} // namespace nv
