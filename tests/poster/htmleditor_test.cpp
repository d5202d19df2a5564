/*
 * Drives a THtmlEditor on screen and judges it by the markup it hands back, by its query methods
 * and by what script reads from the live page. Each test builds an Editing, which shows the
 * editor, waits until it is idle and can load a document; the test then selects something or
 * places the caret, calls an operation or sends input, and reads the result. Selection, keys, zoom
 * and script answers may arrive late, so the steps must keep that order and results are polled
 * with a time limit. Pictures come from files that a TempTree holds for the length of one test.
 */
#include "common/html/webprofile.h"
#include "common/html/zoom.h"
#include "poster/core/gui/htmleditor.h"
#include "poster/core/gui/zoombox.h"
#include "tests/support/fixtures.h"

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImage>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QMouseEvent>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

// An editor on screen with a document loaded.
struct Editing
{
    THtmlEditor editor;
    // A null html skips the load, for tests that load a file or a series of documents themselves.
    // An empty string that is not null would still be loaded as a document.
    explicit Editing(const QString &html = QString())
    {
        editor.resize(800, 600);
        editor.show();
        // The first load must not start while the editor is still busy with its own start-up,
        // which may take up to 20 seconds here. EXPECT is used because gtest's fatal ASSERT
        // returns from the function and so does not compile in a constructor.
        EXPECT_TRUE(nv::test::waitUntil([&] { return !editor.IsBusy(); }, 20000));
        if (!html.isNull())
            load(html);
    }
    void load(const QString &html)
    {
        editor.SetDocumentHtml(html);
        // Blocks until the new document is in, so that a selection or query made right after
        // load() meets it and not the previous one.
        EXPECT_TRUE(editor.waitUntilLoaded());
    }
    // Runs script in the page beside the editor's helper (the document's own world runs nothing).
    QVariant page(const QString &script)
    {
        QVariant result;
        bool done = false;
        // runJavaScript returns at once and hands the value over later, so the call is made
        // synchronous by waiting for the callback to set done. ApplicationWorld shares the DOM
        // with the document but not its script variables. With no answer in 10 seconds the result
        // is an invalid QVariant, which reads as an empty string or 0.
        editor.view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        nv::test::waitUntil([&] { return done; }, 10000);
        return result;
    }
    // Selects the text of the element with that id, as a reader would with the mouse.
    void selectText(const char *id)
    {
        // The range covers the element's contents, so both ends lie inside it, and removeAllRanges
        // drops any earlier selection first. The id must exist, since selectNodeContents throws on
        // null. Because page() waits, the selection is in place on return.
        page(QStringLiteral("(function(){ const r = document.createRange();"
                                 " r.selectNodeContents(document.getElementById('%1'));"
                                 " const s = getSelection(); s.removeAllRanges(); s.addRange(r); return 1; })()")
                      .arg(QString::fromLatin1(id)));
    }
    // Gives the markup between the end of the body tag and the last closing body tag. For <body
    // bgcolor="x"><p>a</p></body> the search finds the tag, start moves just past its bracket and
    // <p>a</p> is returned. It relies on no attribute of the body tag holding a > character.
    QString body()
    {
        const QString html = editor.GetDocumentHtml();
        const qsizetype from = html.indexOf(QStringLiteral("<body"));
        const qsizetype start = html.indexOf(u'>', from) + 1;
        return html.mid(start, html.lastIndexOf(QStringLiteral("</body>")) - start);
    }
};

} // namespace

