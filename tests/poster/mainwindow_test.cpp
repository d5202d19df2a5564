/*
 * Runs the editor window against a small installation built in a temporary folder, with its
 * dialogs answered by scripts, and checks what the user would see and what lands on disk.
 * Installation writes the files and sets the application path, so it has to exist before the
 * Editor and outlive it. Editor fills the window's services with lambdas that record sends, prints
 * and chart requests, then waits until the start has finished. A test queues its answers, calls
 * the window's handlers or sends keys and clicks, and then reads the page through scripts, the
 * window's own members, or the saved container.
 */
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/widgets/nvbutton.h"
#include "poster/core/globals.h"
#include "poster/core/gui/htmleditor.h"
#include "poster/core/gui/mainwindow.h"
#include "poster/core/gui/recoverysession.h"
#include "poster/core/gui/thumblist.h"
#include "poster/core/gui/wizard.h"
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"
#include "poster/outputs/gui/chartdialog.h"
#include "tests/support/captions.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/rawzip.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

// Makes a plain 32 by 24 picture. The width matters: tests wait for naturalWidth to become 32 as
// the sign that the picture itself has loaded, and not just its tag. With a null format,
// QImage::save picks the format from the file's extension.
void picture(TempTree &tree, const QString &relative, const char *format = nullptr)
{
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(QColor(40, 90, 160));
    // QImage::save does not create folders, so the parent has to be there first.
    tree.mkdir(paths::extractFilePath(relative));
    img.save(tree.path(relative), format);
}

// A small installation: start page, one theme, styles, backgrounds.
struct Installation
{
    TempTree tree;
    // With false, dat/mu.nvi is left out and the window finds no customer name for its caption;
    // the rest of the installation stays the same.
    explicit Installation(bool withNvi = true)
    {
        if (withNvi)
            tree.write(QStringLiteral("dat/mu.nvi"), "[GENERAL]\r\nNombre=Muralis\r\nCliente=Hospital Central\r\n");
        tree.write(QStringLiteral("DAT/INICIO.MUT"), "[GENERAL]\r\nplantilla=inicio.htm\r\nestilo=inicio.css\r\n");
        // The start page carries the title placeholder too. With no title to put there it has to
        // vanish, so the heading reads "Bienvenido" and the written page contains
        // "Bienvenido</h1>".
        tree.write(QStringLiteral("DAT/inicio.htm"),
                   "<html><head><link rel='stylesheet' href='<#MUF_CSS>'></head><body><h1 id='t'>Bienvenido"
                   "<#MUF_TITULO></h1></body></html>");
        // The start depends on this picture: the test that removes it gets a window with no poster
        // at all.
        picture(tree, QStringLiteral("DAT/BTN_ACERCA.BMP"), "BMP");
        // Formato=0 is what makes the first print in OpenSendAndPrint report 1140, 810 and false;
        // that test then sets 1 and expects the two sizes exchanged and true.
        tree.write(QStringLiteral("TEMAS/VERTICAL/Azul/Azul.mut"),
                   "[GENERAL]\r\nplantilla=pagina.htm\r\nestilo=estilo.css\r\nthumb=vista.bmp\r\nFormato=0\r\n");
        // The tests find their elements by the ids titulo, autores, logo and texto, so these have
        // to stay. The picture's relative src is deliberate as test data: the new poster must show
        // it rewritten to a path inside the theme's folder.
        tree.write(QStringLiteral("TEMAS/VERTICAL/Azul/pagina.htm"),
                   "<html><head><link rel='stylesheet' href='<#MUF_CSS>'></head><body>"
                   "<h1 id='titulo'><#MUF_TITULO></h1><p id='autores'><#MUF_AUTORES></p>"
                   "<img id='logo' src=\"logo.bmp\"><p id='texto'>Texto</p></body></html>");
        tree.write(QStringLiteral("TEMAS/VERTICAL/Azul/estilo.css"), "h1 { color: navy; }");
        picture(tree, QStringLiteral("TEMAS/VERTICAL/Azul/logo.bmp"), "BMP");
        // Written here as Estilos, while the tests expect ESTILOS\Verde.css in the poster and its
        // page: the path carries the program's spelling and not the one on disk.
        tree.write(QStringLiteral("Estilos/Verde.css"), "h1 { color: green; }");
        picture(tree, QStringLiteral("FONDOS/papel.jpg"), "JPG");
        // The background list is compared with a list holding papel.jpg alone, so this PNG is
        // there to be left out.
        picture(tree, QStringLiteral("FONDOS/nolista.png"), "PNG");
        // The trailing separator is needed because the tests append names such as FONDOS\papel.jpg
        // straight to AppPath(). It comes last, when the files are already in place.
        setAppPath(tree.path() + u'\\');
    }
    // The path is shared by the whole process, so it is emptied before the temporary folder goes
    // and the next test sets its own.
    ~Installation() { setAppPath(QString()); }
    QString path(const QString &relative) const { return tree.path(relative); }
};

// The window with its answers scripted.
struct Editor
{
    nv::test::ScriptedPrompts prompts; // its questions, notices and file and colour dialogs
    int sends = 0;
    // One entry for each print request, holding the two sizes in the order received and whether it
    // is landscape.
    QList<std::tuple<int, int, bool>> prints;
    QString printedHtml;
    // The base path of each chart request, in order. A new chart arrives as a bare number under
    // Usuario; an existing one arrives with its .tee extension.
    QStringList chartBases;
    // Takes the place of running the chart dialog: it gets the dialog already built, may fill it
    // in, and returns the result code. By default it cancels. The service reads this member at the
    // moment of the call, so a test can change it after the window is made.
    std::function<int(TdlgGrafico &)> chartRun = [](TdlgGrafico &) { return int(QDialog::Rejected); };
    // Declared last so that it is destroyed first, while the prompts and the records its services
    // write to still exist.
    std::unique_ptr<TfrmMain> window;

    // `recovery`: the answer to "¿Desea recuperarlo?", when the window is to be asked it.
    explicit Editor(Installation &inst, QStringList arguments = {}, const QString &recovery = {})
    {
        // Queued before the window is made, because the recovery question comes up while the
        // window is starting and there is no later moment to answer it.
        if (!recovery.isEmpty())
            prompts.answer(recovery);
        TfrmMain::Services s;
        s.prompts = &prompts;
        // Replaces the wizard with a fixed result: a poster from the Azul theme under the name
        // ~SinNombre.muf in Temp, which the window treats as not yet named. The title has a line
        // break and an accent so that the tests see both survive into the page and the saved file.
        s.RunNewPosterWizard = [&inst](QWidget *) {
            auto p = std::make_unique<TMuralisFile>();
            p->LoadFromTemplate(inst.tree.path() + QStringLiteral("\\TEMAS\\VERTICAL\\Azul\\Azul.mut"),
                                inst.tree.path() + QStringLiteral("\\Temp\\~SinNombre.muf"));
            p->Titulo = QStringLiteral(u"Estudio <br>clínico");
            p->Autores = QStringLiteral(u"A. Núñez");
            return p;
        };
        s.EnviarPoster = [this](QWidget *) { ++sends; };
        // The request is recorded before the dialog runs, so a cancelled chart counts as well.
        // Everything but the dialog's run is the program's own EditChart.
        s.EditChart = [this](const QString &base, QWidget *parent) {
            chartBases << base;
            return EditChart(base, parent, chartRun);
        };
        s.PrintPoster = [this](const QString &html, int w, int h, bool landscape) {
            prints << std::tuple{w, h, landscape};
            printedHtml = html;
        };
        window = std::make_unique<TfrmMain>(s, arguments);
        window->resize(1000, 700);
        window->show();
        // The start page loads asynchronously, so the window is not ready when show() returns.
        // This is an EXPECT because Google Test's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(nv::test::waitUntil([&] { return window->initialized(); }, 20000));
    }
    // A window that goes without being closed leaves no recovery copy for the next test.
    ~Editor() { window->recoverySession()->saved(); }
    QString page(const QString &script) { return pageValue(script).toString(); }
    // Inserts at position 0 of the document. The text goes in as HTML, not as key presses, so
    // markup such as <b> or a whole table works too.
    void type(const QString &text)
    {
        window->editor->MoveCaret(0);
        window->editor->InsertHtml(text);
    }
    // Selects a picture of the page as a click does.
    void selectPicture(const QString &selector)
    {
        // Scrolls first and measures afterwards, since scrolling moves the rectangle. The point is
        // 4 pixels inside the picture's top left corner, clear of its edge. The selector lands
        // between double quotes in the script, so it may use single quotes but not double ones.
        const QVariantMap r = pageValue(QStringLiteral("(function(){ const n = document.querySelector(\"%1\");"
                                                       " n.scrollIntoView(); const b = n.getBoundingClientRect(); return {x: b.x + 4, y: b.y + 4}; })()")
                                            .arg(selector))
                                  .toMap();
        // A failed ASSERT here leaves this helper but not the test that called it.
        ASSERT_TRUE(window->editor->SelectImageAt(
            QPoint(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt())));
        ASSERT_TRUE(window->editor->IsImageSelected());
    }
    // Makes an asynchronous script call look like an ordinary one: the callback stores the value
    // and waitUntil keeps the event loop going until it has. The script runs in the application's
    // own script world, which shares the page's elements but not its script variables.
    QVariant pageValue(const QString &script)
    {
        QVariant result;
        bool done = false;
        window->editor->view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        nv::test::waitUntil([&] { return done; }, 10000);
        return result;
    }
    QString attribute(const QString &selector, const QString &name)
    {
        // String() turns a missing attribute into the text "null", which tells it apart from an
        // attribute that is present but empty. When several elements match, querySelector gives
        // the first.
        return page(QStringLiteral("String(document.querySelector(\"%1\").getAttribute('%2'))").arg(selector, name));
    }
    // Puts the caret inside the first text of an element.
    void caretIn(const QString &selector)
    {
        // Places the caret before the first character. An element without children takes the caret
        // itself, so the helper works on empty elements too.
        pageValue(QStringLiteral("(function(){ const n = document.querySelector(\"%1\"); const r = document.createRange();"
                                 " r.setStart(n.firstChild || n, 0); r.collapse(true); const s = getSelection();"
                                 " s.removeAllRanges(); s.addRange(r); return 1; })()")
                      .arg(selector));
    }
    // Expects the document to be loaded by the time btnNuevoClick returns, which is why callers go
    // straight on to run scripts. If the current poster has unsaved changes, the answer to the
    // save question must be queued beforehand.
    void newPoster()
    {
        window->btnNuevoClick();
        ASSERT_FALSE(window->editor->IsBusy());
    }
};

} // namespace

