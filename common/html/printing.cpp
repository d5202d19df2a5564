/*
 * Carries a document from page choice to a finished print job: printedPages settles which pages go
 * and in what order, composePrintedPdf builds the PDF with its header and footer, and
 * PrinterSink::deliver writes it to a file or sends it to CUPS, once per copy. PaintedPrint serves
 * callers that paint on the QPrinter themselves, redirecting a real printer into a temporary PDF
 * first. Both routes to a queue end in printJobFor, which reads the dialog's choices, and
 * submitPdf, which hands the file over. Failures surface as Error with a Spanish text, so callers
 * need no knowledge of CUPS or qpdf errors.
 */
#include "common/html/printing.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPageRanges>
#include <QPrintEngine>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace nv::html {
namespace {

constexpr int kBandResolution = 96;

// The dialog's CUPS choices as Qt's own print engine keeps them: name, value, name, value...
QStringList dialogCupsOptions(const QPrinter &printer)
{
    constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    QPrintEngine *engine = const_cast<QPrinter &>(printer).printEngine();
    // A printer set to PDF output yields an empty list here, so the dialog's choices have to be
    // read while the format is still native; PaintedPrint depends on that order.
    return engine && printer.outputFormat() == QPrinter::NativeFormat ? engine->property(kCupsOptions).toStringList()
                                                                       : QStringList();
}

std::pair<QByteArray, QByteArray> option(const QByteArray &name, const QByteArray &value)
{
    return {name, value};
}

// Whether the print service answers at all (a socket left behind does not).
bool serviceAnswers()
{
    // Opens a connection of its own and blocks for up to 5000 ms, so a caller on the GUI thread
    // can stall that long when nothing answers.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (http)
        httpClose(http);
    return http != nullptr;
}

// Why the print system refused a job, in Spanish.
QString refusalText()
{
    // Statuses from IPP_STATUS_ERROR_INTERNAL upwards are server-side or CUPS's own, and a dead
    // service can hide behind them, so the service is probed before the status is put into words.
    // Lower ones, such as "not found", skip the probe.
    if (cupsLastError() >= IPP_STATUS_ERROR_INTERNAL && !serviceAnswers())
        return QStringLiteral(u"el servicio de impresión no responde; compruebe que está en marcha");
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral(u"la impresora no acepta trabajos ahora");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral(u"la impresora no existe en el servicio de impresión");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral(u"el servicio de impresión no responde; compruebe que está en marcha");
    case IPP_STATUS_ERROR_DEVICE:
        return QStringLiteral(u"la impresora tiene un problema; compruébela");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QStringLiteral(u"no tiene permiso para imprimir en ella");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral(u"no admite documentos PDF");
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
        return QStringLiteral(u"el documento es demasiado grande para ella");
    default:
        return QStringLiteral(u"el servicio de impresión ha rechazado el trabajo (%1)")
            .arg(QString::fromLatin1(ippErrorString(cupsLastError())));
    }
}

// Copy 0 keeps the chosen name; later ones get their 1-based number before the last extension.
// Copy 1 of "/tmp/informe.v2.pdf" becomes "/tmp/informe.v2-2.pdf", and "/tmp/informe" becomes
// "/tmp/informe-2".
QString copyFileName(const QString &first, int copy)
{
    if (copy == 0)
        return first;
    const QFileInfo fi(first);
    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    return fi.path() + u'/' + fi.completeBaseName() + u'-' + QString::number(copy + 1) + suffix;
}

