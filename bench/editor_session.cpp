// A helper of nv_bench_editor_memory: the editor set up as Muralis sets itself up, with a copy of
// the sample poster, its tree's PSS once settled; then, for the seconds given, a session in a
// loop, its tree's PSS and private memory every 10 seconds. The session's kinds:
//   editor    opens a fresh copy of the poster, inserts a paragraph and saves it;
//   noinsert  the same without the insertion (the document is read and saved as it came);
//   bare      a bare page of the same engine loads the poster's document as the editor got it,
//             inserts the same paragraph with the engine's own command from the page's own
//             script world and reads the document;
//   isolated  the same, the command given from a world of its own, as the editor's script is
//             (the editor runs no script of the page's).
// Run apart from the benchmark, which maps none of the engine's libraries, so that the PSS is
// not shared with it.
#include "common/html/contentscheme.h"
#include "common/html/releasefree.h"
#include "common/html/webprofile.h"
#include "common/text/codepage.h"
#include "common/platform/gui/application.h"
#include "poster/core/globals.h"
#include "poster/core/gui/htmleditor.h"
#include "poster/core/gui/mainwindow.h"
#include "poster/core/gui/spelling.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "bench/answers.h"
#include "bench/headless.h"
#include "bench/pss.h"

#include <cstdio>

namespace {

using nv::bench::waitFor;

void say(const char *what, double value)
{
    std::printf("%s %.1f\n", what, value);
    std::fflush(stdout);
}

void report(double at, int cycles)
{
    const qint64 self = QCoreApplication::applicationPid();
    std::printf("at %.0f %lld %lld %d\n", at, static_cast<long long>(nv::bench::treePssKb(self)),
                static_cast<long long>(nv::bench::treePssKb(self, "Pss_Anon")), cycles);
    // And each process of the tree, to see which one grows.
    for (const qint64 pid : nv::bench::processTree(self))
        std::printf("  process %lld %lld %lld\n", static_cast<long long>(pid),
                    static_cast<long long>(nv::bench::rollupKb(pid)),
                    static_cast<long long>(nv::bench::rollupKb(pid, "Pss_Anon")));
    std::fflush(stdout);
}

QVariant run(QWebEnginePage *page, const QString &script, quint32 world)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, world, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    waitFor([&] { return done; }, 60000);
    return result;
}

// The bare engine's cycle: the document as the editor's page has it, in a page of the same
// profile, below the same folder of the content scheme.
class BarePoster
{
public:
    BarePoster(QWebEnginePage *editorPage, quint32 world)
        : m_url(editorPage->url()), m_world(world), m_page(new QWebEnginePage(nv::html::ContentProfile::shared().profile(), &m_view))
    {
        bool read = false;
        editorPage->toHtml([this, &read](const QString &html) {
            m_html = nv::codepage::toAnsiHtml(html);
            read = true;
        });
        waitFor([&] { return read; }, 60000);
        m_view.setPage(m_page);
        m_view.resize(1280, 1000);
        m_view.show();
        QObject::connect(m_page, &QWebEnginePage::loadFinished, &m_view, [this](bool) { m_loaded = true; });
    }
    bool cycle(int n)
    {
        auto &scheme = nv::html::ContentProfile::shared().scheme();
        const QString folder = m_url.path().section(u'/', 1, -2);
        if (!m_name.isEmpty())
            scheme.removeMemoryFile(m_url.host(), m_name);
        m_name = folder + QStringLiteral("/__bare%1.htm").arg(n);
        scheme.setMemoryFile(m_url.host(), m_name, m_html);
        m_loaded = false;
        m_page->load(nv::html::contentUrl(m_url.host(), m_name));
        if (!waitFor([this] { return m_loaded; }, 60000))
            return false;
        return run(m_page, QStringLiteral(
                               "document.designMode = 'on';"
                               "var r = document.createRange(); r.setStart(document.body, 0); r.collapse(true);"
                               "getSelection().removeAllRanges(); getSelection().addRange(r);"
                               "document.execCommand('insertHTML', false, '<p>Ciclo %1 de la sesi\\u00f3n</p>');"
                               "document.documentElement.outerHTML.length")
                               .arg(n),
                   m_world)
                   .toInt() > 0;
    }

private:
    QWebEngineView m_view;
    QUrl m_url;
    quint32 m_world;
    QByteArray m_html;
    QWebEnginePage *m_page;
    QString m_name;
    bool m_loaded = false;
};

int session(const QString &installation, int seconds, const QString &kind)
{
    QTemporaryDir dir;
    const QString sample = installation + QStringLiteral("/Ejemplo.muf");
    const QString poster = dir.filePath(QStringLiteral("Ejemplo.muf"));
    if (!QFile::copy(sample, poster))
        return 1;
    nv::poster::setAppPath(installation + u'/');
    nv::poster::TSpelling::prepare();
    // "No" to every question (nothing is asked twice); saving goes to the copy.
    nv::bench::FixedAnswers answers;
    answers.button = 1;
    answers.path = poster;
    nv::poster::TfrmMain::Services services;
    services.prompts = &answers;
    nv::poster::TfrmMain window(services, {poster});
    window.resize(1280, 1000);
    window.show();
    const auto ready = [&] { return window.initialized() && !window.editor->IsBusy(); };
    if (!waitFor(ready, 60000))
        return 1;
    say("open_kb", double(nv::bench::settledPssKb(QCoreApplication::applicationPid())));
    std::unique_ptr<BarePoster> bare;
    if (kind == u"bare" || kind == u"isolated")
        bare = std::make_unique<BarePoster>(window.editor->view()->page(),
                                            kind == u"bare" ? QWebEngineScript::MainWorld
                                                            : QWebEngineScript::ApplicationWorld);
    QElapsedTimer clock;
    clock.start();
    int cycles = 0;
    double lastReport = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        ++cycles;
        if (bare) {
            if (!bare->cycle(cycles))
                return 1;
        } else {
            // Each cycle edits the sample as it came: what grows is the editor, not the poster.
            if (!QFile::remove(poster) || !QFile::copy(sample, poster))
                return 1;
            window.openPoster(poster);
            if (!waitFor(ready, 60000))
                return 1;
            if (kind == u"noinsert") {
                window.editor->markDirty();
            } else {
                window.editor->MoveCaret(0);
                window.editor->InsertHtml(QStringLiteral("<p>Ciclo %1 de la sesión</p>").arg(cycles));
            }
            window.Guardar1Click();
            if (window.editor->IsDirty())
                return 1; // not saved
        }
        const double at = double(clock.elapsed()) / 1000.0;
        if (at - lastReport >= 10) {
            lastReport = at;
            report(at, cycles);
        }
    }
    say("cycles", cycles);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    // As Muralis starts.
    nv::html::prepareLightWebEngine();
    nv::html::setReleaseFreedMemory(true);
    nv::Application app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    return session(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]).toInt(),
                   argc == 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("editor"));
}
