#include "player/movie/flashmovie.h"

#include "player/core/booksize.h"
#include "player/core/moviebuttons.h"

#include "common/platform/gui/application.h"

#include "common/html/contentscheme.h"
#include "common/html/webprofile.h"
#include "common/platform/error.h"
#include "common/platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHideEvent>
#include <QShowEvent>
#include <QPalette>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineView>

namespace nv::player {

// What the player's page calls; it serves whichever control holds the page, and nothing once
// that control is gone.
class FlashBridge final : public QObject
{
    Q_OBJECT
public:
    // `load` numbers the movie that spoke: a page handed to another control may still deliver
    // what its former movie said, and that is nobody's.
    Q_INVOKABLE void fsCommand(int load, const QString &command, const QString &args)
    {
        // Delivered from the event loop, in order, not from inside the channel's message: a
        // handler may open a modal window that needs the web engine to go on working.
        QPointer<TShockNorvaleFlash> control = m_control;
        if (control && load == m_load)
            QMetaObject::invokeMethod(
                control, [control, command, args] {
                    if (control)
                        Q_EMIT control->FSCommand(command, args);
                },
                Qt::QueuedConnection);
    }
    Q_INVOKABLE void loaded(int load)
    {
        if (m_control && load == m_load)
            m_control->movieShown();
    }
    Q_INVOKABLE void ready()
    {
        m_ready = true;
        if (m_control)
            m_control->playerReady();
    }
    QPointer<TShockNorvaleFlash> m_control;
    bool m_ready = false;
    int m_load = -1; // the load whose movie speaks to m_control
};

namespace {

int g_controls = 0;

// Ruffle's files, the channel script and the player page, served once for the whole program.
void serveRuffle()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    html::ContentSchemeHandler &scheme = html::ContentProfile::shared().scheme();
    scheme.setRoot(QStringLiteral("ruffle"), TShockNorvaleFlash::ruffleFolder());
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channel.open(QIODevice::ReadOnly);
    scheme.setMemoryFile(QStringLiteral("ruffle"), QStringLiteral("__qwebchannel.js"), channel.readAll());
    // A 1 x 1 movie of one empty frame.
    static const char blank[] = "\x46\x57\x53\x08\x1f\x00\x00\x00\x30\x0a\x00\xa0\x00\x0c\x01\x00"
                                "\x44\x11\x00\x00\x00\x00\x43\x02\x00\x00\x00\x40\x00\x00\x00";
    scheme.setMemoryFile(QStringLiteral("ruffle"), QStringLiteral("__blank.swf"), QByteArray(blank, sizeof blank - 1));
    // A movie's getURL to a "javascript:" address would run in this page, where the bridge is
    // reachable: the page's policy allows no inline script, which refuses such addresses (its own
    // script is a file of its own; the program's calls into the page are not the page's scripts).
    scheme.setMemoryFile(
        QStringLiteral("ruffle"), QStringLiteral("__player.htm"),
        "<!doctype html><html><head><meta charset='utf-8'>"
        "<meta http-equiv='Content-Security-Policy' content=\"script-src nvc://ruffle 'wasm-unsafe-eval'\">"
        "<style>html,body{margin:0;padding:0;overflow:hidden;width:100%;height:100%;background:#000}"
        "ruffle-player{display:block;width:100%;height:100%}"
        // The movie's buttons for the keyboard and screen readers: over the stage, letting the
        // pointer through to the movie, ringed in yellow while they have the keyboard.
        "#nv-buttons{position:fixed;left:0;top:0;width:100%;height:100%;pointer-events:none;z-index:1}"
        "#nv-buttons button{position:absolute;pointer-events:none;background:transparent;border:0;"
        "padding:0;margin:0;color:transparent;outline:none}"
        "#nv-buttons button:focus{outline:3px solid #ffd000;outline-offset:-3px}</style>"
        "<script src='nvc://ruffle/__qwebchannel.js'></script>"
        "<script src='nvc://ruffle/ruffle.js'></script></head><body>"
        "<script src='nvc://ruffle/__player.js'></script></body></html>");
    scheme.setMemoryFile(
        QStringLiteral("ruffle"), QStringLiteral("__player.js"),
        "document.addEventListener('contextmenu', function (e) { e.preventDefault(); }, true);\n"
        "window.RufflePlayer = window.RufflePlayer || {};\n"
        "window.RufflePlayer.config = { publicPath: 'nvc://ruffle/', polyfills: false,"
        " allowScriptAccess: true, autoplay: 'on', unmuteOverlay: 'hidden', contextMenu: 'off',"
        " splashScreen: false, letterbox: 'off', warnOnUnsupportedContent: false,"
        " showSwfDownload: false, logLevel: 'error', openUrlMode: 'deny' };\n"
        "new QWebChannel(qt.webChannelTransport, function (channel) {\n"
        "  const bridge = channel.objects.nvFlash;\n"
        "  const player = window.RufflePlayer.newest().createPlayer();\n"
        "  document.body.appendChild(player);\n"
        // Before the player, so that Tab meets them first; Tab past the last leaves the page.
        "  const layer = document.createElement('div');\n"
        "  layer.id = 'nv-buttons';\n"
        "  document.body.insertBefore(layer, player);\n"
        // A press is the pointer going down and up at the button's middle, as a click would.
        "  const press = function (b) {"
        " const canvas = player.shadowRoot && player.shadowRoot.querySelector('canvas');"
        " if (!canvas) return; const r = b.getBoundingClientRect();"
        " const at = { clientX: r.left + r.width / 2, clientY: r.top + r.height / 2, bubbles: true, composed: true,"
        " pointerId: 1, pointerType: 'mouse', isPrimary: true, button: 0 };"
        " canvas.dispatchEvent(new PointerEvent('pointermove', Object.assign({ buttons: 0 }, at)));"
        " canvas.dispatchEvent(new PointerEvent('pointerdown', Object.assign({ buttons: 1 }, at)));"
        " canvas.dispatchEvent(new PointerEvent('pointerup', Object.assign({ buttons: 0 }, at))); };\n"
        "  const showButtons = function (list) {"
        " layer.textContent = ''; if (!list || !list.stage) return;"
        " list.buttons.forEach(function (d) { const b = document.createElement('button');"
        " b.type = 'button'; b.setAttribute('aria-label', d.name);"
        " b.style.left = (100 * d.x / list.stage[0]) + '%'; b.style.top = (100 * d.y / list.stage[1]) + '%';"
        " b.style.width = (100 * d.w / list.stage[0]) + '%'; b.style.height = (100 * d.h / list.stage[1]) + '%';"
        " b.addEventListener('click', function () { press(b); });"
        // Return and Space press it here: the player, when it thinks it has the keyboard, cancels
        // the keys' default click.
        " b.addEventListener('keydown', function (e) { if (e.key !== 'Enter' && e.key !== ' ') return;"
        " e.preventDefault(); e.stopPropagation(); if (!e.repeat) press(b); }); layer.appendChild(b); });"
        // The player's own keyboard field out of the Tab order: it would keep Tab to itself.
        " player.tabIndex = -1; const field = player.shadowRoot && player.shadowRoot.getElementById('virtual-keyboard');"
        " if (field) { field.tabIndex = -1; if (player.shadowRoot.activeElement === field) field.blur(); } };\n"
        "  window.__buttons = function () { return Array.prototype.map.call(layer.children,"
        " function (b) { return b.getAttribute('aria-label'); }); };\n"
        // The keyboard given to the view goes into the movie, to the player's keyboard field,
        // where a first Tab would take it: the first Tab then already reaches the movie's first
        // button. Given again (out and in) after each movie is loaded, or the new movie does not
        // know it has the keyboard.
        "  const keyboard = function () {"
        " if (layer.firstChild) return;"
        " const field = player.shadowRoot && player.shadowRoot.getElementById('virtual-keyboard');"
        " if (!field || !document.hasFocus()) return;"
        " if (player.shadowRoot.activeElement === field) field.blur();"
        " field.focus({ preventScroll: true }); };\n"
        "  window.addEventListener('focus', function () { setTimeout(keyboard, 0);"
        // Tab into the page lands on its first button while the screen reader is still saying
        // the page: the button takes the keyboard again once the page is said, and is heard.
        " setTimeout(function () { const a = document.activeElement;"
        " if (a && a.parentNode === layer) { a.blur(); a.focus({ preventScroll: true }); } }, 150); });\n"
        "  window.__player = player;\n"
        "  let warm = false;\n"
        "  player.addEventListener('loadeddata', function () {"
        " if (warm) { if (window.__hold) player.ruffle().suspend(); showButtons(window.__movieButtons);"
        " bridge.loaded(window.__loadNo); setTimeout(keyboard, 0);"
        // The movie before this one left a whole Ruffle instance behind; collected now rather
        // than when the engine next feels like it (the engine exposes gc only when told to).
        " if (window.gc) setTimeout(function () { window.gc(); }, 0); return; }"
        " warm = true; bridge.ready(); });\n"
        "  player.ruffle().addFSCommandHandler(function (command, args) {"
        " bridge.fsCommand(window.__loadNo, String(command), String(args)); });\n"
        "  window.__load = function (url, hold, n, buttons) {"
        " window.__hold = hold; window.__loadNo = n; window.__movieButtons = buttons; showButtons(null);"
        " player.ruffle().load({ url: url }); };\n"
        "  window.__play = function () { window.__hold = false; player.ruffle().resume(); };\n"
        // An empty movie first: the engine compiles and starts once, before any screen needs it.
        "  player.ruffle().load({ url: 'nvc://ruffle/__blank.swf' });\n"
        "});\n");
}

// A view whose page has a Ruffle player created and waiting for a movie.
struct WarmView
{
    QWebEngineView *view;
    FlashBridge *bridge;
};

WarmView makeView()
{
    serveRuffle();
    auto *view = new QWebEngineView();
    auto *page = new html::ContentPage(html::ContentProfile::shared().profile(), view);
    view->setPage(page);
    page->setBackgroundColor(Qt::black);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    auto *bridge = new FlashBridge();
    bridge->setParent(page);
    auto *channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("nvFlash"), bridge);
    page->setWebChannel(channel);
    view->resize(kBookSize);
    view->load(html::contentUrl(QStringLiteral("ruffle"), QStringLiteral("__player.htm")));
    return {view, bridge};
}

