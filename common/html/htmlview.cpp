#include "common/html/htmlview.h"

#include "common/platform/eventwait.h"
#include "common/html/zoom.h"

#include "common/html/contentscheme.h"
#include "common/html/webprofile.h"
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/text/codepage.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace nv::html {

// The object the page's helper talks to.
class Bridge final : public QObject
{
    Q_OBJECT
public:
    explicit Bridge(THtmlView *view) : QObject(view), m_view(view) {}
    Q_INVOKABLE void pageEvent(const QString &kind, const QString &json)
    {
        m_view->pageEvent(kind, json);
    }

private:
    THtmlView *m_view;
};

namespace {

// Only grows, so no two views get the same root name (v1, v2...). The scheme handler is shared,
// and views with one name would overwrite each other's root and memory files.
int g_views = 0;
int g_abandoned = 0; // pages of closed views still printing

// Any value as a JavaScript literal: a document holds only objects and arrays, so the value
// travels inside one and comes out again (a plain string would otherwise be lost).
QString json(const QVariant &v)
{
    // The string x is wrapped as ["x"]; dropping the first and last byte leaves "x", quoted and
    // escaped for a script. An invalid value becomes null.
    const QByteArray wrapped = QJsonDocument(QJsonArray{QJsonValue::fromVariant(v)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace

THtmlView::THtmlView(QWidget *parent)
    : QWidget(parent), m_view(new QWebEngineView(this)),
      m_page(new ContentPage(ContentProfile::shared().profile(), m_view)), m_bridge(new Bridge(this)),
      m_rootName(QStringLiteral("v%1").arg(++g_views))
{
    // The keyboard given to the viewer goes to its page: arrows and page keys scroll it.
    setFocusProxy(m_view);
    m_zoom = new TZoom(m_view, 50, 300, this);
    m_page->scripts().insert(ContentProfile::helperScript(
        QStringLiteral("nv-bridge"), QStringLiteral(":/nvhtml/bridge.js"), true)); // frames' links too
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto *channel = new QWebChannel(m_page);
    channel->registerObject(QStringLiteral("nvBridge"), m_bridge);
    m_page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    applyStyle();
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            return;
        runHelper(QStringLiteral("__nv.setSelectable(%1)").arg(m_selectable ? u"true" : u"false"));
        // Read by a screen reader as text, with a caret (the engine's bridge gives it nothing else).
        if (webAccessibilityEnabled())
            runHelper(QStringLiteral("__nv.readable()"));
        // Books name their anchors in any letter case: the engine's own jump is exact.
        const QString fragment = m_page->url().fragment();
        if (!fragment.isEmpty())
            runHelper(QStringLiteral("__nv.jump(%1)").arg(json(fragment)));
        runHelper(QStringLiteral("__nv.ready()"), [this](const QVariant &m) {
            updateMetrics(m);
            Q_EMIT progress(100);
        });
    });
}

int THtmlView::abandonedPrints()
{
    return g_abandoned;
}

THtmlView::~THtmlView()
{
    // The engine answers pending scripts and prints (with nothing) while its page goes; by then
    // nobody is listening.
    m_closing = true;
    m_page->disconnect(this);
    // The engine cannot lose a page in the middle of a print: that page stays until the print
    // answers, and then goes.
    if (m_printing) {
        // Without a parent the page survives the delete of m_view below. The print's callback in
        // startPrint then calls deleteLater on it, and its destroyed signal lowers the count.
        m_page->setParent(nullptr);
        ++g_abandoned;
        connect(m_page, &QObject::destroyed, m_page, [] { --g_abandoned; });
    }
    delete m_view;
    m_view = nullptr;
    m_page = nullptr;
    // The handler outlives the view, so its memory pages would otherwise stay until the program
    // ends.
    for (const QString &name : std::as_const(m_memoryFiles))
        ContentProfile::shared().scheme().removeMemoryFile(m_rootName, name);
}

void THtmlView::setContentRoot(const QString &folder)
{
    m_root = paths::resolve(folder);
    ContentProfile::shared().scheme().setRoot(m_rootName, m_root);
}

void THtmlView::LoadFromFile(const QString &path)
{
    const QString file = paths::resolve(path);
    if (!QFileInfo(file).isFile())
        throw Error(QStringLiteral("No se encuentra el archivo %1").arg(path));
    requireDocumentSize(file, path, QStringLiteral(u"la página"));
    const QString real = QFileInfo(file).canonicalFilePath();
    QString rootReal = m_root.isEmpty() ? QString() : QFileInfo(m_root).canonicalFilePath();
    if (rootReal.isEmpty() || !real.startsWith(rootReal + u'/')) {
        setContentRoot(QFileInfo(real).absolutePath());
        rootReal = QFileInfo(m_root).canonicalFilePath();
    }
    m_page->load(contentUrl(m_rootName, QDir(rootReal).relativeFilePath(real)));
}

void THtmlView::LoadFromString(const QString &html)
{
    static int counter = 0;
    if (m_root.isEmpty())
        setContentRoot(QDir::currentPath());
    // The counter is shared by the views, so a page kept for going back is not overwritten. The
    // .htm ending makes the handler answer with text/html.
    const QString name = QStringLiteral("__memory/%1.htm").arg(++counter);
    ContentProfile::shared().scheme().setMemoryFile(m_rootName, name, codepage::toAnsiHtml(html));
    // A few stay for going back; older ones go.
    m_memoryFiles.push_back(name);
    // At the fifth text the list holds 5 names; the oldest is dropped and 4 stay.
    if (m_memoryFiles.size() > 4) {
        ContentProfile::shared().scheme().removeMemoryFile(m_rootName, m_memoryFiles.front());
        m_memoryFiles.pop_front();
    }
    m_page->load(contentUrl(m_rootName, name));
}

QUrl THtmlView::currentUrl() const
{
    return m_page->url();
}

bool THtmlView::canGoBack() const
{
    return m_page->history()->canGoBack();
}

void THtmlView::GoBack()
{
    m_page->triggerAction(QWebEnginePage::Back);
}

void THtmlView::setDefaultBackground(const QColor &c)
{
    m_page->setBackgroundColor(c);
}

void THtmlView::setDefaultFontColor(const QColor &c)
{
    m_fontColor = c;
    applyStyle();
}

void THtmlView::setDefaultFont(const QString &family, int pointSize)
{
    QWebEngineSettings *s = m_page->settings();
    s->setFontFamily(QWebEngineSettings::StandardFont, family);
    s->setFontFamily(QWebEngineSettings::SansSerifFont, family);
    // Points to pixels of 1/96 inch: 12 pt gives 16, 10 pt gives 13.33, rounded to 13.
    s->setFontSize(QWebEngineSettings::DefaultFontSize, qRound(pointSize * 96.0 / 72.0));
}

void THtmlView::applyStyle()
{
    QString css;
    if (m_fontColor.isValid())
        css += QStringLiteral("html{color:%1}").arg(m_fontColor.name());
    if (!m_linksUnderlined)
        css += QStringLiteral("a{text-decoration:none}");
    if (m_handCursor)
        css += QStringLiteral("html{cursor:pointer}");
    // Without mouse selection the only selection is a word found: it shows even when the view
    // does not have the focus (the search dialog has it).
    if (!m_selectable)
        css += QStringLiteral("::selection{background:#ffd84a;color:#000}");
    css += m_readerCss;
    // In place before the document is parsed, so a page is styled once, not again after it has
    // loaded (a restyle of a whole 1 MB chapter); in a layer of its own, so the document's own
    // rules still win.
    const QString code = QStringLiteral(
        "(function(css){var s=window.__nvSheet;"
        "if(!s){s=window.__nvSheet=new CSSStyleSheet();"
        "document.adoptedStyleSheets=[...document.adoptedStyleSheets,s];}"
        "s.replaceSync(css?'@layer nv{'+css+'}':'');})(%1)").arg(json(css));
    QWebEngineScript script;
    script.setName(QStringLiteral("nv-style"));
    script.setSourceCode(code);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    QWebEngineScriptCollection &scripts = m_page->scripts();
    for (const QWebEngineScript &old : scripts.find(script.name()))
        scripts.remove(old);
    scripts.insert(script);
    // The page already shown takes it at once.
    m_page->runJavaScript(code, QWebEngineScript::ApplicationWorld);
}

void THtmlView::setPreformattedFont(const QString &family)
{
    m_page->settings()->setFontFamily(QWebEngineSettings::FixedFont, family);
}

void THtmlView::setHandCursor(bool on)
{
    m_handCursor = on;
    applyStyle();
}

void THtmlView::setReaderStyle(const QString &css)
{
    if (css == m_readerCss)
        return;
    m_readerCss = css;
    applyStyle();
}

void THtmlView::setLinksUnderlined(bool on)
{
    m_linksUnderlined = on;
    applyStyle();
}

void THtmlView::setMouseSelection(bool on)
{
    m_selectable = on;
    applyStyle();
    runHelper(QStringLiteral("__nv.setSelectable(%1)").arg(on ? u"true" : u"false"));
}

void THtmlView::setShowScrollBars(bool on)
{
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, on);
}

// Evaluates a helper call in the page and hands its value to `then`. A page without the helper
// gives null instead of a script error, so callers must cope with an empty value.
void THtmlView::runHelper(const QString &call, std::function<void(const QVariant &)> then)
{
    const QString code = QStringLiteral("(window.__nv ? %1 : null)").arg(call);
    if (then)
        m_page->runJavaScript(code, QWebEngineScript::ApplicationWorld, [this, then = std::move(then)](const QVariant &v) {
            if (!m_closing)
                then(v);
        });
    else
        m_page->runJavaScript(code, QWebEngineScript::ApplicationWorld);
}

// An empty answer keeps the last known values.
void THtmlView::updateMetrics(const QVariant &metrics)
{
    const QVariantMap m = metrics.toMap();
    if (m.isEmpty())
        return;
    m_position = m.value(QStringLiteral("pos")).toInt();
    m_maximum = m.value(QStringLiteral("max")).toInt();
}

void THtmlView::setVScrollBarPosition(int y)
{
    // With a maximum of 800, 1000 becomes 800 and -5 becomes 0; before the first report the
    // maximum is 0 and so is the result. The getter shows the new value before the page has moved.
    m_position = std::clamp(y, 0, m_maximum);
    runHelper(QStringLiteral("__nv.scrollTo(%1)").arg(m_position));
}

// A fragment of the document already shown is reached without a reload: in a.htm, a link to
// a.htm#dos jumps, while b.htm#dos loads and the loadFinished handler jumps.
void THtmlView::follow(const QUrl &url)
{
    const QUrl here = m_page->url().adjusted(QUrl::RemoveFragment);
    if (url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == here) {
        runHelper(QStringLiteral("__nv.jump(%1)").arg(json(url.fragment())));
        return;
    }
    m_page->load(url);
}

void THtmlView::pageEvent(const QString &kind, const QString &payload)
{
    const QVariantMap data = QJsonDocument::fromJson(payload.toUtf8()).toVariant().toMap();
    if (kind == u"link") {
        const QString href = data.value(QStringLiteral("href")).toString();
        const QString target = data.value(QStringLiteral("target")).toString();
        // The owner is asked first, with the address as written. A link it leaves alone is
        // followed only within the content scheme, so one to a web site does nothing here.
        const bool handled = onHotSpotClick && onHotSpotClick(target, href);
        const QUrl url(data.value(QStringLiteral("url")).toString());
        if (handled || url.scheme() != QLatin1String(kScheme))
            return;
        const QVariantList frame = data.value(QStringLiteral("frame")).toList();
        if (frame.isEmpty())
            follow(url);
        else // a link inside a frame loads in that frame
            runHelper(QStringLiteral("__nv.openInFrame(%1)")
                          .arg(json(QVariantMap{{QStringLiteral("frame"), frame},
                                                {QStringLiteral("url"), url.toString()}})));
    } else if (kind == u"scroll") {
        // Updated before the signal, so that the getters agree with its arguments.
        updateMetrics(data);
        Q_EMIT scrolled(m_position, m_maximum);
    } else if (kind == u"laidout") {
        updateMetrics(data);
        Q_EMIT progress(100);
    }
}

void THtmlView::FindNext(const QString &text, bool caseSensitive, std::function<void(bool)> done)
{
    const QVariantMap args{{QStringLiteral("text"), text}, {QStringLiteral("caseSensitive"), caseSensitive}};
    // Caret and length are stored before done runs, so it can read them through the getters. An
    // empty answer counts as not found, sets both to 0 and keeps the position.
    runHelper(QStringLiteral("__nv.find(%1)").arg(json(args)), [this, done](const QVariant &r) {
        const QVariantMap m = r.toMap();
        const bool found = m.value(QStringLiteral("found")).toBool();
        m_caret = m.value(QStringLiteral("caret")).toInt();
        m_selLength = m.value(QStringLiteral("length")).toInt();
        m_position = m.value(QStringLiteral("pos"), m_position).toInt();
        if (done)
            done(found);
    });
}

void THtmlView::ResetCaret()
{
    m_caret = 0;
    m_selLength = 0;
    runHelper(QStringLiteral("__nv.resetCaret()"));
}

void THtmlView::CopyToClipboard()
{
    m_page->triggerAction(QWebEnginePage::Copy);
}

QVariant THtmlView::evaluate(const QString &script, int timeoutMs)
{
    EventWait wait(&m_evaluating, QStringLiteral(u"La página"));
    QVariant result;
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          wait.finishing([&](const QVariant &v) { result = v; }));
    wait.run(timeoutMs);
    return result;
}

// The queued job keeps the sink alive. Jobs still waiting when the view closes go with the queue,
// and their done is not called.
void THtmlView::Print(std::shared_ptr<PrintSink> sink, const PrintOptions &options,
                      std::function<void(int)> done)
{
    // The engine takes one print at a time (it drops a second one asked for meanwhile): jobs
    // wait their turn.
    m_printQueue.push_back([this, sink, options, done] { startPrint(sink, options, done); });
    if (!m_printing)
        nextPrint();
}

void THtmlView::nextPrint()
{
    // Stays true until a print's answer finds the queue empty; Print reads it to know whether it
    // must start the chain itself.
    m_printing = !m_printQueue.empty();
    if (!m_printing)
        return;
    auto job = std::move(m_printQueue.front());
    m_printQueue.pop_front();
    job();
}

void THtmlView::startPrint(std::shared_ptr<PrintSink> sink, const PrintOptions &options,
                           std::function<void(int)> done, bool sheetReady)
{
    // The engine lays the document out on the sink's page inside the margins and hands back
    // vector PDF; header and footer are laid over it as vector drawing too.
    const QPageLayout page = sink->pageLayout();
    const QPageLayout layout(page.pageSize(), page.orientation(), options.marginsCm * 10.0,
                             QPageLayout::Millimeter);
    const auto px = [&](double cm) { return int(cm / 2.54 * sink->resolution()); };
    const QMargins marginPx(px(options.marginsCm.left()), px(options.marginsCm.top()),
                            px(options.marginsCm.right()), px(options.marginsCm.bottom()));
    QPointer<THtmlView> self(this);
    QPointer<QWebEnginePage> printing(m_page);
    if (options.monochrome && !sheetReady) {
        // A style sheet for print only: the screen keeps its colours. The page is asked first,
        // so the sheet is in place when the engine lays the printed pages out.
        m_page->runJavaScript(QStringLiteral("(function () { if (document.getElementById('nv-print-mono')) return;"
                                             " var s = document.createElement('style');"
                                             " s.id = 'nv-print-mono'; s.media = 'print';"
                                             " s.textContent = '* { color: #000 !important; }';"
                                             " (document.head || document.documentElement).appendChild(s); })()"),
                              QWebEngineScript::ApplicationWorld,
                              [self, printing, sink, options, done](const QVariant &) {
                                  if (!self || self->m_closing) {
                                      // Set aside by the closing view for the print: it goes now.
                                      if (printing)
                                          printing->deleteLater();
                                      return;
                                  }
                                  self->startPrint(sink, options, done, true);
                              });
        return;
    }
    m_page->printToPdf(
        [self, printing, sink, options, layout, marginPx, done](const QByteArray &pdf) {
            if (!self || self->m_closing) {
                if (printing)
                    printing->deleteLater();
                return;
            }
            int pages = 0;
            try {
                const int count = pdfPageCount(pdf);
                const QList<int> chosen = sink->pagesToPrint(count, options.fromPage, options.toPage);
                // Pages chosen beyond the document: said, not an empty job.
                if (chosen.isEmpty() && count > 0)
                    throw Error(QStringLiteral(u"No se imprime nada: las páginas elegidas no están en el documento, "
                                               u"que tiene %1 %2")
                                    .arg(count)
                                    .arg(count == 1 ? QStringLiteral(u"página") : QStringLiteral(u"páginas")));
                const QByteArray printed = composePrintedPdf(pdf, chosen, layout, sink->resolution(), marginPx,
                                                             options.header, options.footer, &pages);
                for (int copy = 0; copy < options.copies && pages > 0; ++copy)
                    sink->deliver(printed, copy);
            } catch (const Error &e) {
                pages = 0;
                QTimer::singleShot(0, self, [message = e.message()] { showErrorBox(message); });
            }
            if (done)
                done(pages);
            self->nextPrint();
        },
        layout);
}

} // namespace nv::html

#include "htmlview.moc"
