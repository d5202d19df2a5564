// A step of the book's scale and of the chapter's text size until the page has been drawn again
// at its new size, beside the bare engine's own zoom step in the same run. The page is a chapter
// of 100 KB in the chapter screen's view. QT_QPA_PLATFORM=xcb measures them on a display.
#include "common/html/contentscheme.h"
#include "common/html/htmlview.h"
#include "common/html/toolkitscale.h"
#include "common/html/zoom.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "bench/headless.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using nv::bench::waitFor;

QByteArray chapterBytes()
{
    QByteArray html = "<html><head><meta charset='windows-1252'></head><body>";
    int i = 0;
    while (html.size() < 100 * 1024)
        html += "<h2>Secci\xF3n " + QByteArray::number(++i) + "</h2><p>El coraz\xF3n bombea la sangre "
                "a trav\xE9s de las arterias; el <b>sistema circulatorio</b> lleva ox\xEDgeno a los "
                "tejidos.</p>\n";
    return html + "</body></html>";
}

QVariant eval(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    waitFor([&] { return done; });
    return result;
}

// Waits until the page sees `ratio` device pixels per CSS pixel (the engine has laid it out
// again at the new size) and has drawn a frame after that.
bool redrawnAt(QWebEnginePage *page, double ratio)
{
    if (!waitFor([&] { return std::abs(eval(page, QStringLiteral("window.devicePixelRatio")).toDouble() - ratio) < 0.01; }, 10000))
        return false;
    eval(page, QStringLiteral("window.__drawn=0;requestAnimationFrame(()=>requestAnimationFrame(()=>window.__drawn=1))"));
    return waitFor([&] { return eval(page, QStringLiteral("window.__drawn")).toInt() == 1; }, 10000);
}

struct Chapter
{
    QTemporaryDir dir;
    QString file;
    Chapter() : file(dir.filePath(QStringLiteral("capitulo.htm")))
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(chapterBytes());
    }
};

// The chapter's view in an 800 x 600 book on a window covering the screen, as the player has it.
struct Book
{
    Chapter chapter;
    QWidget window{nullptr, Qt::Window | Qt::FramelessWindowHint};
    nv::html::THtmlView *view = new nv::html::THtmlView(&window);
    Book()
    {
        window.resize(1600, 1200);
        view->setGeometry(10, 100, 780, 449);
        window.show();
        bool laidOut = false;
        QObject::connect(view, &nv::html::THtmlView::progress, view, [&](int p) { laidOut = p == 100; });
        view->LoadFromFile(chapter.file);
        waitFor([&] { return laidOut; });
    }
};

// Times `step(k)` (k alternating 0 and 1) until `page` is drawn again at the ratio it returns.
void measureSteps(benchmark::State &state, QWebEnginePage *page, const std::function<double(int k)> &step)
{
    QList<double> ms;
    int k = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!redrawnAt(page, step(k)))
            state.SkipWithError("the page was not drawn again at its new size");
        const double elapsed = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms << elapsed;
        k = 1 - k;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["min_ms"] = ms.first();
    state.counters["max_ms"] = ms.last();
    state.counters["goal_ms"] = 100;
}

void BM_BookScaleStep(benchmark::State &state)
{
    Book book;
    const double desktop = nv::html::desktopToolkitScale();
    const double factors[2] = {1.25, 1.0};
    measureSteps(state, book.view->webView()->page(), [&](int k) {
        nv::html::setToolkitScale(factors[k]);
        return desktop * factors[k];
    });
    nv::html::setToolkitScale(1.0);
}

void BM_TextSizeStep(benchmark::State &state)
{
    Book book;
    const double desktop = nv::html::desktopToolkitScale() * nv::html::toolkitScale();
    measureSteps(state, book.view->webView()->page(), [&](int k) {
        if (k == 0)
            book.view->zoom()->zoomIn();
        else
            book.view->zoom()->zoomOut();
        return desktop * book.view->zoom()->percent() / 100.0;
    });
}

void BM_BareEngineZoomStep(benchmark::State &state)
{
    Chapter chapter;
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(1600, 1200);
    auto *view = new QWebEngineView(&window);
    view->setGeometry(10, 100, 780, 449);
    window.show();
    bool loaded = false;
    QObject::connect(view, &QWebEngineView::loadFinished, view, [&] { loaded = true; });
    view->load(QUrl::fromLocalFile(chapter.file));
    waitFor([&] { return loaded; });
    const double desktop = nv::html::desktopToolkitScale() * nv::html::toolkitScale();
    const double zooms[2] = {1.1, 1.0};
    measureSteps(state, view->page(), [&](int k) {
        view->setZoomFactor(zooms[k]);
        return desktop * zooms[k];
    });
}

BENCHMARK(BM_BookScaleStep)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_TextSizeStep)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(BM_BareEngineZoomStep)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    nv::html::registerContentScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return nv::bench::runBenchmarks(argc, argv);
}