// Each row is a small document, a selection, one operation and a pattern for the outcome. Optional
// groups such as (<br>)? accept more than one markup for the same visible result, so the rows pin
// down the structure and not each detail of how the engine writes it.
TEST(HtmlEditor, OperationsLeaveTheExpectedMarkup)
{
    const struct
    {
        const char *name;
        const char *body;
        const char *select; // id whose text is selected, or "" for the caret at the start
        std::function<void(THtmlEditor &)> operation;
        const char *expected; // a regular expression over the body's markup
    } cases[] = {
        {"numbering_in_a_paragraph", "<p id='a'>uno</p>", "a", [](THtmlEditor &e) { e.ToggleNumbering(); },
         "^<ol><li>uno(<br>)?</li></ol>$"},
        {"bullets_in_a_paragraph", "<p id='a'>uno</p>", "a", [](THtmlEditor &e) { e.ToggleBullets(); },
         "^<ul><li>uno(<br>)?</li></ul>$"},
        {"bullets_off_again", "<ul><li id='a'>uno</li></ul>", "a", [](THtmlEditor &e) { e.ToggleBullets(); },
         "^(<p>)?uno(<br>)?(</p>)?$"},
        {"centre", "<p id='a'>uno</p>", "a", [](THtmlEditor &e) { e.Justify(2); },
         "^<p id=\"a\" style=\"text-align: center;\">uno</p>$"},
        {"full", "<p id='a'>uno</p>", "a", [](THtmlEditor &e) { e.Justify(4); },
         "^<p id=\"a\" style=\"text-align: justify;\">uno</p>$"},
        {"indent", "<p id='a'>uno</p>", "a", [](THtmlEditor &e) { e.Indent(); },
         "^<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\"><p id=\"a\">uno</p></blockquote>$"},
        {"text_background", "<p id='a'>uno</p>", "a",
         [](THtmlEditor &e) { e.SetTextBackColor(QColor(255, 255, 0)); },
         "^<p id=\"a\"><span style=\"background-color: (rgb\\(255, 255, 0\\)|yellow);\">uno</span></p>$"},
        {"insert_at_the_caret", "<p id='a'>uno</p>", "", [](THtmlEditor &e) { e.InsertHtml(QStringLiteral("<b>X</b>")); },
         "^<p id=\"a\"><b>X</b>uno</p>$"},
        {"replace_an_element", "<p id='a'>uno</p><p id='b'>dos</p>", "b",
         [](THtmlEditor &e) { e.SetSelectedOuterHtml(QStringLiteral("<h2>tres</h2>")); },
         "^<p id=\"a\">uno</p><h2>tres</h2>$"},
        {"cells_are_never_replaced", "<table><tbody><tr><td id='c'>x</td></tr></tbody></table>", "c",
         [](THtmlEditor &e) { e.SetSelectedOuterHtml(QStringLiteral("<p>y</p>")); },
         "^<table><tbody><tr><td id=\"c\">x</td></tr></tbody></table>$"},
        {"font_in_points", "<p id='a'>uno</p>", "a",
         [](THtmlEditor &e) {
             // The family is expected in the face attribute and the size as 18pt in the style,
             // since the old size attribute has no points. Bold may wrap the font element or sit
             // inside it, so the pattern allows both places.
             THtmlEditor::FontChoice f;
             f.family = QStringLiteral("Courier New");
             f.sizePt = 18;
             f.bold = true;
             e.ApplyFont(f);
         },
         "^<p id=\"a\">(<b>)?<font face=\"Courier New\" style=\"font-size: 18pt;\">(<b>)?uno(</b>)?</font>(</b>)?</p>$"},
        // The real dialog shows a stand-in for a family this machine lacks and black for the
        // style sheet's colour; changing only the size writes only the size.
        {"font_dialog_writes_only_what_changed", "<p id='a' style='font-family: NoSuchFamily; color: #102030'>uno</p>",
         "a",
         [](THtmlEditor &e) {
             // Answered from the dialog's own loop, once it shows.
             QTimer poll;
             QObject::connect(&poll, &QTimer::timeout, &e, [&poll] {
                 auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                 // Early ticks can come before the dialog is up; they do nothing and the timer
                 // tries again 20 ms later.
                 if (!dialog)
                     return;
                 // Stopped before accept(), so that no further tick can answer a second time while
                 // the dialog closes.
                 poll.stop();
                 // The first QDoubleSpinBox found is taken as the size in points: 16 here must
                 // come out as font-size: 16pt. The family and the colour are left as the dialog
                 // shows them, and the pattern allows neither in the new font element.
                 dialog->findChild<QDoubleSpinBox *>()->setValue(16);
                 dialog->accept();
             });
             // Must be running before ShowFontDialog, which does not return until the dialog has
             // been answered.
             poll.start(20);
             e.ShowFontDialog();
         },
         "^<p id=\"a\" style=\"[^\"]*\"><font style=\"font-size: 16pt;\">uno</font></p>$"},
    };
    // One editor serves all the rows; each row's load replaces the document, so no row depends on
    // the markup of the one before.
    Editing ed;
    for (const auto &c : cases) {
        ed.load(QStringLiteral("<!DOCTYPE html><html><head></head><body>") + QString::fromLatin1(c.body) +
                QStringLiteral("</body></html>"));
        // An empty id means no selection: the caret goes to offset 0, which is why the inserted
        // <b>X</b> is expected in front of uno.
        if (*c.select)
            ed.selectText(c.select);
        else
            ed.editor.MoveCaret(0);
        c.operation(ed.editor);
        const QString body = ed.body();
        // match() would accept a hit anywhere in the text; the ^ and $ in each pattern are what
        // make it cover the whole body. A failed row reports its name and the loop goes on with
        // the next.
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.expected)).match(body).hasMatch())
            << c.name << ": " << body.toStdString();
        // A list never ends up inside a paragraph.
        EXPECT_FALSE(body.contains(QRegularExpression(QStringLiteral("<p[^>]*>\\s*<[ou]l")))) << c.name;
    }
}

