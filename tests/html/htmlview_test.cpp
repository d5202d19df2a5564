#include "common/html/contentscheme.h"
#include "common/html/htmlview.h"
#include "common/html/webprofile.h"
#include "common/html/zoom.h"
#include "common/platform/error.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QSignalSpy>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QUdpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace nv;
using namespace nv::html;
using nv::test::TempTree;

namespace {

// Loads and waits for the view's "progress 100".
bool loadAndWait(THtmlView &view, const QString &file)
{
    // The first progress signal that arrives during wait() ends it, whatever number it carries;
    // false means that none came within 15 s.
    QSignalSpy laidOut(&view, &THtmlView::progress);
    view.LoadFromFile(file);
    return laidOut.wait(15000);
}

// Turns the asynchronous script call into a synchronous one. An empty result and no reply within
// 10 s both come back as an empty string.
QString mainWorld(THtmlView &view, const QString &script)
{
    QString result;
    bool done = false;
    // No world is named, so the script runs beside the page's own scripts and sees their globals,
    // such as window.__opened in the last test.
    view.webView()->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v.toString();
        done = true;
    });
    QElapsedTimer t;
    t.start();
    // The reply is delivered by the event loop, which qWait keeps turning; a plain sleep would
    // block it until the deadline.
    while (!done && t.elapsed() < 10000)
        QTest::qWait(10);
    return result;
}

} // namespace

// A resolved URL gives a path in the letter case found on disk; one that cannot be resolved gives
// an empty string, not an error.
TEST(ContentScheme, ResolvesNamesAndStaysInsideTheRoot)
{
    TempTree tree;
    tree.write(QStringLiteral("book/dat/intro/intro.htm"), "<p>x</p>");
    tree.write(QStringLiteral("book/imagenes/fig1.jpg"), "jpg");
    tree.write(QStringLiteral("secret.txt"), "outside");
    // The link's name lies inside the root but its target does not, so a check of the URL's path
    // alone would let it through.
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("secret.txt")), tree.path(QStringLiteral("book/dat/link.htm"))));
    ContentSchemeHandler handler;
    handler.setRoot(QStringLiteral("b"), tree.path(QStringLiteral("book")));
    auto url = [](const char *s) { return QUrl(QString::fromLatin1(s)); };
    EXPECT_TRUE(handler.fileFor(url("nvc://b/DAT/INTRO/INTRO.HTM")).endsWith(QStringLiteral("/dat/intro/intro.htm")));
    // %5C is an encoded backslash: the path decodes to IMAGENES\Fig1.JPG and must be split there
    // like a slash.
    EXPECT_TRUE(handler.fileFor(url("nvc://b/IMAGENES%5CFig1.JPG")).endsWith(QStringLiteral("/imagenes/fig1.jpg")));
    // Parent steps come plain, percent-encoded in both letter cases and behind backslashes; then a
    // link leading out, a folder, an unknown host and a missing file.
    for (const char *bad : {"nvc://b/../secret.txt", "nvc://b/%2e%2e/secret.txt", "nvc://b/dat/%2E%2E/%2e%2e/secret.txt",
                            "nvc://b/dat%5C..%5C..%5Csecret.txt", "nvc://b/dat/link.htm", "nvc://b/dat",
                            "nvc://other/dat/intro/intro.htm", "nvc://b/nada.htm"})
        EXPECT_EQ(handler.fileFor(url(bad)), QString()) << bad;

    const struct
    {
        const char *name, *type;
    } types[] = {{"a.HTM", "text/html"}, {"b.css", "text/css"},          {"c.JPG", "image/jpeg"},
                 {"d.png", "image/png"}, {"e.swf", "application/x-shockwave-flash"},
                 {"f.wasm", "application/wasm"}, {"g.gif", "image/gif"}, {"h.bmp", "image/bmp"}};
    // The type follows from the extension alone, as none of these files exists; a.HTM and c.JPG
    // show that its letter case does not count.
    for (const auto &t : types)
        EXPECT_EQ(ContentSchemeHandler::mimeTypeFor(QString::fromLatin1(t.name)), QByteArray(t.type)) << t.name;
}

