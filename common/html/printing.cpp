/*
 * Turns the engine's PDF of a document into the finished print and delivers it to a file or to
 * CUPS. composePrintedPdf clips the page range, draws header and footer as a second PDF with one
 * page for each page taken, and has qpdf lay it over the body by way of files in a temporary
 * folder. PrinterSink::deliver then handles one copy per call. Failures, qpdf's own exceptions
 * included, leave as Error with a Spanish message, the type the caller in the view catches.
 */
#include "common/html/printing.h"

#include "common/platform/error.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <exception>

namespace nv::html {
namespace {

constexpr int kBandResolution = 96;

// Returns an empty string on success and the reason otherwise. cupsPrintFile gives a job number
// above 0, or 0 on failure; without a default printer cupsGetDefault gives null, and the name is
// empty.
QString cupsSubmit(const QString &queue, const QString &pdfFile, const QString &title)
{
    const QByteArray name = queue.isEmpty() ? QByteArray(cupsGetDefault()) : queue.toLocal8Bit();
    if (name.isEmpty())
        return QStringLiteral("no hay ninguna impresora predeterminada");
    const int job = cupsPrintFile(name.constData(), QFile::encodeName(pdfFile).constData(),
                                  title.toUtf8().constData(), 0, nullptr);
    return job > 0 ? QString() : QString::fromLocal8Bit(cupsLastErrorString());
}

// One function for the whole program, CUPS at first; setSubmit replaces it for every PrinterSink,
// and an empty function brings CUPS back.
PrinterSink::Submit &submitter()
{
    static PrinterSink::Submit submit = cupsSubmit;
    return submit;
}

// Copies count from 0 and the first keeps its name: for /a/informe.v2.pdf, copy 1 is
// /a/informe.v2-2.pdf. Only the last suffix is set apart.
QString copyFileName(const QString &first, int copy)
{
    if (copy == 0)
        return first;
    const QFileInfo fi(first);
    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    return fi.path() + u'/' + fi.completeBaseName() + u'-' + QString::number(copy + 1) + suffix;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile replaces the target only on commit, so a failed or short write leaves an existing
    // file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral(u"No se puede escribir %1: %2").arg(path, spanishErrorText(f.errorString())));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral(u"No se puede leer %1: %2").arg(path, spanishErrorText(f.errorString())));
    return f.readAll();
}

// One page of header and footer for each page taken, drawn at the body's page size. The bands
// draw in pixels of 1/96 inch, as the document itself is laid out, whatever the printer's
// resolution: a header at (50, 40) sits a little way in from the paper's corner on any printer.
QByteArray drawBands(const QPageLayout &layout, int resolution, const QMargins &marginPx, int from, int to,
                     const BandPainter &header, const BandPainter &footer)
{
    QByteArray out;
    {
        // The inner block matters: the painter and the writer must be destroyed, which finishes
        // the PDF, before out is returned.
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kBandResolution);
        // No margins, so the bands' coordinates start at the paper's corner and w and h span the
        // sheet.
        writer.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF()));
        QPainter painter(&writer);
        const int w = writer.width();
        const int h = writer.height();
        // From printer pixels to band pixels: 472 at 600 dpi becomes 75.52, cut to 75.
        const auto band = [resolution](int px) { return int(px * double(kBandResolution) / resolution); };
        const int top = band(marginPx.top());
        const int bottom = band(marginPx.bottom());
        // The callbacks get the document's own page numbers: for 3 to 5, three band pages are
        // drawn and numbered 3, 4 and 5.
        for (int page = from; page <= to; ++page) {
            if (page != from)
                writer.newPage();
            if (header) {
                // Saved and restored so that one band's pen, font or transform does not reach the
                // next.
                painter.save();
                header(painter, page, w, top);
                painter.restore();
            }
            if (footer) {
                painter.save();
                painter.translate(0, h - bottom);
                footer(painter, page, w, bottom);
                painter.restore();
            }
        }
    }
    return out;
}

} // namespace