TEST(HtmlEditor, DocumentRoundTripKeepsTheDoctypeAndNothingOfTheEditors)
{
    // Mixes characters inside and outside Latin-1 (ñ against €, ≈ and Ω), so a trip through a
    // narrower encoding would show up as lost text.
    const QString doc = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
        "<html><head><title>Póster</title></head><body bgcolor=\"#ffeecc\"><p id=\"t\">Año 2 € ≈ 3 Ω</p>"
        "<img id=\"i\" src=\"a.png\" width=\"10\" height=\"10\"></body></html>");
    Editing ed(doc);
    // Switched on before reading, so that the checks below cover a document read while the editor
    // draws its helper borders in the page.
    ed.editor.setShowBorders(true);
    const QString html = ed.editor.GetDocumentHtml();
    // The doctype's name comes back in lower case, while its public identifier and the CR LF that
    // follows it are kept.
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(u"Año 2 € ≈ 3 Ω"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("data-nv-ui")));
    EXPECT_FALSE(html.contains(QStringLiteral("contenteditable")));
    EXPECT_FALSE(html.contains(QStringLiteral("outline")));
    // Loading, showing borders and reading the markup do not count as edits.
    EXPECT_FALSE(ed.editor.IsDirty());
    EXPECT_EQ(ed.editor.GetBackgroundColor(), QColor(0xff, 0xee, 0xcc));
    // The address is returned as written in the document, relative, and not resolved to a full
    // one.
    EXPECT_EQ(ed.editor.ImageSources(), QStringList(QStringLiteral("a.png")));
}

TEST(HtmlEditor, DirtyBrowseModeAndQueries)
{
    Editing ed(QStringLiteral("<html><body><p id='a' class='c' name='n'>uno</p>"
                              "<table><tr><td id='cell' align='left'>x</td></tr></table></body></html>"));
    EXPECT_FALSE(ed.editor.IsDirty());
    ed.selectText("a");
    // The selection was made by script, so the editor gets up to 5 seconds to take note of it.
    // This is an ASSERT because the queries that follow all speak of the selected element.
    ASSERT_TRUE(nv::test::waitUntil([&] { return ed.editor.SelectedElementId() == u"a"; }, 5000));
    // Tags are reported in upper case, as the DOM's tagName gives them for HTML.
    EXPECT_EQ(ed.editor.SelectedElementTag(), QStringLiteral("P"));
    EXPECT_EQ(ed.editor.SelectedElementClass(), QStringLiteral("c"));
    EXPECT_TRUE(ed.editor.CanNumber());
    EXPECT_TRUE(ed.editor.CanInsertImage());
    EXPECT_FALSE(ed.editor.IsImageSelected());
    QVariantMap attrs;
    // With the selection in a paragraph outside the table there is no cell, and the call says so
    // by returning false.
    EXPECT_FALSE(ed.editor.GetCellAttributes(attrs));

    ed.selectText("cell");
    ASSERT_TRUE(ed.editor.GetCellAttributes(attrs));
    EXPECT_EQ(attrs.value(QStringLiteral("align")).toString(), QStringLiteral("left"));
    EXPECT_TRUE(ed.editor.SetCellAttributes({{QStringLiteral("align"), QStringLiteral("right")}}));
    // The new value takes the place of left in the same attribute, and the cell keeps its id.
    EXPECT_TRUE(ed.body().contains(QStringLiteral("<td id=\"cell\" align=\"right\">")));
    EXPECT_TRUE(ed.editor.IsDirty());

    // Browse mode: read-only, and editing operations are refused.
    ed.load(QStringLiteral("<html><body><p id='a'>uno</p></body></html>"));
    ed.editor.setBrowseMode(true);
    ed.selectText("a");
    // Three kinds of change are tried: inserted markup, a list command on the selection and an
    // attribute of the body, which needs no selection at all. Each has to be refused.
    ed.editor.InsertHtml(QStringLiteral("<b>no</b>"));
    ed.editor.ToggleNumbering();
    ed.editor.SetBodyBackground(QStringLiteral("fondo.jpg"));
    EXPECT_EQ(ed.body(), QStringLiteral("<p id=\"a\">uno</p>"));
    // The edit above had set the flag; the new load cleared it and the refused calls did not set
    // it again.
    EXPECT_FALSE(ed.editor.IsDirty());
    EXPECT_FALSE(ed.editor.CanNumber());
    // The page itself is read-only, so typing in it is refused as well, not just calls to the
    // editor's methods.
    EXPECT_EQ(ed.page(QStringLiteral("document.designMode")).toString(), QStringLiteral("off"));
    // The mode belongs to the editor: a new document is read-only too.
    ed.load(QStringLiteral("<html><body><p>dos</p></body></html>"));
    EXPECT_EQ(ed.page(QStringLiteral("document.designMode")).toString(), QStringLiteral("off"));
    ed.editor.setBrowseMode(false);
    // Leaving browse mode makes the document already on screen editable, with no need to load it
    // again.
    EXPECT_EQ(ed.page(QStringLiteral("document.designMode")).toString(), QStringLiteral("on"));
}