TEST(ContentScheme, APictureRootServesPicturesAndWhatItTrustsOnly)
{
    TempTree tree;
    const QString photo = tree.write(QStringLiteral("fotos/foto.JPG"), QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10));
    const QString disguised = tree.write(QStringLiteral("fotos/clave.png"), "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    const QString sheet = tree.write(QStringLiteral("instalacion/estilos/azul.css"), "p{color:blue}");
    const QString fifo = tree.path(QStringLiteral("fotos/tuberia.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString trusted = QFileInfo(tree.path(QStringLiteral("instalacion"))).canonicalFilePath();
    ContentSchemeHandler handler;
    handler.setPictureRoot(QStringLiteral("ed"), QStringLiteral("/"),
                           [&](const QString &real) { return real.startsWith(trusted + u'/'); });
    const auto at = [](const QString &path) { return contentUrl(QStringLiteral("ed"), path); };
    EXPECT_EQ(handler.fileFor(at(photo)), QFileInfo(photo).canonicalFilePath());
    EXPECT_EQ(handler.fileFor(at(sheet)), QFileInfo(sheet).canonicalFilePath());
    for (const QString &bad : {disguised, fifo, tree.write(QStringLiteral("fotos/notas.css"), "p{}"),
                               QStringLiteral("/etc/passwd"), QStringLiteral("/proc/self/pagemap"),
                               QStringLiteral("/proc/self/environ"), QStringLiteral("/dev/zero")})
        EXPECT_EQ(handler.fileFor(at(bad)), QString()) << qPrintable(bad);
}

// A page's own scripts try every way off the machine beside plain requests: WebRTC's STUN and
// TURN (UDP and TCP), its host candidates (mDNS names announced on the network), WebTransport
// over QUIC, a WebSocket. Listeners on loopback stand for the servers; none may hear anything.
TEST(WebIsolation, APageReachesNothingButTheContentScheme)
{
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    QTcpServer tcp;
    ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost, 0));
    TempTree tree;
    tree.write(QStringLiteral("p.htm"), "<html><body>x</body></html>");
    ContentProfile &content = ContentProfile::shared();
    content.scheme().setRoot(QStringLiteral("isol"), tree.path());
    ContentPage page(content.profile());
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(contentUrl(QStringLiteral("isol"), QStringLiteral("p.htm")));
    ASSERT_TRUE(loaded.wait(15000));
    const QString probe = QStringLiteral(R"(window.__r = null; (async () => {
        const out = { candidates: [] };
        try {
            const pc = new RTCPeerConnection({ iceServers: [
                { urls: 'stun:127.0.0.1:%1' },
                { urls: ['turn:127.0.0.1:%1?transport=udp', 'turn:127.0.0.1:%2?transport=tcp'], username: 'u', credential: 'p' } ] });
            pc.createDataChannel('d');
            const done = new Promise(res => { pc.onicegatheringstatechange = () => { if (pc.iceGatheringState === 'complete') res(); }; });
            pc.onicecandidate = e => { if (e.candidate && e.candidate.candidate) out.candidates.push(e.candidate.candidate); };
            await pc.setLocalDescription(await pc.createOffer());
            // Its first attempts leave within milliseconds; a TURN allocation may wait forever.
            await Promise.race([done, new Promise(res => setTimeout(res, 3000))]);
            out.gathered = pc.iceGatheringState;
        } catch (e) { out.rtc = String(e); }
        out.webTransport = typeof WebTransport;
        if (typeof WebTransport !== 'undefined') {
            try { const w = new WebTransport('https://127.0.0.1:%1/'); await Promise.race([w.ready, w.closed]); } catch (e) {}
        }
        try { new WebSocket('ws://127.0.0.1:%2/'); } catch (e) {}
        window.__r = JSON.stringify(out);
    })(); 0)").arg(udp.localPort()).arg(tcp.serverPort());
    page.runJavaScript(probe);
    QString result;
    ASSERT_TRUE(nv::test::waitUntil([&] {
        bool done = false;
        page.runJavaScript(QStringLiteral("window.__r"), [&](const QVariant &v) {
            result = v.toString();
            done = true;
        });
        nv::test::waitUntil([&] { return done; }, 5000);
        return !result.isEmpty();
    }, 60000));
    const QJsonObject out = QJsonDocument::fromJson(result.toUtf8()).object();
    EXPECT_TRUE(out.value(QStringLiteral("candidates")).toArray().isEmpty()) << qPrintable(result);
    EXPECT_EQ(out.value(QStringLiteral("webTransport")).toString(), QStringLiteral("undefined")) << qPrintable(result);
    // Whatever was sent has arrived by now: the page reported after its last attempt.
    QCoreApplication::processEvents();
    EXPECT_FALSE(udp.hasPendingDatagrams());
    EXPECT_FALSE(tcp.waitForNewConnection(0));
}

TEST(HtmlView, MissingFileRaisesAnErrorNamingIt)
{
    THtmlView view;
    try {
        // The error has to be thrown from the call itself, before any page load is under way, so
        // the caller can catch it.
        view.LoadFromFile(QStringLiteral("/nada/DAT/INTRO/INTRO.HTM"));
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("INTRO.HTM")));
    }
}

TEST(HtmlView, APageTooLargeToShowIsRefusedByName)
{
    TempTree tree;
    const QString page = tree.write(QStringLiteral("enorme.htm"), "<p>");
    ASSERT_TRUE(QFile::resize(page, qint64(6) << 30)); // sparse: costs no disk
    THtmlView view;
    try {
        view.LoadFromFile(page);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(u"No se puede mostrar la página "))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("enorme.htm")));
    }
}