// Checks the start state from several sides: caption, disabled commands, the lists filled from the
// folders, and the page written to Temp. Then it tries the list actions, which must leave the
// document untouched while no poster is open.
TEST(EditorWindow, StartsOnTheReadOnlyStartPage)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Muralis Hospital Central"));
    EXPECT_EQ(Application::title(), QStringLiteral("Muralis Hospital Central"));
    EXPECT_TRUE(w.editor->BrowseMode());
    EXPECT_EQ(ed.page(QStringLiteral("document.getElementById('t').textContent")), QStringLiteral("Bienvenido"));
    EXPECT_FALSE(w.btnGuardar->isEnabled());
    EXPECT_FALSE(w.btnEnviar->isEnabled());
    EXPECT_FALSE(w.pnlIzquierda->isVisible());
    EXPECT_TRUE(w.btnNuevo->isEnabled());
    // Two rows from one file in Estilos: row 0 stands for the template's own style and row 1 for
    // Verde.css. Other tests pick styles by these positions.
    EXPECT_EQ(w.lstbEstilos->count(), 2);
    EXPECT_EQ(w.thbListFondos->files(), QStringList(AppPath() + QStringLiteral("FONDOS\\papel.jpg")));
    EXPECT_TRUE(QFile::exists(inst.path(QStringLiteral("Temp"))));
    EXPECT_TRUE(inst.tree.read(QStringLiteral("Temp/~muf.htm")).contains("Bienvenido</h1>"));
    // Nothing but the border toggle acts on the start page.
    w.thbListFondosDblClick(AppPath() + QStringLiteral("FONDOS\\papel.jpg"));
    w.lstbEstilosDblClick(1);
    EXPECT_EQ(w.editor->GetBodyBackground(), QString());
    EXPECT_FALSE(w.editor->IsDirty());
}

// Builds the window directly and not through Editor, whose constructor waits for the start to
// finish and would miss the state checked here.
TEST(EditorWindow, TheFirstFrameShowsTheStartState)
{
    Installation inst;
    nv::test::ScriptedPrompts prompts;
    TfrmMain::Services services;
    services.prompts = &prompts;
    TfrmMain w(services);
    w.resize(1000, 700);
    w.show();
    // Before the start page has loaded: nothing to edit, save or send.
    EXPECT_FALSE(w.initialized());
    // isHidden() reports an explicit hide, whereas isVisible() would also be false just because a
    // parent is not shown yet.
    EXPECT_TRUE(w.pnlIzquierda->isHidden());
    EXPECT_FALSE(w.btnGuardar->isEnabled());
    EXPECT_FALSE(w.btnEnviar->isEnabled());
    EXPECT_FALSE(w.lstbEstilos->isEnabled());
    ASSERT_TRUE(nv::test::waitUntil([&] { return w.initialized(); }, 20000));
    EXPECT_TRUE(w.pnlIzquierda->isHidden());
}

// With Nombre=Muralis and Cliente=Hospital Central the caption is "Muralis Hospital Central";
// without the settings file it is expected to be a single blank, not an empty string.
TEST(EditorWindow, WithoutCustomerSettingsTheCaptionIsABlank)
{
    Installation inst(false);
    Editor ed(inst);
    EXPECT_EQ(ed.window->windowTitle(), QStringLiteral(" "));
}

// Follows one poster from the wizard to its first save: the page is filled, styles and backgrounds
// are chosen by keyboard, and the container is read back from disk at the end.
TEST(EditorWindow, NewPosterSaveAsStylesAndBackgrounds)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    EXPECT_FALSE(w.editor->BrowseMode());
    EXPECT_TRUE(w.pnlIzquierda->isVisible());
    EXPECT_EQ(ed.page(QStringLiteral("document.getElementById('titulo').innerHTML")), QStringLiteral(u"Estudio <br>clínico"));
    // The template's pictures now point into its folder and show.
    EXPECT_TRUE(ed.page(QStringLiteral("document.getElementById('logo').getAttribute('src')"))
                    .endsWith(QStringLiteral("VERTICAL\\Azul\\logo.bmp")));
    // The src attribute alone would not show that the path leads anywhere; a natural width of 32
    // does, because it is the width of the file written by the installation.
    EXPECT_TRUE(nv::test::waitUntil(
        [&] { return ed.page(QStringLiteral("String(document.getElementById('logo').naturalWidth)")) == u"32"; }, 10000));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" [~SinNombre.muf]")));

    // A style combination, then the template's own again; reloading keeps the change counted.
    // By keyboard, as by a double click: Return on the chosen row.
    w.lstbEstilos->setCurrentRow(1);
    // A widget gets keyboard focus only in the active window, so the window is activated before
    // the list is focused and the key is sent.
    QApplication::setActiveWindow(&w);
    w.lstbEstilos->setFocus();
    ASSERT_TRUE(nv::test::waitUntil([&] { return w.lstbEstilos->hasFocus(); }));
    QTest::keyClick(w.lstbEstilos, Qt::Key_Return);
    EXPECT_TRUE(w.editor->IsDirty());
    EXPECT_EQ(w.Poster->Settings.CssPath(), AppPath() + QStringLiteral("ESTILOS\\Verde.css"));
    EXPECT_TRUE(w.editor->GetDocumentHtml().contains(QStringLiteral("ESTILOS\\Verde.css")));
    // Row 0 brings back the template's own sheet, which is also the one expected in the saved file
    // below.
    w.lstbEstilosDblClick(0);
    EXPECT_TRUE(w.editor->GetDocumentHtml().contains(w.Poster->Settings.TemplatePath() + QStringLiteral("estilo.css")));

    // A picture background, then a colour replaces it.
    const int papel = int(w.thbListFondos->files().indexOf(AppPath() + QStringLiteral("FONDOS\\papel.jpg")));
    // Stops the test here if the picture is not listed, since the next lines use the index to
    // fetch the item.
    ASSERT_GE(papel, 0);
    EXPECT_EQ(w.thbListFondos->item(papel)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("papel"));
    w.thbListFondos->setCurrentRow(papel);
    w.thbListFondos->setFocus();
    ASSERT_TRUE(nv::test::waitUntil([&] { return w.thbListFondos->hasFocus(); }));
    QTest::keyClick(w.thbListFondos, Qt::Key_Return);
    EXPECT_EQ(w.editor->GetBodyBackground(), AppPath() + QStringLiteral("FONDOS\\papel.jpg"));
    w.editor->SetBackgroundColor(QColor(250, 250, 200));
    w.MenuItemBackgroundClearClick();
    EXPECT_EQ(w.editor->GetBodyBackground(), QString());

    // "Guardar" on an unnamed poster asks where; then the caption names the file.
    ed.type(QStringLiteral("<b>Nuevo</b>"));
    EXPECT_TRUE(w.editor->IsDirty());
    // Called directly so that the status text reflects the insertion just made before it is read.
    w.UpdateControls();
    EXPECT_EQ(w.statusModificado->text(), QStringLiteral("Modificado"));
    ed.prompts.answerFile(inst.path(QStringLiteral("mio.muf")));
    w.Guardar1Click();
    // An ASSERT, because the next line takes the first element and the list must not be empty.
    ASSERT_EQ(ed.prompts.files.size(), 1);
    EXPECT_TRUE(ed.prompts.files.first().save);
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" [mio.muf]")));
    EXPECT_FALSE(w.editor->IsDirty()); // saved: nothing to ask about
    // A fresh object reads the file, so these checks see what was written and not what the window
    // still holds in memory.
    TMuralisFile saved;
    saved.LoadFromFile(inst.path(QStringLiteral("mio.muf")));
    EXPECT_TRUE(saved.HtmlEditor.contains(QStringLiteral("<b>Nuevo</b>")));
    EXPECT_EQ(saved.Titulo, QStringLiteral(u"Estudio <br>clínico"));
    EXPECT_EQ(saved.Settings.CssPath(), w.Poster->Settings.TemplatePath() + QStringLiteral("estilo.css"));
}

