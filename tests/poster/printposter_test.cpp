#include "common/platform/error.h"
#include "poster/outputs/gui/printposter.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPdfDocument>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

QString posterHtml(TempTree &tree)
{
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 60));
    photo.save(tree.path(QStringLiteral("Fotos/Foto.JPG")), "JPG");
    tree.write(QStringLiteral("estilo.css"), "h1 { color: rgb(120, 20, 30); }");
    // Local paths as the editor writes them: native, with backslashes, in another letter case.
    return QStringLiteral("<html><head><link rel='stylesheet' href='%1'></head><body style='margin:0'>"
                          "<h1>Resultados del estudio</h1><p>Conclusiones claras (\U0001D6FC = 0,05).</p>"
                          "<img src='%2' width='300'><img src='%3'></body></html>")
        .arg(tree.path(QStringLiteral("estilo.css")), tree.path() + QStringLiteral("\\FOTOS\\foto.jpg"),
             tree.path(QStringLiteral("nada.png")));
}

struct PrintedPdf
{
    QPdfDocument doc;
    explicit PrintedPdf(const QString &file) { doc.load(file); }
};

} // namespace

TEST(PrintPoster, PreviewAndPagesFollowTheFormat)
{
    const struct
    {
        const char *name;
        int height, width;
        bool portrait;
    } cases[] = {{"vertical", 1140, 810, true}, {"horizontal", 810, 1140, false}};
    TempTree tree;
    const QString html = posterHtml(tree);
    for (const auto &c : cases) {
        TdlgImprimir dlg;
        dlg.PreparePreview(html, c.height, c.width, c.portrait);
        ASSERT_FALSE(dlg.posterPage().isEmpty()) << c.name;
        // The preview keeps the page's proportions.
        const QSize preview = dlg.buffer->pixmap().size();
        EXPECT_NEAR(double(preview.width()) / preview.height(), double(c.width) / c.height, 0.01) << c.name;
        EXPECT_EQ(dlg.printer().pageLayout().orientation(), c.portrait ? QPageLayout::Portrait : QPageLayout::Landscape);

        // Two copies to a PDF file: two pages, each the whole poster, filling the printable area.
        const QString out = tree.path(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        nv::test::ScriptedPrompts prompts;
        dlg.prompts = &prompts;
        auto p = std::make_shared<QPrinter>(QPrinter::HighResolution);
        p->setPageOrientation(dlg.printer().pageLayout().orientation());
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(out);
        p->setCopyCount(2);
        prompts.answerPrinter(p);
        QWidget notice;
        dlg.printingNotice = &notice;
        dlg.btnFinalizarClick();
        EXPECT_FALSE(notice.isVisible());
        PrintedPdf pdf(out);
        ASSERT_EQ(pdf.doc.pageCount(), 2) << c.name;
        for (int page = 0; page < 2; ++page) {
            const QSizeF size = pdf.doc.pagePointSize(page);
            EXPECT_EQ(size.width() < size.height(), c.portrait) << c.name;
            const QString text = pdf.doc.getAllText(page).text();
            EXPECT_TRUE(text.contains(QStringLiteral("Resultados del estudio"))) << c.name << text.toStdString();
            // A character beyond the 16-bit range (a mathematical alpha) prints as itself.
            EXPECT_TRUE(text.contains(QStringLiteral(u"\U0001D6FC = 0,05"))) << c.name << text.toStdString();
            EXPECT_FALSE(text.contains(u'\uFFFD')) << c.name;
        }
    }
}

// The run's printer, as the dialog leaves it: the orientation stays for the next print, the
// copies do not; the job is named by the poster.
TEST(PrintPoster, OnlyTheOrientationStaysForTheNextPrintAndTheJobIsNamedByThePoster)
{
    TempTree tree;
    TdlgImprimir dlg;
    dlg.PreparePreview(posterHtml(tree), 1140, 810, true);
    // The dialog sets up the window's own printer.
    nv::test::ScriptedPrompts prompts;
    dlg.prompts = &prompts;
    QPrinter &preset = dlg.printer();
    preset.setOutputFormat(QPrinter::PdfFormat);
    preset.setOutputFileName(tree.path(QStringLiteral("p.pdf")));
    preset.setCopyCount(3);
    prompts.answerPrinter(std::shared_ptr<QPrinter>(std::shared_ptr<QPrinter>(), &preset));
    dlg.btnFinalizarClick();
    ASSERT_EQ(prompts.printers.size(), 1);
    EXPECT_EQ(prompts.printers.first().printer.get(), &preset);
    EXPECT_EQ(PrintedPdf(tree.path(QStringLiteral("p.pdf"))).doc.pageCount(), 3);
    EXPECT_EQ(dlg.printer().copyCount(), 1);
    EXPECT_EQ(dlg.printer().docName(), QStringLiteral("Resultados del estudio"));
    EXPECT_EQ(posterTitle(QStringLiteral(u"<title>Póster</title><h1> Estudio &amp; <b>casos</b> </h1>")),
              QStringLiteral("Estudio & casos"));
    EXPECT_EQ(posterTitle(QStringLiteral("<title>Congreso</title><p>Sin encabezados</p>")), QStringLiteral("Congreso"));
    EXPECT_EQ(posterTitle(QStringLiteral("<p>Sin encabezados</p>")), QStringLiteral(u"Póster"));
    // The run's printer goes back to printing to a printer, for the tests after this one.
    dlg.printer().setOutputFileName(QString());
}

// On a low screen (960 x 540 logical) the dialog gives up preview height: its buttons stay on it.
TEST(PrintPoster, FitsALowScreen)
{
    TdlgImprimir dlg;
    for (const auto &[available, height] : {std::pair{1040, 551}, std::pair{540 - 28, 472}, std::pair{200, 300}}) {
        dlg.fitHeight(available);
        EXPECT_EQ(dlg.height(), height) << available;
        EXPECT_EQ(dlg.buffer->geometry().bottom(), height - 6) << available;
        EXPECT_LE(dlg.btnCancelar->geometry().bottom(), height - 12) << available;
        EXPECT_GT(dlg.btnCancelar->y(), dlg.btnFinalizar->geometry().bottom()) << available;
    }
}

TEST(PrintPoster, CancelKeepsThePreviewAndAnUnrenderablePageStaysEmpty)
{
    TempTree tree;
    TdlgImprimir dlg;
    dlg.PreparePreview(posterHtml(tree), 1140, 810, true);
    nv::test::ScriptedPrompts prompts;
    dlg.prompts = &prompts;
    prompts.answerPrinter(nullptr); // cancelled
    dlg.btnFinalizarClick();
    EXPECT_FALSE(dlg.buffer->pixmap().isNull());

    // Nothing to draw: blank pages of the paper, no failure.
    QPrinter printer(QPrinter::HighResolution);
    const QByteArray blank = ComposePrintedPoster(QByteArray(), printer, 2);
    QByteArray copy = blank;
    QBuffer bytes(&copy);
    bytes.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&bytes);
    EXPECT_EQ(doc.pageCount(), 2);
}
