/*
 * Turns a poster's HTML into a one-page A4 PDF and saves it where the user chooses, and starts the
 * same kind of export from a command. The dialog's path runs through PosterPdf() and WriteExport()
 * and shows an Error in a box; the command's path hands its two file names to RunExport(), which
 * reports failures by its exit code. ShownFromFolder() serves exports that show their pictures
 * from another folder than the one the HTML names.
 */
#include "poster/outputs/gui/pdfexport.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "poster/core/globals.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/gui/posterexport.h"
#include "poster/outputs/gui/printposter.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace nv::poster {

namespace {


} // namespace

QString ShownFromFolder(const QString &html, const QString &from, const QString &to)
{
    const QStringList names = QDir(to).entryList(QDir::Files);
    // Without names the group in the pattern would be empty and match the bare folder, so each
    // mention of it would be rewritten with no file behind.
    if (names.isEmpty())
        return html;
    // The folder in any spelling of its separators and letter case, then one of the names.
    QString folder;
    for (const QChar c : from)
        folder += c == u'\\' || c == u'/' ? QStringLiteral("[\\\\/]+") : QRegularExpression::escape(QString(c));
    QStringList alternatives;
    for (const QString &name : names)
        alternatives << QRegularExpression::escape(name);
    const QRegularExpression reference(folder + QStringLiteral("[\\\\/]*(") + alternatives.join(u'|') + u')',
                                       QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = reference.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text between the last match and this one is copied as it is; `last` then moves past
        // the match, and the tail is added after the loop.
        out += QStringView(html).mid(last, m.capturedStart() - last);
        // The entry as the folder spells it (an entry name matches without regard to case).
        QString name = m.captured(1);
        for (const QString &entry : names)
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                name = entry;
        out += to + u'/' + name;
        last = m.capturedEnd();
    }
    out += QStringView(html).mid(last);
    return out;
}

QString ExportFolder()
{
    // A fresh account may not have it yet: a file dialog on a folder that is not there starts
    // somewhere else.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath() also answers true for a folder that already exists, so home is used only when there
    // is no documents folder or it cannot be made.
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return QDir::homePath();
}

QByteArray PosterPdf(const QString &html, bool landscape)
{
    // The engine lays the page out at a fixed size in pixels whose proportion, 1140/810 = 1.407,
    // is close to A4's 297/210 = 1.414. An empty result is how it tells of a failure.
    const QByteArray page = RenderPosterPage(html, landscape ? 1140 : 810, landscape ? 810 : 1140);
    if (page.isEmpty())
        throw Error(QStringLiteral(u"El motor web no ha podido componer la página del póster"));
    QPrinter sheet(QPrinter::HighResolution);
    sheet.setOutputFormat(QPrinter::PdfFormat);
    sheet.setPageSize(QPageSize(QPageSize::A4));
    sheet.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    sheet.setFullPage(true);
    sheet.setPageMargins(QMarginsF(0, 0, 0, 0));
    return ComposePrintedPoster(page, sheet, 1);
}

int ExportPdfCommand(const QString &poster, const QString &out, QTextStream &errors)
{
    ExportRequest request;
    request.poster = poster;
    request.out = out;
    return RunExport(request, errors);
}

void ExportPosterToPdfDialog(QWidget *parent, const QString &html, bool landscape, const QString &posterName,
                             Prompts &prompts)
{
    const QString file = prompts.file(
        parent, FileQuestion{QStringLiteral("Exportar a PDF"),
                             ExportFolder() + u'/' + QFileInfo(posterName).completeBaseName() + QStringLiteral(".pdf"),
                             {QStringLiteral("Documento PDF (*.pdf)")}, QStringLiteral("pdf"), true});
    if (file.isEmpty())
        return;
    try {
        // The PDF is complete before WriteExport() is entered, so a page that cannot be composed
        // leaves an existing file as it was.
        WriteExport(file, PosterPdf(html, landscape));
    } catch (const Error &e) {
        showErrorBox(e.message());
    }
}

} // namespace nv::poster
