#include "player/shell/flashmovie.h"

#include "common/html/contentscheme.h"
#include "common/html/webprofile.h"
#include "common/platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineView>

namespace nv::player {

// What the movie's page calls; guarded so nothing reaches a control that is gone.
class FlashBridge final : public QObject
{
    Q_OBJECT
public:
    explicit FlashBridge(TShockNorvaleFlash *control) : QObject(nullptr), m_control(control) {}
    Q_INVOKABLE void fsCommand(const QString &command, const QString &args)
    {
        if (m_control)
            Q_EMIT m_control->FSCommand(command, args);
    }
    Q_INVOKABLE void loaded()
    {
        if (m_control)
            Q_EMIT m_control->firstFrame();
    }
    QPointer<TShockNorvaleFlash> m_control;
};

namespace {

int g_controls = 0;

// Ruffle's files and the channel script, served once for the whole program.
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
}

QByteArray playerPage(const QString &movieUrl)
{
    const QByteArray url = QJsonDocument::fromVariant(QVariantList{movieUrl}).toJson(QJsonDocument::Compact);
    return "<!doctype html><html><head><meta charset='utf-8'>"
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
           "  player.addEventListener('loadeddata', function () { bridge.loaded(); });\n"
           "  player.ruffle().addFSCommandHandler(function (command, args) {"
           " bridge.fsCommand(String(command), String(args)); });\n"
           "  player.ruffle().load({ url: " + url.mid(1, url.size() - 2) + " });\n"
           "});\n</script></body></html>";
}

} // namespace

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
    : QWidget(parent), m_view(new QWebEngineView(this)), m_bridge(new FlashBridge(this)),
      m_root(QStringLiteral("fl%1").arg(++g_controls))
{
    serveRuffle();
    auto *page = new html::ContentPage(html::ContentProfile::shared().profile(), m_view);
    m_view->setPage(page);
    page->setBackgroundColor(Qt::black);
    auto *channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("nvFlash"), m_bridge);
    page->setWebChannel(channel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

TShockNorvaleFlash::~TShockNorvaleFlash()
{
    // The page may still deliver a message while it is torn down; it finds no control.
    m_bridge->m_control = nullptr;
    m_bridge->deleteLater();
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
    const QString file = paths::resolve(path);
    if (!QFileInfo(file).isFile()) {
        m_view->setHtml(QString()); // shows nothing, sends nothing
        return;
    }
    html::ContentSchemeHandler &scheme = html::ContentProfile::shared().scheme();
    const QFileInfo fi(file);
    scheme.setRoot(m_root, fi.absolutePath());
    const QString movieUrl = html::contentUrl(m_root, fi.fileName()).toString();
    const QString pageName = QStringLiteral("__player/%1.htm").arg(m_root);
    scheme.setMemoryFile(m_root, pageName, playerPage(movieUrl));
    m_view->load(html::contentUrl(m_root, pageName));
}

void TShockNorvaleFlash::Play()
{
    m_view->page()->runJavaScript(
        QStringLiteral("window.__player && window.__player.ruffle().resume()"));
}

} // namespace nv::player

#include "flashmovie.moc"
