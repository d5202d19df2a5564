/*
 * Prepares a poster's HTML for packing and works out which files go with it. `planPackage` first
 * passes the HTML through `withoutScripts`, then turns each reference into a bare file name and
 * sorts the file behind it into packed, refused or missing; the style sheet and the instructions
 * follow. `withoutScripts` goes through the text once, copying what it keeps: lists of names
 * decide on elements, and decoded values decide on attributes. Files are only looked at here, and
 * the returned plan is the whole result.
 */
#include "poster/outputs/package.h"

#include "common/platform/localfile.h"
#include "common/platform/paths.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#include <unistd.h>

namespace nv::poster {
namespace {

// An attribute value as the engine writes it into a document's HTML.
QString escapedAttribute(QString value)
{
    // The ampersand goes first: done later, it would escape the entities added by the other two
    // steps, and `"` would end as `&amp;quot;`.
    value.replace(u'&', QStringLiteral("&amp;"));
    value.replace(u'"', QStringLiteral("&quot;"));
    value.replace(QChar(0xA0), QStringLiteral("&nbsp;"));
    return value;
}

// Replaces the first occurrence, ignoring case, of a reference in the HTML by `bare`; an
// occurrence that is a whole quoted attribute value is preferred to one inside other text.
void replaceReference(QString &html, const QString &reference, const QString &bare)
{
    // An empty text is found at position 0 of any HTML, so the name would be inserted at its
    // start.
    if (reference.isEmpty())
        return;
    // The spellings the reference may have in the HTML, in order of preference: escaped as an
    // attribute, the same with angle brackets escaped too, and as given. Forms equal to an earlier
    // one are left out.
    QStringList forms{escapedAttribute(reference)};
    QString angled = forms.first();
    angled.replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    if (angled != forms.first())
        forms.append(angled);
    if (!forms.contains(reference))
        forms.append(reference);
    const QString replacement = escapedAttribute(bare);
    for (const QString &form : forms) {
        // All forms are tried between quotes before any is tried bare, so a short name such as
        // `a.png` does not hit the end of `data.png` while its own attribute exists.
        const qsizetype at = html.indexOf(u'"' + form + u'"', 0, Qt::CaseInsensitive);
        if (at >= 0) {
            // Past the opening quote, and only the form's length: both quotes stay. One call
            // changes one occurrence.
            html.replace(at + 1, form.size(), replacement);
            return;
        }
    }
    // For a reference inside a longer value, such as a `url(...)` in a style attribute.
    for (const QString &form : forms) {
        const qsizetype at = html.indexOf(form, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            html.replace(at, form.size(), replacement);
            return;
        }
    }
}

// "http://...", "data:image/png;base64,...", "about:blank": not a file of this machine. A drive
// letter ("C:\\...") and "file:" are.
bool hasOtherScheme(const QString &reference)
{
    // At least two characters are needed before the colon, which is what keeps the drive letter of
    // `C:\` from passing for a scheme.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = scheme.match(reference);
    return m.hasMatch() && m.captured(1).compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0;
}

QString refusalText(localfile::Refusal why)
{
    switch (why) {
    case localfile::Refusal::TooLarge:
        // The shift turns bytes into whole megabytes: 268435456 >> 20 is 256.
        return QStringLiteral(u"mide más de %1 MB").arg(localfile::kMaxPictureBytes >> 20);
    case localfile::Refusal::Missing:
        return QStringLiteral("no se puede leer");
    case localfile::Refusal::NotRegular:
        return QStringLiteral(u"no es un archivo normal");
    case localfile::Refusal::None:
    case localfile::Refusal::NotPicture:
        break;
    }
    return QStringLiteral("no es una imagen");
}

bool isNameChar(QChar c)
{
    // Ends both element and attribute names; `withoutScripts` relies on `>`, `/`, `=`, quotes and
    // blanks stopping the scan.
    return !c.isSpace() && c != u'>' && c != u'/' && c != u'=' && c != u'"' && c != u'\'' && c != u'<';
}

} // namespace

namespace {

// An attribute's value as a browser would take it as an address: entities decoded, blanks and
// control characters gone, lower case.
QString addressValue(const QString &raw)
{
    QString value = raw;
    // Only a matching pair is taken off; the size check keeps a lone quote from counting as both
    // ends.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    // The final semicolon is optional, as browsers also decode a numeric entity without it.
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9a-f]+|[0-9]+);?"), QRegularExpression::CaseInsensitiveOption);
    QString decoded;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = numeric.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        decoded += QStringView(value).mid(last, m.capturedStart() - last);
        const QString digits = m.captured(1);
        bool ok = false;
        // `&#x6a;` is captured as `x6a`, read in base 16 as 106, the letter j; `&#106;` gives the
        // same in base 10.
        const uint code = digits.startsWith(u'x', Qt::CaseInsensitive) ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
        // A number that overflows or lies past the last Unicode code point is dropped from the
        // value.
        if (ok && code < 0x110000)
            decoded += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        last = m.capturedEnd();
    }
    decoded += QStringView(value).mid(last);
    decoded.replace(QStringLiteral("&colon;"), QStringLiteral(":"), Qt::CaseInsensitive);
    QString out;
    // Blanks go after decoding, so that encoded ones go too: `java&#9;script:` first gets a real
    // tab, then becomes `javascript:`.
    for (const QChar c : std::as_const(decoded))
        if (c.unicode() > 0x20 && !c.isSpace())
            out += c.toLower();
    // The text is in lower case by now, so `&Tab;` and `&NewLine;` match as well.
    out.remove(QStringLiteral("&tab;")).remove(QStringLiteral("&newline;"));
    return out;
}