// QSaveFile writes beside the target and replaces it at commit(), so a failed or short write
// leaves an existing file as it was.
void writeFile(const QString &path, const QByteArray &bytes)
{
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
QByteArray drawBands(const QPageLayout &layout, int resolution, const QMargins &marginPx, const QList<int> &pages,
                     const BandPainter &header, const BandPainter &footer)
{
    // The inner block matters: the painter and then the writer must be destroyed for the PDF to be
    // completed, and only after that does `out` hold a whole document to return.
    QByteArray out;
    {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kBandResolution);
        // Zero margins put the painter's origin at the paper's corner and make width() and
        // height() span the whole page, which the band positions below assume.
        writer.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF()));
        QPainter painter(&writer);
        const int w = writer.width();
        const int h = writer.height();
        // Converts device pixels to 1/96 inch, cutting off the fraction: a 2 cm margin of 945
        // pixels at 1200 dpi gives 945 * 96 / 1200 = 75.6, so 75.
        const auto band = [resolution](int px) { return int(px * double(kBandResolution) / resolution); };
        const int top = band(marginPx.top());
        const int bottom = band(marginPx.bottom());
        bool first = true;
        for (const int page : pages) {
            // The writer starts with a page already open. Calling newPage() for the first page too
            // would leave a blank one in front and shift every band by one page against the body.
            if (!std::exchange(first, false))
                writer.newPage();
            if (header) {
                painter.save();
                header(painter, page, w, top);
                painter.restore();
            }
            if (footer) {
                painter.save();
                // Moves the origin to the top of the bottom margin: with h = 1120 and bottom = 75,
                // the footer's y = 0 lies at 1045. The save and restore around it keep this shift,
                // and any pen or font the callback sets, from reaching the next page.
                painter.translate(0, h - bottom);
                footer(painter, page, w, bottom);
                painter.restore();
            }
        }
    }
    return out;
}

} // namespace