// A link to a page that is not there, or that leaves the book: a Spanish page, not the engine's.
TEST(HtmlView, ALinkToAMissingOrRefusedPageSaysSoInSpanish)
{
    TempTree tree;
    tree.write(QStringLiteral("libro/a.htm"), "<p>Inicio</p>");
    tree.write(QStringLiteral("fuera.htm"), "<p>privado</p>");
    THtmlView view;
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("libro/a.htm"))));
    for (const char *link : {"nada.htm", "../fuera.htm"}) {
        QSignalSpy loaded(view.webView()->page(), &QWebEnginePage::loadFinished);
        mainWorld(view, QStringLiteral("location.href = '%1'; 0").arg(QString::fromLatin1(link)));
        ASSERT_TRUE(loaded.wait(15000)) << link;
        const QString text = mainWorld(view, QStringLiteral("document.body ? document.body.innerText : ''"));
        EXPECT_TRUE(text.contains(QStringLiteral("No se encuentra la página"))) << link << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("privado"))) << link;
    }
}

// One view goes through the whole sequence, from uno.htm to dos.htm and back, so each part relies
// on the state left by the one before.
TEST(HtmlView, LinksHistoryScrollingAndEncoding)
{
    TempTree tree;
    QByteArray longBody;
    // Even at a bare 16 px a line, 200 paragraphs need 3200 px, far more than the 400 px view, so
    // scroll positions above 1000 are reachable.
    for (int i = 0; i < 200; ++i)
        longBody += "<p>Linea " + QByteArray::number(i) + "</p>\n";
    // \xF1 is a single-byte ñ, which is not valid UTF-8 in this place, so a wrong default encoding
    // changes the first line. The escape ends at "o", which is no hex digit. The links cover three
    // cases: followed, handled by the program, and script.
    tree.write(QStringLiteral("doc/uno.htm"),
               "<html><body><p>Espa\xF1ol</p><a id='l' href='DOS.HTM#final'>dos</a>"
               "<a id='x' href='libro.xls#Hoja1'>x</a><a id='j' href='javascript:document.title=\"hit\"'>j</a>" +
                   longBody + "</body></html>");
    tree.write(QStringLiteral("doc/dos.htm"), "<html><body>" + longBody + "<p id='final'>Fin</p></body></html>");
    THtmlView view;
    view.resize(600, 400);
    view.show();
    QStringList clicked;
    // Returning true means the program dealt with the link and the view stays; false lets the view
    // follow it. The address arrives as the page wrote it, relative and with its fragment.
    view.onHotSpotClick = [&](const QString &target, const QString &url) {
        clicked << target + u'|' + url;
        return url.endsWith(QStringLiteral("Hoja1"));
    };
    // Backslashes and capitals in the part below the temporary folder must still lead to
    // doc/uno.htm.
    ASSERT_TRUE(loadAndWait(view, tree.path() + QStringLiteral("\\DOC\\UNO.HTM")));
    // Windows-1252 is the default encoding of pages that name none.
    EXPECT_EQ(mainWorld(view, QStringLiteral("document.body.innerText.split('\\n')[0]")), QStringLiteral(u"Español"));
    EXPECT_GT(view.VScrollBarRange(), 1000);
    EXPECT_EQ(view.VScrollBarPosition(), 0);
    // Positions out of range are held to the ends: 1000000 becomes the range itself and -5 becomes
    // 0.
    view.setVScrollBarPosition(1000000);
    EXPECT_EQ(view.VScrollBarPosition(), view.VScrollBarRange());
    view.setVScrollBarPosition(-5);
    EXPECT_EQ(view.VScrollBarPosition(), 0);

    // A handled link stays where it is; javascript: links do nothing.
    mainWorld(view, QStringLiteral("document.getElementById('x').click(); document.getElementById('j').click(); 1"));
    // Two records mean that the javascript: link reached the handler as well. It got false there,
    // so the unchanged title below shows that the view itself did not run it.
    ASSERT_TRUE(nv::test::waitUntil([&] { return (clicked.size()) == (2); }, 5000));
    EXPECT_EQ(clicked[0], QStringLiteral("|libro.xls#Hoja1"));
    EXPECT_EQ(mainWorld(view, QStringLiteral("document.title")), QString());

    QSignalSpy laidOut(&view, &THtmlView::progress);
    mainWorld(view, QStringLiteral("document.getElementById('l').click(); 1"));
    ASSERT_TRUE(laidOut.wait(15000));
    EXPECT_TRUE(view.currentUrl().toString().endsWith(QStringLiteral("DOS.HTM#final"), Qt::CaseInsensitive));
    // The jump to the anchor may come after the progress signal, so the position is polled rather
    // than read once.
    ASSERT_TRUE(nv::test::waitUntil([&] { return bool(view.VScrollBarPosition() > 1000); }, 5000)); // at the anchor
    EXPECT_TRUE(view.canGoBack());

    laidOut.clear();
    view.GoBack();
    ASSERT_TRUE(laidOut.wait(15000));
    EXPECT_TRUE(view.currentUrl().toString().endsWith(QStringLiteral("UNO.HTM"), Qt::CaseInsensitive));
}

