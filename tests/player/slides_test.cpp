/*
 * Drives the slide screen against a content folder that each Book writes to disk, and checks it
 * through its click handlers, list places, large picture and prompts. The context given to the
 * window refers back into the Book, so a Book has to outlive its window. The window is built
 * first, then AbrirPresentacion loads a series, and only then do presses or printing have a slide
 * to work on. The print tests script their answers beforehand and recognise the slides on the PDF
 * pages by colour.
 */
#include "common/platform/error.h"
#include "common/platform/paths.h"
#include "player/screens/slides.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"

#include <QFrame>
#include <QImage>
#include <QPdfDocument>
#include <QPrinter>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::TempTree;

namespace {

// A book with the series "COM" (10 slides), "CDC" (2) and "MAL" (a count that is not a number).
// Each slide is one flat colour, its number in the red channel, so a printed page tells which.
struct Book
{
    TempTree tree;
    TPlayerState state;
    QList<int> screens; // codes asked of the navigator
    // Declaration order matters here and in the next line: targets is built from state, and ctx
    // from both, so they must come after them. The lambdas hold this, so a copied or moved Book
    // would go on reporting to the old one.
    CommandTargets targets{state, [this](bool, int, int code) { screens << code; }, {}, {}};
    ScreenContext ctx{state, targets, [this](bool, int, int code) { screens << code; }, [] {}};

    Book()
    {
        // MAL gets an entry but no folders, as the loop below covers just the two series with a
        // usable count.
        tree.write(QStringLiteral("DAT/CONF.INI"), "[PRESENTACIONES]\r\nCOM=10\r\nCDC=2\r\nMAL=diez\r\n");
        for (const auto &[series, count] : {std::pair{QStringLiteral("COM"), 10}, std::pair{QStringLiteral("CDC"), 2}})
            for (int n = 1; n <= count; ++n) {
                QImage slide(80, 60, QImage::Format_RGB32);
                // Steps of 20 keep neighbouring slides apart despite JPEG loss and still fit a
                // byte: slide 10 has red 200.
                slide.fill(QColor(n * 20, 100, series == u"COM" ? 200 : 50));
                tree.mkdir(QStringLiteral("DAT/PPT/PRES%1").arg(series));
                tree.mkdir(QStringLiteral("DAT/PPT/PRES%1_T").arg(series));
                slide.save(tree.path(QStringLiteral("DAT/PPT/PRES%1/Diapositiva%2.jpg").arg(series).arg(n)));
                slide.scaled(22, 16).save(tree.path(QStringLiteral("DAT/PPT/PRES%1_T/Diapositiva%2.jpg").arg(series).arg(n)));
            }
        state.contentFolder = tree.path() + u'/';
    }
};

// The number of the slide the large picture shows (from its colour), 0 for none.
int shown(const TformPowerPoint &w)
{
    const QPixmap p = w.imgDIapo->pixmap();
    // Adding 10 before dividing rounds to the nearest step: slide 7 has red 140, and a decoded 133
    // still gives 143 / 20 = 7. Pixel (40, 30) is the middle of an 80 by 60 slide.
    return p.isNull() ? 0 : (QColor(p.toImage().pixel(40, 30)).red() + 10) / 20;
}

// Gives the place, 1 to 3, of the first visible marker, or 0 when there is none. The tests do not
// show the window, so isVisible would be false for every marker; isVisibleTo tells whether it
// would appear along with the window.
int markedPlace(const TformPowerPoint &w)
{
    for (int i = 0; i < 3; ++i)
        if (w.Shape[size_t(i)]->isVisibleTo(const_cast<TformPowerPoint *>(&w)))
            return i + 1;
    return 0;
}

} // namespace