// Four different kinds of change must share one undo history, in the order they were made. The
// poster's CssPath lives outside the page, so the test also checks that it follows the page's link
// back and forth.
TEST(EditorWindow, StylesBackgroundsAndColoursAreUndoneInTurnWithTyping)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    const QString own = w.Poster->Settings.CssPath();
    const QString green = AppPath() + QStringLiteral("ESTILOS\\Verde.css");
    const QString paper = AppPath() + QStringLiteral("FONDOS\\papel.jpg");
    // Condenses the state into one line: style link, background picture, background colour and
    // text, divided by bars. JavaScript's join writes null as nothing, so an absent attribute
    // leaves an empty place, as in "...Verde.css||#fafac8|Uno Texto".
    const auto look = [&] {
        return ed.page(QStringLiteral("[document.querySelector('link').getAttribute('href'), document.body.getAttribute('background'),"
                                      " document.body.getAttribute('bgcolor'), document.getElementById('texto').textContent].join('|')"));
    };
    const QString start = look();
    const QString startHtml = w.editor->GetDocumentHtml();
    w.lstbEstilosDblClick(1);                     // a style combination, without a reload
    ed.caretIn(QStringLiteral("#texto"));
    w.editor->InsertHtml(QStringLiteral("Uno "));  // typing
    w.thbListFondosDblClick(paper);                // a background picture
    ed.prompts.answerColor(QColor(250, 250, 200));
    w.menuItemBackgroundColorClick();              // a colour, which takes the picture away
    const QString end = look();
    // The colour 250, 250, 200 is fafac8 in hexadecimal. The place for the picture is empty
    // because choosing a colour removed it.
    EXPECT_EQ(end, QStringLiteral("%1||#fafac8|Uno Texto").arg(green)) << qPrintable(end);
    EXPECT_EQ(w.Poster->Settings.CssPath(), green);
    EXPECT_FALSE(w.editor->GetDocumentHtml().contains(QStringLiteral("data-nv")));

    // Back step by step, each change in its turn; the poster's style sheet follows its link.
    const QStringList expected = {
        QStringLiteral("%1|%2||Uno Texto").arg(green, paper),
        QStringLiteral("%1|||Uno Texto").arg(green),
        QStringLiteral("%1|||Texto").arg(green),
        start,
    };
    // Four changes, four undos. The first one takes away the colour and brings the picture back in
    // the same step, so replacing the picture by a colour counts as one change. The page is polled
    // because its update can come after Undo() returns.
    for (const QString &want : expected) {
        w.editor->Undo();
        EXPECT_TRUE(nv::test::waitUntil([&] { return look() == want; }, 5000)) << qPrintable(look() + QStringLiteral(" / ") + want);
    }
    // Undoing the style change must also reset the poster's path; otherwise page and poster would
    // name different style sheets.
    EXPECT_EQ(w.Poster->Settings.CssPath(), own);
    EXPECT_EQ(w.editor->GetDocumentHtml(), startHtml); // nothing of the marks stays behind
    // And forward again.
    for (int i = 0; i < 4; ++i)
        w.editor->Redo();
    EXPECT_TRUE(nv::test::waitUntil([&] { return look() == end; }, 5000)) << qPrintable(look());
    EXPECT_EQ(w.Poster->Settings.CssPath(), green);

    // Typing over everything takes the hidden marks away, never the changes they stand for.
    ed.pageValue(QStringLiteral("document.execCommand('selectAll')"));
    // The selection covers the whole body, so the insertion replaces it. The new paragraph keeps
    // the id texto because look() needs it; style and colour have to remain as they were.
    w.editor->InsertHtml(QStringLiteral("<p id=\"texto\">Todo nuevo</p>"));
    EXPECT_TRUE(nv::test::waitUntil([&] { return look() == QStringLiteral("%1||#fafac8|Todo nuevo").arg(green); }, 5000))
        << qPrintable(look());
}

// Goes through the three answers to the save question. "Cancelar", or "Sí" followed by a cancelled
// file dialog, must keep the poster; "Sí" on a named poster writes it; "No" lets the window close
// with the file as it was.
TEST(EditorWindow, QuestionsBeforeLosingChanges)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    ed.prompts.answerFile(inst.path(QStringLiteral("p.muf")));
    // Gives the poster a chosen name, so that answering "Sí" further down saves without opening a
    // file dialog.
    w.SaveAsDialog();
    const QByteArray onDisk = inst.tree.read(QStringLiteral("p.muf"));
    ed.type(QStringLiteral("cambio"));

    // "Cancelar" keeps the window; "Sí" with the save dialog cancelled keeps it too.
    ed.prompts.answer(QStringLiteral("Cancelar"));
    EXPECT_FALSE(w.close());
    // A poster with a chosen name saves in place.
    ed.prompts.answer(QStringLiteral(u"Sí"));
    ed.type(QStringLiteral("otro"));
    EXPECT_TRUE(w.QuerySave());
    EXPECT_NE(inst.tree.read(QStringLiteral("p.muf")), onDisk);

    // An unnamed poster: "Sí", then the dialog cancelled, stops the new poster.
    ed.newPoster();
    ed.type(QStringLiteral("sin guardar"));
    ed.prompts.answerFile(QString()); // the save dialog cancelled
    ed.prompts.answer(QStringLiteral(u"Sí"));
    // Kept as a plain pointer to compare identity: the same address afterwards means the open
    // poster was not replaced.
    const TMuralisFile *before = w.Poster.get();
    w.btnNuevoClick();
    EXPECT_EQ(w.Poster.get(), before);
    EXPECT_TRUE(w.editor->IsDirty());

    // "No" closes without writing.
    ed.prompts.answer(QStringLiteral("No"));
    // The bytes before closing, compared afterwards to show that "No" wrote nothing into the
    // unnamed poster's file either.
    const QByteArray unnamed = inst.tree.read(QStringLiteral("Temp/~SinNombre.muf"));
    EXPECT_TRUE(w.close());
    EXPECT_EQ(inst.tree.read(QStringLiteral("Temp/~SinNombre.muf")), unnamed);
    EXPECT_TRUE(ed.prompts.questions.last().startsWith(QStringLiteral(u"¿Desea guardar los cambios del póster ~SinNombre.muf?")));
}