TEST(HtmlEditor, BackgroundPictureAndColour)
{
    Editing ed(QStringLiteral("<html><body><p>x</p></body></html>"));
    // A body with no background attribute gives an empty string.
    EXPECT_EQ(ed.editor.GetBodyBackground(), QString());
    ed.editor.SetBodyBackground(QStringLiteral("/fondos/azul.jpg"));
    EXPECT_EQ(ed.editor.GetBodyBackground(), QStringLiteral("/fondos/azul.jpg"));
    ed.editor.SetBackgroundColor(QColor(0, 0, 255));
    EXPECT_EQ(ed.editor.GetBackgroundColor(), QColor(0, 0, 255));
    // An empty address removes the attribute instead of leaving it with no value. The search text
    // ends in an equals sign, so a background-color in a style, which the colour set above may
    // have left, does not match.
    ed.editor.SetBodyBackground(QString());
    EXPECT_FALSE(ed.editor.GetDocumentHtml().contains(QStringLiteral("background=")));
}

TEST(HtmlEditor, EnterBreaksTheLineAndPicturesSelectAsElements)
{
    TempTree tree;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Stored as Foto.PNG, while the document below asks for FOTO.png.
    red.save(tree.path(QStringLiteral("Foto.PNG")));
    Editing ed(QStringLiteral("<html><body style='margin:0'><p id='a' style='margin:0'>uno</p>"
                              "<img id='i' src='%1' width='40' height='30'></body></html>")
                   .arg(tree.path(QStringLiteral("FOTO.png"))));
    // Offset 2 in uno is between n and o, so Return has to give un<br>o.
    ed.editor.MoveCaret(2);
    // A web view passes its input to an inner widget, its focus proxy; keys sent to the view
    // itself would not reach the page.
    QTest::keyClick(ed.editor.view()->focusProxy(), Qt::Key_Return);
    ASSERT_TRUE(nv::test::waitUntil([&] { return ed.body().contains(QStringLiteral("<br>")); }, 5000));
    // The line breaks inside the one paragraph, whose id and style are unchanged; a second
    // paragraph would fail here.
    EXPECT_TRUE(ed.body().startsWith(QStringLiteral("<p id=\"a\" style=\"margin:0\">un<br>o</p>")))
        << ed.body().toStdString();

    // The picture's path differs in letter case from the file: it shows all the same.
    EXPECT_TRUE(nv::test::waitUntil([&] { return ed.page(QStringLiteral("document.getElementById('i').naturalWidth")).toInt() == 40; }, 10000));
    // A click selects it whole; the selection is the element.
    const QVariantMap r = ed.page(QStringLiteral(
        "(function(){ const b = document.getElementById('i').getBoundingClientRect(); return {x: b.x + 5, y: b.y + 5}; })()")).toMap();
    // At 100 % zoom the page's CSS pixels and the widget's coordinates agree, so the point 5
    // pixels inside the picture is used unscaled.
    QTest::mouseClick(ed.editor.view()->focusProxy(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt()));
    ASSERT_TRUE(nv::test::waitUntil([&] { return ed.editor.IsImageSelected(); }, 5000));
    EXPECT_EQ(ed.editor.SelectedElementId(), QStringLiteral("i"));
    // Only the start of the tag is compared, because the rest holds the temporary folder's path.
    EXPECT_TRUE(ed.editor.GetSelectedOuterHtml().startsWith(QStringLiteral("<img id=\"i\"")));
    // Inserting replaces the selected picture.
    ed.editor.InsertHtml(QStringLiteral("<img id='j' src='otra.png'>"));
    EXPECT_FALSE(ed.body().contains(QStringLiteral("id=\"i\"")));
    EXPECT_TRUE(ed.body().contains(QStringLiteral("id=\"j\"")));
}

