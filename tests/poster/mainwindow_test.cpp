#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/widgets/nvbutton.h"
#include "poster/core/globals.h"
#include "poster/core/gui/htmleditor.h"
#include "poster/core/gui/mainwindow.h"
#include "poster/core/gui/thumblist.h"
#include "poster/core/muralisfile.h"
#include "poster/core/ziparchive.h"
#include "tests/support/fixtures.h"
#include "tests/support/rawzip.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

void picture(TempTree &tree, const QString &relative, const char *format = nullptr)
{
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(QColor(40, 90, 160));
    tree.mkdir(paths::extractFilePath(relative));
    img.save(tree.path(relative), format);
}

// A small installation: start page, one theme, styles, backgrounds.
struct Installation
{
    TempTree tree;
    explicit Installation(bool withNvi = true)
    {
        if (withNvi)
            tree.write(QStringLiteral("dat/mu.nvi"), "[GENERAL]\r\nNombre=Muralis\r\nCliente=Hospital Central\r\n");
        tree.write(QStringLiteral("DAT/INICIO.MUT"), "[GENERAL]\r\nplantilla=inicio.htm\r\nestilo=inicio.css\r\n");
        tree.write(QStringLiteral("DAT/inicio.htm"),
                   "<html><head><link rel='stylesheet' href='<#MUF_CSS>'></head><body><h1 id='t'>Bienvenido"
                   "<#MUF_TITULO></h1></body></html>");
        picture(tree, QStringLiteral("DAT/BTN_ACERCA.BMP"), "BMP");
        tree.write(QStringLiteral("TEMAS/VERTICAL/Azul/Azul.mut"),
                   "[GENERAL]\r\nplantilla=pagina.htm\r\nestilo=estilo.css\r\nthumb=vista.bmp\r\nFormato=0\r\n");
        tree.write(QStringLiteral("TEMAS/VERTICAL/Azul/pagina.htm"),
                   "<html><head><link rel='stylesheet' href='<#MUF_CSS>'></head><body>"
                   "<h1 id='titulo'><#MUF_TITULO></h1><p id='autores'><#MUF_AUTORES></p>"
                   "<img id='logo' src=\"logo.bmp\"><p id='texto'>Texto</p></body></html>");
        tree.write(QStringLiteral("TEMAS/VERTICAL/Azul/estilo.css"), "h1 { color: navy; }");
        picture(tree, QStringLiteral("TEMAS/VERTICAL/Azul/logo.bmp"), "BMP");
        tree.write(QStringLiteral("Estilos/Verde.css"), "h1 { color: green; }");
        picture(tree, QStringLiteral("FONDOS/papel.jpg"), "JPG");
        picture(tree, QStringLiteral("FONDOS/nolista.png"), "PNG");
        setAppPath(tree.path() + u'\\');
    }
    ~Installation() { setAppPath(QString()); }
    QString path(const QString &relative) const { return tree.path(relative); }
};

// The window with its answers scripted.
struct Editor
{
    QList<int> answers; // Mensaje answers, in order
    QStringList asked;
    QString saveTo;   // what the save dialog answers
    QString openThis; // what the open dialog answers
    int saveDialogs = 0;
    int sends = 0;
    QList<std::tuple<int, int, bool>> prints;
    std::unique_ptr<TfrmMain> window;

    explicit Editor(Installation &inst, QStringList arguments = {})
    {
        TfrmMain::Services s;
        s.Mensaje = [this](const QString &text, bool) {
            asked << text;
            return answers.isEmpty() ? int(mrNo) : answers.takeFirst();
        };
        s.dlgGuardar = [this] {
            ++saveDialogs;
            return saveTo;
        };
        s.dlgAbrir = [this] { return openThis; };
        s.RunNewPosterWizard = [&inst](QWidget *) {
            auto p = std::make_unique<TMuralisFile>();
            p->LoadFromTemplate(inst.tree.path() + QStringLiteral("\\TEMAS\\VERTICAL\\Azul\\Azul.mut"),
                                inst.tree.path() + QStringLiteral("\\Temp\\~SinNombre.muf"));
            p->Titulo = QStringLiteral(u"Estudio <br>clínico");
            p->Autores = QStringLiteral(u"A. Núñez");
            return p;
        };
        s.EnviarPoster = [this](QWidget *) { ++sends; };
        s.PrintPoster = [this](const QString &, int w, int h, bool landscape) { prints << std::tuple{w, h, landscape}; };
        window = std::make_unique<TfrmMain>(s, arguments);
        window->resize(1000, 700);
        window->show();
        EXPECT_TRUE(nv::test::waitUntil([&] { return window->initialized(); }, 20000));
    }
    QString page(const QString &script)
    {
        QVariant result;
        bool done = false;
        window->editor->view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        nv::test::waitUntil([&] { return done; }, 10000);
        return result.toString();
    }
    void type(const QString &text)
    {
        window->editor->MoveCaret(0);
        window->editor->InsertHtml(text);
    }
    void newPoster()
    {
        window->btnNuevoClick();
        ASSERT_FALSE(window->editor->IsBusy());
    }
};

} // namespace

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

