#include "common/platform/error.h"

#include <limits>

namespace nv {

Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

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
