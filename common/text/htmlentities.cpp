/*
 * Replaces HTML character references in a text with the characters they stand for.
 * DecodeHtmlEntities finds candidates with one pattern and asks decodeEntity for each; an empty
 * answer means unknown, and the candidate then stays in the text as written. The text is passed
 * over once, so what a reference decodes to is not decoded again: "&amp;lt;" gives "&lt;".
 */
#include "common/text/htmlentities.h"

#include <QHash>
#include <QRegularExpression>

#include <utility>

namespace nv {
namespace {

QString decodeEntity(const QString &name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        // "#x41" is read in base 16 and "#65" in base 10, both giving "A". A number too large for
        // 32 bits clears `ok`.
        const uint code = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                      : name.mid(1).toUInt(&ok, 10);
        // Zero and anything above 0x10FFFF are refused. The count of 1 is needed because `code` is
        // a single value with no terminator; above 0xFFFF the result is a surrogate pair.
        return ok && code > 0 && code < 0x110000 ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1)
                                                 : QString();
    }
    // Built on the first named reference and kept. Look-ups respect letter case, which tells
    // "Aacute" from "aacute"; "AMP" is therefore unknown.
    static const QHash<QString, QString> named = [] {
        QHash<QString, QString> h;
        const std::pair<const char *, char16_t> table[] = {
            {"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},    {"apos", u'\''},
            {"nbsp", u'\u00A0'},    {"aacute", u'á'},  {"eacute", u'é'},  {"iacute", u'í'},  {"oacute", u'ó'},
            {"uacute", u'ú'},  {"Aacute", u'Á'},  {"Eacute", u'É'},  {"Iacute", u'Í'},  {"Oacute", u'Ó'},
            {"Uacute", u'Ú'},  {"ntilde", u'ñ'},  {"Ntilde", u'Ñ'},  {"uuml", u'ü'},    {"Uuml", u'Ü'},
            {"iexcl", u'¡'},   {"iquest", u'¿'},  {"ordf", u'ª'},    {"ordm", u'º'},    {"laquo", u'«'},
            {"raquo", u'»'},   {"deg", u'°'},     {"middot", u'·'},  {"copy", u'©'},    {"reg", u'®'},
            {"ccedil", u'ç'},  {"Ccedil", u'Ç'},  {"agrave", u'à'},  {"egrave", u'è'},  {"ograve", u'ò'},
            {"mdash", u'—'},   {"ndash", u'–'},   {"hellip", u'…'},  {"micro", u'µ'},   {"plusmn", u'±'},
            {"rsquo", u'’'},   {"lsquo", u'‘'},   {"ldquo", u'“'},   {"rdquo", u'”'},   {"bdquo", u'„'},
            {"times", u'×'},   {"divide", u'÷'},  {"shy", u'\u00AD'}, {"euro", u'€'},    {"sect", u'§'},
            {"para", u'¶'},    {"bull", u'•'},    {"frac12", u'½'},  {"frac14", u'¼'},  {"frac34", u'¾'},
            {"sup2", u'²'},    {"sup3", u'³'},    {"acute", u'´'},   {"uml", u'¨'},     {"cedil", u'¸'},
            {"Agrave", u'À'},  {"Egrave", u'È'},  {"Ograve", u'Ò'},  {"acirc", u'â'},   {"ecirc", u'ê'},
            {"ocirc", u'ô'},   {"iuml", u'ï'},    {"alpha", u'α'},   {"beta", u'β'},    {"gamma", u'γ'},
            {"delta", u'δ'},   {"mu", u'μ'},      {"lrm", u'\u200E'}, {"rlm", u'\u200F'}, {"zwnj", u'\u200C'}};
        for (const auto &[n, c] : table)
            h.insert(QString::fromLatin1(n), QString(QChar(c)));
        return h;
    }();
    return named.value(name);
}

} // namespace

QString DecodeHtmlEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    // The semicolon is optional, and letters are taken as far as they run: "&lt b" decodes, but
    // "&ltb" is looked up as "ltb" and stays.
    static const QRegularExpression entity(QStringLiteral("&(#[xX][0-9a-fA-F]+|#[0-9]+|[A-Za-z]+);?"));
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString decoded = decodeEntity(m.captured(1));
        // `last` is not moved, so the unknown reference is copied along with the next stretch of
        // plain text.
        if (decoded.isEmpty())
            continue;
        // For "a &lt; b" the match spans 2 to 6: "a " is copied, "<" added, `last` becomes 6, and
        // the final step adds " b".
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += decoded;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace nv
