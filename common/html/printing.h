#pragma once

#include "common/platform/gui/prompts.h"

#include <QByteArray>
#include <QMargins>
#include <QPageLayout>
#include <QString>

#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

class QPainter;
class QPrinter;

namespace nv::html {

// What a job carries to the print system, read off a printer as its dialog left it: the queue,
// the title (the printer's document name) and the choices as CUPS options (media, sides, pages per
// sheet, page set, order, billing, and whatever else the dialog set). The page list is chosen
// before (printedPages), the orientation is the PDF page's own, and copies are jobs of their own.
struct PrintJob
{
    QString queue;
    QString title;
    QList<std::pair<QByteArray, QByteArray>> options;
};
PrintJob printJobFor(const QPrinter &printer);

// Hands a PDF file to the print system; an nv::Error in Spanish, naming the printer and why, when
// the system refuses it or does not answer.
void submitPdf(const PrintJob &job, const QString &pdfFile);

// The pages to send of a document of `count` pages: from..to (1-based), within the dialog's page
// list ("1,3,5-7") when it has one; to a file, last first when the dialog asks for reverse order
// (a queue is given the order, and the page set, to apply as it lays the sheets out).
QList<int> printedPages(const QPrinter &printer, int count, int from, int to);

// Painting onto a printer as its dialog left it, so that a painted job reaches the print system
// with the dialog's choices and its refusal is said: a real printer is painted into a PDF first
// and handed over by submit(); a PDF file is written as it is. Construct before painting.
class PaintedPrint final
{
public:
    PaintedPrint(QPrinter &printer, int count);
    // The pages to paint (printedPages of 1..count).
    const QList<int> &pages() const { return m_pages; }
    // After the painter has ended; raises nv::Error when the job is refused.
    void submit();

private:
    QPrinter &m_printer;
    QList<int> m_pages;
    PrintJob m_job;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

// Where printed copies go. A copy is one finished PDF, delivered as its own job.
class PrintSink
{
public:
    virtual ~PrintSink() = default;
    virtual QPageLayout pageLayout() const = 0;
    // Device pixels per inch that header and footer painters draw in.
    virtual int resolution() const = 0;
    // Delivers one copy (0-based); raises nv::Error when it cannot.
    virtual void deliver(const QByteArray &pdf, int copy) = 0;
    // The pages to print of a document of `count` pages asked for as from..to.
    virtual QList<int> pagesToPrint(int count, int from, int to) const;
};

// A printer as a print sink; the sink shares the printer, so a job in flight keeps its own.
// Printing to a PDF file, the copies after the first go to files named with "-2", "-3" ...
// before the extension, so no copy overwrites another. Otherwise each copy is handed to the
// print system as a PDF job (printers take PDF natively), so text stays text.
class PrinterSink final : public PrintSink
{
public:
    // `prompts` asks before a further copy ("name-2.pdf") replaces a file that is there already;
    // the copy is not written on a no.
    explicit PrinterSink(std::shared_ptr<QPrinter> printer, Prompts *prompts = &Prompts::system());
    QPageLayout pageLayout() const override;
    int resolution() const override;
    void deliver(const QByteArray &pdf, int copy) override;
    QList<int> pagesToPrint(int count, int from, int to) const override;

private:
    std::shared_ptr<QPrinter> m_printer;
    QString m_fileName;
    Prompts *m_prompts;
};

// Header and footer painters: pixels of 1/96 inch (the document's own unit) on the whole page;
// the footer's origin is the top of the bottom margin. `margin` is the height of the band they
// draw in, `pageWidth` the paper's width, both in those pixels.
using BandPainter = std::function<void(QPainter &, int page, int pageWidth, int margin)>;

// Takes the pages listed (1-based, in their order; numbers beyond the document are left out) of a
// PDF whose pages have the layout given, and lays header and footer over each, as vector drawing;
// the result's text is text. The header draws in the top margin, the footer in the bottom one
// (`marginPx`, device pixels). `pages` receives the number of pages taken. Raises nv::Error on a
// damaged PDF.
QByteArray composePrintedPdf(const QByteArray &body, const QList<int> &pageList, const QPageLayout &layout,
                             int resolution, const QMargins &marginPx, const BandPainter &header,
                             const BandPainter &footer, int *pages);

// The number of pages of a PDF; raises nv::Error on a damaged one.
int pdfPageCount(const QByteArray &pdf);

} // namespace nv::html
