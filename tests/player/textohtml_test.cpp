/*
 * Exercises the HTML text window with a real web view over a small book written to disk, covering
 * its layout, links, scroll bar, workbook opening and printing. openWindow returns once the first
 * page has reported progress, and the tests then click links by their id through script. Page
 * loads, workbook openings and print jobs finish later in the event loop, so the tests wait for a
 * signal or a condition before checking. Workbooks go to a recording fake, except in the one test
 * that starts a desktop application.
 */
#include "common/html/htmlview.h"
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/workbook.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "player/viewers/textohtml.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"

#include <QLabel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::ScopedEnv;
using nv::test::TempTree;

namespace {

// Records each request as "path|sheet" in the order received, including those it then reports as
// failed. The two flags may be changed while a window is using it.
struct FakeWorkbooks final : WorkbookOpener
{
    bool installed = true;
    bool opens = true;
    QStringList opened;
    bool available() const override { return installed; }
    bool open(const QString &path, const QString &sheet) override
    {
        opened << path + u'|' + sheet;
        return opens;
    }
};

// Waits until the script has run, not until the link's effect is seen, so callers wait for the new
// page or the workbook themselves. A timeout fails the test but leaves only this helper, as ASSERT
// returns from the function it is in.
void clickLink(html::THtmlView &view, const char *id)
{
    bool done = false;
    view.webView()->page()->runJavaScript(
        QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)),
        [&](const QVariant &) { done = true; });
    ASSERT_TRUE(nv::test::waitUntil([&] { return bool(done); }, 10000));
}

// The links differ on purpose from the files in letter case and separators: otro.htm is stored as
// Otro.htm, and 2004\datos.xls as 2004/Datos.xls under Xls. On a case-sensitive file system they
// resolve only if the lookup ignores case and accepts backslashes. The 120 paragraphs make both
// pages taller than the view, so that there is something to scroll.
struct Book
{
    TempTree tree;
    Book()
    {
        QByteArray lines;
        for (int i = 0; i < 120; ++i)
            lines += "<p>Texto " + QByteArray::number(i) + "</p>";
        tree.write(QStringLiteral("book/DAT/INTRO/INTRO.HTM"),
                   "<html><body><h1>Introducci\xF3n</h1>"
                   "<a id='otro' href='otro.htm#abajo'>otro</a>"
                   "<a id='xls' href='Datos.xls#Hoja2'>libro</a>"
                   "<a id='xlsnosheet' href='Datos.xls'>libro</a>"
                   "<a id='xlsx' href='Datos.XLSX'>no</a>"
                   "<a id='evil' href='..%5C..%5Csecret.xls'>mal</a>"
                   "<a id='sub' href='2004\\datos.xls#Hoja1'>sub</a>"
                   "<a id='missing' href='falta.xls#Hoja1'>falta</a>" +
                       lines + "</body></html>");
        tree.write(QStringLiteral("book/DAT/INTRO/Otro.htm"), "<html><body>" + lines + "<p id='abajo'>Fin</p></body></html>");
        // Lies beside the page rather than in Xls, since this link is resolved like that of any
        // other page.
        tree.write(QStringLiteral("book/DAT/INTRO/Datos.XLSX"), "<html><body>xlsx</body></html>");
        tree.write(QStringLiteral("book/DAT/Xls/datos.xls"), "workbook");
        tree.write(QStringLiteral("book/DAT/Xls/2004/Datos.xls"), "workbook 2004");
    }
    // The trailing backslash lets callers append a relative path directly, in the Windows style
    // the window is given.
    QString content() const { return tree.path(QStringLiteral("book")) + u'\\'; }
};