// Fragments are matched exactly by HTML's rules, so of the three links within the page only
// "#figura" would work without help. The others differ in case from a name or an id.
TEST(HtmlView, AnchorsOnThisPageAndAnotherInAnyLetterCase)
{
    TempTree tree;
    QByteArray filler;
    for (int i = 0; i < 150; ++i)
        filler += "<p>Linea " + QByteArray::number(i) + "</p>\n";
    tree.write(QStringLiteral("doc/uno.htm"),
               "<html><body><p>Ir a: <a id='a1' href='#figura'>figura</a> <a id='a2' href='#Tabla'>tabla</a>"
               " <a id='a3' href='#resumen'>resumen</a> <a id='a4' href='dos.htm#FINAL'>otra</a></p>" + filler +
                   "<p id='figura'>Figura</p>" + filler + "<a name='TABLA'></a><p>Tabla</p>" + filler +
                   "<h2 id='Resumen'>Resumen</h2>" + filler + "</body></html>");
    // The filler after the anchor leaves room to scroll it up into view, and the filler before it
    // puts it well past 1000 px.
    tree.write(QStringLiteral("doc/dos.htm"), "<html><body>" + filler + "<p id='final'>Fin</p>" + filler + "</body></html>");
    THtmlView view;
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("doc/uno.htm"))));
    int last = 0;
    for (const char *link : {"a1", "a2", "a3"}) {
        // Starting from the top each time means a click without effect leaves the position at 0
        // and cannot pass on the previous link's scroll.
        view.setVScrollBarPosition(0);
        mainWorld(view, QStringLiteral("document.getElementById('%1').click(); 1").arg(QString::fromLatin1(link)));
        // Each anchor lies further down than the one before.
        EXPECT_TRUE(nv::test::waitUntil([&] { return view.VScrollBarPosition() > last + 1000; }, 5000)) << link;
        last = view.VScrollBarPosition();
    }
    QSignalSpy laidOut(&view, &THtmlView::progress);
    mainWorld(view, QStringLiteral("document.getElementById('a4').click(); 1"));
    ASSERT_TRUE(laidOut.wait(15000));
    EXPECT_TRUE(nv::test::waitUntil([&] { return view.VScrollBarPosition() > 1000; }, 5000));
}

TEST(HtmlView, FindSelectsAfterTheCaret)
{
    TempTree tree;
    tree.write(QStringLiteral("f.htm"), "<html><body><p>alfa beta Gamma</p><p>delta gamma</p></body></html>");
    THtmlView view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("f.htm"))));
    bool found = false, done = false;
    // The true asks for the exact letter case. Ignoring it, the search would stop at "Gamma",
    // offset 10, instead of "gamma" at 15 + 6 = 21.
    view.FindNext(QStringLiteral("gamma"), true, [&](bool f) { found = f; done = true; });
    ASSERT_TRUE(nv::test::waitUntil([&] { return bool(done); }, 5000));
    EXPECT_TRUE(found);
    EXPECT_EQ(view.SelLength(), 5);
    EXPECT_EQ(view.CaretPos(), 21); // "alfa beta Gamma" + "delta " (paragraphs have no separator)
    done = false;
    // The search goes on behind the selected match and does not wrap to the start, so the only
    // exact match is not reported twice.
    view.FindNext(QStringLiteral("gamma"), true, [&](bool f) { found = f; done = true; });
    ASSERT_TRUE(nv::test::waitUntil([&] { return bool(done); }, 5000));
    EXPECT_FALSE(found);
    EXPECT_EQ(view.evaluate(QStringLiteral("1 + 1")).toInt(), 2);
}

// A word is found as a plain string and several words as an expression: both give the same
// answers, in any letter case, across blanks and elements, and after the caret.
TEST(HtmlView, FindOneOrSeveralWordsInAnyCase)
{
    TempTree tree;
    tree.write(QStringLiteral("f.htm"), "<html><body><p>El CORAZ\xD3N bombea;</p><p>el coraz\xF3n\n  "
                                        "<b>late</b> sin *pausa* (a+b)</p></body></html>");
    THtmlView view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("f.htm"))));
    struct Case
    {
        QString text;
        bool caseSensitive;
        QList<int> carets; // each find in turn, then not found
    };
    const Case cases[] = {
        {QStringLiteral(u"corazón"), false, {3, 21}},
        {QStringLiteral(u"corazón"), true, {21}},
        {QStringLiteral(u"CORAZÓN"), true, {3}},
        {QStringLiteral(u"corazón late"), false, {21}},
        {QStringLiteral(u"  Corazón   LATE "), false, {21}},
        {QStringLiteral("*pausa*"), false, {40}},
        {QStringLiteral("(a+b)"), false, {48}},
        {QStringLiteral("nada"), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        view.ResetCaret();
        for (int i = 0; i <= int(c.carets.size()); ++i) {
            bool found = false, done = false;
            view.FindNext(c.text, c.caseSensitive, [&](bool f) { found = f; done = true; });
            ASSERT_TRUE(nv::test::waitUntil([&] { return bool(done); }, 5000));
            ASSERT_EQ(found, i < int(c.carets.size()));
            if (found) {
                EXPECT_EQ(view.CaretPos(), c.carets[i]);
            }
        }
    }
}