// The one spare view, started ahead of need or left by a control that went.
QPointer<QWebEngineView> g_spare;
FlashBridge *g_spareBridge = nullptr;
bool g_shuttingDown = false;
int g_loads = 0;
// Controls made while another still holds the only page, waiting for it.
QList<QPointer<TShockNorvaleFlash>> g_waiting;
QList<TShockNorvaleFlash *> g_living;

void registerShutdown()
{
    // Whatever spare is left then goes before the web profile does; a page that a control holds
    // belongs to that control.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    g_shuttingDown = false;
    Application::atShutdown([] {
        g_shuttingDown = true;
        delete g_spare.data();
        g_spareBridge = nullptr;
        registered = false;
    });
}

WarmView takeView()
{
    if (g_spare) {
        WarmView w{g_spare.data(), g_spareBridge};
        g_spare.clear();
        g_spareBridge = nullptr;
        return w;
    }
    return makeView();
}

} // namespace

void TShockNorvaleFlash::warmUp()
{
    registerShutdown();
    if (g_spare)
        return;
    const WarmView w = makeView();
    g_spare = w.view;
    g_spareBridge = w.bridge;
}

bool TShockNorvaleFlash::spareReady()
{
    return !g_spare.isNull();
}

bool TShockNorvaleFlash::spareWarm()
{
    return g_spare && g_spareBridge && g_spareBridge->m_ready;
}