TEST(EditorWindow, WithoutCustomerSettingsTheCaptionIsABlank)
{
    Installation inst(false);
    Editor ed(inst);
    EXPECT_EQ(ed.window->windowTitle(), QStringLiteral(" "));
}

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
    EXPECT_EQ(ed.page(QStringLiteral("String(document.getElementById('logo').naturalWidth)")), QStringLiteral("32"));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" [~SinNombre.muf]")));

    // A style combination, then the template's own again.
    w.lstbEstilosDblClick(1);
    EXPECT_EQ(w.Poster->Settings.CssPath(), AppPath() + QStringLiteral("ESTILOS\\Verde.css"));
    EXPECT_TRUE(w.editor->GetDocumentHtml().contains(QStringLiteral("ESTILOS\\Verde.css")));
    w.lstbEstilosDblClick(0);
    EXPECT_TRUE(w.editor->GetDocumentHtml().contains(w.Poster->Settings.TemplatePath() + QStringLiteral("estilo.css")));

    // A picture background, then a colour replaces it.
    w.thbListFondosDblClick(AppPath() + QStringLiteral("FONDOS\\papel.jpg"));
    EXPECT_EQ(w.editor->GetBodyBackground(), AppPath() + QStringLiteral("FONDOS\\papel.jpg"));
    w.editor->SetBackgroundColor(QColor(250, 250, 200));
    w.MenuItemBackgroundClearClick();
    EXPECT_EQ(w.editor->GetBodyBackground(), QString());

    // "Guardar" on an unnamed poster asks where; then the caption names the file.
    ed.type(QStringLiteral("<b>Nuevo</b>"));
    EXPECT_TRUE(w.editor->IsDirty());
    w.UpdateControls();
    EXPECT_EQ(w.statusModificado->text(), QStringLiteral("Modificado"));
    ed.saveTo = inst.path(QStringLiteral("mio.muf"));
    w.Guardar1Click();
    EXPECT_EQ(ed.saveDialogs, 1);
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" [mio.muf]")));
    EXPECT_FALSE(w.editor->IsDirty()); // saved: nothing to ask about
    TMuralisFile saved;
    saved.LoadFromFile(ed.saveTo);
    EXPECT_TRUE(saved.HtmlEditor.contains(QStringLiteral("<b>Nuevo</b>")));
    EXPECT_EQ(saved.Titulo, QStringLiteral(u"Estudio <br>clínico"));
    EXPECT_EQ(saved.Settings.CssPath(), w.Poster->Settings.TemplatePath() + QStringLiteral("estilo.css"));
}

TEST(EditorWindow, QuestionsBeforeLosingChanges)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    ed.saveTo = inst.path(QStringLiteral("p.muf"));
    w.SaveAsDialog();
    const QByteArray onDisk = inst.tree.read(QStringLiteral("p.muf"));
    ed.type(QStringLiteral("cambio"));

    // "Cancelar" keeps the window; "Sí" with the save dialog cancelled keeps it too.
    ed.answers = {mrCancel};
    EXPECT_FALSE(w.close());
    // A poster with a chosen name saves in place.
    ed.answers = {mrYes};
    ed.type(QStringLiteral("otro"));
    EXPECT_TRUE(w.QuerySave());
    EXPECT_NE(inst.tree.read(QStringLiteral("p.muf")), onDisk);

    // An unnamed poster: "Sí", then the dialog cancelled, stops the new poster.
    ed.newPoster();
    ed.type(QStringLiteral("sin guardar"));
    ed.saveTo.clear();
    ed.answers = {mrYes};
    const TMuralisFile *before = w.Poster.get();
    w.btnNuevoClick();
    EXPECT_EQ(w.Poster.get(), before);
    EXPECT_TRUE(w.editor->IsDirty());

    // "No" closes without writing.
    ed.answers = {mrNo};
    const QByteArray unnamed = inst.tree.read(QStringLiteral("Temp/~SinNombre.muf"));
    EXPECT_TRUE(w.close());
    EXPECT_EQ(inst.tree.read(QStringLiteral("Temp/~SinNombre.muf")), unnamed);
    EXPECT_TRUE(ed.asked.last().startsWith(QStringLiteral(u"¿Desea guardar los cambios del póster ~SinNombre.muf?")));
}

