#include "poster/outputs/package.h"

#include "common/platform/localfile.h"
#include "common/platform/paths.h"

#include <QRegularExpression>
#include <QUrl>

#include <unistd.h>

namespace nv::poster {
namespace {

// An attribute value as the engine writes it into a document's HTML.
QString escapedAttribute(QString value)
{
    value.replace(u'&', QStringLiteral("&amp;"));
    value.replace(u'"', QStringLiteral("&quot;"));
    value.replace(QChar(0xA0), QStringLiteral("&nbsp;"));
    return value;
}

// Replaces the first occurrence, ignoring case, of a reference in the HTML by `bare`; an
// occurrence that is a whole quoted attribute value is preferred to one inside other text.
void replaceReference(QString &html, const QString &reference, const QString &bare)
{
    if (reference.isEmpty())
        return;
    QStringList forms{escapedAttribute(reference)};
    QString angled = forms.first();
    angled.replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    if (angled != forms.first())
        forms.append(angled);
    if (!forms.contains(reference))
        forms.append(reference);
    const QString replacement = escapedAttribute(bare);
    for (const QString &form : forms) {
        const qsizetype at = html.indexOf(u'"' + form + u'"', 0, Qt::CaseInsensitive);
        if (at >= 0) {
            html.replace(at + 1, form.size(), replacement);
            return;
        }
    }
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
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = scheme.match(reference);
    return m.hasMatch() && m.captured(1).compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0;
}

bool isNameChar(QChar c)
{
    return !c.isSpace() && c != u'>' && c != u'/' && c != u'=' && c != u'"' && c != u'\'' && c != u'<';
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
            const qsizetype end = html.indexOf(QStringLiteral("-->"), i + 4);
            const qsizetype stop = end < 0 ? n : end + 3;
            out += html.mid(i, stop - i);
            i = stop;
            continue;
        }
        const bool closing = i + 1 < n && html[i + 1] == u'/';
        qsizetype j = i + (closing ? 2 : 1);
        const qsizetype nameStart = j;
        while (j < n && isNameChar(html[j]))
            ++j;
        const QString name = html.mid(nameStart, j - nameStart);
        if (name.isEmpty() || !name[0].isLetter()) {
            out += html[i++];
            continue;
        }
        // The tag's attributes, each kept or dropped whole.
        QString tag = html.mid(i, j - i);
        while (j < n && html[j] != u'>') {
            const qsizetype blank = j;
            while (j < n && (html[j].isSpace() || html[j] == u'/'))
                ++j;
            const qsizetype attrStart = j;
            while (j < n && isNameChar(html[j]))
                ++j;
            const QString attr = html.mid(attrStart, j - attrStart);
            if (j < n && html[j] == u'=') {
                ++j;
                if (j < n && (html[j] == u'"' || html[j] == u'\'')) {
                    const QChar quote = html[j];
                    const qsizetype close = html.indexOf(quote, j + 1);
                    j = close < 0 ? n : close + 1;
                } else {
                    while (j < n && !html[j].isSpace() && html[j] != u'>')
                        ++j;
                }
            }
            if (j == attrStart && j < n && html[j] != u'>')
                ++j; // a stray character: kept, the scan goes on
            if (!attr.startsWith(QStringLiteral("on"), Qt::CaseInsensitive))
                tag += html.mid(blank, j - blank);
        }
        if (j < n)
            tag += u'>';
        i = j < n ? j + 1 : n;
        if (name.compare(QStringLiteral("script"), Qt::CaseInsensitive) == 0) {
            if (!closing) {
                // The element and its text go; the text ends at the first closing tag.
                const qsizetype end = html.indexOf(QStringLiteral("</script"), i, Qt::CaseInsensitive);
                if (end < 0) {
                    i = n;
                } else {
                    const qsizetype gt = html.indexOf(u'>', end);
                    i = gt < 0 ? n : gt + 1;
                }
            }
            continue;
        }
        out += tag;
    }
    return out;
}

QString referencedFile(const QString &reference)
{
    static const QRegularExpression drive(QStringLiteral(R"(^file:/{0,3}([A-Za-z]:.*)$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (reference.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QRegularExpressionMatch m = drive.match(reference);
        if (m.hasMatch())
            return QUrl::fromPercentEncoding(m.captured(1).toUtf8());
        const QString local = QUrl(reference).toLocalFile();
        if (!local.isEmpty())
            return local;
    }
    const qsizetype slashes = reference.indexOf(QStringLiteral("//"));
    if (slashes >= 0)
        return reference.mid(slashes + 2);
    if (reference.contains(u'%') && !paths::exists(reference)) {
        const QString decoded = QUrl::fromPercentEncoding(reference.toUtf8());
        if (paths::fileExists(decoded))
            return decoded;
    }
    return reference;
}

PackagePlan planPackage(const QString &html, const QStringList &references, const QString &cssPath,
                        const QString &instructions)
{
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
        if (paths::exists(file)) {
            const QString native = paths::resolve(file);
            if (localfile::checkPicture(native, localfile::kMaxPictureBytes) == localfile::Refusal::None)
                plan.files.append(file);
            else if (!plan.refused.contains(file, Qt::CaseInsensitive)) {
                plan.refused.append(file);
            }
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
        const int fd = localfile::openRegular(native, kMaxStyleSheet, &why);
        if (fd >= 0)
            ::close(fd);
        if (fd >= 0 && paths::extractFileExt(native).compare(QStringLiteral(".css"), Qt::CaseInsensitive) == 0)
            plan.files.append(cssPath);
        else
            plan.refused.append(cssPath);
    }
    if (!instructions.isEmpty() && paths::fileExists(instructions))
        plan.files.append(instructions);
    replaceReference(plan.html, cssPath, paths::extractFileName(cssPath));
    return plan;
}

} // namespace nv::poster