TEST(Slides, UpAndDownThroughBothEndsOfASeries)
{
    // The slide shown is first + place - 1. Going down, the three places move along the series
    // before the mark does: COM stops at first = 10 - 3 + 1 = 8, then the mark goes to 2 and 3,
    // and a further press changes nothing. Going up mirrors this, with the mark staying at 3 until
    // first is back at 1. CDC has fewer slides than places, so its first number stays 1 and only
    // the mark moves.
    const struct
    {
        const char *series;
        // After each press: first number, selected place, slide shown.
        std::vector<std::array<int, 3>> down, up;
    } cases[] = {
        {"COM",
         {{2, 1, 2}, {3, 1, 3}, {4, 1, 4}, {5, 1, 5}, {6, 1, 6}, {7, 1, 7}, {8, 1, 8}, {8, 2, 9}, {8, 3, 10}, {8, 3, 10}},
         {{7, 3, 9}, {6, 3, 8}, {5, 3, 7}, {4, 3, 6}, {3, 3, 5}, {2, 3, 4}, {1, 3, 3}, {1, 2, 2}, {1, 1, 1}, {1, 1, 1}}},
        {"CDC", {{1, 2, 2}, {1, 2, 2}}, {{1, 1, 1}, {1, 1, 1}}},
    };
    for (const auto &c : cases) {
        Book book;
        book.state.seriesKey = QString::fromLatin1(c.series);
        TformPowerPoint w(nullptr, book.ctx);
        w.AbrirPresentacion(book.state.seriesKey);
        EXPECT_EQ(shown(w), 1) << c.series;
        EXPECT_EQ(markedPlace(w), 1) << c.series;
        if (QString::fromLatin1(c.series) == u"CDC") {
            EXPECT_EQ(TformPowerPoint::tag(w.btn[2]), 0); // the third place is empty
            EXPECT_TRUE(w.btn[2]->pixmap().isNull());
        }
        int press = 0;
        for (const auto &[first, place, slide] : c.down) {
            w.btnAbajoClick();
            EXPECT_EQ(w.firstNumber(), first) << c.series << " down " << ++press;
            EXPECT_EQ(w.selectedPlace(), place) << c.series << " down " << press;
            EXPECT_EQ(shown(w), slide) << c.series << " down " << press;
            EXPECT_EQ(markedPlace(w), place) << c.series << " down " << press;
        }
        press = 0;
        // The window is not reopened, so these presses go on from where the downward ones ended:
        // for COM the first step leads from {8, 3, 10} to {7, 3, 9}.
        for (const auto &[first, place, slide] : c.up) {
            w.btnArribaClick();
            EXPECT_EQ(w.firstNumber(), first) << c.series << " up " << ++press;
            EXPECT_EQ(w.selectedPlace(), place) << c.series << " up " << press;
            EXPECT_EQ(shown(w), slide) << c.series << " up " << press;
        }
    }
}

TEST(Slides, ACountThatIsNotANumberAndMissingSlides)
{
    Book book;
    book.state.seriesKey = QStringLiteral("MAL");
    TformPowerPoint w(nullptr, book.ctx);
    // The same window stays in use after the exception, so a failed opening must leave it able to
    // take the presses below.
    EXPECT_THROW(w.AbrirPresentacion(QStringLiteral("MAL")), Error);
    EXPECT_EQ(shown(w), 0);
    // Up or down before any slide was shown: nothing happens.
    w.btnAbajoClick();
    w.btnArribaClick();
    EXPECT_EQ(w.firstNumber(), 1);
    EXPECT_EQ(shown(w), 0);
    // Nor is there a series to print.
    nv::test::ScriptedPrompts prompts;
    w.prompts = &prompts;
    prompts.answer(QStringLiteral(u"Imprimir toda la presentación"));
    w.btnImprimirClick();
    // An empty list means no printer was asked for, although an answer choosing the whole series
    // was ready.
    EXPECT_TRUE(prompts.printers.isEmpty());

    // A slide whose file is gone clears the large picture.
    Book gone;
    gone.state.seriesKey = QStringLiteral("CDC");
    // Only the large picture goes. The small one in PRESCDC_T remains, and the configured count is
    // still 2.
    QFile::remove(gone.tree.path(QStringLiteral("DAT/PPT/PRESCDC/Diapositiva2.jpg")));
    TformPowerPoint v(nullptr, gone.ctx);
    v.AbrirPresentacion(QStringLiteral("CDC"));
    EXPECT_EQ(shown(v), 1);
    v.btn01Click(v.btn[1]);
    EXPECT_EQ(shown(v), 0);
    EXPECT_EQ(markedPlace(v), 0);
    // With no slide shown, "the selected slide" prints nothing and the reader is told why.
    v.prompts = &prompts;
    prompts.answer(QStringLiteral("Imprimir diapositiva seleccionada"));
    v.btnImprimirClick();
    EXPECT_TRUE(prompts.printers.isEmpty());
    // These prompts served the MAL window as well, so a list of exactly one notice also shows that
    // the earlier attempt raised none.
    EXPECT_EQ(prompts.notices, QStringList(QStringLiteral(u"No hay ninguna diapositiva seleccionada. Elija una en la lista de la "
                                               u"izquierda para imprimirla.")));
}