// Runs each action that saves while the poster's folder is read-only. Every one has to report
// exactly one error and leave the window, the poster object, the unsaved text and the file on disk
// as they were.
TEST(EditorWindow, AFailedSaveKeepsTheWindowThePosterAndItsChanges)
{
    Installation inst;
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QStringList errors;
    // Collects the messages that would otherwise come up in an error box, so the test can count
    // them and read their text.
    app->setErrorBox([&](const QString &, const QString &m) { errors << m; });
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    ed.prompts.answerFile(inst.path(QStringLiteral("carpeta/p.muf")));
    inst.tree.mkdir(QStringLiteral("carpeta"));
    // The poster gets a folder of its own, so that this folder can be made read-only while the
    // rest of the installation stays writable.
    ASSERT_TRUE(w.SaveAsDialog());
    const QByteArray onDisk = inst.tree.read(QStringLiteral("carpeta/p.muf"));
    ed.type(QStringLiteral("cambio valioso"));

    // Every way that asks to save first, answered "Sí", with the poster's folder unwritable.
    const struct
    {
        const char *name;
        std::function<bool()> run; // whether the window is still there with the poster
        bool asks = true;          // whether it asks to save first ("Guardar" only saves)
    } ways[] = {
        {"close", [&] { return !w.close(); }},
        {"new", [&] { const auto *p = w.Poster.get(); w.btnNuevoClick(); return w.Poster.get() == p; }},
        {"open",
         [&] {
             const auto *p = w.Poster.get();
             ed.prompts.answerFile(inst.path(QStringLiteral("carpeta/p.muf"))); // chosen before the question
             w.btnAbrirClick();
             return w.Poster.get() == p;
         }},
        {"send", [&] { w.btnEnviarClick(); return ed.sends == 0; }},
        {"save", [&] { w.Guardar1Click(); return true; }, false},
    };
    {
        // Lives until the end of this block; the saves after it count on the folder being writable
        // again.
        nv::test::WriteProtected locked(inst.path(QStringLiteral("carpeta")));
        if (!locked.active())
            GTEST_SKIP() << "cannot make a folder read-only here";
        for (const auto &way : ways) {
            // Emptied on every round, so that the count of one below belongs to this action alone.
            errors.clear();
            if (way.asks)
                ed.prompts.answer(QStringLiteral(u"Sí"));
            EXPECT_TRUE(way.run()) << way.name;
            ASSERT_EQ(errors.size(), 1) << way.name;
            EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Error en el archivo %1: ")
                                                      .arg(inst.path(QStringLiteral("carpeta/p.muf")))))
                << qPrintable(errors.first());
            // The message names the temporary file as what could not be created, so the save fails
            // before the container itself is touched. The byte comparison after the block confirms
            // that.
            EXPECT_TRUE(errors.first().contains(QStringLiteral(u"no se puede crear el archivo temporal")))
                << qPrintable(errors.first());
            EXPECT_TRUE(w.isVisible()) << way.name;
            EXPECT_TRUE(w.editor->IsDirty()) << way.name;
            EXPECT_EQ(w.statusModificado->text(), QStringLiteral("Modificado")) << way.name;
            EXPECT_TRUE(ed.page(QStringLiteral("document.body.textContent")).contains(QStringLiteral("cambio valioso")));
        }
        // "Sí" with a save-as into an unwritable folder keeps the window and its binding too.
        errors.clear();
        ed.prompts.answerFile(inst.path(QStringLiteral("carpeta/otro.muf")));
        EXPECT_FALSE(w.SaveAsDialog());
        EXPECT_EQ(errors.size(), 1);
        // The failed save-as must not move the poster to otro.muf; otherwise the next "Guardar"
        // would go to a file that was never written.
        EXPECT_EQ(w.Poster->FileName(), inst.path(QStringLiteral("carpeta/p.muf")));
        EXPECT_TRUE(w.editor->IsDirty());
    }
    EXPECT_EQ(inst.tree.read(QStringLiteral("carpeta/p.muf")), onDisk);
    // Once the folder can be written again, closing with "Sí" saves the change and closes.
    errors.clear();
    // The same poster and the same change as in the failed attempts: a failure must not stop a
    // later save from working.
    ed.prompts.answer(QStringLiteral(u"Sí"));
    EXPECT_TRUE(w.close());
    app->setErrorBox({});
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
    TMuralisFile saved;
    saved.LoadFromFile(inst.path(QStringLiteral("carpeta/p.muf")));
    EXPECT_TRUE(saved.HtmlEditor.contains(QStringLiteral("cambio valioso")));
}

TEST(EditorWindow, OpenSendAndPrint)
{
    Installation inst;
    // The window is given this name with the extension as MuF, which is not how the disk has it,
    // so the start must both recognise the extension and find the file whatever the case.
    const QString file = inst.path(QStringLiteral("guardado.muf"));
    {
        // The inner block ends the object's life before the window opens the same file.
        TMuralisFile p;
        p.LoadFromTemplate(inst.path(QStringLiteral("TEMAS/VERTICAL/Azul/Azul.mut")), file);
        p.HtmlEditor = QStringLiteral("<html><body><p id='x'>Guardado</p></body></html>");
        p.Save();
    }
    // A first argument naming a container (".MuF", any case) opens it at start.
    Editor ed(inst, {file.left(file.size() - 3) + QStringLiteral("MuF")});
    TfrmMain &w = *ed.window;
    EXPECT_FALSE(w.editor->BrowseMode());
    EXPECT_EQ(ed.page(QStringLiteral("document.getElementById('x').textContent")), QStringLiteral("Guardado"));

    // Sending an unchanged saved poster: no question, a copy for the package.
    w.btnEnviarClick();
    // Nothing has changed since the file was opened, so sending goes ahead without the save
    // question that SendingAndClosingWithChanges meets.
    EXPECT_TRUE(ed.prompts.questions.isEmpty());
    EXPECT_EQ(ed.sends, 1);
    EXPECT_TRUE(QFile::exists(inst.path(QStringLiteral("Temp/MUF_ENVIO.ZIP"))));

    w.btnImprimirClick();
    EXPECT_EQ(ed.prints.last(), std::tuple(1140, 810, false));
    // Changes the setting on the open poster; the next print has to use it without saving or
    // reloading first.
    w.Poster->Settings.setFormato(1);
    w.btnImprimirClick();
    EXPECT_EQ(ed.prints.last(), std::tuple(810, 1140, true));

    // A file that is not a container: an error, and the poster and document stay.
    const QString bad = inst.tree.write(QStringLiteral("roto.muf"), "no es un zip");
    ed.prompts.answerFile(bad);
    const TMuralisFile *before = w.Poster.get();
    // Called directly, the handler lets the Error out to the test. The checks below show that the
    // container is read before the open poster is given up.
    EXPECT_THROW(w.btnAbrirClick(), Error);
    EXPECT_EQ(w.Poster.get(), before);
    EXPECT_EQ(ed.page(QStringLiteral("document.getElementById('x').textContent")), QStringLiteral("Guardado"));
}

TEST(EditorWindow, OpensAContainerWrittenElsewhere)
{
    // Entries in another order, a longer settings record, charts: as another writer leaves them.
    Installation inst;
    // Six bytes more than the program's own settings record: the reader has to accept the extra
    // tail and not insist on the exact length.
    QByteArray settings = TPosterSettings().bytes() + QByteArray(6, 'x');
    const QString file = inst.tree.write(
        QStringLiteral("ajeno.muf"),
        nv::test::buildZip({{"3.png", "\x89PNG grafico", true},
                            {"mufHtmlEditor.txt", "<html><body><p id='x'>Ajeno \xF1</p></body></html>", true},
                            {"mufAutores.txt", "B. Ruiz"},
                            {"3.tee", "serie"},
                            {"mufTitulo.txt", "Otro"},
                            {"mufHtmlTemplate.txt", "<html></html>"},
                            {"mufSettings", settings, true}}));
    Editor ed(inst);
    ed.prompts.answerFile(file);
    ed.window->btnAbrirClick();
    // The container holds the text in a single-byte encoding, where F1 is ñ; read as UTF-8 that
    // lone byte would not give the letter.
    EXPECT_EQ(ed.page(QStringLiteral("document.getElementById('x').textContent")), QStringLiteral(u"Ajeno ñ"));
    EXPECT_EQ(ed.window->Poster->Autores, QStringLiteral("B. Ruiz"));
    // Opening a container also unpacks its charts into Usuario, byte for byte, where a later
    // double click on the chart looks for them.
    EXPECT_EQ(inst.tree.read(QStringLiteral("Usuario/3.tee")), QByteArray("serie"));
    EXPECT_EQ(inst.tree.read(QStringLiteral("Usuario/3.png")), QByteArray("\x89PNG grafico"));
}

// Even when the start cannot finish, initialized() has to become true, because the Editor
// constructor waits for it. The window then has no poster, so it must close without asking about
// changes.
TEST(EditorWindow, AStartThatStopsEarlyLeavesAReadOnlyWindowThatCloses)
{
    Installation inst;
    QFile::remove(inst.path(QStringLiteral("DAT/BTN_ACERCA.BMP")));
    Editor ed(inst);
    EXPECT_TRUE(ed.window->editor->BrowseMode());
    // No poster exists in this state, so code that can run in it must not assume that one does.
    EXPECT_EQ(ed.window->Poster, nullptr);
    EXPECT_FALSE(ed.window->btnGuardar->isEnabled());
    EXPECT_TRUE(ed.window->close());
    EXPECT_TRUE(ed.prompts.questions.isEmpty());
}

TEST(EditorWindow, ABrokenContainerAsArgumentIsReportedAndTheStartPageStays)
{
    Installation inst;
    const QString bad = inst.tree.write(QStringLiteral("roto.muf"), "no es un zip");
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QStringList errors;
    // Set before the Editor is made, because the argument is opened during the start and its error
    // is raised there.
    app->setErrorBox([&](const QString &, const QString &m) { errors << m; });
    Editor ed(inst, {bad});
    // The application object outlives the test and the lambda refers to a local list, so the box
    // is put back before that list goes away.
    app->setErrorBox({});
    ASSERT_EQ(errors.size(), 1);
    // In Spanish, naming the file with native separators.
    EXPECT_EQ(errors.first(), QStringLiteral("Error en el archivo %1: no es un archivo ZIP").arg(bad)) << qPrintable(errors.first());
    EXPECT_TRUE(ed.window->editor->BrowseMode());
    EXPECT_EQ(ed.page(QStringLiteral("document.getElementById('t').textContent")), QStringLiteral("Bienvenido"));
}

