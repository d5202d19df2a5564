#include "common/html/htmlview.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "player/screens/chapters.h"
#include "player/movie/flashmovie.h"
#include "player/viewers/dialogs.h"
#include "player/viewers/readingcontrols.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/speechservice.h"

#include <QApplication>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::TempTree;

namespace {

// Works on bytes and declares no charset, so an escape such as \xF1 reaches the file as one byte.
// The tests then expect the view to show it as ñ.
QByteArray page(const QByteArray &body)
{
    return "<html><body>" + body + "</body></html>";
}

// Part P1: chapter 1 of one sub-part, chapter 2 of five, chapter 3 of three, chapter 4 with a
// sub-part value without '#', chapters 5 to 11 of one each (folders "05" to "11"). Part P2: one
// chapter of one sub-part. Part P3: 20 chapters, the first of 18 sub-parts. P9 lists nothing;
// section [01] is what the first chapter button's design values name.
struct Book
{
    // Members are initialised in declaration order. State has to come before targets, and both
    // before ctx, since each is built from the ones above it.
    TempTree tree;
    TPlayerState state;
    QList<int> screens;
    QStringList popups; // title|file
    // Records the screen code instead of changing screens, so the tested screen stays alive after
    // a command that would leave it. The third callback, which starts programs, is left empty
    // because no test here needs it.
    CommandTargets targets{state, [this](bool, int, int code) { screens << code; },
                           [this](const QString &title, const QString &file) { popups << title + u'|' + file; }, {}};
    TdlgBuscardentro search;
    // Uses the same list as targets, so a test sees the codes in order whichever route they came
    // by. The dialog is lent by address and stays the Book's, which lets a test look at it after
    // the screen is gone.
    ScreenContext ctx{state, targets, [this](bool, int, int code) { screens << code; }, [] {}, {},
                      [this] { return &search; }};