// Triple-click the placeholder and type: the paragraph's text is replaced, the next heading stays
// a heading with its own text.
TEST(HtmlEditor, ATripleClickTakesItsParagraphOnly)
{
    // The zero margins and the 20 pixel type make sure that a point 10 pixels in from the
    // paragraph's corner falls on its text.
    Editing ed(QStringLiteral("<html><body style='margin:0'><p id='p' style='margin:0;font-size:20px'>Escriba aqu\u00ed ...</p>"
                              "<h2 id='h'>Resultados</h2></body></html>"));
    const QVariantMap r = ed.page(QStringLiteral(
        "(function(){ const b = document.getElementById('p').getBoundingClientRect(); return {x: b.x + 10, y: b.y + 10}; })()")).toMap();
    const QPoint at(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt());
    QWidget *input = ed.editor.view()->focusProxy();
    // Three clicks as quick as a hand makes them (QTest spaces its clicks apart on purpose).
    ulong time = 1000000;
    for (int i = 0; i < 3; ++i)
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The buttons argument is the state after the event: the left button is down after a
            // press, and none is after a release.
            QMouseEvent event(type, at, input->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // An event built by hand has no time of its own. With 40 ms added for each, one press
            // follows the last by 80 ms, close enough to count as clicks one, two and three of the
            // same series.
            event.setTimestamp(time += 40);
            QCoreApplication::sendEvent(input, &event);
        }
    // The selected text has to equal the paragraph's exactly: a trailing line break or a piece of
    // the heading would mean that the selection runs on into the next block.
    ASSERT_TRUE(nv::test::waitUntil(
        [&] { return ed.page(QStringLiteral("window.getSelection().toString()")).toString() == QStringLiteral(u"Escriba aquí ..."); },
        5000)) << qPrintable(ed.page(QStringLiteral("window.getSelection().toString()")).toString());
    // Typing replaces the selection. Had it reached the heading, the two blocks would be joined
    // and the heading lost.
    QTest::keyClicks(input, QStringLiteral("Hola"));
    ASSERT_TRUE(nv::test::waitUntil([&] { return ed.body().contains(QStringLiteral("Hola")); }, 5000));
    EXPECT_TRUE(ed.body().contains(QStringLiteral("<h2 id=\"h\">Resultados</h2>"))) << qPrintable(ed.body());
    EXPECT_TRUE(ed.body().contains(QStringLiteral(">Hola</p>"))) << qPrintable(ed.body());
}

TEST(HtmlEditor, DocumentsFromOthersRunNothingAndReachNothing)
{
    // Stands in for the outside world: a style sheet, a picture or a link that is really followed
    // would open a connection here and be counted.
    QTcpServer server;
    // No port is given, so the system picks a free one and serverPort() tells which.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int hits = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        ++hits;
        // Taking the pending socket and deleting it closes the connection at once; only the count
        // matters.
        delete server.nextPendingConnection();
    });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    // The same %1 is filled in for all the addresses. The document tries a script block, an onload
    // and an onerror handler, and each would write a different title.
    Editing ed(QStringLiteral("<html><head><script>document.title = 'ran';</script>"
                              "<link rel='stylesheet' href='%1/s.css'></head>"
                              "<body onload=\"document.title='onload'\"><img src='%1/i.png' onerror=\"document.title='err'\">"
                              "<a id='l' href='%1/nav'>enlace</a></body></html>")
                   .arg(base));
    // The document has no title element, so an empty title means that none of the three ran;
    // otherwise the text names the one that did.
    EXPECT_EQ(ed.page(QStringLiteral("document.title")).toString(), QString());
    ed.editor.setBrowseMode(true);
    const QUrl before = ed.editor.view()->url();
    // The comma expression makes the script's value a plain 1 after the click.
    ed.page(QStringLiteral("document.getElementById('l').click(), 1"));
    EXPECT_TRUE(nv::test::waitUntil([&] { return ed.editor.view()->url() == before && !ed.editor.IsBusy(); }, 2000));
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(ed.editor.view()->url(), before);
}

