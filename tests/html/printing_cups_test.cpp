// Printing against a real print service: a cupsd of the test's own with a queue that keeps its
// jobs and one that refuses them.
#include "common/html/htmlview.h"
#include "common/html/printing.h"
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "tests/support/cupsserver.h"
#include "tests/support/fixtures.h"

#include <QBuffer>
#include <QPageRanges>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::html;
using nv::test::PrivateCups;
using nv::test::TempTree;

namespace {

constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A printer on a queue of the private service, with the dialog's CUPS choices as Qt keeps them.
std::shared_ptr<QPrinter> printerOn(const QString &queue, const QStringList &dialogOptions = {})
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(queue);
    if (!dialogOptions.isEmpty())
        printer->printEngine()->setProperty(kCupsOptions, dialogOptions);
    return printer;
}

QPageRanges ranges(std::initializer_list<std::pair<int, int>> list)
{
    QPageRanges r;
    for (const auto &[from, to] : list)
        r.addRange(from, to);
    return r;
}

QStringList pageTexts(const QByteArray &pdf)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    QStringList out;
    for (int i = 0; i < doc.pageCount(); ++i)
        out << doc.getAllText(i).text().simplified();
    return out;
}

QByteArray onePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter p(&writer);
        p.drawText(100, 100, QStringLiteral("Hoja"));
    }
    return bytes;
}

// A view showing a document of four pages, "Contenido 1" to "Contenido 4".
struct FourPages
{
    TempTree tree;
    THtmlView view;
    bool laidOut = false;
    FourPages()
    {
        QByteArray body;
        for (int page = 1; page <= 4; ++page)
            body += "<div style='page-break-after: always'>Contenido " + QByteArray::number(page) + "</div>";
        tree.write(QStringLiteral("p.htm"), "<html><body>" + body + "</body></html>");
        view.resize(400, 300);
        QSignalSpy progress(&view, &THtmlView::progress);
        view.LoadFromFile(tree.path(QStringLiteral("p.htm")));
        laidOut = progress.wait(15000);
    }
};

// Why a delivery failed, or an empty string.
QString deliveryError(PrintSink &sink)
{
    try {
        sink.deliver(onePagePdf(), 0);
    } catch (const Error &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Every choice of the dialog reaches the job: paper, orientation, sides, pages per sheet,
// billing and the title; the page list ("1,3") is the document's pages sent, numbered as printed.
TEST(PrintingOnCups, TheDialogsChoicesAndTheTitleReachTheJob)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.failure().isEmpty()) << qPrintable(cups.failure());
    FourPages doc;
    ASSERT_TRUE(doc.laidOut);
    THtmlView &view = doc.view;

    auto printer = printerOn(QStringLiteral("Prueba"), {QStringLiteral("number-up"), QStringLiteral("2"),
                                                        QStringLiteral("job-billing"), QStringLiteral("CASO-7")});
    ASSERT_EQ(printer->outputFormat(), QPrinter::NativeFormat);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setPageOrientation(QPageLayout::Landscape);
    // Two-sided where the queue can; this one cannot, so the job says one side.
    printer->setDuplex(QPrinter::DuplexLongSide);
    printer->setPageRanges(ranges({{1, 1}, {3, 3}}));
    printer->setDocName(QStringLiteral(u"Huesos del pie"));
    THtmlView::PrintOptions options;
    options.footer = [](QPainter &p, int page, int, int) { p.drawText(40, 20, QStringLiteral("Folio %1").arg(page)); };
    int pages = -1;
    view.Print(std::make_shared<PrinterSink>(printer), options, [&](int n) { pages = n; });
    ASSERT_TRUE(nv::test::waitUntil([&] { return pages >= 0; }, 20000));
    EXPECT_EQ(pages, 2);

    const auto jobs = cups.jobs(QStringLiteral("Prueba"));
    ASSERT_EQ(jobs.size(), 1);
    const QMap<QString, QString> &job = jobs.first();
    EXPECT_EQ(job.value(QStringLiteral("job-name")), QStringLiteral(u"Huesos del pie"));
    EXPECT_TRUE(job.value(QStringLiteral("media")).contains(QStringLiteral("letter"), Qt::CaseInsensitive))
        << qPrintable(job.value(QStringLiteral("media")));
    // The orientation is the pages' own: a queue told again would turn them a second time.
    EXPECT_FALSE(job.contains(QStringLiteral("orientation-requested")));
    EXPECT_EQ(job.value(QStringLiteral("sides")), printer->duplex() == QPrinter::DuplexNone ? QStringLiteral("one-sided")
                                                                                           : QStringLiteral("two-sided-long-edge"));
    EXPECT_EQ(job.value(QStringLiteral("number-up")), QStringLiteral("2"));
    EXPECT_EQ(job.value(QStringLiteral("job-billing")), QStringLiteral("CASO-7"));
    // The pages were chosen here; the queue is not asked to choose again among them.
    EXPECT_FALSE(job.contains(QStringLiteral("page-ranges")));
    const QStringList texts = pageTexts(cups.document(job.value(QStringLiteral("job-id")).toInt()));
    ASSERT_EQ(texts.size(), 2);
    {
        QByteArray spooled = cups.document(job.value(QStringLiteral("job-id")).toInt());
        QBuffer buffer(&spooled);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument doc;
        doc.load(&buffer);
        const QSizeF page = doc.pagePointSize(0);
        EXPECT_GT(page.width(), page.height()); // landscape Letter: 11 x 8.5 in
        EXPECT_NEAR(page.width(), 792, 1);
    }
    EXPECT_TRUE(texts.at(0).contains(QStringLiteral("Contenido 1")) && texts.at(0).contains(QStringLiteral("Folio 1")));
    EXPECT_TRUE(texts.at(1).contains(QStringLiteral("Contenido 3")) && texts.at(1).contains(QStringLiteral("Folio 3")))
        << qPrintable(texts.at(1));
}

