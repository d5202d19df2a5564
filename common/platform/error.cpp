/*
 * Produces the error texts the user reads and the integers read from text. System errors are
 * looked up in one table, by number or by their English or local wording, so a new entry serves
 * both searches. TryStrToInt() does the parsing and reports failure as an empty optional, which
 * StrToInt() turns into an Error.
 */
#include "common/platform/error.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace nv {

// The UTF-8 copy is made from the member, as the parameter has been moved from; m_message must
// therefore stay declared before m_utf8. Converting here lets what() return a pointer that lives
// as long as the exception.
Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

namespace {

struct SystemError
{
    int number;
    const char16_t *text;
    const char *english; // the C library's (and Qt's) own text, whatever the locale
};

constexpr SystemError kSystemErrors[] = {
    {EPERM, u"operación no permitida", "Operation not permitted"},
    {ENOENT, u"no existe el archivo o la carpeta", "No such file or directory"},
    {EIO, u"error de entrada/salida", "Input/output error"},
    {EACCES, u"permiso denegado", "Permission denied"},
    {EEXIST, u"el archivo ya existe", "File exists"},
    {ENOTDIR, u"no es una carpeta", "Not a directory"},
    {EISDIR, u"es una carpeta", "Is a directory"},
    {EINVAL, u"argumento no válido", "Invalid argument"},
    {ENFILE, u"demasiados archivos abiertos en el sistema", "Too many open files in system"},
    {EMFILE, u"demasiados archivos abiertos", "Too many open files"},
    {EFBIG, u"el archivo es demasiado grande", "File too large"},
    {ENOSPC, u"no queda espacio en el disco", "No space left on device"},
    {EROFS, u"el disco es de solo lectura", "Read-only file system"},
    {ENAMETOOLONG, u"el nombre del archivo es demasiado largo", "File name too long"},
    {EXDEV, u"enlace entre dispositivos no válido", "Invalid cross-device link"},
    {ENOMEM, u"no hay memoria suficiente", "Cannot allocate memory"},
    {EBUSY, u"el dispositivo o el recurso está ocupado", "Device or resource busy"},
    {EDQUOT, u"se ha superado la cuota de disco", "Disk quota exceeded"},
    {ELOOP, u"demasiados niveles de enlaces simbólicos", "Too many levels of symbolic links"},
    {ENOTEMPTY, u"la carpeta no está vacía", "Directory not empty"},
    {ETXTBSY, u"el archivo está en uso", "Text file busy"},
    {ENXIO, u"no existe el dispositivo o la dirección", "No such device or address"},
};

} // namespace

// A number not in the table still gives a text: 9999 becomes "error del sistema 9999".
QString systemErrorText(int errnum)
{
    for (const SystemError &e : kSystemErrors)
        if (e.number == errnum)
            return QString::fromUtf16(e.text);
    return QStringLiteral(u"error del sistema %1").arg(errnum);
}

// The whole text must match apart from case; a message with a path around the error comes back
// unchanged.
QString spanishErrorText(const QString &text)
{
    // The English texts, and strerror's in the locale the program runs in.
    for (const SystemError &e : kSystemErrors)
        if (text.compare(QLatin1String(e.english), Qt::CaseInsensitive) == 0 ||
            text.compare(QString::fromLocal8Bit(::strerror(e.number)), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(e.text);
    return text;
}

// For display only: on Linux a backslash can be part of a file name, so the result may not open
// the same file.
QString displayPath(const QString &path)
{
    QString out = path;
    out.replace(u'\\', u'/');
    return out;
}

// Reads in a fixed order: spaces (no tabs), one sign, prefix, digits. So "-$10" is -16, while
// "$-10" fails.
std::optional<int> TryStrToInt(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Nothing left to read: "", "-", "$" and "0x" fail here, while a lone "0" goes on as a decimal
    // digit.
    if (i >= n)
        return std::nullopt;
    unsigned long long value = 0;
    // Negative decimals reach one further, to -2147483648. Hexadecimal has the same limit with
    // either sign.
    const unsigned long long limit = hex ? 0xFFFFFFFFull
                                         : (negative ? 2147483648ull : 2147483647ull);
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        // Checked at each digit, so the value stays within 32 bits before the next multiplication
        // and a text of any length cannot overflow the 64-bit sum.
        if (value > limit)
            return std::nullopt;
    }
    auto result = static_cast<uint32_t>(value);
    // Negated as unsigned, since 2147483648 has no positive int: it wraps to itself and is then
    // read as -2147483648. "-$FFFFFFFF" gives 1.
    if (negative)
        result = 0u - result;
    return static_cast<int>(result);
}

int StrToInt(const QString &text)
{
    // Tests the optional, not the number, so "0" returns 0 and does not raise.
    if (auto v = TryStrToInt(text))
        return *v;
    throw Error(QStringLiteral(u"'%1' no es un valor entero válido").arg(text));
}

} // namespace nv