// Sending copies the saved file, so changes have to be saved first. "No" therefore stops the send
// here, unlike at closing, where it discards the changes.
TEST(EditorWindow, SendingAndClosingWithChanges)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    ed.prompts.answerFile(inst.path(QStringLiteral("p.muf")));
    w.SaveAsDialog();
    const QString package = inst.path(QStringLiteral("Temp/MUF_ENVIO.ZIP"));

    // "No" to the save question stops the send.
    ed.type(QStringLiteral("uno"));
    ed.prompts.answer(QStringLiteral("No"));
    w.btnEnviarClick();
    EXPECT_EQ(ed.sends, 0);
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_EQ(ed.prompts.questions.last(), QStringLiteral(u"Es necesario guardar los cambios antes de continuar. ¿Desea hacerlo?"));

    // "Sí" saves in place, copies and opens the send dialog.
    ed.prompts.answer(QStringLiteral(u"Sí"));
    w.btnEnviarClick();
    EXPECT_EQ(ed.sends, 1);
    TMuralisFile sent;
    // The package is itself a poster container, so it can be opened like any other. Finding "uno"
    // in it shows that the copy was made after the save and not before.
    sent.LoadFromFile(package);
    EXPECT_TRUE(sent.HtmlEditor.contains(QStringLiteral("uno")));

    // Closing with changes: "Sí" saves the named poster and closes.
    ed.type(QStringLiteral("dos"));
    ed.prompts.answer(QStringLiteral(u"Sí"));
    EXPECT_TRUE(w.close());
    TMuralisFile saved;
    saved.LoadFromFile(inst.path(QStringLiteral("p.muf")));
    EXPECT_TRUE(saved.HtmlEditor.contains(QStringLiteral("dos")));
}

// The file does exist, so it is its extension that keeps it from being opened.
TEST(EditorWindow, ArgumentsWithoutMufAreIgnored)
{
    Installation inst;
    Editor ed(inst, {inst.path(QStringLiteral("DAT/inicio.htm"))});
    EXPECT_TRUE(ed.window->editor->BrowseMode());
}

TEST(EditorWindow, AccordionGivesTheOpenPanelTheRest)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    // A click anywhere along the side bar opens the channel, which stays open.
    auto *bar = w.pnlDerecho->findChild<QPushButton *>(QStringLiteral("barraLateral"));
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->height(), w.pnlDerecho->height() / 2);
    // Clicks near the top and not in the middle, to show that the bar reacts along its length.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_TRUE(w.pnlDerecho->isOpen());
    EXPECT_EQ(w.pnlDerecho->width(), 174);
    w.pnlFondos->popOpen();
    EXPECT_FALSE(w.pnlEstilos->isOpen());
    const int n = 4, h = TCollapsiblePanel::closedHeight();
    // The open panel gets what is left after four closed bars and a gap of two pixels for each.
    // With a client height of 600 and a bar height of 20, for example, that is 600 - 80 - 8 = 512.
    EXPECT_EQ(w.pnlFondos->height(), w.pnlDerecho->clientHeight() - n * h - 2 * n);
    EXPECT_EQ(w.pnlEstilos->height(), h);
}

// Does by keyboard what the accordion test does by mouse. The checked state of a panel's bar has
// to follow whether the panel is open, because assistive tools read that state.
TEST(EditorWindow, TheDesignPanelsOpenByReturnAndSayWhetherTheyAreOpen)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    QApplication::setActiveWindow(&w);
    auto *bar = w.pnlDerecho->findChild<QPushButton *>(QStringLiteral("barraLateral"));
    ASSERT_NE(bar, nullptr);
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Return);
    EXPECT_TRUE(w.pnlDerecho->isOpen());
    // Each panel's bar is a toggle a screen reader hears as pressed or not: open or closed.
    auto *fondos = w.pnlFondos->findChild<QPushButton *>();
    ASSERT_NE(fondos, nullptr);
    EXPECT_TRUE(fondos->isCheckable());
    EXPECT_FALSE(fondos->isChecked());
    fondos->setFocus();
    QTest::keyClick(fondos, Qt::Key_Return);
    EXPECT_TRUE(w.pnlFondos->isOpen());
    EXPECT_TRUE(fondos->isChecked());
    EXPECT_FALSE(w.pnlEstilos->findChild<QPushButton *>()->isChecked());
}

// Takes one picture through insertion, replacement from the clip art list, replacement by another
// shape and replacement by double click. Its id and name must survive all of them, since the chart
// functions recognise a picture by those attributes.
TEST(EditorWindow, PicturesAreInsertedReplacedAndKeepTheirIdAndName)
{
    Installation inst;
    // Both pictures are written before the window is made, so that the clip art list filled at the
    // start includes the first.
    picture(inst.tree, QStringLiteral("CLIPART/corazon.jpg"), "JPG");
    picture(inst.tree, QStringLiteral("fotos/otra.png"), "PNG");
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    const QString clipart = AppPath() + QStringLiteral("CLIPART\\corazon.jpg");
    EXPECT_EQ(w.thbListCliparts->files(), QStringList(clipart));
    // Nothing on the start page.
    w.thbListClipartsDblClick(clipart);
    EXPECT_FALSE(w.editor->GetDocumentHtml().contains(QStringLiteral("corazon")));

    ed.newPoster();
    ed.caretIn(QStringLiteral("#texto"));
    ed.prompts.answerFile(QString()); // cancelled
    w.mnuInsertarImagenClick();
    EXPECT_FALSE(w.editor->GetDocumentHtml().contains(QStringLiteral("imagen_tabla")));
    const QString other = inst.path(QStringLiteral("fotos/otra.png"));
    ed.prompts.answerFile(other);
    w.btnImagen->Click();
    EXPECT_EQ(ed.attribute(QStringLiteral("img.imagen_tabla"), QStringLiteral("src")), other);
    EXPECT_EQ(ed.attribute(QStringLiteral("img.imagen_tabla"), QStringLiteral("width")), QStringLiteral("200"));
    // The picture loads on its own time: waited for, not assumed.
    EXPECT_TRUE(nv::test::waitUntil(
        [&] { return ed.page(QStringLiteral("String(document.querySelector('img.imagen_tabla').naturalWidth)")) == u"32"; },
        10000));
    // Its height comes from its own proportions, not a square.
    {
        const QString wide = inst.path(QStringLiteral("fotos/ancha.png"));
        ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(wide, "PNG"));
        ed.prompts.answerFile(wide);
        w.btnImagen->Click();
        // A 64 by 48 picture inserted 200 wide becomes 200 * 48 / 64 = 150 high.
        EXPECT_EQ(ed.page(QStringLiteral("String(document.querySelector('img[src$=\"ancha.png\"]').getAttribute('height'))")),
                  QStringLiteral("150"));
        // Takes the second picture out again, so that img.imagen_tabla matches a single element in
        // the checks that follow.
        w.editor->Undo();
    }

    // A selected picture is replaced: its id and name stay.
    w.editor->SetDocumentHtml(w.editor->GetDocumentHtml().replace(
        QStringLiteral("class=\"imagen_tabla\""), QStringLiteral("class=\"imagen_tabla\" id=\"foto1\" name=\"uno\"")));
    // Setting the document reloads the page, so the picture must not be looked for until the new
    // page is there.
    w.editor->waitUntilLoaded();
    ed.selectPicture(QStringLiteral("#foto1"));
    w.thbListClipartsDblClick(clipart);
    EXPECT_EQ(ed.attribute(QStringLiteral("img.imagen_tabla"), QStringLiteral("src")), clipart);
    EXPECT_EQ(ed.attribute(QStringLiteral("img.imagen_tabla"), QStringLiteral("id")), QStringLiteral("foto1"));
    EXPECT_EQ(ed.attribute(QStringLiteral("img.imagen_tabla"), QStringLiteral("name")), QStringLiteral("uno"));
    EXPECT_EQ(ed.page(QStringLiteral("String(document.querySelectorAll('img.imagen_tabla').length)")), QStringLiteral("1"));
    // A picture of other proportions in its place keeps the width and takes its own height.
    {
        const QString tall = inst.path(QStringLiteral("fotos/alta.png"));
        ASSERT_TRUE(QImage(20, 40, QImage::Format_RGB32).save(tall, "PNG"));
        ed.selectPicture(QStringLiteral("#foto1"));
        // An empty id and name mean "keep what the picture has", which is why #foto1 still finds
        // it. The new height is 200 * 40 / 20 = 400.
        w.ReplaceSelectedImage(tall, QString(), QString());
        EXPECT_EQ(ed.attribute(QStringLiteral("#foto1"), QStringLiteral("width")), QStringLiteral("200"));
        EXPECT_EQ(ed.attribute(QStringLiteral("#foto1"), QStringLiteral("height")), QStringLiteral("400"));
    }
    // Double-clicking a picture offers the picture dialog, which replaces it.
    ed.selectPicture(QStringLiteral("#foto1"));
    ed.prompts.answerFile(other);
    w.editorDblClick();
    EXPECT_EQ(ed.attribute(QStringLiteral("#foto1"), QStringLiteral("src")), other);
    EXPECT_TRUE(w.editor->IsDirty());
    // A picture rewritten under the same name shows its new content once replaced.
    QImage(64, 48, QImage::Format_RGB32).save(other, "PNG");
    ed.selectPicture(QStringLiteral("#foto1"));
    w.ReplaceSelectedImage(other, QString(), QString());
    // The path has not changed, only the file behind it. A width of 64 shows the new picture; 32
    // would mean the page still shows the one it had loaded earlier.
    EXPECT_TRUE(nv::test::waitUntil(
        [&] { return ed.page(QStringLiteral("String(document.querySelector('#foto1').naturalWidth)")) == u"64"; }, 10000));
}