TEST(Slides, PrintingTheCurrentSlideOrARangeWithCopies)
{
    Book book;
    book.state.seriesKey = QStringLiteral("COM");
    TformPowerPoint w(nullptr, book.ctx);
    w.AbrirPresentacion(QStringLiteral("COM"));
    w.btnAbajoClick(); // slide 2
    // from and to count the pages of the job, not slide numbers: the current slide is a job of one
    // page, so its range is 1 to 1 although slide 2 is printed. Copies repeat the whole range, 3 4
    // 5 3 4 5, within one file. The cases share the window, so printing a series must not change
    // the current slide either.
    const struct
    {
        const char *name;
        int answer;
        int from, to, copies;
        std::vector<int> pages; // the slide on each printed page
        int maxOffered;
    } cases[] = {
        {"series 3 to 5, two copies", 2, 3, 5, 2, {3, 4, 5, 3, 4, 5}, 10},
        {"current slide", 1, 1, 1, 1, {2}, 1},
        {"current slide, three copies", 1, 1, 1, 3, {2, 2, 2}, 1},
    };
    for (const auto &c : cases) {
        const QString out = book.tree.path(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        nv::test::ScriptedPrompts prompts;
        // The window keeps only a pointer, and these prompts end with the loop pass, so each pass
        // has to set its own before clicking.
        w.prompts = &prompts;
        auto p = std::make_shared<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(out);
        p->setFromTo(c.from, c.to);
        p->setCopyCount(c.copies);
        prompts.answer(c.answer == 1 ? QStringLiteral("Imprimir diapositiva seleccionada") : QStringLiteral(u"Imprimir toda la presentación")).answerPrinter(p);
        w.btnImprimirClick();
        ASSERT_EQ(prompts.printers.size(), 1) << c.name;
        EXPECT_EQ(prompts.printers.first().minPage, 1) << c.name;
        EXPECT_EQ(prompts.printers.first().maxPage, c.maxOffered) << c.name;
        QPdfDocument pdf;
        // The file is read as soon as the click returns, so printing must be complete by then.
        pdf.load(out);
        ASSERT_EQ(pdf.pageCount(), int(c.pages.size())) << c.name;
        for (int i = 0; i < pdf.pageCount(); ++i) {
            const QSizeF points = pdf.pagePointSize(i);
            EXPECT_GT(points.width(), points.height()) << c.name; // landscape
            const QImage page = pdf.render(i, (points * 0.5).toSize());
            // The slide fills the printable area from (150, 150) printer pixels on, stretched.
            const QColor inside = QColor::fromRgba(page.pixel(page.width() / 2, page.height() / 2));
            EXPECT_EQ((inside.red() + 10) / 20, c.pages[size_t(i)]) << c.name << " page " << i;
            // This pixel is about 2 points from the paper's edge at half scale, well outside the
            // slide. Unpainted paper may be rendered transparent or white, so both are accepted.
            const QColor corner = QColor::fromRgba(page.pixel(1, 1));
            EXPECT_TRUE(corner.alpha() == 0 || corner == QColor(Qt::white)) << c.name;
        }
    }

    // Cancelling the question or the dialog prints nothing.
    nv::test::ScriptedPrompts prompts;
    w.prompts = &prompts;
    prompts.answer(QStringLiteral("Cancelar"));
    w.btnImprimirClick();
    EXPECT_TRUE(prompts.printers.isEmpty());
    prompts.answer(QStringLiteral(u"Imprimir toda la presentación")).answerPrinter(nullptr);
    w.btnImprimirClick();
    // The dialog was reached this time and returned no printer; the count is of requests, not of
    // finished jobs.
    EXPECT_EQ(prompts.printers.size(), 1);
}

TEST(Slides, StripCommandsWithoutRegardToCase)
{
    Book book;
    book.state.seriesKey = QStringLiteral("CDC");
    TformPowerPoint w(nullptr, book.ctx);
    w.AbrirPresentacion(QStringLiteral("CDC"));
    QStringList opened;
    nv::test::ScriptedPrompts prompts;
    w.prompts = &prompts;
    prompts.answer(QStringLiteral("Cancelar"));
    // A reference, so the sizes checked below follow the questions as they are asked.
    const QStringList &questions = prompts.questions;
    // Stands in for the desktop: it records the path and reports success without starting a
    // program.
    w.shellOpen = [&](const QString &path) {
        opened << path;
        return true;
    };
    w.flashFSCommand(QStringLiteral("powerpoint"), QString());
    EXPECT_EQ(opened, QStringList{book.state.contentFolder + QStringLiteral("DAT\\PPT\\PRESCDC.PPT")});
    w.flashFSCommand(QStringLiteral("Imprimir"), QString());
    EXPECT_EQ(questions.size(), 1);
    w.flashFSCommand(QStringLiteral("OTRA"), QString());
    // An unknown command is ignored; the count is still the one left by the print command.
    EXPECT_EQ(questions.size(), 1);
    // The shared vocabulary still works here: back to the menu.
    w.flashFSCommand(QStringLiteral("PANTALLA"), QStringLiteral("0"));
    // Both navigators in Book add to the same list, so this holds whichever of them the command
    // goes through.
    EXPECT_EQ(book.screens, QList<int>{2});
    w.btnVolverClick();
    EXPECT_EQ(book.screens, (QList<int>{2, 2}));
}
