#pragma once

#include <QByteArray>
#include <QMargins>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace nv::html {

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
};

// A printer as a print sink; the sink shares the printer, so a job in flight keeps its own.
// Printing to a PDF file, the copies after the first go to files named with "-2", "-3" ...
// before the extension, so no copy overwrites another. Otherwise each copy is handed to the
// print system as a PDF job (printers take PDF natively), so text stays text.
class PrinterSink final : public PrintSink
{
public:
    explicit PrinterSink(std::shared_ptr<QPrinter> printer);
    QPageLayout pageLayout() const override;
    int resolution() const override;
    void deliver(const QByteArray &pdf, int copy) override;

    // Submits a PDF file to a print queue; the default goes to CUPS. Tests replace it, as there
    // is no printer here. Returns an error text, empty on success.
    using Submit = std::function<QString(const QString &queue, const QString &pdfFile, const QString &title)>;
    static void setSubmit(Submit submit);

private:
    std::shared_ptr<QPrinter> m_printer;
    QString m_fileName;
};

// Header and footer painters: pixels of 1/96 inch (the document's own unit) on the whole page;
// the footer's origin is the top of the bottom margin. `margin` is the height of the band they
// draw in, `pageWidth` the paper's width, both in those pixels.
using BandPainter = std::function<void(QPainter &, int page, int pageWidth, int margin)>;

// Takes pages from..to (1-based, clipped to the document) of a PDF whose pages have the layout
// given, and lays header and footer over each, as vector drawing; the result's text is text.
// The header draws in the top margin, the footer in the bottom one (`marginPx`, device pixels).
// `pages` receives the number of pages taken. Raises nv::Error on a damaged PDF.
QByteArray composePrintedPdf(const QByteArray &body, int fromPage, int toPage,
                             const QPageLayout &layout, int resolution, const QMargins &marginPx,
                             const BandPainter &header, const BandPainter &footer, int *pages);

// The number of pages of a PDF; raises nv::Error on a damaged one.
int pdfPageCount(const QByteArray &pdf);

} // namespace nv::html