// The window keeps using the opener it is given, so workbooks must live as long as the result. The
// spy is connected before loading so that no progress is missed. The check is an EXPECT because
// ASSERT cannot be used in a function that returns a value.
std::unique_ptr<TdlgTextoHtml> openWindow(Book &book, WorkbookOpener &workbooks)
{
    auto dlg = std::make_unique<TdlgTextoHtml>(nullptr, book.content(), workbooks);
    dlg->resize(dlg->fondo->size());
    QSignalSpy laidOut(dlg->htmTexto, &html::THtmlView::progress);
    dlg->htmTexto->LoadFromFile(book.content() + QStringLiteral("DAT\\INTRO\\INTRO.HTM"));
    dlg->show();
    EXPECT_TRUE(laidOut.wait(15000));
    return dlg;
}

} // namespace

TEST(TextoHtml, WindowLayout)
{
    FakeWorkbooks wb;
    TdlgTextoHtml dlg(nullptr, QString(), wb);
    const struct
    {
        const char *name;
        QRect geometry;
    } parts[] = {{"fondo", {0, 0, 758, 451}},        {"lblTitulo", {166, 23, 425, 25}},
                 {"btnImprimir", {18, 17, 102, 31}}, {"btnVolver", {120, 17, 89, 31}},
                 {"btnTodo", {654, 17, 87, 31}},     {"htmTexto", {18, 47, 723, 390}},
                 {"scroll", {725, 57, 16, 379}}};
    for (const auto &p : parts) {
        // Found by object name, so renaming a widget breaks this test even where its geometry is
        // unchanged.
        auto *w = dlg.findChild<QWidget *>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.geometry) << p.name;
    }
    // The window is not shown here, so isVisible would be false in any case; isHidden tells that
    // the button itself was hidden.
    EXPECT_TRUE(dlg.btnVolver->isHidden());
    EXPECT_EQ(dlg.scroll->maximum(), 100);
    EXPECT_EQ(dlg.scroll->pageStep(), 50);
    EXPECT_EQ(dlg.scroll->singleStep(), 20);
    // Compared with the current title rather than a fixed text, because the title is shared by the
    // whole program and the printing test changes it.
    EXPECT_EQ(dlg.windowTitle(), Application::title());
}

TEST(TextoHtml, MissingFileIsReportedAndNothingShows)
{
    FakeWorkbooks wb;
    try {
        MostrarTextoHtml(QStringLiteral(u"Introducción"), QStringLiteral("/nada/DAT/INTRO/INTRO.HTM"), QString(), wb);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("INTRO.HTM")));
    }
    // The exception must not leave a window on screen, so all top-level widgets are searched for
    // one.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TdlgTextoHtml *>(w) && w->isVisible());
}

TEST(TextoHtml, LinksBackAndTheScrollBar)
{
    Book book;
    FakeWorkbooks wb;
    auto dlg = openWindow(book, wb);
    EXPECT_EQ(dlg->scroll->maximum(), dlg->htmTexto->VScrollBarRange());
    // Shows that the page really was laid out: the bar starts with a maximum of 100, and the
    // scrolling below needs far more room.
    EXPECT_GT(dlg->scroll->maximum(), 1000);
    dlg->scroll->setValue(300);
    EXPECT_EQ(dlg->htmTexto->VScrollBarPosition(), 300);

    QSignalSpy laidOut(dlg->htmTexto, &html::THtmlView::progress);
    clickLink(*dlg->htmTexto, "otro");
    ASSERT_TRUE(laidOut.wait(15000));
    EXPECT_TRUE(dlg->btnVolver->isVisible());
    // The position can still change after the progress signal while the view moves to the anchor,
    // so the bar is given time to agree with it.
    ASSERT_TRUE(nv::test::waitUntil([&] { return (dlg->scroll->value()) == (dlg->htmTexto->VScrollBarPosition()); }, 5000));
    EXPECT_GT(dlg->scroll->value(), 1000); // at the anchor
    EXPECT_EQ(dlg->scroll->maximum(), dlg->htmTexto->VScrollBarRange());

    laidOut.clear();
    QTest::mouseClick(dlg->btnVolver, Qt::LeftButton);
    ASSERT_TRUE(laidOut.wait(15000));
    EXPECT_TRUE(dlg->htmTexto->currentUrl().path().endsWith(QStringLiteral("INTRO.HTM")));
    EXPECT_TRUE(dlg->btnVolver->isVisible()); // stays visible

    EXPECT_TRUE(wb.opened.isEmpty());
}