// A poster carries copies of its pictures in the container. The test takes away the original file
// and expects the copy to serve both the screen and the printer, while the page keeps the original
// path.
TEST(EditorWindow, PicturesTravelWithThePosterAndMissingOnesAreNamed)
{
    Installation inst;
    // Outside the installation, so the photo cannot be found through any of the program's own
    // folders.
    nv::test::TempTree elsewhere;
    picture(elsewhere, QStringLiteral("fotos/viaje.png"), "PNG");
    const QString photo = elsewhere.path(QStringLiteral("fotos/viaje.png"));
    const QString saved = elsewhere.path(QStringLiteral("poster.muf"));
    {
        Editor ed(inst);
        ed.newPoster();
        ed.caretIn(QStringLiteral("#texto"));
        ed.prompts.answerFile(photo).answerFile(photo);
        ed.window->btnImagen->Click();
        ed.window->btnImagen->Click(); // shown twice, kept once
        ed.prompts.answerFile(saved);
        ed.window->SaveAsDialog();
    }
    // The theme's logo and the photo, each once.
    const QString index = QString::fromUtf8(ZipArchive(saved, ZipArchive::Mode::Read).read(QStringLiteral("mufImagenes.txt")));
    EXPECT_EQ(index.count(QStringLiteral("viaje.png")), 1) << index.toStdString();
    // One line for each picture: the theme's logo and the photo. The second insertion of the photo
    // must not add a third.
    EXPECT_EQ(index.count(u'\n'), 2) << index.toStdString();

    // Tidied into another folder, the picture's file gone: shown, printed from the poster's copy.
    const QString moved = inst.path(QStringLiteral("recibido.muf"));
    ASSERT_TRUE(QFile::copy(saved, moved));
    // With the original deleted, the width of 32 checked below can come only from the copy inside
    // the container.
    ASSERT_TRUE(QFile::remove(photo));
    Editor ed(inst);
    ed.prompts.answerFile(moved);
    ed.window->btnAbrirClick();
    EXPECT_TRUE(nv::test::waitUntil(
        [&] { return ed.page(QStringLiteral("String(document.querySelector('img.imagen_tabla').naturalWidth)")) == u"32"; },
        10000));
    EXPECT_EQ(ed.attribute(QStringLiteral("img.imagen_tabla"), QStringLiteral("src")), photo); // its path stays
    EXPECT_TRUE(ed.prompts.notices.isEmpty());
    ed.window->btnImprimirClick();
    // The printed page has to name a file that exists, so the dead path must be gone and another
    // one ending in the same file name must stand in its place.
    EXPECT_FALSE(ed.printedHtml.contains(photo));
    EXPECT_TRUE(ed.printedHtml.contains(QStringLiteral("/viaje.png")));

    // A poster from elsewhere with neither the file nor a copy says which pictures are missing.
    const QString foreign = inst.tree.write(
        QStringLiteral("ajeno.muf"),
        nv::test::buildZip({{"mufSettings", TPosterSettings().bytes()},
                            {"mufTitulo.txt", "Otro"},
                            {"mufAutores.txt", "B. Ruiz"},
                            {"mufHtmlTemplate.txt", "<html></html>"},
                            {"mufHtmlEditor.txt", "<html><body><img src=\"C:\\Fotos\\rayos.jpg\"></body></html>"}}));
    ed.prompts.answerFile(foreign);
    ed.window->btnAbrirClick();
    ASSERT_EQ(ed.prompts.notices.size(), 1);
    EXPECT_TRUE(ed.prompts.notices.first().contains(QStringLiteral("rayos.jpg"))) << ed.prompts.notices.first().toStdString();
}

// A page of Formato 0 is 810 wide and 1140 high. The test puts content below that height and
// checks the mark, the list of what falls outside, and the question asked before printing.
TEST(EditorWindow, ThePosterIsShownOnItsPageAndWhatRunsPastItIsNamedBeforePrinting)
{
    Installation inst;
    Editor ed(inst);
    ed.newPoster();
    TfrmMain &w = *ed.window;
    // Laid out at the printed page's width, whatever the window's; its end drawn, not in the poster.
    EXPECT_EQ(ed.page(QStringLiteral("String(document.documentElement.getBoundingClientRect().width)")), QStringLiteral("810"));
    // Gives the mark's text and its position, such as "Fin de la página@1140px", or an empty
    // string while there is no mark; the waits below can therefore poll it safely at any moment.
    const auto mark = [&] {
        return ed.page(QStringLiteral("(function(){ const m = document.querySelector('[data-nv-ui=page]');"
                                      " return m ? m.textContent + '@' + m.style.top : ''; })()"));
    };
    EXPECT_TRUE(nv::test::waitUntil([&] { return mark() == u"Fin de la página@1140px"; }, 10000)) << qPrintable(mark());
    EXPECT_TRUE(w.editor->TextsBeyondPage().isEmpty());
    w.btnImprimirClick();
    EXPECT_TRUE(ed.prompts.questions.isEmpty());
    EXPECT_EQ(ed.prints.size(), 1);

    ed.caretIn(QStringLiteral("#texto"));
    // The block of 1200 pixels is taller than the 1140 of the page, so the heading and the picture
    // after it are sure to lie outside, whatever stands above them.
    w.editor->InsertHtml(QStringLiteral("<div style=\"height:1200px\">Resultados</div><h2>Conclusiones</h2>"
                                        "<img src=\"%1\">").arg(w.Poster->Settings.TemplatePath() + QStringLiteral("logo.bmp")));
    EXPECT_TRUE(nv::test::waitUntil([&] { return mark().startsWith(QStringLiteral(u"Fuera de la página")); }, 10000));
    // The mark is an element of the displayed page, so it has to be filtered out of the document's
    // HTML or it would be saved with the poster.
    EXPECT_FALSE(w.editor->GetDocumentHtml().contains(QStringLiteral(u"Fuera de la página")));
    EXPECT_TRUE(w.editor->TextsBeyondPage().contains(QStringLiteral("Conclusiones")));
    // A picture has no text to quote, so it is listed by its file name.
    EXPECT_TRUE(w.editor->TextsBeyondPage().contains(QStringLiteral("la imagen logo.bmp"))) << qPrintable(w.editor->TextsBeyondPage().join(u'|'));
    // Printing says what it would cut: "No" prints nothing, "Sí" prints.
    ed.prompts.answer(QStringLiteral("No"));
    w.btnImprimirClick();
    ASSERT_EQ(ed.prompts.questions.size(), 1);
    EXPECT_TRUE(ed.prompts.questions.first().contains(QStringLiteral(u"«Conclusiones»"))) << qPrintable(ed.prompts.questions.first());
    EXPECT_EQ(ed.prints.size(), 1);
    ed.prompts.answer(QStringLiteral(u"Sí"));
    w.btnImprimirClick();
    EXPECT_EQ(ed.prints.size(), 2);
    // Undone, the mark goes back to the page's end.
    w.editor->Undo();
    EXPECT_TRUE(nv::test::waitUntil([&] { return mark() == u"Fin de la página@1140px"; }, 10000)) << qPrintable(mark());
}

// Checks which attributes ReplaceSelectedImage rewrites, adds or leaves alone, depending on what
// the tag already has and on whether an id and a name are given.
TEST(EditorWindow, ReplacingBySourceArithmetic)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    struct Case
    {
        // The tag to start from, then the id and name handed to ReplaceSelectedImage; an empty
        // string asks for no change.
        const char *markup, *id, *name;
        // The attributes expected afterwards. The text "null" means that the attribute is absent.
        const char *wantSrc, *wantId, *wantName;
    };
    // In turn: existing id and name are replaced; missing ones are added; empty arguments keep the
    // id pic and add no name; and a tag without a src is left completely alone, so the id MUCHART
    // is not applied there either.
    const Case cases[] = {
        {"<img id='pic' name='viejo.png' alt='viejo.png' src='a.png'>", "MUCHART", "55.png", "C:\\U\\55.png", "MUCHART",
         "55.png"},
        {"<img src='a.png'>", "MUCHART", "55.png", "C:\\U\\55.png", "MUCHART", "55.png"},
        {"<img id='pic' src='a.png'>", "", "", "C:\\U\\55.png", "pic", "null"},
        {"<img id='pic' alt='sin fuente'>", "MUCHART", "55.png", "null", "pic", "null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        w.editor->SetDocumentHtml(QStringLiteral("<html><body><p>x</p>%1</body></html>").arg(QLatin1String(c.markup)));
        w.editor->waitUntilLoaded();
        ed.selectPicture(QStringLiteral("img"));
        w.ReplaceSelectedImage(QStringLiteral("C:\\U\\55.png"), QLatin1String(c.id), QLatin1String(c.name));
        EXPECT_EQ(ed.attribute(QStringLiteral("img"), QStringLiteral("src")), QLatin1String(c.wantSrc));
        EXPECT_EQ(ed.attribute(QStringLiteral("img"), QStringLiteral("id")), QLatin1String(c.wantId));
        EXPECT_EQ(ed.attribute(QStringLiteral("img"), QStringLiteral("name")), QLatin1String(c.wantName));
    }
    // Old values are replaced wherever they occur in the markup.
    EXPECT_EQ(ed.attribute(QStringLiteral("img"), QStringLiteral("alt")), QStringLiteral("sin fuente"));
}