// Through a queue that really prints, its filters and driver: the pages chosen on the paper chosen,
// whole (a Letter landscape job once came out shrunk on A4 portrait).
TEST(PrintingOnCups, AQueueThatPrintsPutsThePagesChosenOnThePaperChosen)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.failure().isEmpty()) << qPrintable(cups.failure());
    FourPages doc;
    ASSERT_TRUE(doc.laidOut);
    THtmlView &view = doc.view;
    auto printer = printerOn(QStringLiteral("Papel"));
    ASSERT_EQ(printer->outputFormat(), QPrinter::NativeFormat);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setPageOrientation(QPageLayout::Landscape);
    printer->setPageRanges(ranges({{1, 1}, {3, 3}}));
    int pages = -1;
    view.Print(std::make_shared<PrinterSink>(printer), THtmlView::PrintOptions(), [&](int n) { pages = n; });
    ASSERT_TRUE(nv::test::waitUntil([&] { return pages >= 0; }, 20000));
    ASSERT_EQ(pages, 2);
    // Printed once the queue says the job is done.
    ASSERT_TRUE(nv::test::waitUntil([&] {
        const auto jobs = cups.jobs(QStringLiteral("Papel"));
        return !jobs.isEmpty() && jobs.last().value(QStringLiteral("job-state")) == u"completed";
    }, 60000));
    QFile printed(cups.printedFile());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QByteArray ps = printed.readAll();
    EXPECT_EQ(ps.count("%%Page: "), 2);
    // Letter paper (8.5 x 11 in), not the queue's default A4 (595 x 842).
    EXPECT_TRUE(ps.contains("%%HiResBoundingBox: 0 0 612.00 792.00") || ps.contains("%%HiResBoundingBox: 0 0 792.00 612.00"))
        << ps.left(600).constData();
}

// The page list chooses the pages sent; the page set and the order go to the queue, which lays
// them out on sheets and sides (a file has no queue: its order is kept by the pages themselves).
TEST(PrintingOnCups, PageListsChooseThePagesAndTheQueueGetsSetAndOrder)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.failure().isEmpty()) << qPrintable(cups.failure());
    const struct
    {
        const char *name;
        QPageRanges list;
        QStringList dialog;
        int from, to;
        QList<int> pages;
    } cases[] = {
        {"all", {}, {}, 1, 9999, {1, 2, 3, 4, 5, 6}},
        {"from..to", {}, {}, 2, 4, {2, 3, 4}},
        {"a list", ranges({{1, 1}, {3, 3}, {5, 6}}), {}, 1, 9999, {1, 3, 5, 6}},
        {"odd pages of a range", ranges({{2, 5}}), {QStringLiteral("page-set"), QStringLiteral("odd")}, 1, 9999, {2, 3, 4, 5}},
        {"reverse", ranges({{1, 3}}), {QStringLiteral("outputorder"), QStringLiteral("reverse")}, 1, 9999, {1, 2, 3}},
        {"beyond the document", ranges({{8, 9}}), {}, 1, 9999, {}},
    };
    for (const auto &c : cases) {
        auto printer = printerOn(QStringLiteral("Prueba"), c.dialog);
        if (!c.list.isEmpty())
            printer->setPageRanges(c.list);
        EXPECT_EQ(printedPages(*printer, 6, c.from, c.to), c.pages) << c.name;
        QStringList options;
        for (const auto &[name, value] : printJobFor(*printer).options)
            options << QString::fromUtf8(name);
        EXPECT_FALSE(options.contains(QStringLiteral("page-ranges"))) << c.name;
        for (qsizetype i = 0; i + 1 < c.dialog.size(); i += 2)
            EXPECT_TRUE(options.contains(c.dialog.at(i))) << c.name;
    }
    QPrinter file(QPrinter::HighResolution);
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setPageOrder(QPrinter::LastPageFirst);
    file.setPageRanges(ranges({{2, 4}}));
    EXPECT_EQ(printedPages(file, 6, 1, 9999), (QList<int>{4, 3, 2}));
}