// The view's own look (links, colour, pointer) is there from the page's start, gives way to the
// page's own rules, follows a change at once and holds on the next page.
TEST(HtmlView, OwnStyleYieldsToThePageAndFollowsChanges)
{
    TempTree tree;
    tree.write(QStringLiteral("a.htm"), "<html><head><style>a.own{text-decoration:underline}</style></head>"
                                        "<body><p id=t>texto</p><a id=l href=b.htm>b</a> <a id=o class=own href=b.htm>o</a></body></html>");
    tree.write(QStringLiteral("b.htm"), "<html><body><p id=t>otro</p><a id=l href=a.htm>a</a></body></html>");
    THtmlView view;
    view.setLinksUnderlined(false);
    view.setDefaultFontColor(QColor(0, 0, 255));
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("a.htm"))));
    const auto style = [&](const char *id, const char *property) {
        return view.evaluate(QStringLiteral("getComputedStyle(document.getElementById('%1')).%2")
                                 .arg(QLatin1String(id), QLatin1String(property)))
            .toString();
    };
    EXPECT_TRUE(style("l", "textDecorationLine").startsWith(QStringLiteral("none")));
    EXPECT_TRUE(style("o", "textDecorationLine").startsWith(QStringLiteral("underline")));
    EXPECT_EQ(view.evaluate(QStringLiteral("getComputedStyle(document.body).color")).toString(),
              QStringLiteral("rgb(0, 0, 255)"));
    view.setHandCursor(true); // links have a pointer of their own: the page's text is what shows it
    EXPECT_TRUE(nv::test::waitUntil([&] { return style("t", "cursor") == u"pointer"; }, 5000));
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("b.htm"))));
    EXPECT_TRUE(style("l", "textDecorationLine").startsWith(QStringLiteral("none")));
    EXPECT_EQ(style("t", "cursor"), QStringLiteral("pointer"));
    view.setLinksUnderlined(true);
    EXPECT_TRUE(nv::test::waitUntil([&] { return style("l", "textDecorationLine").startsWith(u"underline"); }, 5000));
}

TEST(HtmlView, TextSizeBetweenItsLimitsKeepsFindWorking)
{
    TempTree tree;
    tree.write(QStringLiteral("f.htm"), "<html><body><p>alfa beta Gamma</p><p>delta gamma</p></body></html>");
    THtmlView view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("f.htm"))));
    // Qt WebEngine takes keyboard and wheel input in an inner widget, reached through the focus
    // proxy; events sent to the outer view would miss it.
    QWidget *page = view.webView()->focusProxy();
    ASSERT_NE(page, nullptr);
    page->setFocus();
    // Ctrl+plus, Ctrl+minus and Ctrl+0, in steps, held within 50-300 %.
    const struct
    {
        Qt::Key key;
        int times;
        // The rows build on each other: 100 to 110, on to the limit of 300, back to 100, then down
        // to the limit of 50. Twenty presses are more than either limit needs.
        int percent;
    } steps[] = {{Qt::Key_Plus, 1, 110}, {Qt::Key_Plus, 20, 300}, {Qt::Key_0, 1, 100}, {Qt::Key_Minus, 20, 50}};
    for (const auto &s : steps) {
        for (int i = 0; i < s.times; ++i)
            QTest::keyClick(page, s.key, Qt::ControlModifier);
        EXPECT_EQ(view.zoom()->percent(), s.percent);
        EXPECT_DOUBLE_EQ(view.webView()->zoomFactor(), s.percent / 100.0);
    }
    // Ctrl+wheel too.
    QWheelEvent up(QPointF(50, 50), page->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    // An angle delta of 120 is one notch of a common wheel, which takes the size one step up, from
    // 50 to 67 %.
    QCoreApplication::sendEvent(page, &up);
    EXPECT_EQ(view.zoom()->percent(), 67);
    // A touchpad's small turns add up to one step.
    for (int i = 0; i < 4; ++i) {
        QWheelEvent fine(QPointF(50, 50), page->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 30), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        // Each event carries 30, a quarter of a notch, so only the fourth completes 120 and moves
        // the size from 67 to 75 %.
        QCoreApplication::sendEvent(page, &fine);
    }
    EXPECT_EQ(view.zoom()->percent(), 75);
    view.zoom()->setPercent(300);
    bool found = false, done = false;
    view.FindNext(QStringLiteral("gamma"), true, [&](bool f) { found = f; done = true; });
    ASSERT_TRUE(nv::test::waitUntil([&] { return bool(done); }, 5000));
    EXPECT_TRUE(found);
    // The caret counts characters, not pixels, so it is 21 at 300 % just as at 100 %.
    EXPECT_EQ(view.CaretPos(), 21);
}