// A chart is two files with the same number, the data in .tee and the picture in .png, kept in
// Usuario and copied into the container as soon as the dialog is accepted. The image's id MUCHART
// marks it as a chart and its name leads back to the data.
TEST(EditorWindow, ChartsAreMadeEditedAndStoredInTheContainerAtOnce)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    ed.caretIn(QStringLiteral("#texto"));
    const QString container = w.Poster->FileName();
    // Opens the archive anew at each call, so it lists what is on disk at that moment. The
    // poster's name has to go through resolve() to become a path the archive can open.
    auto entries = [&] {
        ZipArchive zip(paths::resolve(container), ZipArchive::Mode::Read);
        return zip.names();
    };

    // Cancelled: nothing.
    w.btnGrafico->Click();
    EXPECT_FALSE(w.editor->GetDocumentHtml().contains(QStringLiteral("MUCHART")));
    ASSERT_EQ(ed.chartBases.size(), 1);

    // A new chart: a fresh number under Usuario, both files in the container before any save.
    ed.chartRun = [](TdlgGrafico &d) {
        d.edtTitulo->setText(QStringLiteral("Primero"));
        return int(QDialog::Accepted);
    };
    w.btnGrafico->Click();
    ASSERT_EQ(ed.chartBases.size(), 2);
    const QString base = ed.chartBases[1];
    const QString number = paths::extractFileName(base);
    EXPECT_TRUE(base.startsWith(AppPath() + QStringLiteral("Usuario\\")));
    bool ok = false;
    const int n = number.toInt(&ok);
    // Converting to a number and back must give the same text, which rules out signs, blanks and
    // leading zeros: "0042" would come back as "42" and fail.
    EXPECT_TRUE(ok && n >= 0 && n <= 9999999 && QString::number(n) == number) << number.toStdString();
    EXPECT_NE(number, paths::extractFileName(ed.chartBases[0])) << "the same random name twice";
    // Nothing has been saved since the poster was made, so these entries can only come from
    // accepting the dialog.
    EXPECT_TRUE(entries().contains(number + QStringLiteral(".tee")));
    EXPECT_TRUE(entries().contains(number + QStringLiteral(".png")));
    EXPECT_EQ(ed.attribute(QStringLiteral("#MUCHART"), QStringLiteral("name")), number + QStringLiteral(".png"));
    EXPECT_EQ(ed.attribute(QStringLiteral("#MUCHART"), QStringLiteral("src")), base + QStringLiteral(".png"));
    EXPECT_TRUE(nv::test::waitUntil(
        [&] { return ed.page(QStringLiteral("String(document.getElementById('MUCHART').naturalWidth)")) == u"1119"; },
        10000));

    // Double-click on the chart: its data again; accepting rewrites the same files.
    ed.selectPicture(QStringLiteral("#MUCHART"));
    QString shownTitle;
    ed.chartRun = [&](TdlgGrafico &d) {
        shownTitle = d.edtTitulo->text();
        d.edtTitulo->setText(QStringLiteral("Segundo"));
        return int(QDialog::Accepted);
    };
    w.editorDblClick();
    ASSERT_EQ(ed.chartBases.size(), 3);
    // Editing passes the existing data file, extension included, where a new chart passed the bare
    // number.
    EXPECT_EQ(ed.chartBases[2], base + QStringLiteral(".tee"));
    EXPECT_EQ(shownTitle, QStringLiteral("Primero"));
    EXPECT_EQ(loadChartFile(base + QStringLiteral(".tee")).title, QStringLiteral("Segundo"));
    EXPECT_EQ(ed.attribute(QStringLiteral("#MUCHART"), QStringLiteral("src")), base + QStringLiteral(".png"));
    EXPECT_EQ(ed.attribute(QStringLiteral("#MUCHART"), QStringLiteral("name")), number + QStringLiteral(".png"));
    EXPECT_EQ(ed.page(QStringLiteral("String(document.querySelectorAll('img').length)")), QStringLiteral("2"));
    // Extracts into a separate folder, so the data read next comes from the container and not from
    // the copy in Usuario.
    w.Poster->ExtractFiles(QStringLiteral("*.tee"), inst.path(QStringLiteral("fuera")));
    EXPECT_TRUE(inst.tree.read(QStringLiteral("fuera/") + number + QStringLiteral(".tee")).contains("Segundo"));

    // The chart button on a picture turns it into a chart.
    ed.selectPicture(QStringLiteral("#logo"));
    ed.chartRun = [](TdlgGrafico &) { return int(QDialog::Accepted); };
    w.btnGrafico->Click();
    ASSERT_EQ(ed.chartBases.size(), 4);
    const QString second = paths::extractFileName(ed.chartBases[3]) + QStringLiteral(".png");
    // Both charts now have the id MUCHART, so the id does not single one out. The logo stands
    // before the text in the theme's page, which makes it the first match.
    EXPECT_EQ(ed.page(QStringLiteral("String(document.querySelectorAll('#MUCHART').length)")), QStringLiteral("2"));
    EXPECT_EQ(ed.page(QStringLiteral("document.querySelectorAll('#MUCHART')[0].getAttribute('name')")), second);

    // A chart file that cannot be read: the error shows and nothing changes.
    inst.tree.write(QStringLiteral("Usuario/") + number + QStringLiteral(".tee"), "no es un gráfico");
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    QStringList errors;
    app->setErrorBox([&](const QString &, const QString &m) { errors << m; });
    const QString before = w.editor->GetDocumentHtml();
    // Selected by name, because two pictures share the id. The name leads to the data file that
    // has just been overwritten.
    ed.selectPicture(QStringLiteral("[name='") + number + QStringLiteral(".png']"));
    w.editorDblClick();
    app->setErrorBox({});
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(w.editor->GetDocumentHtml(), before);
}

// The name comes from the document and may contain folders. Of ..\..\fuera\9.png only the file
// name counts, and its extension is exchanged, so the request must be for Usuario\9.tee and not
// for anything outside that folder.
TEST(EditorWindow, ChartNamesFromTheDocumentStayInTheUserFolder)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    w.editor->SetDocumentHtml(QStringLiteral(
        "<html><body><img id=MUCHART name='..\\..\\fuera\\9.png' src='x.png'></body></html>"));
    w.editor->waitUntilLoaded();
    ed.selectPicture(QStringLiteral("img"));
    w.btnGrafico->Click();
    ASSERT_EQ(ed.chartBases.size(), 1);
    EXPECT_EQ(ed.chartBases[0], AppPath() + QStringLiteral("Usuario\\9.tee"));
}

