/*
 * Plans the package made for a print shop, without writing anything: the disk is only asked which
 * files exist. For each reference, planPackage() gets a path from referencedFile(), lets
 * replaceReference() put the bare name into its copy of the HTML, and then files the path under
 * the files to pack or the missing names. The style sheet is handled last, in the same HTML.
 */
#include "poster/outputs/package.h"

#include "common/platform/paths.h"

#include <QRegularExpression>
#include <QUrl>

namespace nv::poster {
namespace {

// An attribute value as the engine writes it into a document's HTML.
QString escapedAttribute(QString value)
{
    // The ampersand must go first: done after the quotes, it would turn &quot; into &amp;quot;.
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
    // The spellings to look for, in order: escaped as an attribute, the same with angle brackets
    // escaped as well, and the reference as given. A spelling equal to an earlier one is left out.
    QStringList forms{escapedAttribute(reference)};
    QString angled = forms.first();
    angled.replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    if (angled != forms.first())
        forms.append(angled);
    if (!forms.contains(reference))
        forms.append(reference);
    const QString replacement = escapedAttribute(bare);
    for (const QString &form : forms) {
        // Every spelling is tried as a whole quoted value before any is tried loose, so a short
        // name does not hit the inside of a longer path first. The + 1 skips the opening quote,
        // and both quotes stay.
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
    // The scheme needs at least two characters, so the "C:" of a drive path does not count as one.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch m = scheme.match(reference);
    return m.hasMatch() && m.captured(1).compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0;
}

} // namespace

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
    // The path as written wins if it exists, so a file with a real percent sign in its name is
    // found. Decoding counts only when it leads to an existing file.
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
    PackagePlan plan{html, {}, {}};
    for (const QString &reference : references) {
        const QString file = referencedFile(reference);
        const bool fileUrl = reference.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive);
        if (reference.contains(QStringLiteral("//")) && !fileUrl) {
            // Another scheme: only a file URL naming the same place is a local picture.
            replaceReference(plan.html, QStringLiteral("file://") + file, paths::extractFileName(file));
        } else {
            replaceReference(plan.html, reference, paths::extractFileName(file));
        }
        if (paths::fileExists(file))
            plan.files.append(file);
        else if (const QString bare = paths::extractFileName(file);
                 !bare.isEmpty() && (fileUrl || !hasOtherScheme(reference)) &&
                 !plan.missing.contains(bare, Qt::CaseInsensitive))
            plan.missing.append(bare);
    }
    // These two are optional: when absent they are neither packed nor reported as missing.
    for (const QString &file : {cssPath, instructions})
        if (!file.isEmpty() && paths::fileExists(file))
            plan.files.append(file);
    replaceReference(plan.html, cssPath, paths::extractFileName(cssPath));
    return plan;
}

} // namespace nv::poster