// A queue that refuses jobs, a service that is gone, pages beyond the document: each said in
// Spanish, for documents and for painted pages (slides, pictures) alike.
TEST(PrintingOnCups, EveryRefusalSaysWhy)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.failure().isEmpty()) << qPrintable(cups.failure());
    PrinterSink refusing(printerOn(QStringLiteral("Apagada")));
    EXPECT_EQ(deliveryError(refusing), QStringLiteral(u"No se puede imprimir en Apagada: la impresora no acepta trabajos ahora"));

    // Painted pages: the job is handed over once painted, with its title, or refused by name.
    for (const char *queue : {"Prueba", "Apagada"}) {
        auto printer = printerOn(QString::fromLatin1(queue));
        printer->setDocName(QStringLiteral("Diapositivas COM"));
        printer->setPageRanges(ranges({{2, 3}}));
        PaintedPrint job(*printer, 3);
        EXPECT_EQ(job.pages(), (QList<int>{2, 3})) << queue;
        {
            QPainter painter(printer.get());
            painter.drawText(100, 100, QStringLiteral("Diapositiva 2"));
            printer->newPage();
            painter.drawText(100, 100, QStringLiteral("Diapositiva 3"));
        }
        QString error;
        try {
            job.submit();
        } catch (const Error &e) {
            error = e.message();
        }
        if (QByteArray(queue) == "Apagada") {
            EXPECT_EQ(error, QStringLiteral(u"No se puede imprimir en Apagada: la impresora no acepta trabajos ahora"));
            continue;
        }
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        const auto jobs = cups.jobs(QStringLiteral("Prueba"));
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(jobs.first().value(QStringLiteral("job-name")), QStringLiteral("Diapositivas COM"));
        EXPECT_EQ(pageTexts(cups.document(jobs.first().value(QStringLiteral("job-id")).toInt())),
                  (QStringList{QStringLiteral("Diapositiva 2"), QStringLiteral("Diapositiva 3")}));
    }

    // Pages asked for beyond the document: nothing is sent, and that is said.
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    QStringList shown;
    app->setErrorBox([&](const QString &, const QString &message) { shown << message; });
    {
        TempTree tree;
        tree.write(QStringLiteral("p.htm"), "<html><body><p>Una sola hoja</p></body></html>");
        THtmlView view;
        QSignalSpy laidOut(&view, &THtmlView::progress);
        view.LoadFromFile(tree.path(QStringLiteral("p.htm")));
        ASSERT_TRUE(laidOut.wait(15000));
        auto printer = printerOn(QStringLiteral("Prueba"));
        printer->setPageRanges(ranges({{5, 7}}));
        int pages = -1;
        view.Print(std::make_shared<PrinterSink>(printer), THtmlView::PrintOptions(), [&](int n) { pages = n; });
        ASSERT_TRUE(nv::test::waitUntil([&] { return pages >= 0 && !shown.isEmpty(); }, 20000));
        EXPECT_EQ(pages, 0);
        EXPECT_EQ(shown, QStringList(QStringLiteral(u"No se imprime nada: las páginas elegidas no están en el documento, "
                                                    u"que tiene 1 página")));
        EXPECT_EQ(cups.jobs(QStringLiteral("Prueba")).size(), 1); // the painted one above only
    }
    app->setErrorBox({});

    // The service stops after the dialog was left.
    PrinterSink gone(printerOn(QStringLiteral("Prueba")));
    cups.stop();
    EXPECT_EQ(deliveryError(gone), QStringLiteral(u"No se puede imprimir en Prueba: el servicio de impresión no responde; "
                                                  u"compruebe que está en marcha"));
}