TEST(TextoHtml, WorkbookLinks)
{
    Book book;
    FakeWorkbooks wb;
    nv::test::ScriptedPrompts prompts;
    // A reference, so later notices show up in it without asking again.
    QStringList &messages = prompts.notices;
    auto dlg = openWindow(book, wb);
    dlg->prompts = &prompts;
    // ".XLSX" is an ordinary link: the view follows it, the back button appears.
    clickLink(*dlg->htmTexto, "xlsx");
    ASSERT_TRUE(nv::test::waitUntil([&] { return bool(dlg->btnVolver->isVisible()); }, 5000));
    EXPECT_TRUE(wb.opened.isEmpty());
    // Clicks arrive in order: by the time the last opens, the link reaching out was refused.
    // A sub-folder of the workbooks' folder is fine; a workbook that is not there starts nothing.
    clickLink(*dlg->htmTexto, "evil");
    clickLink(*dlg->htmTexto, "missing");
    clickLink(*dlg->htmTexto, "sub");
    clickLink(*dlg->htmTexto, "xls");
    clickLink(*dlg->htmTexto, "xlsnosheet");
    // Five clicks give three openings: the link reaching out and the missing workbook leave no
    // entry.
    ASSERT_TRUE(nv::test::waitUntil([&] { return (wb.opened.size()) == (3); }, 5000));
    const QString path = book.tree.path(QStringLiteral("book/DAT/Xls/datos.xls"));
    // The paths carry the names as stored on disk, not as written in the links. The part after #
    // becomes the sheet, and a link without one gives an empty sheet, hence the bare bar at the
    // end.
    EXPECT_EQ(wb.opened, QStringList({book.tree.path(QStringLiteral("book/DAT/Xls/2004/Datos.xls")) + QStringLiteral("|Hoja1"),
                                      path + QStringLiteral("|Hoja2"), path + u'|'}));
    // Neither the refused link nor the missing workbook raises a notice.
    EXPECT_TRUE(messages.isEmpty());

    wb.installed = false;
    clickLink(*dlg->htmTexto, "xls");
    ASSERT_TRUE(nv::test::waitUntil([&] { return (messages) == (QStringList(QStringLiteral(u"MS Excel no está instalado"))); }, 5000));

    // Whether the workbook opens, fails or cannot, the view never tries to show it itself.
    for (const bool installed : {true, false}) {
        for (const bool opens : {true, false}) {
            wb.installed = installed;
            wb.opens = opens;
            // The handler is called directly, and true means it has dealt with the link, so the
            // view does not follow it. This covers upper case and a path leading out of the
            // folder, in all four combinations of the flags.
            for (const char *link : {"datos.xls#Hoja2", "DATOS.XLS", "..\\otro.xls"})
                EXPECT_TRUE(dlg->htmTextoHotSpotTargetClick(QString(), QString::fromLatin1(link)))
                    << link << installed << opens;
        }
    }
}

