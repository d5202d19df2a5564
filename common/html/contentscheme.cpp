#include "common/html/contentscheme.h"

#include "common/platform/error.h"
#include "common/platform/launch.h"
#include "common/platform/localfile.h"
#include "common/platform/paths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <malloc.h>
#include <unistd.h>

namespace nv::html {

void registerContentScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {

// Adds `values` to a switch that takes a comma-separated list, whether or not it is given yet.
void addToList(QByteArray &flags, const QByteArray &name, const QByteArray &values)
{
    const QByteArray key = name + '=';
    const qsizetype at = flags.indexOf(key);
    if (at < 0) {
        flags += ' ' + key + values;
        return;
    }
    qsizetype end = flags.indexOf(' ', at);
    if (end < 0)
        end = flags.size();
    flags.insert(end, ',' + values);
}

// The request interceptor sees HTTP-like requests only: every other way out of a page is shut
// in the engine itself, so that nothing but the content scheme is reachable from a page.
void isolateWebEngine()
{
    // Given last, so that they hold whatever the environment says (the engine takes a switch's
    // last value).
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // WebRTC: no UDP at all and TCP only through a proxy, of which there is none, so no STUN or
    // TURN server is ever reached; without UDP there are no host candidates, so no mDNS name is
    // announced on the network either.
    flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    // QUIC, and WebTransport over it.
    flags += " --disable-quic";
    addToList(flags, "--disable-blink-features", "WebTransport");
    setOwnEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace

void prepareWebEngine()
{
    registerContentScheme();
    isolateWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

namespace {

// The player's web engine helper process, beside the program; empty if none (the engine's own is
// used, as in sanitizer builds, where the engine's sandbox limits would starve an instrumented one).
QString webProcessPath()
{
#ifdef NV_STOCK_WEBPROCESS
    return QString();
#else
    const QString beside = paths::executableFolder() + QStringLiteral("nvwebprocess");
    return paths::fileExists(beside) ? paths::resolve(beside) : QString();
#endif
}

} // namespace

void prepareLightWebEngine()
{
    registerContentScheme();
    isolateWebEngine();
    // glibc otherwise raises its trim and mmap thresholds after the first large free and keeps
    // what the engine's compilers free (tens of MB per renderer, most of it after Ruffle's
    // WebAssembly is compiled). The engine's processes inherit the variable.
    constexpr int trim = 128 * 1024;
    if (!qEnvironmentVariableIsSet("MALLOC_TRIM_THRESHOLD_"))
        setOwnEnvironmentVariable("MALLOC_TRIM_THRESHOLD_", QByteArray::number(trim));
    mallopt(M_TRIM_THRESHOLD, trim);
    // The player's own threads (the engine's, the music's) each kept a heap of their own; two
    // heaps hold them with 7 MB less. Not for the engine's processes: their compilers then
    // fragment one heap and the renderer grew by 50 MB.
    mallopt(M_ARENA_MAX, 2);
    // Our own helper process: the engine's, giving freed memory back (webprocess.cpp).
    if (!qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH")) {
        const QString helper = webProcessPath();
        if (!helper.isEmpty())
            setOwnEnvironmentVariable("QTWEBENGINEPROCESS_PATH", QFile::encodeName(helper));
    }
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // All pages in one renderer: the movie pages then share one compiled copy of Ruffle.
    if (!flags.contains("--renderer-process-limit") && !flags.contains("--single-process"))
        flags += " --renderer-process-limit=1";
    // The movie page collects what a replaced movie left (gc() exposed to pages; see the movie
    // control). WebAssembly compiled lazily: only the parts of Ruffle a movie runs, 40 MB less in
    // the renderer once its freed memory goes back (webprocess.cpp); each part checked when it is
    // first run, and the optimising compiler kept for what stays busy (ten times the engine's
    // budget): a run's first movie reaches its first command a fifth sooner, while a movie at
    // work keeps its speed. The baseline compiler alone would halve the start but costs a busy
    // movie a third more processor time, and it is a testing mode that ends the renderer on what
    // it cannot compile (nv_bench_flash).
    if (!flags.contains("--js-flags"))
        flags += " --js-flags=--expose-gc,--wasm-lazy-compilation,--wasm-lazy-validation,--wasm-tiering-budget=18000000";
    // The movies' sound played from the browser process rather than from a process of its own.
    if (!flags.contains("AudioServiceOutOfProcess"))
        addToList(flags, "--disable-features", "AudioServiceOutOfProcess");
    // Nothing of the player runs unsandboxed out of process: no zygote kept for it (8 MB).
    if (!flags.contains("--no-unsandboxed-zygote"))
        flags += " --no-unsandboxed-zygote";
    setOwnEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    // The pages are drawn by the engine's software compositor; loading a GL driver only for
    // the views' own surfaces costs more memory than it saves work.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
            setOwnEnvironmentVariable("QT_XCB_GL_INTEGRATION", "none");
    } else {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
}

void requireDocumentSize(const QString &nativePath, const QString &displayName, const QString &what)
{
    const qint64 size = QFileInfo(nativePath).size();
    if (size <= kMaxDocumentBytes)
        return;
    throw Error(QStringLiteral(u"No se puede mostrar %1 %2: mide %3 MB y no puede pasar de %4 MB")
                    .arg(what, displayPath(displayName))
                    .arg(size >> 20)
                    .arg(kMaxDocumentBytes >> 20));
}

QUrl contentUrl(const QString &root, const QString &relativePath)
{
    QString path = relativePath;
    path.replace(u'\\', u'/');
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(root);
    url.setPath(u'/' + path);
    return url;
}

ContentSchemeHandler::ContentSchemeHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

void ContentSchemeHandler::setRoot(const QString &name, const QString &folder)
{
    QMutexLocker lock(&m_lock);
    m_roots.insert(name.toLower(), Root{paths::resolve(folder), false, {}, {}});
}

void ContentSchemeHandler::setPictureRoot(const QString &name, const QString &folder, Trust trusted)
{
    QMutexLocker lock(&m_lock);
    m_roots.insert(name.toLower(), Root{paths::resolve(folder), true, std::move(trusted), {}});
}

void ContentSchemeHandler::setPictureSubstitute(const QString &name, Substitute substitute)
{
    QMutexLocker lock(&m_lock);
    const auto it = m_roots.find(name.toLower());
    if (it != m_roots.end() && it->picturesOnly)
        it->substitute = std::move(substitute);
}

ContentSchemeHandler::Root ContentSchemeHandler::rootFor(const QString &name) const
{
    QMutexLocker lock(&m_lock);
    return m_roots.value(name.toLower());
}

QString ContentSchemeHandler::root(const QString &name) const
{
    return rootFor(name).folder;
}

void ContentSchemeHandler::setMemoryFile(const QString &name, const QString &path,
                                         const QByteArray &bytes)
{
    QMutexLocker lock(&m_lock);
    m_memory.insert(name.toLower() + u'/' + path.toLower(), bytes);
}

void ContentSchemeHandler::removeMemoryFile(const QString &name, const QString &path)
{
    QMutexLocker lock(&m_lock);
    m_memory.remove(name.toLower() + u'/' + path.toLower());
}

void enableWebAccessibilityForScreenReader()
{
    constexpr char kSwitch[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
    if (qEnvironmentVariableIsSet(kSwitch))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Orca 43 says it runs by IsEnabled; a desktop's screen reader switch sets ScreenReaderEnabled.
    for (const QString &property : {QStringLiteral("IsEnabled"), QStringLiteral("ScreenReaderEnabled")}) {
        QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.a11y.Status") << property;
        // Asked only of a bus already running: a desktop without a screen reader starts nothing for it.
        get.setAutoStartService(false);
        const QDBusMessage reply = bus.call(get, QDBus::Block, 500);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return; // no accessibility bus: nothing listens
        if (!reply.arguments().isEmpty() && reply.arguments().first().value<QDBusVariant>().variant().toBool()) {
            qputenv(kSwitch, "1");
            return;
        }
    }
}

bool webAccessibilityEnabled()
{
    return qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
}

QString ContentSchemeHandler::fileFor(const QUrl &url) const
{
    const Root rootEntry = rootFor(url.host());
    const QString &rootDir = rootEntry.folder;
    if (rootDir.isEmpty())
        return QString();
    // Decode once, then treat "\" like "/"; any ".." component is refused outright.
    const QString rel = url.path(QUrl::FullyDecoded);
    QStringList parts;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (const QString &part : rel.split(separators, Qt::SkipEmptyParts)) {
        if (part == u"..")
            return QString();
        if (part != u".")
            parts << part;
    }
    if (parts.isEmpty())
        return QString();
    const QString file = paths::resolve(rootDir + u'/' + parts.join(u'/'));
    // Links may not lead out of the root either.
    const QString real = QFileInfo(file).canonicalFilePath();
    if (real.isEmpty() && rootEntry.substitute) {
        const QString copy = rootEntry.substitute(file);
        if (!copy.isEmpty() && localfile::checkPicture(copy, localfile::kMaxPictureBytes) == localfile::Refusal::None)
            return copy;
    }
    const QString realRoot = QFileInfo(rootDir).canonicalFilePath();
    if (real.isEmpty() || realRoot.isEmpty() ||
        !real.startsWith(realRoot.endsWith(u'/') ? realRoot : realRoot + u'/'))
        return QString();
    if (!QFileInfo(real).isFile())
        return QString();
    if (rootEntry.picturesOnly && !(rootEntry.trusted && rootEntry.trusted(real)) &&
        localfile::checkPicture(real, localfile::kMaxPictureBytes) != localfile::Refusal::None)
        return QString();
    return real;
}

QByteArray ContentSchemeHandler::mimeTypeFor(const QString &fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    // The types the engine must see exactly; the rest comes from the system's database.
    if (ext == u"htm" || ext == u"html")
        return "text/html";
    if (ext == u"css")
        return "text/css";
    if (ext == u"js")
        return "application/javascript";
    if (ext == u"wasm")
        return "application/wasm";
    if (ext == u"swf")
        return "application/x-shockwave-flash";
    if (ext == u"json")
        return "application/json";
    static const QMimeDatabase db;
    return db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name().toLatin1();
}

namespace {

QByteArray missingPage(const QUrl &url)
{
    const QString name = QFileInfo(url.path(QUrl::FullyDecoded)).fileName().toHtmlEscaped();
    return QStringLiteral(u"<!doctype html><html lang=\"es\"><head><meta charset=\"utf-8\">"
                          u"<title>Página no encontrada</title></head><body style=\"font-family:Arial,sans-serif\">"
                          u"<h1 style=\"font-size:16px\">No se encuentra la página</h1>"
                          u"<p>La página «%1» no está en el libro o no se puede mostrar.</p></body></html>")
        .arg(name)
        .toUtf8();
}

} // namespace

void ContentSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    const QString key = url.host().toLower() + u'/' +
                        url.path(QUrl::FullyDecoded).mid(1).toLower();
    QByteArray memory;
    {
        QMutexLocker lock(&m_lock);
        memory = m_memory.value(key);
    }
    QByteArray bytes;
    QString name;
    if (!memory.isNull()) {
        bytes = memory;
        name = url.path();
    } else {
        const QString file = fileFor(url);
        if (file.isEmpty()) {
            // A page a link leads to that is not there, or not to be shown: said in Spanish, where
            // the engine would show its own English page.
            const QString ext = QFileInfo(url.path()).suffix().toLower();
            if (ext == u"htm" || ext == u"html") {
                auto *page = new QBuffer(job);
                page->setData(missingPage(url));
                page->open(QIODevice::ReadOnly);
                job->reply("text/html", page);
                return;
            }
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // Streamed, never read whole: a file of any size costs no more than the engine takes.
        const int fd = localfile::openRegular(file, kMaxFileBytes);
        auto *f = new QFile(job);
        if (fd < 0 || !f->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        job->reply(mimeTypeFor(file), f);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(mimeTypeFor(name), buffer);
}

} // namespace nv::html
