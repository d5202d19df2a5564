#include "common/platform/error.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace nv {

Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

namespace {

struct SystemError
{
    int number;
    const char16_t *text;
};

constexpr SystemError kSystemErrors[] = {
    {EPERM, u"operación no permitida"},
    {ENOENT, u"no existe el archivo o la carpeta"},
    {EIO, u"error de entrada/salida"},
    {EACCES, u"permiso denegado"},
    {EEXIST, u"el archivo ya existe"},
    {ENOTDIR, u"no es una carpeta"},
    {EISDIR, u"es una carpeta"},
    {EINVAL, u"argumento no válido"},
    {ENFILE, u"demasiados archivos abiertos en el sistema"},
    {EMFILE, u"demasiados archivos abiertos"},
    {EFBIG, u"el archivo es demasiado grande"},
    {ENOSPC, u"no queda espacio en el disco"},
    {EROFS, u"el disco es de solo lectura"},
    {ENAMETOOLONG, u"el nombre del archivo es demasiado largo"},
    {EXDEV, u"enlace entre dispositivos no válido"},
    {ENOMEM, u"no hay memoria suficiente"},
    {EBUSY, u"el dispositivo o el recurso está ocupado"},
    {EDQUOT, u"se ha superado la cuota de disco"},
    {ELOOP, u"demasiados niveles de enlaces simbólicos"},
    {ENOTEMPTY, u"la carpeta no está vacía"},
    {ETXTBSY, u"el archivo está en uso"},
    {ENXIO, u"no existe el dispositivo o la dirección"},
};

} // namespace

QString systemErrorText(int errnum)
{
    for (const SystemError &e : kSystemErrors)
        if (e.number == errnum)
            return QString::fromUtf16(e.text);
    return QStringLiteral(u"error del sistema %1").arg(errnum);
}

QString spanishErrorText(const QString &text)
{
    // strerror's texts; where the C library speaks Spanish already, nothing matches.
    for (const SystemError &e : kSystemErrors)
        if (text.compare(QString::fromLocal8Bit(::strerror(e.number)), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(e.text);
    return text;
}

QString displayPath(const QString &path)
{
    QString out = path;
    out.replace(u'\\', u'/');
    return out;
}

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
    if (i >= n)
        return std::nullopt;
    unsigned long long value = 0;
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
        if (value > limit)
            return std::nullopt;
    }
    auto result = static_cast<uint32_t>(value);
    if (negative)
        result = 0u - result;
    return static_cast<int>(result);
}

int StrToInt(const QString &text)
{
    if (auto v = TryStrToInt(text))
        return *v;
    throw Error(QStringLiteral(u"'%1' no es un valor entero válido").arg(text));
}

} // namespace nv