TEST(HtmlView, PrintingIgnoresTheTextSize)
{
    TempTree tree;
    QByteArray body;
    for (int i = 1; i <= 60; ++i)
        body += "<p>Linea " + QByteArray::number(i) + " del texto</p>";
    tree.write(QStringLiteral("p.htm"), "<html><body>" + body + "</body></html>");
    THtmlView view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("p.htm"))));
    QList<int> counts;
    // The same page is printed at both sizes. If the zoom reached the printer, 60 paragraphs at
    // three times the size would need more pages and the counts would differ.
    for (const int percent : {100, 300}) {
        view.zoom()->setPercent(percent);
        const QString out = tree.path(QStringLiteral("z%1.pdf").arg(percent));
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out);
        // -1 stands for a job still running; the callback replaces it with the page count, and 0
        // or more ends the wait.
        int pages = -1;
        view.Print(std::make_shared<PrinterSink>(printer), THtmlView::PrintOptions(), [&](int n) { pages = n; });
        printer.reset();
        ASSERT_TRUE(nv::test::waitUntil([&] { return bool(pages >= 0); }, 15000));
        counts << pages;
    }
    EXPECT_EQ(counts.at(0), counts.at(1));
    EXPECT_EQ(view.zoom()->percent(), 300); // the reader's size stays
}

TEST(HtmlView, LinksInsideFramesGoThroughTheHandler)
{
    TempTree tree;
    tree.write(QStringLiteral("doc/marco.htm"), "<html><body><iframe id='f' src='indice.htm'></iframe></body></html>");
    tree.write(QStringLiteral("doc/indice.htm"),
               "<html><body><a id='x' href='datos.xls#Hoja1'>x</a><a id='l' href='tema.htm'>t</a></body></html>");
    tree.write(QStringLiteral("doc/tema.htm"), "<html><body><p id='tema'>Tema</p></body></html>");
    THtmlView view;
    view.resize(600, 400);
    view.show();
    QStringList clicked;
    view.onHotSpotClick = [&](const QString &, const QString &url) {
        clicked << url;
        return url.endsWith(QStringLiteral("Hoja1"));
    };
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("doc/marco.htm"))));
    // Evaluated afresh in each script, because following a link replaces the frame's document and
    // an old reference would point at the page that left.
    const QString frameDoc = QStringLiteral("document.getElementById('f').contentDocument");
    // The outer page's progress signal is no promise that the frame's own page is ready, so its
    // state is polled before anything in it is clicked.
    ASSERT_TRUE(nv::test::waitUntil(
        [&] { return mainWorld(view, frameDoc + QStringLiteral(".readyState")) == u"complete"; }, 10000));
    mainWorld(view, frameDoc + QStringLiteral(".getElementById('x').click(); 1"));
    ASSERT_TRUE(nv::test::waitUntil([&] { return clicked.size() == 1; }, 5000));
    EXPECT_EQ(clicked[0], QStringLiteral("datos.xls#Hoja1"));

    // Not handled: it loads in its frame; the frameset stays.
    mainWorld(view, frameDoc + QStringLiteral(".getElementById('l').click(); 1"));
    ASSERT_TRUE(nv::test::waitUntil([&] { return clicked.size() == 2; }, 5000));
    ASSERT_TRUE(nv::test::waitUntil(
        [&] { return mainWorld(view, frameDoc + QStringLiteral(".getElementById('tema') ? 'si' : 'no'")) == u"si"; },
        10000));
    EXPECT_TRUE(view.currentUrl().toString().endsWith(QStringLiteral("marco.htm")));
}

// Pictures placed on the pages of a PDF file.
static size_t imageCount(const QString &pdfFile)
{
    // Adds up the pictures page by page, so one shared by two pages counts twice. QPDF throws if
    // the file cannot be read.
    QPDF pdf;
    pdf.processFile(QFile::encodeName(pdfFile).constData());
    size_t n = 0;
    for (auto &page : QPDFPageDocumentHelper(pdf).getAllPages())
        n += page.getImages().size();
    return n;
}

// Pixels of the first page of a PDF file whose blue stands out (coloured text).
static int bluePixels(const QString &pdfFile)
{
    QPdfDocument pdf;
    pdf.load(pdfFile);
    const QImage page = pdf.render(0, QSize(600, 800));
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            n += c.blue() > c.red() + 60 && c.blue() > c.green() + 60;
        }
    return n;
}

