#include "poster/core/postersettings.h"

#include "common/text/codepage.h"

#include <algorithm>
#include <cstring>

namespace nv::poster {

// The last field, CssPath, starts at 1538 and must end exactly with the record.
static_assert(1538 + 256 == TPosterSettings::Size);

TPosterSettings::TPosterSettings()
{
    setVersion(QStringLiteral("1.0"));
}

TPosterSettings TPosterSettings::fromBytes(QByteArrayView bytes)
{
    TPosterSettings s;
    std::memcpy(s.m_raw.data(), bytes.data(), std::min<size_t>(Size, size_t(bytes.size())));
    return s;
}

QByteArray TPosterSettings::bytes() const
{
    return QByteArray(reinterpret_cast<const char *>(m_raw.data()), Size);
}

QString TPosterSettings::string(int offset) const
{
    const int len = m_raw[size_t(offset)];
    return codepage::fromAnsi(
        QByteArrayView(reinterpret_cast<const char *>(m_raw.data()) + offset + 1, len));
}

void TPosterSettings::setString(int offset, const QString &value)
{
    const QByteArray bytes = codepage::toAnsi(QStringView(value).left(255));
    m_raw[size_t(offset)] = static_cast<uint8_t>(bytes.size());
    std::memcpy(m_raw.data() + offset + 1, bytes.constData(), size_t(bytes.size()));
    // A value set anew leaves nothing of the one before: a longer folder of this machine would
    // otherwise travel behind it in every poster sent.
    std::memset(m_raw.data() + offset + 1 + bytes.size(), 0, size_t(255 - bytes.size()));
}

} // namespace nv::poster
