#pragma once

#include <QAtomicInt>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace nv::html {

class ContentSchemeHandler;

// Lets requests for the content scheme (and in-page data) through; everything else, above all
// anything that would leave the machine, is blocked.
class LocalOnlyInterceptor final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
    int blocked() const { return m_blocked.loadRelaxed(); }

private:
    QAtomicInt m_blocked;
};

// The program's one web profile: in memory only, the content scheme, the interceptor, the
// settings every view shares and the helper scripts.
class ContentProfile final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentProfile)

public:
    explicit ContentProfile(QObject *parent = nullptr);
    ~ContentProfile() override;

    // Created on first use, owned by the application.
    static ContentProfile &shared();

    QWebEngineProfile *profile() const { return m_profile; }
    // A page helper from the resources, with the web channel's client, for the application world
    // of one page (its frames too when asked).
    static QWebEngineScript helperScript(const QString &name, const QString &resource, bool subFrames);
    ContentSchemeHandler &scheme() const { return *m_scheme; }
    const LocalOnlyInterceptor &interceptor() const { return *m_interceptor; }

private:
    QWebEngineProfile *m_profile;
    ContentSchemeHandler *m_scheme;
    LocalOnlyInterceptor *m_interceptor;
};

// A page that stays inside the content: navigation only to the content scheme, no new windows.
class ContentPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit ContentPage(QWebEngineProfile *profile, QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int line, const QString &source) override;
};

} // namespace nv::html