TEST(HtmlEditor, LoadsFilesAndLargeDocuments)
{
    TempTree tree;
    // The byte F1 is ñ in Latin-1 and Windows-1252, and followed by "ol" it is not valid UTF-8.
    // The file names no charset, so the editor has to settle on the right one by itself.
    tree.write(QStringLiteral("Temp/~muf.htm"), "<html><body><p>Espa\xF1ol</p><img src='pic.png'></body></html>");
    QImage blue(20, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Saved beside the document, because its src is just pic.png and must resolve against the
    // document's folder.
    blue.save(tree.path(QStringLiteral("Temp/pic.png")));
    Editing ed;
    // Backslashes and upper case, as a Windows path may have them, for a file stored as
    // Temp/~muf.htm: both differences have to be bridged to find it.
    ed.editor.LoadDocument(tree.path() + QStringLiteral("\\TEMP\\~MUF.HTM"));
    ASSERT_TRUE(ed.editor.waitUntilLoaded());
    EXPECT_TRUE(ed.body().contains(QStringLiteral(u"Español")));
    EXPECT_TRUE(nv::test::waitUntil([&] { return ed.page(QStringLiteral("document.images[0].naturalWidth")).toInt() == 20; }, 10000));
    // A missing file is reported by an exception from the call itself, not by a load that fails
    // later.
    EXPECT_THROW(ed.editor.LoadDocument(tree.path(QStringLiteral("nada.htm"))), std::exception);

    // Over the 2 MB a data URL can carry.
    QString big = QStringLiteral("<html><body>");
    // A paragraph has about 31 characters, so 60000 of them make some 1.8 million. As a URL they
    // grow further, since á and ó take two bytes each and are percent-encoded like the angle
    // brackets.
    for (int i = 0; i < 60000; ++i)
        big += QStringLiteral("<p>Párrafo %1 del póster</p>").arg(i);
    big += QStringLiteral("</body></html>");
    ed.load(big);
    // Finding the last paragraph, number 59999, shows that the text was not cut short on the way
    // in or out.
    const QString back = ed.editor.GetDocumentHtml();
    EXPECT_TRUE(back.contains(QStringLiteral(u"Párrafo 59999 del póster")));
}


TEST(HtmlEditor, ASolidBackgroundColourShowsOverTheStyleSheetsOwn)
{
    // In the cascade a rule of the style sheet ranks above the bgcolor attribute, so writing the
    // attribute alone would leave #eef2fa on screen.
    Editing ed(QStringLiteral("<!DOCTYPE html><html><head><style>body { background-color: #eef2fa; }</style></head>"
                              "<body><p>uno</p></body></html>"));
    ed.editor.setBrowseMode(false);
    ed.editor.SetBackgroundColor(QColor(200, 16, 32));
    // The computed style is the colour in force after the cascade, unlike the attribute, which
    // only says what was asked for.
    EXPECT_EQ(ed.page(QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
              QStringLiteral("rgb(200, 16, 32)"));
    // The same colour in hexadecimal is c8, 10 and 20, the form that the attribute has to hold.
    EXPECT_EQ(ed.editor.GetBackgroundColor(), QColor(200, 16, 32));
    // The attribute stays for readers of the format that know only it.
    EXPECT_TRUE(ed.editor.GetDocumentHtml().contains(QStringLiteral("bgcolor=\"#c81020\""))) << qPrintable(ed.editor.GetDocumentHtml());

    // A poster from elsewhere that keeps its colour in the attribute alone shows it too, unchanged.
    ed.load(QStringLiteral("<!DOCTYPE html><html><head><style>body { background-color: #eef2fa; }</style></head>"
                           "<body bgcolor=\"#102030\"><p>dos</p></body></html>"));
    // #102030 is 16, 32, 48 in decimal: the attribute wins on screen over the style sheet's rule.
    EXPECT_EQ(ed.page(QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
              QStringLiteral("rgb(16, 32, 48)"));
    // Making the attribute's colour show does not count as an edit, so merely opening such a
    // poster asks for no save.
    EXPECT_FALSE(ed.editor.IsDirty());
}

TEST(HtmlEditor, AResizeIsOneUndoStep)
{
    TempTree tree;
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::blue);
    const QString png = tree.path(QStringLiteral("foto.png"));
    ASSERT_TRUE(img.save(png));
    Editing ed(QStringLiteral("<!DOCTYPE html><html><body><p>uno</p></body></html>"));
    ed.editor.setBrowseMode(false);
    ed.editor.MoveCaret(0);
    // Shown at 200 by 200, not the file's own 40 by 40, so the sizes read later can only come from
    // the attributes.
    ed.editor.InsertHtml(QStringLiteral("<img id=\"f\" width=\"200\" height=\"200\" src=\"%1\">").arg(png));
    const QVariantMap at = ed.page(QStringLiteral("(function(){ const b = document.getElementById('f').getBoundingClientRect();"
                                                  " return {x: b.x + 4, y: b.y + 4}; })()"))
                               .toMap();
    // The picture has to be selected first, so that its frame has a handle to drag.
    ASSERT_TRUE(ed.editor.SelectImageAt(QPoint(at.value(QStringLiteral("x")).toInt(), at.value(QStringLiteral("y")).toInt())));
    // Drag the frame's handle 50 pixels to the right, as the mouse does.
    ed.page(QStringLiteral("(function(){ const h = document.querySelector('[data-nv-ui=\"handle\"]');"
                           " const r = h.getBoundingClientRect();"
                           " h.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, cancelable: true, clientX: r.x, clientY: r.y}));"
                           " document.dispatchEvent(new MouseEvent('mousemove', {clientX: r.x + 50, clientY: r.y}));"
                           " document.dispatchEvent(new MouseEvent('mouseup', {clientX: r.x + 50, clientY: r.y}));"
                           " return 1; })()"));
    // Reads the attributes, not the size on screen, and gives "none" once the picture has left the
    // document.
    auto size = [&] {
        return ed.page(QStringLiteral("(function(){ const i = document.getElementById('f');"
                                      " return i ? i.getAttribute('width') + 'x' + i.getAttribute('height') : 'none'; })()"))
            .toString();
    };
    // The mouse moved 50 to the right and not down: the width goes from 200 to 250 and the height
    // follows, keeping the square.
    EXPECT_EQ(size(), QStringLiteral("250x250"));
    EXPECT_TRUE(ed.editor.IsImageSelected());
    // The frame is in the page at this moment, yet the markup handed out holds none of its marks.
    EXPECT_FALSE(ed.body().contains(QStringLiteral("data-nv")));
    // Reading the document leaves the picture's frame where it was.
    EXPECT_TRUE(ed.page(QStringLiteral("!!document.querySelector('[data-nv-ui=\"handle\"]')")).toBool());
    ed.editor.Undo();
    EXPECT_EQ(size(), QStringLiteral("200x200")); // the picture stays, at its old size
    // The second step back undoes the insertion itself, which takes the picture out.
    ed.editor.Undo();
    EXPECT_EQ(size(), QStringLiteral("none"));
    ed.editor.Redo();
    // Two steps forward again: the first brings the picture back, the second its new size.
    ed.editor.Redo();
    EXPECT_EQ(size(), QStringLiteral("250x250"));
}

TEST(HtmlEditor, ZoomChangesTheViewOnlyAndClicksStillHit)
{
    TempTree tree;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(tree.path(QStringLiteral("p.png"))));
    Editing ed(QStringLiteral("<html><body><p id=\"t\">Texto</p><img id=\"i\" src=\"%1\"></body></html>")
                   .arg(tree.path(QStringLiteral("p.png"))));
    TZoomBox box(&ed.editor);
    // Taken before any zooming, to be compared with the document at the very end.
    const QString before = ed.editor.GetDocumentHtml();

    // The keys and the box, within the limits.
    QWidget *area = ed.editor.view()->focusProxy();
    ASSERT_NE(area, nullptr);
    area->setFocus();
    // One step is 10 points: from 100 to 110, then two steps down to 90, and Ctrl+0 returns to
    // 100.
    QTest::keyClick(area, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(box.zoom()->percent(), 110);
    EXPECT_EQ(box.currentText(), QStringLiteral("110 %"));
    QTest::keyClick(area, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(box.zoom()->percent(), 90);
    QTest::keyClick(area, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(box.zoom()->percent(), 100);
    // Typed text and the percentage it must give: 1000 is held to the maximum of 400 and 5 is
    // raised to the minimum of 25. Text with no number changes nothing, so "nada" expects the 25
    // of the pair before it and the order matters.
    for (const auto &[typed, expected] : {std::pair{"200", 200}, std::pair{"1000 %", 400}, std::pair{"5", 25},
                                          std::pair{"nada", 25}}) {
        box.setEditText(QString::fromLatin1(typed));
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        EXPECT_EQ(box.zoom()->percent(), expected) << typed;
        EXPECT_DOUBLE_EQ(ed.editor.view()->zoomFactor(), expected / 100.0) << typed;
    }

    // At 200 % a click on the picture's place selects it, as at 100 %.
    box.zoom()->setPercent(200);
    // The page learns of the zoom a little later, and its devicePixelRatio grows with it. The
    // click must wait, since the picture's place is still that of the old zoom until then. The
    // limit is just under 2 to allow for rounding.
    ASSERT_TRUE(nv::test::waitUntil([&] {
        return ed.page(QStringLiteral("String(window.devicePixelRatio)")).toString().toDouble() >= 1.99;
    }, 5000));
    const QVariantMap r = ed.page(QStringLiteral(
        "(function(){ const b = document.getElementById('i').getBoundingClientRect(); return {x: b.x + 5, y: b.y + 5}; })()")).toMap();
    // The rectangle is in CSS pixels, each two widget pixels wide at 200 %: an x of 13 becomes 26.
    // Doubling before the cut to int keeps the half pixels.
    QTest::mouseClick(ed.editor.view()->focusProxy(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(r.value(QStringLiteral("x")).toDouble() * 2), int(r.value(QStringLiteral("y")).toDouble() * 2)));
    ASSERT_TRUE(nv::test::waitUntil([&] { return ed.editor.IsImageSelected(); }, 5000));
    EXPECT_EQ(ed.editor.SelectedElementId(), QStringLiteral("i"));

    // "Ajustar": the whole page in the area, from too large and from too small alike.
    for (const int from : {200, 25}) {
        box.zoom()->setPercent(from);
        box.fit();
        // The fit does not have to be done when fit() returns; the percentage moving away from its
        // starting value is the sign that it is.
        ASSERT_TRUE(nv::test::waitUntil([&] { return box.zoom()->percent() != from; }, 5000)) << from;
        const int fitted = box.zoom()->percent();
        // The lower edge of the last element and the height of the window, both multiplied by the
        // pixel ratio so that they compare in the same unit at whatever zoom.
        const QVariantList size = ed.page(QStringLiteral(
            "[document.getElementById('i').getBoundingClientRect().bottom * window.devicePixelRatio,"
            " window.innerHeight * window.devicePixelRatio]")).toList();
        EXPECT_LE(size.at(0).toDouble(), size.at(1).toDouble() + 1) << from;
        // At the maximum zoom short content cannot be enlarged any further, so filling the window
        // is only asked for below it.
        if (fitted < box.zoom()->maximum()) {
            EXPECT_GT(size.at(0).toDouble(), size.at(1).toDouble() * 0.8) << from; // and fills it
        }
        // From the same start a second fit must give the same percentage, so the result does not
        // drift with what was fitted before.
        box.zoom()->setPercent(from);
        box.fit();
        ASSERT_TRUE(nv::test::waitUntil([&] { return box.zoom()->percent() == fitted; }, 5000)) << "twice the same";
    }

    // A poster on its page: the page fits, across and down, however short its content.
    ed.editor.setPageSize(QSize(810, 1140));
    box.zoom()->setPercent(200);
    box.fit();
    ASSERT_TRUE(nv::test::waitUntil([&] { return box.zoom()->percent() != 200; }, 5000));
    // Two pairs: the page's width against the window's, then the page's height against the
    // window's.
    const QVariantList fit = ed.page(QStringLiteral("[810 * devicePixelRatio, innerWidth * devicePixelRatio,"
                                                    " 1140 * devicePixelRatio, innerHeight * devicePixelRatio]")).toList();
    EXPECT_LE(fit.at(0).toDouble(), fit.at(1).toDouble());
    EXPECT_LE(fit.at(2).toDouble(), fit.at(3).toDouble());
    // Only the tighter direction can come near to full, so the larger of the two ratios has to
    // exceed 0.9. For a tall page in a wide window that is the height.
    EXPECT_GT(std::max(fit.at(0).toDouble() / fit.at(1).toDouble(), fit.at(2).toDouble() / fit.at(3).toDouble()), 0.9);

    // Nothing of the zoom, nor of the page, in the document.
    EXPECT_EQ(ed.editor.GetDocumentHtml(), before);
}
