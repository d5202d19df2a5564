#include "player/shell/flashmovie.h"

#include "common/platform/gui/application.h"

#include "common/html/contentscheme.h"
#include "common/html/webprofile.h"
#include "common/platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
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
    Q_INVOKABLE void fsCommand(const QString &command, const QString &args)
    {
        // Delivered from the event loop, in order, not from inside the channel's message: a
        // handler may open a modal window that needs the web engine to go on working.
        QPointer<TShockNorvaleFlash> control = m_control;
        if (control)
            QMetaObject::invokeMethod(
                control, [control, command, args] {
                    if (control)
                        Q_EMIT control->FSCommand(command, args);
                },
                Qt::QueuedConnection);
    }
    Q_INVOKABLE void loaded()
    {
        if (m_control)
            Q_EMIT m_control->firstFrame();
    }
    Q_INVOKABLE void ready()
    {
        m_ready = true;
        if (m_control)
            m_control->playerReady();
    }
    QPointer<TShockNorvaleFlash> m_control;
    bool m_ready = false;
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
    scheme.setMemoryFile(
        QStringLiteral("ruffle"), QStringLiteral("__player.htm"),
        "<!doctype html><html><head><meta charset='utf-8'>"
        "<style>html,body{margin:0;padding:0;overflow:hidden;width:100%;height:100%;background:#000}"
        "ruffle-player{display:block;width:100%;height:100%}</style>"
        "<script src='nvc://ruffle/__qwebchannel.js'></script>"
        "<script src='nvc://ruffle/ruffle.js'></script></head><body><script>\n"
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
        "  window.__player = player;\n"
        "  let warm = false;\n"
        "  player.addEventListener('loadeddata', function () {"
        " if (warm) { if (window.__hold) player.ruffle().suspend(); bridge.loaded(); return; }"
        " warm = true; bridge.ready(); });\n"
        "  player.ruffle().addFSCommandHandler(function (command, args) {"
        " bridge.fsCommand(String(command), String(args)); });\n"
        "  window.__load = function (url, hold) { window.__hold = hold; player.ruffle().load({ url: url }); };\n"
        "  window.__play = function () { window.__hold = false; player.ruffle().resume(); };\n"
        // An empty movie first: the engine compiles and starts once, before any screen needs it.
        "  player.ruffle().load({ url: 'nvc://ruffle/__blank.swf' });\n"
        "});\n</script></body></html>");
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
    view->resize(800, 600);
    view->load(html::contentUrl(QStringLiteral("ruffle"), QStringLiteral("__player.htm")));
    return {view, bridge};
}

// The one spare view, started ahead of need.
QPointer<QWebEngineView> g_spare;
FlashBridge *g_spareBridge = nullptr;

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
    if (g_spare)
        return;
    const WarmView w = makeView();
    g_spare = w.view;
    g_spareBridge = w.bridge;
    // Whatever spare is left then goes before the web profile does; a spare that a control took
    // belongs to that control.
    static bool registered = false;
    if (!registered) {
        registered = true;
        Application::atShutdown([] {
            delete g_spare.data();
            g_spareBridge = nullptr;
            registered = false;
        });
    }
}

bool TShockNorvaleFlash::spareReady()
{
    return !g_spare.isNull();
}

QString TShockNorvaleFlash::ruffleFolder()
{
    const QString env = qEnvironmentVariable("NV_RUFFLE_DIR");
    if (!env.isEmpty())
        return env;
    const QString beside = paths::resolve(paths::executableFolder() + QStringLiteral("ruffle"));
    if (QFileInfo::exists(beside + QStringLiteral("/ruffle.js")))
        return beside;
#ifdef NV_RUFFLE_BUILD_DIR
    return QStringLiteral(NV_RUFFLE_BUILD_DIR);
#else
    return beside;
#endif
}

TShockNorvaleFlash::TShockNorvaleFlash(QWidget *parent)
    : QWidget(parent), m_root(QStringLiteral("fl%1").arg(++g_controls))
{
    const WarmView w = takeView();
    m_view = w.view;
    m_bridge = w.bridge;
    m_bridge->m_control = this;
    m_ready = m_bridge->m_ready;
    m_view->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->show();
    setMenu(false);
    // Have the next control's player ready too, once this event is done.
    QTimer::singleShot(0, qApp, &TShockNorvaleFlash::warmUp);
}

TShockNorvaleFlash::~TShockNorvaleFlash()
{
    // The page may still deliver a message while it is torn down; it finds no control.
    m_bridge->m_control = nullptr;
}

void TShockNorvaleFlash::setMenu(bool on)
{
    m_menu = on;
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
    const QFileInfo fi(file);
    html::ContentProfile::shared().scheme().setRoot(m_root, fi.absolutePath());
    m_pendingUrl = html::contentUrl(m_root, fi.fileName()).toString();
    if (m_ready)
        playerReady();
}

void TShockNorvaleFlash::playerReady()
{
    m_ready = true;
    if (m_pendingUrl.isEmpty())
        return;
    const QByteArray url = QJsonDocument::fromVariant(QVariantList{m_pendingUrl}).toJson(QJsonDocument::Compact);
    m_pendingUrl.clear();
    m_view->page()->runJavaScript(QStringLiteral("window.__load(%1, %2)")
                                      .arg(QString::fromUtf8(url.mid(1, url.size() - 2)),
                                           m_autoPlay || m_playRequested ? u"false" : u"true"));
    if (m_playRequested)
        Play();
}

void TShockNorvaleFlash::Play()
{
    m_playRequested = true;
    m_view->page()->runJavaScript(QStringLiteral("window.__play && window.__play()"));
}

} // namespace nv::player

#include "flashmovie.moc"
