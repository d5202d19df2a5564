#pragma once

#include <QByteArray>
#include <QString>

// Single-byte code pages of the programs' files: Windows-1252 (ANSI) and 850 (OEM).
namespace nv::codepage {

// Every byte decodes; the five bytes 1252 leaves undefined map to U+0081 etc., as Windows does.
QString fromAnsi(QByteArrayView bytes);
// Characters 1252 cannot hold become '?'.
QByteArray toAnsi(QStringView text);
// Characters 1252 cannot hold become HTML numeric references ("&#8364;" style); nothing is lost.
QByteArray toAnsiHtml(QStringView text);
// Every character beyond ASCII as a numeric reference: the bytes read the same whatever encoding
// the document declares.
QByteArray toAsciiHtml(QStringView text);
// True when every character of the text has a Windows-1252 byte.
bool fitsAnsi(QStringView text);
// The 1252 byte of one character, or -1 when it has none.
int ansiByte(QChar c);

// Code page 850 to Unicode.
QString fromOem(QByteArrayView bytes);
// Code page 850 bytes to Windows-1252 bytes; characters 1252 lacks (box drawing) become '?'.
QByteArray oemToAnsi(QByteArrayView bytes);

} // namespace nv::codepage
