#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace nv {

// The programs' error: its message is what the application's error box shows.
class Error : public std::exception
{
public:
    explicit Error(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A system error number in Spanish, in lower case ("permiso denegado").
QString systemErrorText(int errnum);
// Libraries (Qt's file classes among them) report system errors in the C library's English:
// such a text comes back in Spanish, any other text unchanged.
QString spanishErrorText(const QString &text);

// A path as messages show it: native separators only.
QString displayPath(const QString &path);

// A signed 32-bit integer as the system reads one: leading blanks, an optional sign, then
// decimal digits or hexadecimal ones after "$" or "0x"; nothing may follow the digits.
// Hexadecimal takes up to 32 bits ("$FFFFFFFF" is -1); decimal must fit the range.
std::optional<int> TryStrToInt(QStringView text);
// The same, raising "'<text>' no es un valor entero válido" on anything else.
int StrToInt(const QString &text);

} // namespace nv