    Book()
    {
        // The first chapter names its section with brackets and the others without; both forms
        // must lead to the section. A \x escape takes in as many hex digits as follow it, so the
        // letter after one must not be a to f, or the literal has to be split there.
        QByteArray ini = "[P1]\r\n1=Huesos#[P1C01]\r\n2=M\xFAsculos#P1C02\r\n3=Nervios#P1C03\r\n4=Vasos#P1C04\r\n";
        // The key is the plain number while the section name is padded to two digits: 5 gives
        // "5=...#P1C05" and 10 gives "10=...#P1C10".
        for (int c = 5; c <= 11; ++c)
            ini += QByteArray::number(c) + "=Cap\xEDtulo " + QByteArray::number(c) + "#P1C" +
                   QByteArray::number(c).rightJustified(2, '0') + "\r\n";
        ini += "[P1C01]\r\n1=Esqueleto#esqueleto.htm\r\n";
        ini += "[P1C02]\r\n";
        for (int k = 1; k <= 5; ++k)
            ini += QByteArray::number(k) + "=M" + QByteArray::number(k) + "#m" + QByteArray::number(k) + ".htm\r\n";
        ini += "[P1C03]\r\n1=N1#n1.htm\r\n2=N2#n2.htm\r\n3=N3#n3.htm\r\n";
        ini += "[P1C04]\r\n1=Sin archivo\r\n";
        // The key is a letter here, so these sub-parts can't be found by a numeric key; they have
        // to be taken by position.
        for (int c = 5; c <= 11; ++c)
            ini += "[P1C" + QByteArray::number(c).rightJustified(2, '0') + "]\r\nA=Apartado#texto.htm\r\n";
        ini += "[P2]\r\nx=\xDAnico#[P2C01]\r\n[P2C01]\r\ny=Solo#solo.htm\r\n";
        ini += "[P3]\r\n";
        // All 20 chapters point at the one section P3C01, whose s.htm is not written, as the tests
        // of P3 look at buttons and panels and not at the text.
        for (int c = 1; c <= 20; ++c)
            ini += QByteArray::number(c) + "=T" + QByteArray::number(c) + "#P3C01\r\n";
        ini += "[P3C01]\r\n";
        for (int k = 1; k <= 18; ++k)
            ini += QByteArray::number(k) + "=S" + QByteArray::number(k) + "#s.htm\r\n";
        ini += "[P9]\r\n[01]\r\n1=De dise\xF1o#diseno.htm\r\n";
        tree.write(QStringLiteral("DAT/MAN/conf.ini"), ini);

        // Sixty paragraphs make the page much taller than the 449 pixel view. The scroll, search
        // and print tests depend on it: a range over 500, a second match out of sight and at least
        // three printed pages.
        QByteArray text;
        for (int i = 0; i < 60; ++i)
            text += "<p>L\xEDnea " + QByteArray::number(i) + " del esqueleto.</p>";
        // The word "hueso" stands in the text before the filler, in a script, and in the text
        // after the filler, so a search should stop twice and not three times. The phrase "fémur
        // es" crosses the end of a <b>, and "cabeza del fémur" is broken up by a line break, extra
        // blanks and a hard space.
        tree.write(QStringLiteral("DAT/MAN/P1/01/esqueleto.htm"),
                   page("<h1>Esqueleto</h1><p>El <b>f\xE9mur</b> es un hueso.</p><script>var hueso = 1;</script><p>la   cabeza\n del&nbsp;f\xE9mur</p>" + text +
                        "<p>Otro hueso: la tibia.</p><a id='sig' href='../02/m3.htm'>M3</a>"));
        for (int k = 1; k <= 5; ++k)
            tree.write(QStringLiteral("DAT/MAN/P1/02/m%1.htm").arg(k), page("<p>Texto M" + QByteArray::number(k) + "</p>"));
        for (int c = 5; c <= 11; ++c)
            tree.write(QStringLiteral("DAT/MAN/P1/%1/texto.htm").arg(c, 2, 10, QLatin1Char('0')),
                       page("<p>Carpeta " + QByteArray::number(c).rightJustified(2, '0') + "</p>"));
        tree.write(QStringLiteral("DAT/MAN/P2/01/solo.htm"), page("<p>Parte dos</p>"));
        tree.write(QStringLiteral("DAT/MAN/P9/01/diseno.htm"), page("<p>Dise\xF1o</p>"));
        // Tests append "DAT\\MAN\\..." straight to this folder, so it has to end with a separator.
        state.contentFolder = tree.folder();
    }
};

// Creates the screen as the navigator does: the part opened, then the first chapter clicked.
std::unique_ptr<TformOpcion2> open(Book &book, const QString &part)
{
    // The part key is set before the screen is built and opened. The click at the end is what
    // loads a text, and it works on btnOpc[0] even when the part lists no chapter and that button
    // is hidden.
    book.state.partKey = part;
    auto w = std::make_unique<TformOpcion2>(nullptr, book.ctx);
    w->show();
    w->AbrirParte(part);
    w->btnOpc[0]->Click();
    return w;
}

// The text the view shows, once it is laid out and passes `ready`.
QString shownText(TformOpcion2 &w, const std::function<bool(const QString &)> &ready = {})
{
    // Declared outside the lambda so that the last text read survives a timeout; the caller's
    // comparison then fails with what the page really showed.
    QString text;
    nv::test::waitUntil([&] {
        // While the page is still loading the script yields an empty string, which counts as not
        // ready, so the wait goes on.
        text = w.htmTexto->evaluate(QStringLiteral("document.readyState == 'complete' ? document.body.innerText : ''"))
                   .toString()
                   .trimmed();
        return !text.isEmpty() && (!ready || ready(text));
    });
    return text;
}

// Waits until the view shows exactly `expected`; the text shown.
QString shows(TformOpcion2 &w, const QString &expected)
{
    // Just after a click the view may still hold the previous page, so the wait is for the exact
    // text and not for the first text that isn't empty.
    return shownText(w, [&](const QString &t) { return t == expected; });
}

QStringList visibleCaptions(const QList<TNVButton *> &buttons)
{
    // Asks for visibility relative to the parent, so buttons that would show once their panel
    // opens are counted even while the panel is closed.
    QStringList out;
    for (TNVButton *b : buttons)
        if (b->isVisibleTo(b->parentWidget()))
            out << b->Caption();
    return out;
}

} // namespace

