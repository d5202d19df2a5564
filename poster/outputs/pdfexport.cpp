/*
 * Exports a poster as a PDF file, from the command line or from a save dialog. Both ways build the
 * whole PDF in memory with PosterPdf() and only then call writeWhole(), so a poster that cannot be
 * laid out leaves the target untouched. Failures travel as Error exceptions, which the command
 * turns into a message and exit code 1 and the dialog into an error box.
 */
#include "poster/outputs/pdfexport.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "poster/core/globals.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/printposter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace nv::poster {

namespace {

void writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes beside the target and replaces it only on commit(), so a failure in any of
    // the three steps leaves an existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw Error(QStringLiteral("No se puede escribir el PDF %1: %2")
                        .arg(displayPath(path), spanishErrorText(out.errorString())));
}

} // namespace

QByteArray PosterPdf(const QString &html, bool landscape)
{
    const QByteArray page = RenderPosterPage(html, landscape ? 1140 : 810, landscape ? 810 : 1140);
    // This must be caught here: ComposePrintedPoster() accepts an empty page and would make a
    // blank sheet of it.
    if (page.isEmpty())
        throw Error(QStringLiteral(u"El motor web no ha podido componer la página del póster"));
    // Nothing is painted on this printer; it only carries the sheet's geometry to
    // ComposePrintedPoster(). Full page and zero margins make the printable area the whole paper,
    // so the poster reaches the edges.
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
    try {
        if (!QFileInfo(poster).isFile())
            throw Error(QStringLiteral(u"No se encuentra el póster %1").arg(displayPath(poster)));
        TMuralisFile file;
        file.LoadFromFile(poster);
        // Paths made in another installation, and the charts' pictures, as opening it would.
        file.RelocateToInstallation(AppPath());
        // The pictures must be on disk before PosterPdf() runs, since the engine reads them by
        // path while it lays the page out.
        file.ExtractFiles(QStringLiteral("*.png"), AppPath() + QStringLiteral("usuario"));
        writeWhole(out, PosterPdf(file.HtmlEditor, !file.Settings.isVertical()));
        return 0;
    } catch (const Error &e) {
        errors << QStringLiteral(u"Muralis: no se ha exportado %1 a PDF: %2").arg(displayPath(poster), e.message())
               << Qt::endl;
        return 1;
    }
}

void ExportPosterToPdfDialog(QWidget *parent, const QString &html, bool landscape, const QString &posterName)
{
    QFileDialog dialog(parent, QStringLiteral("Exportar a PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Documento PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // completeBaseName() drops only the last extension, so "poster.v2.xyz" is offered as
    // "poster.v2.pdf".
    dialog.selectFile((documents.isEmpty() ? QString() : documents + u'/') +
                      QFileInfo(posterName).completeBaseName() + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        writeWhole(dialog.selectedFiles().first(), PosterPdf(html, landscape));
    } catch (const Error &e) {
        showErrorBox(e.message());
    }
}

} // namespace nv::poster