TEST(EditorWindow, OpenSendAndPrint)
{
    Installation inst;
    const QString file = inst.path(QStringLiteral("guardado.muf"));
    {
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
    EXPECT_TRUE(ed.asked.isEmpty());
    EXPECT_EQ(ed.sends, 1);
    EXPECT_TRUE(QFile::exists(inst.path(QStringLiteral("Temp/MUF_ENVIO.ZIP"))));

    w.btnImprimirClick();
    EXPECT_EQ(ed.prints.last(), std::tuple(1140, 810, false));
    w.Poster->Settings.setFormato(1);
    w.btnImprimirClick();
    EXPECT_EQ(ed.prints.last(), std::tuple(810, 1140, true));

    // A file that is not a container: an error, and the poster and document stay.
    const QString bad = inst.tree.write(QStringLiteral("roto.muf"), "no es un zip");
    ed.openThis = bad;
    const TMuralisFile *before = w.Poster.get();
    EXPECT_THROW(w.btnAbrirClick(), Error);
    EXPECT_EQ(w.Poster.get(), before);
    EXPECT_EQ(ed.page(QStringLiteral("document.getElementById('x').textContent")), QStringLiteral("Guardado"));
}

TEST(EditorWindow, OpensAContainerWrittenElsewhere)
{
    // Entries in another order, a longer settings record, charts: as another writer leaves them.
    Installation inst;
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
    ed.openThis = file;
    ed.window->btnAbrirClick();
    EXPECT_EQ(ed.page(QStringLiteral("document.getElementById('x').textContent")), QStringLiteral(u"Ajeno ñ"));
    EXPECT_EQ(ed.window->Poster->Autores, QStringLiteral("B. Ruiz"));
    EXPECT_EQ(inst.tree.read(QStringLiteral("Usuario/3.tee")), QByteArray("serie"));
    EXPECT_EQ(inst.tree.read(QStringLiteral("Usuario/3.png")), QByteArray("\x89PNG grafico"));
}

TEST(EditorWindow, AStartThatStopsEarlyLeavesAReadOnlyWindowThatCloses)
{
    Installation inst;
    QFile::remove(inst.path(QStringLiteral("DAT/BTN_ACERCA.BMP")));
    Editor ed(inst);
    EXPECT_TRUE(ed.window->editor->BrowseMode());
    EXPECT_EQ(ed.window->Poster, nullptr);
    EXPECT_FALSE(ed.window->btnGuardar->isEnabled());
    EXPECT_TRUE(ed.window->close());
    EXPECT_TRUE(ed.asked.isEmpty());
}

TEST(EditorWindow, ABrokenContainerAsArgumentIsReportedAndTheStartPageStays)
{
    Installation inst;
    const QString bad = inst.tree.write(QStringLiteral("roto.muf"), "no es un zip");
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QStringList errors;
    app->setErrorBox([&](const QString &, const QString &m) { errors << m; });
    Editor ed(inst, {bad});
    app->setErrorBox({});
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(ed.window->editor->BrowseMode());
    EXPECT_EQ(ed.page(QStringLiteral("document.getElementById('t').textContent")), QStringLiteral("Bienvenido"));
}

TEST(EditorWindow, SendingAndClosingWithChanges)
{
    Installation inst;
    Editor ed(inst);
    TfrmMain &w = *ed.window;
    ed.newPoster();
    ed.saveTo = inst.path(QStringLiteral("p.muf"));
    w.SaveAsDialog();
    const QString package = inst.path(QStringLiteral("Temp/MUF_ENVIO.ZIP"));

    // "No" to the save question stops the send.
    ed.type(QStringLiteral("uno"));
    ed.answers = {mrNo};
    w.btnEnviarClick();
    EXPECT_EQ(ed.sends, 0);
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_EQ(ed.asked.last(), QStringLiteral(u"Es necesario guardar los cambios antes de continuar. ¿Desea hacerlo?"));

    // "Sí" saves in place, copies and opens the send dialog.
    ed.answers = {mrYes};
    w.btnEnviarClick();
    EXPECT_EQ(ed.sends, 1);
    TMuralisFile sent;
    sent.LoadFromFile(package);
    EXPECT_TRUE(sent.HtmlEditor.contains(QStringLiteral("uno")));

    // Closing with changes: "Sí" saves the named poster and closes.
    ed.type(QStringLiteral("dos"));
    ed.answers = {mrYes};
    EXPECT_TRUE(w.close());
    TMuralisFile saved;
    saved.LoadFromFile(inst.path(QStringLiteral("p.muf")));
    EXPECT_TRUE(saved.HtmlEditor.contains(QStringLiteral("dos")));
}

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
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_TRUE(w.pnlDerecho->isOpen());
    EXPECT_EQ(w.pnlDerecho->width(), 174);
    w.pnlFondos->popOpen();
    EXPECT_FALSE(w.pnlEstilos->isOpen());
    const int n = 4, h = TCollapsiblePanel::closedHeight();
    EXPECT_EQ(w.pnlFondos->height(), w.pnlDerecho->clientHeight() - n * h - 2 * n);
    EXPECT_EQ(w.pnlEstilos->height(), h);
}