// Geometry is relative to each widget's parent, so the button positions are those inside their
// panels. Sub-part rows are 28 apart: the twelfth starts at 10 + 11 * 28 = 318.
TEST(Chapters, ScreenLayout)
{
    Book book;
    auto w = open(book, QStringLiteral("P2"));
    const struct
    {
        QWidget *widget;
        QRect place;
    } places[] = {{w->fondo, {0, 0, 800, 600}},           {w->htmTexto, {2, 50, 780, 449}},
                  {w->scroll, {783, 58, 16, 431}},        {w->lblTitulo, {312, 3, 489, 18}},
                  {w->lblCapitulo, {336, 22, 464, 18}},   {w->btnCapitulos, {290, 6, 15, 17}},
                  {w->btnVerSubPartes, {314, 24, 15, 18}}, {w->pnlOpciones, {235, 24, 565, 380}},
                  {w->btnOpc[0], {10, 10, 549, 20}},      {w->btnOpc[16], {10, 352, 549, 20}},
                  {w->btnSubOpc[0], {3, 10, 486, 27}},    {w->btnSubOpc[11], {3, 318, 486, 27}},
                  {w->flash, {-3, 499, 803, 101}}};
    for (const auto &p : places)
        EXPECT_EQ(p.widget->geometry(), p.place) << p.widget->objectName().toStdString();
    EXPECT_EQ(w->size(), QSize(800, 600));
    EXPECT_EQ(w->scroll->singleStep(), 20);
    EXPECT_EQ(w->scroll->pageStep(), 50);
    // The casts give the list one element type. These buttons are hidden, but their handlers still
    // do the work: other tests call btnBuscarClick and btnImprimirClick directly.
    for (QWidget *hidden : {static_cast<QWidget *>(w->btnImprimir), static_cast<QWidget *>(w->btnCopiar),
                            static_cast<QWidget *>(w->btnBuscar), static_cast<QWidget *>(w->btnIndice),
                            static_cast<QWidget *>(w->btnTodo)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(w->btnBuscar->toolTip(), QStringLiteral(u"Buscar en el capítulo"));
    // No PMANUALP2.BMP: the panel keeps its colour, no error.
    EXPECT_TRUE(w->fondo->Background().isNull());
}

TEST(Chapters, ChaptersAndSubParts)
{
    Book book;
    {
        // One chapter of one sub-part: its text shows, no sub-part button, one chapter button.
        auto w = open(book, QStringLiteral("P2"));
        EXPECT_EQ(shows(*w, QStringLiteral("Parte dos")), QStringLiteral("Parte dos"));
        EXPECT_FALSE(w->btnVerSubPartes->isVisible());
        EXPECT_EQ(visibleCaptions(w->btnOpc), QStringList{QStringLiteral(u"Único")});
        EXPECT_EQ(w->lblTitulo->Caption, QStringLiteral(u"Único"));
        EXPECT_EQ(w->lblCapitulo->Caption, QStringLiteral("Solo"));
        w->btnCapitulosClick();
        EXPECT_TRUE(w->pnlOpciones->isVisible());
        w->btnCapitulosClick();
        EXPECT_FALSE(w->pnlOpciones->isVisible());
    }
    auto w = open(book, QStringLiteral("P1"));
    EXPECT_EQ(w->btnOpc.size(), 17);
    EXPECT_EQ(visibleCaptions(w->btnOpc).size(), 11);
    EXPECT_EQ(TformOpcion2::hint(w->btnOpc[0]), QStringLiteral("[P1C01]"));
    EXPECT_EQ(TformOpcion2::tag(w->btnOpc[10]), 11);
    EXPECT_TRUE(shownText(*w).startsWith(QStringLiteral("Esqueleto")));

    w->show();
    QApplication::setActiveWindow(w->window());
    // Five sub-parts, then three: the panel shrinks to 3 rows and shows the new titles.
    const struct
    {
        int chapter;
        int height;
        QStringList titles;
        QString text;
    } cases[] = {
        {2, 155, {QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3"), QStringLiteral("M4"), QStringLiteral("M5")},
         QStringLiteral("Texto M1")},
        {3, 97, {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3")}, QString()},
    };
    for (const auto &c : cases) {
        w->btnCapitulosClick();
        ASSERT_TRUE(w->pnlOpciones->isVisible());
        // Opened, the list has the keyboard at the chapter being read.
        EXPECT_TRUE(w->btnOpc[book.state.chapter - 1]->hasFocus()) << book.state.chapter;
        w->btnOpc[c.chapter - 1]->Click();
        EXPECT_FALSE(w->pnlOpciones->isVisible());
        EXPECT_EQ(book.state.chapter, c.chapter);
        EXPECT_EQ(w->pnlSubOpciones->height(), c.height) << c.chapter;
        QStringList titles;
        for (int k = 0; k < int(c.titles.size()); ++k)
            titles << w->btnSubOpc[k]->Caption();
        EXPECT_EQ(titles, c.titles);
        EXPECT_TRUE(w->btnVerSubPartes->isVisible());
        if (!c.text.isEmpty()) {
            EXPECT_EQ(shows(*w, c.text), c.text);
        }
    }
    // The rows after the third are not shown in the shrunk panel.
    const QWidget *rows = w->btnSubOpc[0]->parentWidget();
    EXPECT_LE(rows->height(), w->pnlSubOpciones->height());
    EXPECT_FALSE(w->btnSubOpc[3]->isVisibleTo(rows));

    // A missing file (n1.htm) and a value without '#': the path shows as the page's text.
    const QString missing = book.tree.folder() + QStringLiteral("DAT\\MAN\\P1\\03\\n1.htm");
    EXPECT_EQ(shows(*w, missing), missing);
    w->btnOpc[3]->Click();
    EXPECT_EQ(w->lblCapitulo->Caption, QStringLiteral("Sin archivo"));
    const QString folder = book.tree.folder() + QStringLiteral("DAT\\MAN\\P1\\04\\");
    EXPECT_EQ(shows(*w, folder), folder);
    EXPECT_FALSE(w->btnVerSubPartes->isVisible());

    // Chapters 10 and 11 read their folders "10" and "11".
    for (int chapter : {10, 11}) {
        w->btnOpc[chapter - 1]->Click();
        const QString text = QStringLiteral("Carpeta %1").arg(chapter);
        EXPECT_EQ(shows(*w, text), text);
    }

    // The sub-part panel opens through its transition and a choice in it closes it.
    w->btnOpc[1]->Click();
    w->btnVerSubPartesClick();
    EXPECT_TRUE(w->pnlSubOpciones->isVisible());
    w->btnCapitulosClick(); // the chapter panel closes the other one first
    EXPECT_FALSE(w->pnlSubOpciones->isVisible());
    EXPECT_TRUE(w->pnlOpciones->isVisible());
    w->btnCapitulosClick();
    w->btnVerSubPartesClick();
    w->btnSubOpc[4]->Click();
    EXPECT_FALSE(w->pnlSubOpciones->isVisible());
    EXPECT_EQ(shows(*w, QStringLiteral("Texto M5")), QStringLiteral("Texto M5"));
}

TEST(Chapters, EmptyPartsAndLongLists)
{
    Book book;
    {
        // No chapter listed: the first button's design values (tag 1, hint "01") read [01].
        book.state.chapter = 7;
        // The state still says chapter 7 from the line above; the click in open() must replace it
        // with the button's tag, 1.
        auto w = open(book, QStringLiteral("P9"));
        EXPECT_TRUE(visibleCaptions(w->btnOpc).isEmpty());
        EXPECT_EQ(book.state.chapter, 1);
        EXPECT_EQ(w->lblCapitulo->Caption, QStringLiteral(u"De diseño"));
        EXPECT_EQ(shows(*w, QStringLiteral(u"Diseño")), QStringLiteral(u"Diseño"));
    }
    {
        // A missing conf.ini gives empty lists; the sub-part buttons stay hidden.
        TempTree empty;
        // The screen takes its folder from the shared state, so pointing that at an empty tree is
        // enough. It is set back at the end of the block for the part opened next.
        book.state.contentFolder = empty.folder();
        auto w = open(book, QStringLiteral("P1"));
        EXPECT_TRUE(visibleCaptions(w->btnOpc).isEmpty());
        EXPECT_TRUE(visibleCaptions(w->btnSubOpc).isEmpty());
        book.state.contentFolder = book.tree.folder();
    }
    // 20 chapters and 18 sub-parts: every entry has its button, and the panels scroll to it.
    book.state.chapter = 3;
    auto w = open(book, QStringLiteral("P3"));
    EXPECT_EQ(visibleCaptions(w->btnOpc).size(), 20);
    EXPECT_EQ(visibleCaptions(w->btnSubOpc).size(), 18);
    // Buttons past the 17 of the design are made on demand and go on with the same naming.
    EXPECT_EQ(w->btnOpc[19]->objectName(), QStringLiteral("btnOpc20"));
    // By the 29 a row seen with short lists, 18 rows would need 10 + 18 * 29 = 532 pixels. The
    // panel starts at 42 and the strip at 499, so it stops at 457.
    EXPECT_EQ(w->pnlSubOpciones->height(), 499 - 42); // down to the command strip, no further
    for (auto [panel, last] : {std::pair{w->pnlOpciones, w->btnOpc[19]}, std::pair{w->pnlSubOpciones, w->btnSubOpc[17]}}) {
        panel == w->pnlOpciones ? w->btnCapitulosClick() : w->btnVerSubPartesClick();
        ASSERT_TRUE(panel->isVisible());
        auto *area = panel->findChild<QScrollArea *>();
        ASSERT_TRUE(area);
        // The scrolled content must reach down to the last button; otherwise that button would
        // exist but be cut off with no way to scroll to it.
        EXPECT_GE(area->widget()->height(), last->geometry().bottom());
        area->ensureWidgetVisible(last);
        // A value above 0 shows that the last entry lay below the visible area and had to be
        // scrolled to.
        EXPECT_GT(area->verticalScrollBar()->value(), 0);
    }
}

TEST(Chapters, SearchFindsEachOccurrenceThenStartsAgain)
{
    Book book;
    auto w = open(book, QStringLiteral("P1"));
    ASSERT_FALSE(shownText(*w).isEmpty());
    nv::test::ScriptedPrompts prompts;
    w->prompts = &prompts;
    const QStringList &messages = prompts.notices;
    QList<bool> answers;
    w->onSearched = [&](bool found) { answers << found; };
    const auto press = [&](const QString &text, bool matchCase = false) {
        const auto before = answers.size();
        book.search.edtTitulo->setText(text);
        book.search.btnMayusculas->setDown(matchCase);
        book.search.btnAceptarClick();
        EXPECT_TRUE(nv::test::waitUntil([&] { return answers.size() > before; }));
        return answers.isEmpty() ? false : answers.back();
    };

    w->btnBuscarClick();
    EXPECT_TRUE(book.search.isVisible());
    EXPECT_EQ(w->htmTexto->CaretPos(), 0);
    EXPECT_TRUE(press(QStringLiteral("hueso")));
    const int first = w->htmTexto->CaretPos();
    EXPECT_EQ(w->htmTexto->SelLength(), 5);
    EXPECT_TRUE(press(QStringLiteral("hueso")));
    const int second = w->htmTexto->CaretPos();
    EXPECT_GT(second, first);
    EXPECT_TRUE(nv::test::waitUntil([&] { return w->scroll->value() > 0; })); // brought into view
    EXPECT_FALSE(press(QStringLiteral("hueso")));
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"No existen más \"hueso\"")});
    // Told, the keyboard is back in the search box (named for a screen reader), not in the strip.
    EXPECT_TRUE(nv::test::waitUntil([&] { return book.search.edtTitulo->hasFocus(); }));
    EXPECT_EQ(book.search.edtTitulo->accessibleName(), QStringLiteral("Buscar en el texto"));
    EXPECT_EQ(w->htmTexto->CaretPos(), 0);
    EXPECT_TRUE(press(QStringLiteral("hueso")));
    EXPECT_EQ(w->htmTexto->CaretPos(), first);

    // Match case, words across an element's edge (never inside a script), and the empty text.
    w->btnBuscarClick();
    EXPECT_TRUE(press(QStringLiteral(u"FÉMUR ES")));
    EXPECT_EQ(w->htmTexto->SelLength(), 8);
    EXPECT_TRUE(press(QStringLiteral(u"cabeza del fémur"))); // however the source spaces it
    EXPECT_EQ(w->htmTexto->SelLength(), 17); // as the source has it: a line break, a space, a hard space
    EXPECT_FALSE(press(QStringLiteral("HUESO"), true));
    EXPECT_TRUE(press(QStringLiteral("HUESO"), false));
    EXPECT_FALSE(press(QString()));
    EXPECT_EQ(messages.back(), QStringLiteral(u"No existen más \"\""));

    // A screen that goes while a search is under way withdraws itself from the dialog and hides
    // it; the search's answer reaches nobody.
    w->BuscarTexto(QStringLiteral("hueso"), false);
    w.reset();
    EXPECT_FALSE(book.search.isVisible());
    EXPECT_FALSE(book.search.onSearch);
    book.search.btnAceptarClick(); // nothing to act on, nothing happens
}

TEST(Chapters, CommandsOfTheStrip)
{
    Book book;
    auto w = open(book, QStringLiteral("P1"));
    QStringList opened;
    // A machine with nothing to open the part's document says so.
    nv::test::ScriptedPrompts prompts;
    w->prompts = &prompts;
    const QStringList &said = prompts.notices;
    w->shellOpen = [](const QString &) { return false; };
    w->flashFSCommand(QStringLiteral("WORD"), QString());
    EXPECT_EQ(said, QStringList(QStringLiteral(u"No se puede abrir el documento P1.doc: no hay ningún programa que lo abra")));
    w->shellOpen = [&](const QString &path) {
        opened << path;
        return true;
    };
    prompts.answerPrinter(nullptr); // cancelled: nothing printed
    for (const char *command : {"indice", "INDICE", "Word", "IMPRIMIR", "buscar", "PANTALLA", "OTRO"})
        w->flashFSCommand(QString::fromLatin1(command), QStringLiteral("0"));
    const QString index = book.tree.folder() + QStringLiteral("DAT\\MAN\\P1\\INDICE.HTML");
    EXPECT_EQ(book.popups, QStringList({QStringLiteral("Indice General|") + index, QStringLiteral("Indice General|") + index}));
    EXPECT_EQ(opened, QStringList{book.tree.folder() + QStringLiteral("DAT\\MAN\\P1.doc")});
    ASSERT_EQ(prompts.printers.size(), 1);
    EXPECT_EQ(prompts.printers.first().minPage, 1);
    EXPECT_EQ(prompts.printers.first().maxPage, 9999);
    EXPECT_TRUE(book.search.isVisible());
    EXPECT_EQ(book.screens, QList<int>{2}); // PANTALLA "0": the menu
    w->btnVolverClick();
    EXPECT_EQ(book.screens, QList<int>({2, 2}));
}

TEST(Chapters, ScrollBarFollowsTheText)
{
    Book book;
    auto w = open(book, QStringLiteral("P1"));
    // The bar stands at 100 until the page has been measured, so another maximum means the range
    // has arrived.
    ASSERT_TRUE(nv::test::waitUntil([&] { return w->scroll->maximum() != 100; }));
    EXPECT_EQ(w->scroll->maximum(), w->htmTexto->VScrollBarRange());
    // A scroll bar limits its value to its maximum, so the 300 set below needs a range larger than
    // that.
    EXPECT_GT(w->scroll->maximum(), 500);
    EXPECT_EQ(w->scroll->value(), 0);
    w->scroll->setValue(300);
    EXPECT_TRUE(nv::test::waitUntil([&] {
        return w->htmTexto->evaluate(QStringLiteral("window.scrollY")).toInt() == 300;
    }));
    // A link to another chapter's sub-part is followed inside the view; the bar starts again.
    w->htmTexto->evaluate(QStringLiteral("document.getElementById('sig').click(); 1"));
    EXPECT_EQ(shows(*w, QStringLiteral("Texto M3")), QStringLiteral("Texto M3"));
    // The new page is one short line that fits in the view, so there is nothing left to scroll and
    // both numbers drop to 0.
    EXPECT_TRUE(nv::test::waitUntil([&] { return w->scroll->maximum() == 0 && w->scroll->value() == 0; }));
}

TEST(Chapters, PrintsTheRangeAndCopiesWithHeaderAndFooter)
{
    Book book;
    auto w = open(book, QStringLiteral("P1"));
    ASSERT_FALSE(shownText(*w).isEmpty());
    QWidget notice;
    book.ctx.printingNotice = [&] { return &notice; };
    nv::test::ScriptedPrompts prompts;
    w->prompts = &prompts;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(book.tree.path(QStringLiteral("capitulo.pdf")));
    printer->setPrintRange(QPrinter::PageRange);
    printer->setFromTo(2, 3);
    printer->setCopyCount(2);
    prompts.answerPrinter(printer);
    int printed = -1;
    w->onPrinted = [&](int pages) { printed = pages; };
    w->flashFSCommand(QStringLiteral("IMPRIMIR"), QString());
    EXPECT_TRUE(notice.isVisible());
    ASSERT_TRUE(nv::test::waitUntil([&] { return printed >= 0; }, 30000));
    EXPECT_EQ(printed, 2);
    EXPECT_FALSE(notice.isVisible());
    // Leaving the screen while a job is under way abandons it quietly.
    prompts.answerPrinter(printer);
    w->btnImprimirClick();
    w.reset();
    EXPECT_FALSE(notice.isVisible());
    EXPECT_TRUE(nv::test::waitUntil([] { return html::THtmlView::abandonedPrints() == 0; }, 30000));
    for (const char *name : {"capitulo.pdf", "capitulo-2.pdf"}) {
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(book.tree.path(QString::fromLatin1(name))), QPdfDocument::Error::None) << name;
        ASSERT_EQ(pdf.pageCount(), 2) << name;
        for (int p = 0; p < 2; ++p) {
            const QString text = pdf.getAllText(p).text();
            EXPECT_TRUE(text.contains(QStringLiteral("Esqueleto"))) << name << p; // the header
            EXPECT_TRUE(text.contains(QStringLiteral(u"Página %1").arg(p + 2))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral(u"del esqueleto"))) << text.toStdString(); // the body, as text
        }
    }
}