PrintJob printJobFor(const QPrinter &printer)
{
    PrintJob job;
    // The queue without an instance ("Oficina/a4"): the instance only chose the defaults.
    job.queue = printer.printerName().section(u'/', 0, 0);
    job.title = printer.docName();
    const QPageLayout layout = printer.pageLayout();
    job.options.append(option("media", layout.pageSize().key().toLatin1()));
    // The orientation is the PDF's page itself (wider than high): asked for again, the queue's
    // filter would turn the page a second time.
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        job.options.append(option("sides", "one-sided"));
        break;
    case QPrinter::DuplexAuto:
        // Automatic duplex follows the orientation so that the back reads upright when the sheet
        // is turned: portrait pages turn on the long edge, landscape ones on the short edge.
        job.options.append(option("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                                   : "two-sided-short-edge"));
        break;
    case QPrinter::DuplexLongSide:
        job.options.append(option("sides", "two-sided-long-edge"));
        break;
    case QPrinter::DuplexShortSide:
        job.options.append(option("sides", "two-sided-short-edge"));
        break;
    }
    const QStringList dialog = dialogCupsOptions(printer);
    // The page list is chosen before (the queue would choose again among the pages sent); the page
    // set and the order stay the queue's, which applies them to sheets and sides as it lays them out.
    static const QStringList ours{QStringLiteral("page-ranges"), QStringLiteral("copies"), QStringLiteral("Collate"),
                                  QStringLiteral("media"), QStringLiteral("landscape"), QStringLiteral("sides"),
                                  QStringLiteral("orientation-requested")};
    // Walks the list in pairs; the i + 1 test drops a last name that has no value, so five entries
    // give two options. Names in `ours` are skipped so that a dialog value can't compete with the
    // one set above.
    for (qsizetype i = 0; i + 1 < dialog.size(); i += 2)
        if (!ours.contains(dialog.at(i)))
            job.options.append(option(dialog.at(i).toUtf8(), dialog.at(i + 1).toUtf8()));
    return job;
}

void submitPdf(const PrintJob &job, const QString &pdfFile)
{
    // cupsGetDefault() returns null when there is no default printer; QByteArray turns that into
    // an empty array, which the next test catches.
    const QByteArray queue = job.queue.isEmpty() ? QByteArray(cupsGetDefault()) : job.queue.toLocal8Bit();
    if (queue.isEmpty())
        throw Error(!serviceAnswers()
                        ? QStringLiteral(u"No se puede imprimir: el servicio de impresión no responde; compruebe que "
                                         u"está en marcha")
                        : QStringLiteral(u"No se puede imprimir: no hay ninguna impresora predeterminada"));
    std::vector<cups_option_t> options;
    options.reserve(size_t(job.options.size()));
    // The CUPS structs only point into the byte arrays of job.options, so `job` has to stay alive
    // and unchanged until cupsPrintFile returns. The const_cast is there because the struct's
    // fields are plain char pointers.
    for (const auto &[name, value] : job.options)
        options.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    const int id = cupsPrintFile(queue.constData(), QFile::encodeName(pdfFile).constData(), job.title.toUtf8().constData(),
                                 int(options.size()), options.empty() ? nullptr : options.data());
    // A job id is positive; 0 means failure. refusalText() reads the last CUPS error, so no other
    // CUPS call may come between the submission and this line.
    if (id <= 0)
        throw Error(QStringLiteral(u"No se puede imprimir en %1: %2").arg(QString::fromLocal8Bit(queue), refusalText()));
}

QList<int> printedPages(const QPrinter &printer, int count, int from, int to)
{
    const QPageRanges ranges = printer.pageRanges();
    QList<int> pages;
    // Clips the request to the document: with 10 pages, from 0 to 9999 and a dialog list of "2-4",
    // the result is 2, 3, 4, or 4, 3, 2 for a file in reverse order. A `from` beyond the last page
    // gives an empty list.
    for (int n = std::max(1, from); n <= std::min(count, to); ++n)
        if (ranges.isEmpty() || ranges.contains(n))
            pages.append(n);
    // A queue lays out the page set and the order itself (printJobFor passes them on); a file has
    // no queue, so its order is kept here (the page set is the queue's only).
    if (printer.outputFormat() != QPrinter::NativeFormat && printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

// The page list is taken in the initialiser, before the body switches the printer to PDF. Taken
// afterwards, printedPages would see a file and reverse the pages for a last-page-first job, and
// the queue would then be asked to reverse them again.
PaintedPrint::PaintedPrint(QPrinter &printer, int count)
    : m_printer(printer), m_pages(printedPages(printer, count, 1, count))
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return; // a PDF file: written by the printer itself
    m_job = printJobFor(printer);
    // The directory, and the PDF in it, last as long as this object, so it must outlive both the
    // painting and submit().
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        throw Error(QStringLiteral(u"No se puede preparar la impresión: %1").arg(spanishErrorText(m_dir->errorString())));
    m_file = m_dir->filePath(QStringLiteral("trabajo.pdf"));
    // Changing the output format gives the printer another print engine, so the layout is read
    // before the switch and set again after it, to keep the dialog's paper and orientation.
    const QPageLayout layout = printer.pageLayout();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_file);
    printer.setPageLayout(layout);
}

void PaintedPrint::submit()
{
    // An empty name means the printer writes its own PDF file, so there is nothing to hand over.
    if (m_file.isEmpty())
        return;
    if (!QFileInfo::exists(m_file))
        throw Error(QStringLiteral(u"No se puede imprimir en %1: no se ha podido preparar el documento").arg(m_job.queue));
    submitPdf(m_job, m_file);
}

// The default for sinks without a dialog: clipping only, in ascending order. A 3-page document
// asked for as 1..9999 gives 1, 2, 3.
QList<int> PrintSink::pagesToPrint(int count, int from, int to) const
{
    QList<int> pages;
    for (int n = std::max(1, from); n <= std::min(count, to); ++n)
        pages.append(n);
    return pages;
}

QList<int> PrinterSink::pagesToPrint(int count, int from, int to) const
{
    return printedPages(*m_printer, count, from, to);
}

// The file name is read through m_printer because the parameter has already been moved from. This
// relies on m_printer being declared before m_fileName in the class.
PrinterSink::PrinterSink(std::shared_ptr<QPrinter> printer, Prompts *prompts)
    : m_printer(std::move(printer)), m_fileName(m_printer->outputFileName()), m_prompts(prompts)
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

void PrinterSink::deliver(const QByteArray &pdf, int copy)
{
    if (m_printer->outputFormat() == QPrinter::PdfFormat || !m_fileName.isEmpty()) {
        // The first file is the one the dialog chose (and asked about); the further copies' names
        // were never shown, so a file there is not replaced without a yes.
        const QString file = copyFileName(m_fileName, copy);
        // Copy 0 never reaches the prompt. For later copies only answer 0, the position of "Sí" in
        // the list, lets the write go ahead; any other returns without an error, so the caller
        // isn't told that the copy was left out.
        if (copy > 0 && QFileInfo::exists(file) && m_prompts->ask(QApplication::activeWindow(),
                                                                 Question{QStringLiteral(u"El archivo %1 ya existe. ¿Desea reemplazarlo?").arg(displayPath(file)),
                                                                          QString(),
                                                                          {QStringLiteral(u"Sí"), QStringLiteral("No")},
                                                                          Question::Tone::Question, 1, 1}) != 0)
            return;
        writeFile(file, pdf);
        return;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        throw Error(QStringLiteral(u"No se puede preparar la impresión: %1").arg(spanishErrorText(dir.errorString())));
    const QString file = dir.filePath(QStringLiteral("copia.pdf"));
    writeFile(file, pdf);
    // The print system has its own copy of the file once the job is accepted.
    submitPdf(printJobFor(*m_printer), file);
}

int pdfPageCount(const QByteArray &pdf)
{
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        // qpdf reads from the caller's buffer without copying it, so `pdf` must outlive `doc`, as
        // it does here. The first argument is just the name qpdf uses for the document in its
        // messages.
        doc.processMemoryFile("documento", pdf.constData(), size_t(pdf.size()));
        return int(QPDFPageDocumentHelper(doc).getAllPages().size());
    } catch (const std::exception &e) {
        throw Error(QStringLiteral(u"Documento PDF dañado: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

QByteArray composePrintedPdf(const QByteArray &body, const QList<int> &pageList, const QPageLayout &layout,
                             int resolution, const QMargins &marginPx, const BandPainter &header,
                             const BandPainter &footer, int *pages)
{
    // Parsing the body first makes a damaged one raise before `pages` is written or a temporary
    // file is made.
    const int count = pdfPageCount(body);
    QList<int> taken;
    for (const int n : pageList)
        if (n >= 1 && n <= count)
            taken.append(n);
    *pages = int(taken.size());
    // With no page left the result is an empty array and a count of 0, not an error; a caller
    // should look at the count before delivering.
    if (*pages == 0)
        return QByteArray();
    QStringList spec;
    for (const int n : std::as_const(taken))
        spec << QString::number(n);

    QTemporaryDir dir;
    if (!dir.isValid())
        throw Error(QStringLiteral(u"No se puede preparar la impresión: %1").arg(spanishErrorText(dir.errorString())));
    const std::string bodyFile = QFile::encodeName(dir.filePath(QStringLiteral("cuerpo.pdf"))).toStdString();
    const std::string bandFile = QFile::encodeName(dir.filePath(QStringLiteral("bandas.pdf"))).toStdString();
    const std::string outFile = QFile::encodeName(dir.filePath(QStringLiteral("pagina.pdf"))).toStdString();
    writeFile(QString::fromStdString(bodyFile), body);
    const bool bands = header || footer;
    // The bands are drawn from the same `taken` list as the range, so both have equal length and
    // order. For {3, 1} the first band page is drawn with page number 3 and lands on body page 3.
    if (bands)
        writeFile(QString::fromStdString(bandFile), drawBands(layout, resolution, marginPx, taken, header, footer));
    try {
        QPDFJob job;
        auto config = job.config();
        config->inputFile(bodyFile);
        config->pages()->pageSpec(bodyFile, spec.join(u',').toStdString())->endPages();
        // qpdf applies the overlay after selecting pages and matches it by output position, not by
        // the body's original numbering.
        if (bands)
            config->overlay()->file(bandFile)->endUnderlayOverlay();
        config->outputFile(outFile);
        config->checkConfiguration();
        job.run();
    } catch (const std::exception &e) {
        throw Error(QStringLiteral(u"No se pudo componer la página impresa: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    // The result is read into memory before `dir` goes out of scope and deletes all three files.
    return readFile(QString::fromStdString(outFile));
}

} // namespace nv::html
