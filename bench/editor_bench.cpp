// GetDocumentHtml + SetDocumentHtml of a 1 MB poster in the editing area, beside a bare web view
// loading the same page from memory and reading its markup back (also once laid out).
#include "common/html/contentscheme.h"
#include "common/html/webprofile.h"
#include "common/text/codepage.h"
#include "poster/core/gui/htmleditor.h"

#include <QApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "bench/headless.h"

#include <benchmark/benchmark.h>

namespace {

using nv::bench::waitFor;

// The size is counted in UTF-16 units, not bytes, and tested before each section is added, so the
// result always passes 1048576 units. The document check in BM_EditorGetAndSet1MB relies on that
// same limit.
QString poster()
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><title>P\u00f3ster</title></head><body>");
    int i = 0;
    // %1 takes the section number; the "%" of "12 %" is followed by a space, so arg() leaves it
    // alone.
    while (html.size() < (1 << 20))
        html += QStringLiteral("<h2>Resultados %1</h2><p>La <b>tensi\u00f3n arterial</b> media baj\u00f3 "
                               "un 12 % (p &lt; 0,05) tras el tratamiento; <i>n</i> = 240.</p>\n")
                    .arg(++i);
    return html + QStringLiteral("</body></html>");
}

// Each round sets the very text it has just read, so a loss in one round would carry into the next
// and show in the size check.
void BM_EditorGetAndSet1MB(benchmark::State &state)
{
    nv::poster::THtmlEditor editor;
    editor.resize(800, 600);
    editor.show();
    waitFor([&] { return !editor.IsBusy(); });
    // The first load is done before the timing, so that the first round already has a full
    // document to read.
    editor.SetDocumentHtml(poster());
    editor.waitUntilLoaded();
    double getTotal = 0;
    for (auto _ : state) {
        // Reading is also timed by itself, in nanoseconds divided by 1e6 for get_ms; the rest of a
        // round is setting the text and waiting for the load.
        QElapsedTimer get;
        get.start();
        const QString html = editor.GetDocumentHtml();
        getTotal += double(get.nsecsElapsed()) / 1e6;
        editor.SetDocumentHtml(html);
        if (!editor.waitUntilLoaded() || html.size() < (1 << 20))
            state.SkipWithError("document lost");
    }
    state.counters["get_ms"] = getTotal / double(state.iterations());
}

void BM_BareViewLoadAndRead1MB(benchmark::State &state)
{
    auto &scheme = nv::html::ContentProfile::shared().scheme();
    scheme.setRoot(QStringLiteral("bare"), QStringLiteral("/"));
    QWebEngineView view;
    // The page is made on the shared profile, whose scheme object receives the root and the memory
    // files under the name "bare"; the view owns it as its parent.
    auto *page = new QWebEnginePage(nv::html::ContentProfile::shared().profile(), &view);
    view.setPage(page);
    view.resize(800, 600);
    view.show();
    QString html = poster();
    int n = 0;
    for (auto _ : state) {
        bool loaded = false;
        // A new name each round (bare1.htm, bare2.htm) makes every load a different address, not a
        // reload of the page before.
        const QString name = QStringLiteral("bare%1.htm").arg(++n);
        scheme.setMemoryFile(QStringLiteral("bare"), name, nv::codepage::toAnsiHtml(html));
        // Connected before load() so the signal cannot be missed, and disconnected after the wait
        // because the lambda refers to `loaded`, which lives for one round only. The signal's
        // success flag is ignored.
        auto c = QObject::connect(page, &QWebEnginePage::loadFinished, &view, [&](bool) { loaded = true; });
        page->load(nv::html::contentUrl(QStringLiteral("bare"), name));
        waitFor([&] { return loaded; });
        QObject::disconnect(c);
        // With 1: laid out before it is read, as the editing area must be to place its caret.
        if (state.range(0) == 1) {
            bool laidOut = false;
            // Asking for scrollHeight forces the engine to compute the layout before it can
            // answer.
            page->runJavaScript(QStringLiteral("document.documentElement.scrollHeight"),
                                [&](const QVariant &) { laidOut = true; });
            waitFor([&] { return laidOut; });
        }
        bool read = false;
        // The answer comes later through the event loop, hence the wait below. The markup read
        // becomes the next round's input, as in the editor's benchmark.
        page->runJavaScript(QStringLiteral("document.documentElement.outerHTML"), [&](const QVariant &v) {
            html = v.toString();
            read = true;
        });
        waitFor([&] { return read; });
    }
}

// Real time, because the engine does much of its work in other processes, which this process's CPU
// time does not count.
BENCHMARK(BM_EditorGetAndSet1MB)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_BareViewLoadAndRead1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    // Qt WebEngine wants custom schemes registered before the application object exists, and the
    // shared OpenGL contexts attribute must be set before it too.
    nv::html::registerContentScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return nv::bench::runBenchmarks(argc, argv);
}