// An address that runs something where it is opened. Pictures may be data addresses.
bool runsSomething(const QString &address)
{
    // Expects what `addressValue` returns, since the prefixes are compared in lower case. Only the
    // listed picture types pass as data addresses: `data:image/svg+xml` does not, as SVG can hold
    // scripts.
    static const QRegularExpression picture(QStringLiteral("^data:image/(png|jpeg|jpg|gif|bmp|webp)[;,]"));
    return address.startsWith(QStringLiteral("javascript:")) || address.startsWith(QStringLiteral("vbscript:")) ||
           (address.startsWith(QStringLiteral("data:")) && !picture.match(address).hasMatch());
}

// Elements whose text is not markup: copied as they are up to their closing tag.
bool isRawText(const QString &name)
{
    for (const char *raw : {"style", "xmp", "textarea", "title", "noembed", "noframes", "plaintext"})
        if (name.compare(QLatin1String(raw), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Elements dropped whole, with their text: what runs, or shows another document.
bool isDroppedWhole(const QString &name)
{
    for (const char *dropped : {"script", "iframe", "object", "applet"})
        if (name.compare(QLatin1String(dropped), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Elements whose tags are dropped: what loads or redirects to something else.
bool isDroppedTag(const QString &name)
{
    for (const char *dropped : {"embed", "base", "frame", "frameset", "portal"})
        if (name.compare(QLatin1String(dropped), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Where the text of an element that began before `from` ends: past its closing tag.
qsizetype pastClosingTag(const QString &html, qsizetype from, const QString &name)
{
    const qsizetype end = html.indexOf(QStringLiteral("</") + name, from, Qt::CaseInsensitive);
    // Without a closing tag, or without its `>`, the element reaches to the end of the HTML.
    if (end < 0)
        return html.size();
    const qsizetype gt = html.indexOf(u'>', end);
    return gt < 0 ? html.size() : gt + 1;
}

} // namespace

QString withoutScripts(const QString &html)
{
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        if (html[i] != u'<') {
            out += html[i++];
            continue;
        }
        if (html.mid(i, 4) == u"<!--") {
            // An unclosed comment takes the rest of the page: dropped, never kept as markup.
            const qsizetype end = html.indexOf(QStringLiteral("-->"), i + 4);
            if (end >= 0)
                out += html.mid(i, end + 3 - i);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const bool closing = i + 1 < n && html[i + 1] == u'/';
        qsizetype j = i + (closing ? 2 : 1);
        const qsizetype nameStart = j;
        while (j < n && isNameChar(html[j]))
            ++j;
        const QString name = html.mid(nameStart, j - nameStart);
        // A `<` with no letter after it, as in `a < b` or `<!DOCTYPE`, starts no element here: it
        // is copied alone and the scan goes on behind it.
        if (name.isEmpty() || !name[0].isLetter()) {
            out += html[i++];
            continue;
        }
        // The tag's attributes, each kept or dropped whole.
        QString tag = html.mid(i, j - i);
        // Kept until the whole tag has been read, because it matters only together with the
        // element's name, tested below.
        bool refresh = false;
        while (j < n && html[j] != u'>') {
            // The separators before an attribute belong to it and share its fate: `<a
            // href="javascript:f()" title="x">` comes out as `<a title="x">`, with no gap left.
            const qsizetype blank = j;
            while (j < n && (html[j].isSpace() || html[j] == u'/'))
                ++j;
            const qsizetype attrStart = j;
            while (j < n && isNameChar(html[j]))
                ++j;
            const QString attr = html.mid(attrStart, j - attrStart);
            qsizetype valueStart = j;
            if (j < n && html[j] == u'=') {
                valueStart = ++j;
                if (j < n && (html[j] == u'"' || html[j] == u'\'')) {
                    const QChar quote = html[j];
                    // A quoted value is skipped as a unit, so a `>` inside it does not end the
                    // tag. An unclosed quote takes the rest of the HTML.
                    const qsizetype close = html.indexOf(quote, j + 1);
                    j = close < 0 ? n : close + 1;
                } else {
                    while (j < n && !html[j].isSpace() && html[j] != u'>')
                        ++j;
                }
            }
            // Without this step a lone quote or `<` would leave `j` where it was and the loop
            // would never end.
            if (j == attrStart && j < n && html[j] != u'>')
                ++j; // a stray character: kept, the scan goes on
            const QString value = addressValue(html.mid(valueStart, j - valueStart));
            if (attr.compare(QStringLiteral("http-equiv"), Qt::CaseInsensitive) == 0 && value == u"refresh")
                refresh = true;
            // The value is judged whatever the attribute is called, so `href`, `src`, `action` and
            // the rest need no list of their own.
            const bool runs = attr.startsWith(QStringLiteral("on"), Qt::CaseInsensitive) ||
                              attr.compare(QStringLiteral("srcdoc"), Qt::CaseInsensitive) == 0 || runsSomething(value);
            if (!runs)
                tag += html.mid(blank, j - blank);
        }
        if (j < n)
            tag += u'>';
        i = j < n ? j + 1 : n;
        if (isDroppedWhole(name)) {
            // Only an opening tag takes text with it; a stray closing tag is dropped alone.
            if (!closing)
                i = pastClosingTag(html, i, name);
            continue;
        }
        if (isDroppedTag(name) || (refresh && name.compare(QStringLiteral("meta"), Qt::CaseInsensitive) == 0))
            continue;
        out += tag;
        if (!closing && isRawText(name)) {
            const qsizetype end = pastClosingTag(html, i, name);
            // The closing tag itself is left for the main loop. In `<style>a<b</style>` the text
            // starts at 7, `end` is 18 and the last `<` before it is at 10, so `a<b` is copied and
            // the scan resumes at 10. With no `<` after the opening tag, the rest is copied whole.
            const qsizetype close = html.lastIndexOf(u'<', end - 1);
            const qsizetype textEnd = end == n && close < i ? n : close;
            out += html.mid(i, textEnd - i);
            i = textEnd;
        }
    }
    return out;
}

PackagePlan planPackage(const QString &html, const QStringList &references, const QString &cssPath,
                        const QString &instructions)
{
    // Cleaned before any replacement: `replaceReference` changes the first occurrence, which might
    // otherwise be one inside a script that is then dropped.
    PackagePlan plan{withoutScripts(html), {}, {}, {}};
    for (const QString &reference : references) {
        const QString file = referencedFile(reference);
        const bool fileUrl = reference.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive);
        if (reference.contains(QStringLiteral("//")) && !fileUrl) {
            // Another scheme: only a file URL naming the same place is a local picture.
            replaceReference(plan.html, QStringLiteral("file://") + file, paths::extractFileName(file));
        } else {
            replaceReference(plan.html, reference, paths::extractFileName(file));
        }
        // What exists is packed or refused by its content. What does not is reported missing only
        // if it is local: a `data:` or `http:` address is passed over.
        if (paths::exists(file)) {
            const QString native = paths::resolve(file);
            const localfile::Refusal why = localfile::checkPicture(native, localfile::kMaxPictureBytes);
            if (why == localfile::Refusal::None)
                plan.files.append(file);
            else if (std::none_of(plan.refused.cbegin(), plan.refused.cend(), [&](const RefusedFile &r) {
                         return r.file.compare(file, Qt::CaseInsensitive) == 0;
                     }))
                plan.refused.append({file, refusalText(why)});
        } else if (const QString bare = paths::extractFileName(file);
                 !bare.isEmpty() && (fileUrl || !hasOtherScheme(reference)) &&
                 !plan.missing.contains(bare, Qt::CaseInsensitive))
            plan.missing.append(bare);
    }
    // The style sheet is named by the poster too: a style sheet by its name, a bounded regular file.
    constexpr qint64 kMaxStyleSheet = 4 << 20;
    if (!cssPath.isEmpty() && paths::fileExists(cssPath)) {
        const QString native = paths::resolve(cssPath);
        localfile::Refusal why = localfile::Refusal::None;
        // Opened only to learn whether it is a regular file within the limit; the descriptor is
        // closed at once and `why` keeps the reason.
        const int fd = localfile::openRegular(native, kMaxStyleSheet, &why);
        if (fd >= 0)
            ::close(fd);
        // The extension is that of the resolved path. A wrong one is reported ahead of any other
        // reason, and the size has its own text because `refusalText` quotes the limit for
        // pictures.
        const bool sheet = paths::extractFileExt(native).compare(QStringLiteral(".css"), Qt::CaseInsensitive) == 0;
        if (fd >= 0 && sheet)
            plan.files.append(cssPath);
        else
            plan.refused.append({cssPath, !sheet ? QStringLiteral("no es una hoja de estilo")
                                                 : why == localfile::Refusal::TooLarge ? QStringLiteral("mide más de 4 MB")
                                                                                      : refusalText(why)});
    }
    // Existing as a file is enough for the instructions. They come last in `files`, after the
    // pictures and the style sheet.
    if (!instructions.isEmpty() && paths::fileExists(instructions))
        plan.files.append(instructions);
    // Done even if the style sheet was refused or is absent, so its path does not stay in the
    // HTML; an empty path changes nothing.
    replaceReference(plan.html, cssPath, paths::extractFileName(cssPath));
    return plan;
}

} // namespace nv::poster