TEST(TextoHtml, TheDesktopsSpreadsheetApplicationOpensTheWorkbook)
{
    Book book;
    TempTree home;
    // The script writes its arguments to a file named opened in its own folder, which is how the
    // test learns what was launched.
    const QString script = home.write(QStringLiteral("bin/hoja"), "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/opened\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home.write(QStringLiteral("applications/hoja.desktop"),
               "[Desktop Entry]\nType=Application\nName=Hoja\nExec=" + script.toUtf8() + " --view %f\n");
    home.write(QStringLiteral("mimeapps.list"), "[Default Applications]\napplication/vnd.ms-excel=hoja.desktop\n");
    // Both variables point to the same folder: the first is where applications/hoja.desktop is
    // looked up, the second where mimeapps.list is. They must be set before the opener is asked
    // anything and stay set until the script has run.
    ScopedEnv data("XDG_DATA_HOME", home.path());
    ScopedEnv config("XDG_CONFIG_HOME", home.path());
    DesktopWorkbookOpener opener;
    ASSERT_TRUE(opener.available());
    auto dlg = openWindow(book, opener);
    clickLink(*dlg->htmTexto, "xls");
    // The shell creates the file before echo has written to it, so the closing newline is awaited
    // as the sign of a complete line.
    ASSERT_TRUE(nv::test::waitUntil([&] { return home.read(QStringLiteral("bin/opened")).endsWith('\n'); }, 10000));
    // %f has been replaced by the workbook's path. The link names Hoja2, but the sheet does not
    // reach the command line.
    EXPECT_EQ(home.read(QStringLiteral("bin/opened")),
              "--view " + book.tree.path(QStringLiteral("book/DAT/Xls/datos.xls")).toUtf8() + "\n");
}

TEST(TextoHtml, PrintsWithTheApplicationTitleAndPageNumbers)
{
    Book book;
    FakeWorkbooks wb;
    Application::setTitle(QStringLiteral(u"Atlas de Anatomía"));
    auto dlg = openWindow(book, wb);
    // Each press has a printer of its own; the second comes before the first job is done.
    QWidget notice;
    dlg->printingNotice = &notice;
    nv::test::ScriptedPrompts prompts;
    dlg->prompts = &prompts;
    // The printers are queued in advance and handed out one per press, so job 1 writes copia1.pdf
    // and job 2 copia2.pdf.
    for (int job = 1; job <= 2; ++job) {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(book.tree.path(QStringLiteral("copia%1.pdf").arg(job)));
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        printer->setCopyCount(2);
        prompts.answerPrinter(printer);
    }
    QList<int> printed;
    dlg->onPrinted = [&](int n) {
        printed << n;
        // The notice is shared by the jobs: it must still show when the first reports, and be gone
        // by the time the second does.
        EXPECT_EQ(notice.isVisible(), printed.size() < 2);
    };
    QTest::mouseClick(dlg->btnImprimir, Qt::LeftButton);
    EXPECT_TRUE(notice.isVisible());
    QTest::mouseClick(dlg->btnImprimir, Qt::LeftButton);
    ASSERT_TRUE(nv::test::waitUntil([&] { return printed.size() == 2; }, 30000)) << printed.size();
    EXPECT_EQ(printed, QList<int>({2, 2}));
    EXPECT_FALSE(notice.isVisible());
    // Here each copy is a file of its own: the first has the name that was set, the second gets
    // "-2" before the extension.
    for (const char *name : {"copia1.pdf", "copia1-2.pdf", "copia2.pdf", "copia2-2.pdf"}) {
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(book.tree.path(QString::fromLatin1(name))), QPdfDocument::Error::None) << name;
        ASSERT_EQ(pdf.pageCount(), 2) << name;
        // Pages 2 to 3 were asked for, so index 1 in the file is page 3 of the text, and the
        // printed number must follow the text rather than the file.
        const QString text = pdf.getAllText(1).text();
        EXPECT_TRUE(text.contains(QStringLiteral(u"Atlas de Anatomía"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(u"Página 3"))) << text.toStdString();
    }
    // Cancelling the print dialog prints nothing.
    prompts.answerPrinter(nullptr);
    QTest::mouseClick(dlg->btnImprimir, Qt::LeftButton);
    // Requests are counted, so the cancelled one makes three.
    EXPECT_EQ(prompts.printers.size(), 3);
    EXPECT_FALSE(notice.isVisible());
    // Gives a job started by mistake the chance to report before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(printed.size(), 2);
}