PrinterSink::PrinterSink(std::shared_ptr<QPrinter> printer)
    : m_printer(std::move(printer)), m_fileName(m_printer->outputFileName())
{
}

QPageLayout PrinterSink::pageLayout() const
{
    return m_printer->pageLayout();
}

int PrinterSink::resolution() const
{
    return m_printer->resolution();
}

void PrinterSink::setSubmit(Submit submit)
{
    submitter() = submit ? std::move(submit) : Submit(cupsSubmit);
}

void PrinterSink::deliver(const QByteArray &pdf, int copy)
{
    if (m_printer->outputFormat() == QPrinter::PdfFormat || !m_fileName.isEmpty()) {
        writeFile(copyFileName(m_fileName, copy), pdf);
        return;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        throw Error(QStringLiteral(u"No se puede preparar la impresión: %1").arg(spanishErrorText(dir.errorString())));
    const QString file = dir.filePath(QStringLiteral("copia.pdf"));
    writeFile(file, pdf);
    // The print system has its own copy of the file once the job is accepted.
    const QString error = submitter()(m_printer->printerName(), file, m_printer->docName());
    if (!error.isEmpty())
        throw Error(QStringLiteral(u"No se puede imprimir en %1: %2").arg(m_printer->printerName(), error));
}

int pdfPageCount(const QByteArray &pdf)
{
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        // qpdf reads the bytes in place without copying them, so pdf must outlive doc.
        doc.processMemoryFile("documento", pdf.constData(), size_t(pdf.size()));
        return int(QPDFPageDocumentHelper(doc).getAllPages().size());
    } catch (const std::exception &e) {
        throw Error(QStringLiteral(u"Documento PDF dañado: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

QByteArray composePrintedPdf(const QByteArray &body, int fromPage, int toPage,
                             const QPageLayout &layout, int resolution, const QMargins &marginPx,
                             const BandPainter &header, const BandPainter &footer, int *pages)
{
    const int count = pdfPageCount(body);
    // For a document of 10 pages, 8 to 9999 becomes 8 to 10, 3 pages; 12 to 15 becomes 12 to 10,
    // which counts as 0 and returns no PDF.
    const int from = std::max(1, fromPage);
    const int to = std::min(count, toPage);
    *pages = std::max(0, to - from + 1);
    if (*pages == 0)
        return QByteArray();

    QTemporaryDir dir;
    if (!dir.isValid())
        throw Error(QStringLiteral(u"No se puede preparar la impresión: %1").arg(spanishErrorText(dir.errorString())));
    const std::string bodyFile = QFile::encodeName(dir.filePath(QStringLiteral("cuerpo.pdf"))).toStdString();
    const std::string bandFile = QFile::encodeName(dir.filePath(QStringLiteral("bandas.pdf"))).toStdString();
    const std::string outFile = QFile::encodeName(dir.filePath(QStringLiteral("pagina.pdf"))).toStdString();
    writeFile(QString::fromStdString(bodyFile), body);
    const bool bands = header || footer;
    if (bands)
        writeFile(QString::fromStdString(bandFile),
                  drawBands(layout, resolution, marginPx, from, to, header, footer));
    try {
        QPDFJob job;
        auto config = job.config();
        config->inputFile(bodyFile);
        config->pages()->pageSpec(bodyFile, std::to_string(from) + '-' + std::to_string(to))->endPages();
        // qpdf applies the overlay after the page selection and matches by position: for 3 to 5,
        // the first band page falls on body page 3. This is why drawBands starts at from and not
        // at 1.
        if (bands)
            config->overlay()->file(bandFile)->endUnderlayOverlay();
        config->outputFile(outFile);
        config->checkConfiguration();
        job.run();
    } catch (const std::exception &e) {
        throw Error(QStringLiteral(u"No se pudo componer la página impresa: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    // Read into memory before dir goes out of scope and removes the folder.
    return readFile(QString::fromStdString(outFile));
}

} // namespace nv::html
