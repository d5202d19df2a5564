/*
 * Sets up the in-memory web profile the pages run in and limits what they can reach.
 * ContentProfile attaches a scheme handler, a request interceptor, common settings and a script to
 * the profile. From then on the interceptor judges requests by their scheme, while ContentPage
 * separately judges navigations and refuses new windows. shared() builds the profile on first use
 * and parents it to the application object, which therefore has to exist by then.
 */
#include "common/html/webprofile.h"

#include "common/html/contentscheme.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

// Resources of a static library are registered by hand, outside any namespace.
static void initHtmlResources()
{
    Q_INIT_RESOURCE(html);
}

namespace nv::html {

void LocalOnlyInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QString scheme = info.requestUrl().scheme();
    if (scheme == QLatin1String(kScheme) || scheme == u"data" || scheme == u"blob" ||
        scheme == u"about")
        return;
    // The tally orders no other data, so relaxed access is enough.
    m_blocked.fetchAndAddRelaxed(1);
    info.block(true);
}

namespace {

QString resourceText(const QString &path)
{
    // A resource that cannot be opened yields an empty text, not an error: the script is still
    // made, but does nothing.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QWebEngineScript script(const QString &name, const QString &source, quint32 world, bool subFrames)
{
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    // Runs before the page's own scripts, so that they already find what it defines.
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(world);
    s.setRunsOnSubFrames(subFrames);
    return s;
}

} // namespace

ContentProfile::ContentProfile(QObject *parent)
    : QObject(parent), m_profile(new QWebEngineProfile(this)), // no name: nothing on disk
      m_scheme(new ContentSchemeHandler(this)), m_interceptor(new LocalOnlyInterceptor(this))
{
    // Has to come before any resourceText() call: until the resources are registered, their paths
    // do not open.
    initHtmlResources();
    m_profile->installUrlSchemeHandler(kScheme, m_scheme);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);

    QWebEngineSettings *s = m_profile->settings();
    // Applies only to pages that declare no encoding of their own.
    s->setDefaultTextEncoding(QStringLiteral("windows-1252"));
    s->setFontFamily(QWebEngineSettings::StandardFont, QStringLiteral("Arial"));
    s->setFontFamily(QWebEngineSettings::SansSerifFont, QStringLiteral("Arial"));
    s->setFontFamily(QWebEngineSettings::FixedFont, QStringLiteral("Courier New"));
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    // The engine's own error pages are English: a failed page stays blank (missing pages of a
    // book are answered in Spanish by the content scheme).
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);

    // A reference to the profile's own collection: what is inserted here reaches the pages of this
    // profile without further calls.
    QWebEngineScriptCollection &scripts = *m_profile->scripts();
    // The main world shares its globals with the page's scripts, so they see what this one
    // changes; helperScript() uses the isolated application world instead.
    scripts.insert(script(QStringLiteral("nv-fetch"),
                          resourceText(QStringLiteral(":/nvhtml/fetchshim.js")),
                          QWebEngineScript::MainWorld, false));
}

// The profile, the handler and the interceptor are children of this object, so QObject's
// destructor deletes them.
ContentProfile::~ContentProfile() = default;

// Only builds the script; the caller inserts it in a page. The newline between the two sources
// keeps a closing line comment in the first from swallowing the start of the second.
QWebEngineScript ContentProfile::helperScript(const QString &name, const QString &resource, bool subFrames)
{
    // The channel's client goes with each helper: one client per page and world.
    return script(name,
                  resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + u'\n' + resourceText(resource),
                  QWebEngineScript::ApplicationWorld, subFrames);
}

ContentProfile &ContentProfile::shared()
{
    // Becomes null when the application deletes the profile, so no dangling pointer is left
    // behind.
    static QPointer<ContentProfile> profile;
    if (!profile)
        profile = new ContentProfile(QCoreApplication::instance());
    return *profile;
}

ContentPage::ContentPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool ContentPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    // Narrower than the interceptor's list: a blob address may be requested by a page but not
    // navigated to. Frames follow the same rule as the main page.
    const QString scheme = url.scheme();
    return scheme == QLatin1String(kScheme) || scheme == u"about" || scheme == u"data";
}

QWebEnginePage *ContentPage::createWindow(WebWindowType)
{
    return nullptr; // window.open and target=_blank open nothing
}

void ContentPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message,
                                           int line, const QString &source)
{
    // The variable only has to exist; its value is not read.
    if (qEnvironmentVariableIsSet("NV_WEB_CONSOLE"))
        qInfo("js %s:%d %s", qPrintable(source), line, qPrintable(message));
}

} // namespace nv::html