// Read aloud from the top of a sub-part goes on through the chapter's next ones and stops at its
// end; Esc stops it before it leaves the screen. The high-contrast theme reaches the lists.
TEST(Chapters, ReadsTheChapterAloudAndTakesTheReadersColours)
{
    const TempTree config;
    const nv::test::ScopedEnv home("XDG_CONFIG_HOME", config.path());
    nv::test::SpeechService speech;
    ASSERT_TRUE(speech.running());
    Book book;
    auto w = open(book, QStringLiteral("P1"));
    w->btnOpc[1]->Click(); // five sub-parts: "Texto M1" to "Texto M5"
    shows(*w, QStringLiteral("Texto M1"));
    w->lectura->actions.fromTop->trigger();
    ASSERT_TRUE(nv::test::waitUntil([&] { return speech.spoken().size() == 5 && !w->lectura->reader->active(); }, 30000))
        << speech.spoken().join(u'|').toStdString();
    EXPECT_EQ(speech.spoken().join(u'|'), QStringLiteral("Texto M1|Texto M2|Texto M3|Texto M4|Texto M5"));
    EXPECT_EQ(w->lblCapitulo->Caption, QStringLiteral("M5"));

    w->lectura->actions.fromTop->trigger();
    ASSERT_TRUE(w->lectura->reader->active());
    QTest::keyClick(w->htmTexto->webView()->focusProxy() ? w->htmTexto->webView()->focusProxy() : w->htmTexto, Qt::Key_Escape);
    EXPECT_FALSE(w->lectura->reader->active());
    EXPECT_TRUE(book.screens.isEmpty()); // still on the chapter

    ReadingStyle high;
    high.theme = ReadingStyle::Theme::HighContrast;
    TReadingStyles::instance().set(high);
    EXPECT_GE(contrastRatio(w->btnOpc[0]->FontColor(), w->pnlOpciones->InteriorColor), 7);
    EXPECT_GE(contrastRatio(w->btnSubOpc[0]->FontColor(), w->pnlSubOpciones->InteriorColor), 7);
    TReadingStyles::instance().set(ReadingStyle{});
    EXPECT_EQ(w->pnlOpciones->InteriorColor, QColor(166, 202, 240)); // as designed
}
