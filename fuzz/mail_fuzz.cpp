// Names, addresses and a subject from arbitrary bytes: a message that passes the check never
// yields a header line that is not a continuation, nor a line longer than the standards allow.
#include "common/text/codepage.h"
#include "poster/outputs/smtpmail.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Every line break is CR LF followed by a blank (a folded header goes on, never starts anew).
void requireOneHeader(const QByteArray &value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '\n' && (i == 0 || value.at(i - 1) != '\r'))
            std::abort();
        if (c == '\r' && (i + 2 >= value.size() || value.at(i + 1) != '\n' ||
                          (value.at(i + 2) != ' ' && value.at(i + 2) != '\t')))
            std::abort();
        if (c == '\0')
            std::abort();
    }
    for (const QByteArray &line : value.split('\n'))
        if (line.size() > 998)
            std::abort();
}

} // namespace

extern "C" int NvFuzzMail(const uint8_t *data, size_t size)
{
    // Parts split by U+0001: sender name, sender address, recipient name, recipient address,
    // subject. Bytes beyond Windows-1252 come in as UTF-8 when they form it.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString all = QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter)
                            ? nv::codepage::fromAnsi(bytes)
                            : QString::fromUtf8(bytes);
    const QStringList parts = all.split(QChar(1));
    nv::poster::MailMessage m;
    m.from = {parts.value(0), parts.value(1)};
    m.to = {parts.value(2), parts.value(3)};
    m.subject = parts.value(4);
    (void)nv::poster::parseMailServer(parts.value(5));
    if (!nv::poster::checkMessage(m).isEmpty())
        return 0;
    requireOneHeader(nv::poster::formatAddress(m.from));
    requireOneHeader(nv::poster::formatAddress(m.to));
    requireOneHeader(nv::poster::encodeHeaderText(m.subject));
    return 0;
}