// The pop-up's text prints black whatever its colour; the screen keeps its colours.
TEST(HtmlView, MonochromePrintingMakesTheTextBlack)
{
    TempTree tree;
    tree.write(QStringLiteral("p.htm"), "<html><body><h1 style='color:#0033cc;font-size:60px'>Titulo azul</h1>"
                                        "<p><a href='x.htm' style='font-size:40px'>Un enlace</a></p></body></html>");
    THtmlView view;
    view.resize(400, 300);
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("p.htm"))));
    QList<int> blue;
    for (const bool monochrome : {false, true}) {
        const QString out = tree.path(monochrome ? QStringLiteral("negro.pdf") : QStringLiteral("color.pdf"));
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out);
        THtmlView::PrintOptions options;
        options.monochrome = monochrome;
        int pages = -1;
        view.Print(std::make_shared<PrinterSink>(printer), options, [&](int n) { pages = n; });
        ASSERT_TRUE(nv::test::waitUntil([&] { return pages >= 0; }, 15000));
        blue << bluePixels(out);
    }
    EXPECT_GT(blue.at(0), 100);
    EXPECT_EQ(blue.at(1), 0);
    EXPECT_EQ(mainWorld(view, QStringLiteral("getComputedStyle(document.querySelector('h1')).color")),
              QStringLiteral("rgb(0, 51, 204)"));
}

// Printing two copies to a file: the second copy's file is not replaced without a yes.
TEST(HtmlView, AFurtherCopyAsksBeforeReplacingAFile)
{
    TempTree tree;
    tree.write(QStringLiteral("p.htm"), "<html><body><p>Hoja</p></body></html>");
    const QString second = tree.write(QStringLiteral("salida-2.pdf"), "anterior");
    THtmlView view;
    view.resize(400, 300);
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("p.htm"))));
    for (const bool yes : {false, true}) {
        nv::test::ScriptedPrompts prompts;
        prompts.answer(yes ? QStringLiteral(u"Sí") : QStringLiteral("No"));
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(tree.path(QStringLiteral("salida.pdf")));
        THtmlView::PrintOptions options;
        options.copies = 2;
        int pages = -1;
        view.Print(std::make_shared<PrinterSink>(printer, &prompts), options, [&](int n) { pages = n; });
        ASSERT_TRUE(nv::test::waitUntil([&] { return pages >= 0; }, 15000));
        ASSERT_EQ(prompts.questions.size(), 1);
        EXPECT_TRUE(prompts.questions.first().contains(QStringLiteral("salida-2.pdf"))) << qPrintable(prompts.questions.first());
        EXPECT_EQ(tree.read(QStringLiteral("salida-2.pdf")).startsWith("%PDF"), yes);
    }
}

TEST(HtmlView, PrintsPageRangesAsSeparateCopies)
{
    TempTree tree;
    QByteArray body;
    // The forced break after each block puts "Pagina 1" to "Pagina 3" on pages of their own, so
    // the text tells which page was printed.
    for (int page = 1; page <= 3; ++page)
        body += "<div style='page-break-after: always'>Pagina " + QByteArray::number(page) + "</div>";
    tree.write(QStringLiteral("p.htm"), "<html><body>" + body + "</body></html>");
    THtmlView view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("p.htm"))));

    // At the printer's full resolution: pages stay vector, with their text.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(tree.path(QStringLiteral("out.pdf")));
    auto sink = std::make_shared<PrinterSink>(printer);
    THtmlView::PrintOptions options;
    options.fromPage = 2;
    options.toPage = 3;
    options.copies = 2;
    options.header = [](QPainter &p, int, int w, int h) {
        p.setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
        p.drawText(QRect(QPoint(50, 40), QPoint(w, h)), Qt::AlignHCenter | Qt::TextWordWrap, QStringLiteral("Atlas"));
    };
    // The page number handed in is the document's, not the position in the range: the first
    // printed sheet says 2. The accent in "Página" keeps this text apart from the body's "Pagina",
    // so each check finds its own.
    options.footer = [](QPainter &p, int page, int w, int) {
        p.setFont(QFont(QStringLiteral("Arial"), 8));
        p.drawText(QRect(0, 0, w - 50, 20), Qt::AlignRight | Qt::AlignBottom, QStringLiteral(u"Página %1").arg(page));
    };
    int pages = -1;
    view.Print(sink, options, [&](int n) { pages = n; });
    sink.reset();
    printer.reset(); // the job keeps its own
    ASSERT_TRUE(nv::test::waitUntil([&] { return bool(pages >= 0); }, 15000));
    // The count covers the range once, pages 2 and 3; with both copies included it would be 4.
    EXPECT_EQ(pages, 2);
    for (const QString &name : {QStringLiteral("out.pdf"), QStringLiteral("out-2.pdf")}) {
        QPdfDocument pdf;
        ASSERT_EQ(pdf.load(tree.path(name)), QPdfDocument::Error::None) << name.toStdString();
        ASSERT_EQ(pdf.pageCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const QString text = pdf.getAllText(i).text();
            EXPECT_TRUE(text.contains(QStringLiteral("Atlas"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral(u"Página %1").arg(i + 2))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Pagina %1").arg(i + 2))) << text.toStdString();
        }
        // No page pictures: a rasterised A4 page at 1200 dpi alone is megabytes.
        EXPECT_LT(QFileInfo(tree.path(name)).size(), 200 * 1024) << name.toStdString();
        EXPECT_EQ(imageCount(tree.path(name)), 0) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("out-3.pdf"))));
}