QString TShockNorvaleFlash::ruffleFolder()
{
    const QString env = qEnvironmentVariable("NV_RUFFLE_DIR");
    if (!env.isEmpty())
        return env;
    // Beside the program, in the build, on the disc and installed alike: no folder of the
    // machine that built it is written into the program.
    return paths::resolve(paths::executableFolder() + QStringLiteral("ruffle"));
}

TShockNorvaleFlash::TShockNorvaleFlash(QWidget *parent)
    : QWidget(parent), m_root(QStringLiteral("fl%1").arg(++g_controls)), m_layout(new QVBoxLayout(this)),
      m_cover(new QWidget(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Black until this control's movie shows: a page taken over still shows the last movie.
    m_cover->setAutoFillBackground(true);
    QPalette black = m_cover->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_cover->setPalette(black);
    m_cover->hide();
    setContextMenuPolicy(Qt::NoContextMenu);
    acquireView();
    g_living.append(this);
}

TShockNorvaleFlash::~TShockNorvaleFlash()
{
    g_living.removeOne(this);
    g_waiting.removeAll(this);
    g_waiting.removeAll(nullptr);
    releaseView();
}

void TShockNorvaleFlash::acquireView()
{
    if (m_view)
        return;
    if (g_spare) {
        const WarmView w = takeView();
        attachView(w.view, w.bridge);
        return;
    }
    if (g_living.isEmpty()) {
        const WarmView w = makeView();
        attachView(w.view, w.bridge);
        return;
    }
    // Another control holds the page: a new screen is being built while the old one still
    // shows. The old one hands its page over when it is hidden; if nobody does by the time the
    // event loop turns, a page of our own.
    g_waiting.append(this);
    QTimer::singleShot(0, this, [this] {
        g_waiting.removeAll(this);
        if (!m_view) {
            const WarmView w = makeView();
            attachView(w.view, w.bridge);
        }
    });
}

void TShockNorvaleFlash::attachView(QWebEngineView *view, FlashBridge *bridge)
{
    m_view = view;
    m_bridge = bridge;
    m_bridge->m_control = this;
    m_bridge->m_load = -1;
    m_ready = m_bridge->m_ready;
    m_view->setParent(this);
    m_layout->addWidget(m_view);
    m_view->show();
    m_view->setContextMenuPolicy(m_menu ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    // The keyboard given to the control is the movie's; a page handed over after the screen
    // took the keyboard takes it on.
    const bool focused = hasFocus();
    setFocusProxy(m_view);
    if (focused)
        m_view->setFocus(Qt::OtherFocusReason);
    m_cover->setGeometry(rect());
    m_cover->raise();
    m_cover->show();
    if (!m_pendingUrl.isEmpty() && m_ready)
        playerReady();
}

QWebEngineView *TShockNorvaleFlash::detachView()
{
    QWebEngineView *view = m_view;
    if (!view)
        return nullptr;
    m_layout->removeWidget(view);
    setFocusProxy(nullptr);
    m_bridge->m_control = nullptr;
    m_bridge->m_load = -1;
    m_view = nullptr;
    m_bridge = nullptr;
    m_ready = false;
    view->hide();
    view->setParent(nullptr);
    return view;
}

void TShockNorvaleFlash::releaseView()
{
    FlashBridge *bridge = m_bridge;
    QWebEngineView *view = detachView();
    if (!view)
        return;
    // Kept as the spare, its movie stopped, unless there is one or the program is ending.
    if (g_spare || g_shuttingDown || !bridge->m_ready) {
        delete view;
        return;
    }
    registerShutdown();
    view->page()->runJavaScript(QStringLiteral("window.__load('nvc://ruffle/__blank.swf', true, -1)"));
    g_spare = view;
    g_spareBridge = bridge;
}

void TShockNorvaleFlash::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hidden with its screen while a new screen waits for a page: the page goes there.
    if (event->spontaneous() || !m_view || !m_ready)
        return;
    g_waiting.removeAll(nullptr);
    if (g_waiting.isEmpty())
        return;
    TShockNorvaleFlash *next = g_waiting.takeFirst();
    FlashBridge *bridge = m_bridge;
    QWebEngineView *view = detachView();
    next->attachView(view, bridge);
}

void TShockNorvaleFlash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again after its page went to another screen: the movie starts over on a page.
    if (!m_view && !g_waiting.contains(this)) {
        if (!m_movie.isEmpty())
            setMovie(m_movie);
        acquireView();
    }
}

