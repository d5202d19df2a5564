/*
 * Turns a template page into the HTML the editor loads and keeps its picture and style sheet
 * references pointing at real files. RenderTemplate calls ExpandTemplateTags, evens out the line
 * ends and saves the result, while FixTemplateSources and ReplaceStyleSheet later edit HTML by
 * plain text search, without parsing it. StyleNames and StyleSheetFor form a pair: the first
 * builds the rows, the second maps a row number back to a path, so both must agree that row 0 is
 * the template's own style. The functions share no state; RenderTemplate throws Error when the
 * work file cannot be written.
 */
#include "poster/core/templates.h"

#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "common/text/codepage.h"
#include "common/text/words.h"
#include "poster/core/globals.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace nv::poster {

QString ExpandTemplateTags(const QString &page, const TemplateValues &values)
{
    // Values are appended to `out` and never scanned again, so a title that itself contains "<#"
    // stays as text.
    QString out;
    out.reserve(page.size());
    qsizetype i = 0;
    while (i < page.size()) {
        const qsizetype open = page.indexOf(QStringLiteral("<#"), i);
        if (open < 0) {
            out += QStringView(page).mid(i);
            break;
        }
        // For "<#MUF_PATH>x", open is 0 and end stops at 10, giving the name "MUF_PATH"; close is
        // also 10, so copying resumes at 11 with "x".
        qsizetype end = open + 2;
        while (end < page.size() && page[end] != u'>' && !page[end].isSpace())
            ++end;
        const QString name = page.mid(open + 2, end - open - 2);
        const qsizetype close = page.indexOf(u'>', end);
        // Only "<#" + a name, then blanks and parameters or ">", is a tag; anything else is text.
        if (name.isEmpty() || close < 0) {
            // Copies through the "<#" itself and steps past it, so the next search cannot find the
            // same spot again and loop.
            out += QStringView(page).mid(i, open + 2 - i);
            i = open + 2;
            continue;
        }
        out += QStringView(page).mid(i, open - i);
        const QString tag = name.toUpper();
        if (tag == u"MUF_CSS")
            out += values.css;
        else if (tag == u"MUF_TITULO")
            out += values.titulo;
        else if (tag == u"MUF_AUTORES")
            out += values.autores;
        else if (tag == u"MUF_PATH")
            out += values.path;
        i = close + 1;
    }
    return out;
}

QString RenderTemplate(const QString &page, const TemplateValues &values, const QString &workFile)
{
    // CR LF stands first in the pattern so that the pair counts as one line end, not two.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    // "a\r\nb\n" splits into "a", "b" and "", and the empty tail is dropped. The file then ends in
    // CR LF, while the returned text ends in "b".
    QStringList lines = ExpandTemplateTags(page, values).split(lineEnds);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a final line end ends the last line, it does not start another
    const QString text = lines.join(QStringLiteral("\r\n"));
    const QString native = paths::resolve(workFile);
    paths::makeDirectories(paths::extractFilePath(workFile));
    // QSaveFile replaces the target at commit(), so a failed write leaves the earlier work file as
    // it was.
    QSaveFile f(native);
    QByteArray bytes = codepage::toAnsiHtml(text);
    if (!lines.isEmpty())
        bytes += "\r\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral(u"No se puede escribir %1: %2").arg(workFile, spanishErrorText(f.errorString())));
    return text;
}

QString FixTemplateSources(const QString &html, const QStringList &sources, const QString &templatePath)
{
    QString out = html;
    for (const QString &source : sources) {
        const qsizetype cut = std::max(source.lastIndexOf(u'\\'), source.lastIndexOf(u':'));
        const QString name = source.mid(cut + 1);
        // A source listed twice moves on to the next picture: with a non-empty templatePath, the
        // first match no longer reads SRC=" directly followed by the name.
        const QString what = QStringLiteral("SRC=\"") + name;
        const qsizetype at = out.indexOf(what, 0, Qt::CaseInsensitive);
        if (at >= 0)
            out.replace(at, what.size(), QStringLiteral("SRC=\"") + templatePath + name);
    }
    return out;
}

QStringList StyleNames(const QString &stylesFolder)
{
    QString names;
    ListFiles(stylesFolder, faAnyFile, names);
    QStringList rows;
    const CharSet hash{'#'};
    const int n = CountWordsL(names, hash);
    for (int i = 1; i <= n; ++i) {
        const QString word = NthWordL(unsigned(i), names, hash);
        // The last dot counts: "azul.v2.css" becomes "azul.v2".
        const qsizetype dot = word.lastIndexOf(u'.');
        rows << (dot >= 0 ? word.left(dot) : word);
    }
    // Sorted as a reader sorts them ("Ámbar" beside "Azul"); the template's own row sorts
    // ahead of every name that begins with a letter or a digit, so it always comes first.
    QCollator collator(QLocale(QLocale::Spanish, QLocale::Spain));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    // Added after the sort, because StyleSheetFor recognises the template's own style by row 0.
    rows.prepend(QString::fromUtf16(kOriginalStyle));
    return rows;
}

QString StyleSheetFor(int row, const QString &rowText, const QString &appPath, const QString &templateStyle)
{
    return row == 0 ? templateStyle : appPath + QStringLiteral("ESTILOS\\") + rowText + QStringLiteral(".css");
}

QString ReplaceStyleSheet(const QString &html, const QString &oldCss, const QString &newCss)
{
    // An empty search text would match at position 0 and put newCss in front of the page.
    if (oldCss.isEmpty())
        return html;
    const qsizetype at = html.indexOf(oldCss, 0, Qt::CaseInsensitive);
    if (at < 0)
        return html;
    QString out = html;
    out.replace(at, oldCss.size(), newCss);
    return out;
}

bool IsListedPicture(const QString &fileName)
{
    static const QStringList kinds = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".gif"),
                                      QStringLiteral(".bmp"), QStringLiteral(".ico"), QStringLiteral(".wmf"),
                                      QStringLiteral(".emf")};
    return kinds.contains(paths::extractFileExt(fileName).toLower());
}

} // namespace nv::poster