TEST(HtmlView, NothingLeavesTheMachine)
{
    QTcpServer server;
    // With no port given the system picks a free one. A request that got out would reach this
    // listener and be counted.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int hits = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        ++hits;
        delete server.nextPendingConnection();
    });
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    TempTree tree;
    // The page tries a picture, a script, fetch, XMLHttpRequest, a new window, a form post after
    // 100 ms and a navigation after 300 ms.
    tree.write(QStringLiteral("evil.htm"),
               "<html><body><img src='" + base + "/img.png'><script src='" + base + "/s.js'></script>"
               "<form id='f' method='post' action='" + base + "/post'><input name='a' value='1'></form>"
               "<script>fetch('" + base + "/fetch').catch(function(){});"
               "var x=new XMLHttpRequest();x.open('GET','" + base + "/xhr');x.send();"
               "window.__opened = window.open('" + base + "/win');"
               "setTimeout(function(){document.getElementById('f').submit();},100);"
               "setTimeout(function(){location.href='" + base + "/nav';},300);</script></body></html>");
    THtmlView view;
    view.resize(300, 200);
    view.show();
    // The profile is shared by the whole process and other tests may have added to its counter, so
    // only the difference counts.
    const int blockedBefore = ContentProfile::shared().interceptor().blocked();
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("evil.htm"))));
    // Outlasts the page's last timer, at 300 ms, by more than a second, so a late connection would
    // still be seen.
    QTest::qWait(1500);
    EXPECT_EQ(hits, 0);
    EXPECT_GE(ContentProfile::shared().interceptor().blocked() - blockedBefore, 3);
    // "null" shows that window.open ran and was refused; "undefined" would mean the script never
    // got that far.
    EXPECT_EQ(mainWorld(view, QStringLiteral("String(window.__opened)")), QStringLiteral("null"));
    EXPECT_EQ(view.currentUrl().scheme(), QStringLiteral("nvc"));
}

// With a screen reader running the page is read through its caret: nothing typed changes it, and
// Return on a link follows the link.
TEST(HtmlView, APageForAScreenReaderTakesNoTypingAndFollowsLinksOnReturn)
{
    nv::test::ScopedEnv reader("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", QStringLiteral("1"));
    TempTree tree;
    tree.write(QStringLiteral("uno.htm"),
               "<html><body><h1>Anamnesis</h1><p>Lea el <a id='l' href='dos.htm'>apartado siguiente</a>.</p></body></html>");
    THtmlView view;
    view.resize(500, 300);
    view.show();
    QStringList followed;
    view.onHotSpotClick = [&](const QString &, const QString &url) {
        followed << url;
        return true;
    };
    ASSERT_TRUE(loadAndWait(view, tree.path(QStringLiteral("uno.htm"))));
    ASSERT_TRUE(nv::test::waitUntil([&] { return mainWorld(view, QStringLiteral("String(document.body.isContentEditable)")) == u"true"; }, 10000));
    const QString before = mainWorld(view, QStringLiteral("document.body.innerHTML"));
    mainWorld(view, QStringLiteral("window.__keys = 0; document.addEventListener('keydown', function () { window.__keys++; }); 1"));
    QWidget *page = view.webView()->focusProxy();
    ASSERT_NE(page, nullptr);
    page->setFocus();
    QTest::keyClicks(page, QStringLiteral("xyz"));
    for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return})
        QTest::keyClick(page, k);
    QTest::keyClick(page, Qt::Key_V, Qt::ControlModifier);
    // Eight keys: x, y, z, Backspace, Delete, Return, Control and V.
    ASSERT_TRUE(nv::test::waitUntil([&] { return mainWorld(view, QStringLiteral("String(window.__keys)")) == u"8"; }, 10000));
    EXPECT_EQ(mainWorld(view, QStringLiteral("document.body.innerHTML")), before);
    EXPECT_TRUE(followed.isEmpty()); // Return outside a link follows nothing

    // The caret inside the link: Return follows it.
    mainWorld(view, QStringLiteral("const r = document.createRange(); r.setStart(document.getElementById('l').firstChild, 3);"
                                   " r.collapse(true); getSelection().removeAllRanges(); getSelection().addRange(r); 1"));
    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_TRUE(nv::test::waitUntil([&] { return !followed.isEmpty(); }, 10000));
    EXPECT_TRUE(followed.first().endsWith(QStringLiteral("dos.htm")));
}