void TShockNorvaleFlash::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
}

void TShockNorvaleFlash::movieShown()
{
    m_cover->hide();
    Q_EMIT firstFrame();
}

void TShockNorvaleFlash::setMenu(bool on)
{
    m_menu = on;
    if (m_view)
        m_view->setContextMenuPolicy(on ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    setContextMenuPolicy(on ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

void TShockNorvaleFlash::setMovie(const QString &path)
{
    m_movie = path;
    m_pendingUrl.clear();
    const QString file = paths::resolve(path);
    if (!QFileInfo(file).isFile())
        return; // shows nothing, sends nothing
    try {
        html::requireDocumentSize(file, path, QStringLiteral(u"la película"));
    } catch (const Error &e) {
        showErrorBox(e.message()); // said, and then as a missing movie
        return;
    }
    const QFileInfo fi(file);
    m_pendingButtons = buttonsForPage(file);
    html::ContentProfile::shared().scheme().setRoot(m_root, fi.absolutePath());
    m_pendingUrl = html::contentUrl(m_root, fi.fileName()).toString();
    if (m_view && m_ready)
        playerReady();
}

QByteArray TShockNorvaleFlash::buttonsForPage(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("null");
    const MovieButtons read = readMovieButtons(f.readAll());
    if (read.buttons.isEmpty() || read.stage.isEmpty())
        return QByteArrayLiteral("null");
    QJsonArray list;
    for (const MovieButton &b : read.buttons)
        list.append(QJsonObject{{QStringLiteral("name"), b.name}, {QStringLiteral("x"), b.rect.x()},
                                {QStringLiteral("y"), b.rect.y()}, {QStringLiteral("w"), b.rect.width()},
                                {QStringLiteral("h"), b.rect.height()}});
    const QJsonObject page{{QStringLiteral("stage"), QJsonArray{read.stage.width(), read.stage.height()}},
                           {QStringLiteral("buttons"), list}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

void TShockNorvaleFlash::playerReady()
{
    m_ready = true;
    if (m_pendingUrl.isEmpty() || !m_view)
        return;
    const QByteArray url = QJsonDocument::fromVariant(QVariantList{m_pendingUrl}).toJson(QJsonDocument::Compact);
    m_pendingUrl.clear();
    m_bridge->m_load = ++g_loads;
    m_view->page()->runJavaScript(QStringLiteral("window.__load(%1, %2, %3, %4)")
                                      .arg(QString::fromUtf8(url.mid(1, url.size() - 2)),
                                           m_autoPlay || m_playRequested ? u"false" : u"true")
                                      .arg(m_bridge->m_load)
                                      .arg(QString::fromUtf8(m_pendingButtons)));
    if (m_playRequested)
        Play();
}

void TShockNorvaleFlash::Play()
{
    m_playRequested = true;
    if (m_view)
        m_view->page()->runJavaScript(QStringLiteral("window.__play && window.__play()"));
}

} // namespace nv::player

#include "flashmovie.moc"