// Goes through the formatting buttons and menus one after the other on a single poster, and ends
// with the editor's own context menu.
TEST(EditorWindow, FormattingCommands)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    // No menu on the start page.
    w.editorMouseDown(20, 20, Qt::RightButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    ed.newPoster();
    // Paragraph alignment: the glyph follows the item; the paragraph aligns.
    ASSERT_EQ(w.popJustificar->actions().size(), 4);
    EXPECT_EQ(w.popJustificar->actions()[1]->text(), QStringLiteral("Centrar"));
    const char *const aligned[] = {"left", "center", "right", "justify"};
    // In this order each step changes the alignment, including the last one, which goes back from
    // justified to left.
    for (int t : {2, 1, 3, 0}) {
        SCOPED_TRACE(t);
        ed.caretIn(QStringLiteral("#texto"));
        w.popJustificar->actions()[t]->trigger();
        EXPECT_TRUE(w.btnAlinear->Bitmap().toImage() == w.bmpLista[t].toImage());
        EXPECT_EQ(ed.page(QStringLiteral("getComputedStyle(document.querySelector('#texto')).textAlign")),
                  QLatin1String(aligned[t]));
    }
    // The comparison of the button's picture in the loop would show nothing if the pictures were
    // all alike.
    EXPECT_FALSE(w.bmpLista[0].toImage() == w.bmpLista[1].toImage());

    // Vertical alignment: only inside a table cell.
    ed.type(QStringLiteral("<table><tr><td id='celda'>dato</td></tr></table>"));
    ed.caretIn(QStringLiteral("#texto"));
    const QString outside = w.editor->GetDocumentHtml();
    // The caret is outside the table here, so the command must leave the document exactly as it
    // was.
    w.popAlinearVertical->actions()[2]->trigger();
    EXPECT_EQ(w.editor->GetDocumentHtml(), outside);
    ed.caretIn(QStringLiteral("#celda"));
    for (const auto &[tag, value] : {std::pair{2, "bottom"}, std::pair{1, "middle"}, std::pair{0, "top"}}) {
        // One handler serves the three menu items and is told which one by number: 0 top, 1
        // middle, 2 bottom.
        w.mnuAlinearVerticalArribaClick(tag);
        EXPECT_EQ(ed.attribute(QStringLiteral("#celda"), QStringLiteral("valign")), QLatin1String(value));
    }

    // Text background: the dialog opens with the colour last chosen in it.
    ed.caretIn(QStringLiteral("#texto"));
    ed.pageValue(QStringLiteral("(function(){ const s = getSelection(); s.selectAllChildren(document.querySelector('#texto')); return 1; })()"));
    ed.prompts.answerColor(QColor(255, 255, 0));
    w.NVButton2->Click();
    ed.prompts.answerColor(QColor());
    w.NVButton2->Click();
    // The first dialog opened with white and was answered with yellow; the second opened with that
    // yellow and was cancelled, an invalid QColor being the cancelled answer. The text keeps the
    // yellow.
    EXPECT_EQ(ed.prompts.colorsOffered, (QList<QColor>{QColor(Qt::white), QColor(255, 255, 0)}));
    EXPECT_TRUE(w.editor->GetDocumentHtml().contains(QStringLiteral("rgb(255, 255, 0)")));

    // Lists.
    ed.caretIn(QStringLiteral("#texto"));
    // Brings the button's enabled state up to date with the caret, because a mouse click on a
    // disabled button does nothing.
    w.UpdateControls();
    ASSERT_TRUE(w.ToolButtonNumbering->isEnabled());
    QTest::mouseClick(w.ToolButtonNumbering, Qt::LeftButton);
    EXPECT_EQ(ed.page(QStringLiteral("String(document.querySelectorAll('ol li').length)")), QStringLiteral("1"));
    EXPECT_TRUE(w.ToolButtonNumbering->Down());

    // The right button shows the editor's menu.
    QWidget *area = w.editor->view()->focusProxy();
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mousePress(area, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseRelease(area, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    // The menu can appear some time after the click has been delivered, so it is waited for.
    ASSERT_TRUE(nv::test::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    EXPECT_EQ(QApplication::activePopupWidget()->objectName(), QStringLiteral("menuEditor"));
    QApplication::activePopupWidget()->close();
}

// Opens every panel in turn, since a closed one would hide its captions from the check, and then
// does the same with the wizard's pages. Comparing the joined list with an empty string makes a
// failure print the captions that do not fit.
TEST(EditorWindow, EveryCaptionFitsItsControl)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    w.pnlDerecho->open();
    for (TCollapsiblePanel *panel : w.pnlDerecho->panels()) {
        panel->popOpen();
        // Lets the layout settle after the panel opens, so that the final sizes are measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(nv::test::cutCaptions(&w).join(u'\n').toStdString(), "");
    }
    TdlgWizard wizard;
    wizard.show();
    for (int page = 0; page < wizard.paginas->count(); ++page) {
        wizard.paginas->setCurrentIndex(page);
        EXPECT_EQ(nv::test::cutCaptions(&wizard).join(u'\n').toStdString(), "") << "wizard page " << page;
    }
}

// After each of these actions the caret must be somewhere a picture can be inserted, without the
// user clicking into the page first. The actions run in order on one poster, and the first creates
// it.
TEST(EditorWindow, EveryReloadLeavesACaretToInsertAt)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    const QString paper = inst.path(QStringLiteral("FONDOS/papel.jpg"));
    const struct
    {
        const char *name;
        std::function<void()> reload;
    } reloads[] = {
        {"new poster", [&] { ed.newPoster(); }},
        {"style change", [&] { w.lstbEstilosDblClick(1); }},
        {"picture replaced",
         [&] {
             ed.selectPicture(QStringLiteral("#logo"));
             ed.prompts.answerFile(paper);
             w.mnuInsertarImagenClick();
         }},
    };
    for (const auto &r : reloads) {
        r.reload();
        ASSERT_TRUE(nv::test::waitUntil([&] { return !w.editor->IsBusy(); }, 20000)) << r.name;
        EXPECT_TRUE(w.editor->CanInsertImage()) << r.name;
        // Counted anew on each round, because every round leaves one more picture in the page.
        const int before = ed.page(QStringLiteral("String(document.images.length)")).toInt();
        ed.prompts.answerFile(paper);
        w.mnuInsertarImagenClick();
        EXPECT_EQ(ed.page(QStringLiteral("String(document.images.length)")).toInt(), before + 1) << r.name;
    }
}

// Simulates an editor that dies with unsaved changes and checks the next start: it offers the
// recovery copy, binds it to the original file, and clears the copies away once the poster is
// saved.
TEST(EditorWindow, ACrashedEditorsPosterIsRecoveredAndSavedToItsOwnFile)
{
    Installation inst;
    TempTree data;
    // Set before any window is made, so that the recovery copies go into this private folder and
    // not into the real user's data.
    nv::test::ScopedEnv home("XDG_DATA_HOME", data.path());
    const QString file = inst.path(QStringLiteral("p.muf"));
    {
        TMuralisFile p;
        p.LoadFromTemplate(inst.path(QStringLiteral("TEMAS/VERTICAL/Azul/Azul.mut")), file);
        p.HtmlEditor = QStringLiteral("<html><body><p id='x'>Guardado</p></body></html>");
        p.Save();
    }
    const QByteArray saved = inst.tree.read(QStringLiteral("p.muf"));

    // An editor changes the poster; its copy is written, and it dies (its lock goes stale).
    QString copyPath;
    {
        Editor ed(inst, {file});
        ed.type(QStringLiteral("cambio sin guardar "));
        // Writes the copy at once instead of waiting for the session to do it in its own time.
        ed.window->recoverySession()->writeNow();
        copyPath = ed.window->recoverySession()->recovery().copyPath();
        ASSERT_TRUE(QFile::exists(copyPath));
        EXPECT_TRUE(copyPath.startsWith(data.path())); // below the user's data, not beside the poster
        EXPECT_EQ(inst.tree.read(QStringLiteral("p.muf")), saved);
        // A crash: the copy and its note stay (kept here from the test's own clean-up), and
        // nobody holds its lock.
        for (const char *ext : {".muf", ".ini"})
            QFile::copy(copyPath.chopped(4) + QLatin1String(ext), copyPath.chopped(4) + QLatin1String(ext) + QStringLiteral(".crash"));
    }
    // Puts the copy and its note back under their real names. They were set aside as .crash
    // because the Editor's destructor reports the poster as saved, which clears the originals.
    // chopped(4) takes off ".muf", so the same stem serves both extensions.
    for (const char *ext : {".muf", ".ini"})
        QFile::rename(copyPath.chopped(4) + QLatin1String(ext) + QStringLiteral(".crash"), copyPath.chopped(4) + QLatin1String(ext));
    // A lock file left behind would suggest that an editor is still using the copy.
    QFile::remove(copyPath.chopped(4) + QStringLiteral(".lock"));

    // The next start asks, and "Recuperar" opens it changed and bound to its own file.
    Editor next(inst, {}, QStringLiteral("Recuperar"));
    // A second window, started while the first holds the recovered poster and given no answer for
    // the question: it must not be asked.
    Editor ed(inst);
    ASSERT_EQ(next.prompts.questions.size(), 1);
    EXPECT_EQ(next.prompts.questions.first(), QStringLiteral(u"Muralis se cerró sin guardar el póster p.muf. ¿Desea recuperarlo?"));
    // The recovered text is not in p.muf yet, so the poster has to count as changed and closing it
    // would ask to save.
    EXPECT_TRUE(next.window->editor->IsDirty());
    EXPECT_TRUE(next.page(QStringLiteral("document.body.textContent")).contains(QStringLiteral("cambio sin guardar")));
    EXPECT_TRUE(next.window->windowTitle().endsWith(QStringLiteral("[p.muf]"))) << qPrintable(next.window->windowTitle());
    EXPECT_EQ(ed.prompts.questions, QStringList()); // taken once, by one editor
    next.window->Guardar1Click();
    TMuralisFile reread;
    reread.LoadFromFile(file);
    EXPECT_TRUE(reread.HtmlEditor.contains(QStringLiteral("cambio sin guardar")));
    EXPECT_FALSE(next.window->editor->IsDirty());
    // Once the changes are in p.muf the recovery copy has to go, or the following start would
    // offer it again.
    EXPECT_TRUE(QDir(data.path(QStringLiteral("Muralis/recuperacion"))).entryList({QStringLiteral("*.muf")}).isEmpty());
    // Nor is the work copy it was edited in left behind.
    EXPECT_TRUE(QDir(inst.path(QStringLiteral("Temp"))).entryList({QStringLiteral("recuperado-*")}).isEmpty());
}
