// The chapter screen: a sub-part click on a 1 MB chapter until its text is first painted and
// until the screen's progress reaches 100, beside a bare web view loading the same file in the
// same run; find-next of a word near the end of that chapter.
#include "common/html/contentscheme.h"
#include "common/html/htmlview.h"
#include "common/html/webprofile.h"
#include "common/widgets/nvbutton.h"
#include "player/screens/chapters.h"
#include "player/movie/flashmovie.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "bench/answers.h"
#include "bench/headless.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace nv::player;
using nv::bench::waitFor;

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The moment (epoch ms) the page's first text was painted, once the engine has recorded it.
const QString kFirstPaint = QStringLiteral(
    "(function(){var e=performance.getEntriesByName('first-contentful-paint')[0];"
    "return e ? performance.timeOrigin + e.startTime : 0;})()");

QByteArray chapterBytes()
{
    QByteArray html = "<html><head><title>Cap\xEDtulo</title></head><body>";
    int i = 0;
    while (html.size() < (1 << 20))
        html += "<h2>Secci\xF3n " + QByteArray::number(++i) + "</h2><p>El coraz\xF3n bombea la sangre "
                "a trav\xE9s de las arterias; el <b>sistema circulatorio</b> lleva ox\xEDgeno a los "
                "tejidos y retira el di\xF3xido de carbono.</p>\n";
    html += "<p>Palabra final: <i>esternocleidomastoideo</i>.</p></body></html>";
    return html;
}

// A book whose part P1 has one chapter of two sub-parts, each a copy of the 1 MB chapter (a
// click on the other one always loads).
struct Book
{
    QTemporaryDir dir;
    TPlayerState state;
    CommandTargets targets{state, {}, {}, {}};
    ScreenContext ctx{state, targets, [](bool, int, int) {}, [] {}};
    Book()
    {
        QDir(dir.path()).mkpath(QStringLiteral("DAT/MAN/P1/01"));
        QFile ini(dir.filePath(QStringLiteral("DAT/MAN/conf.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[P1]\r\n1=Grande#C1\r\n[C1]\r\n1=Uno#uno.htm\r\n2=Dos#dos.htm\r\n");
        for (const char *name : {"uno.htm", "dos.htm"}) {
            QFile f(dir.filePath(QStringLiteral("DAT/MAN/P1/01/") + QLatin1String(name)));
            f.open(QIODevice::WriteOnly);
            f.write(chapterBytes());
        }
        state.contentFolder = dir.path() + u'/';
    }
    QString file() const { return dir.filePath(QStringLiteral("DAT/MAN/P1/01/uno.htm")); }
};

double firstPaint(const std::function<QVariant(const QString &)> &eval)
{
    // Each evaluation runs the event loop until the page answers.
    QElapsedTimer t;
    t.start();
    double at = 0;
    while ((at = eval(kFirstPaint).toDouble()) <= 0 && t.elapsed() < 10000) {
    }
    return at;
}

void BM_SubPartClick(benchmark::State &state)
{
    Book book;
    TformOpcion2 w(nullptr, book.ctx);
    w.show();
    w.AbrirParte(QStringLiteral("P1"));
    bool laidOut = false;
    QObject::connect(w.htmTexto, &nv::html::THtmlView::progress, &w, [&](int p) { laidOut = p == 100; });
    w.btnOpc[0]->Click();
    waitFor([&] { return laidOut; });
    double paintTotal = 0, progressTotal = 0;
    int k = 0;
    const auto eval = [&](const QString &s) { return w.htmTexto->evaluate(s); };
    for (auto _ : state) {
        // The click comes as a reader's would, once the page shown has done its work after
        // loading (the search's index), not in the same instant as its "progress 100".
        QElapsedTimer settle;
        settle.start();
        while (!eval(QStringLiteral("__nv.indexed()")).toBool() && settle.elapsed() < 10000) {
        }
        laidOut = false;
        const double start = nowMs();
        w.btnSubOpc[k]->Click();
        k = 1 - k;
        if (!waitFor([&] { return laidOut; }))
            state.SkipWithError("no progress 100");
        const double progress = nowMs() - start;
        const double painted = firstPaint(eval) - start;
        state.SetIterationTime(progress / 1000.0);
        paintTotal += painted;
        progressTotal += progress;
    }
    state.counters["first_paint_ms"] = paintTotal / double(state.iterations());
    state.counters["progress100_ms"] = progressTotal / double(state.iterations());
}

// A bare web view loading the same two files alternately: by file:// (state.range(0) == 0) or
// through the content scheme's handler alone (1), which shows what the engine's own handling of
// a custom scheme costs. "laid_out_ms" adds what our "progress 100" waits for beyond the load: the
// page's layout, asked for once the load has finished.
void BM_BareEngine(benchmark::State &state)
{
    Book book;
    const bool scheme = state.range(0) == 1;
    QWebEngineView view;
    nv::html::ContentProfile &content = nv::html::ContentProfile::shared();
    if (scheme) {
        view.setPage(new QWebEnginePage(content.profile(), &view));
        content.scheme().setRoot(QStringLiteral("bare"), book.dir.path());
    }
    view.resize(780, 449);
    view.show();
    bool finished = false;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view, [&](bool) { finished = true; });
    const auto eval = [&](const QString &s) {
        QVariant result;
        bool done = false;
        view.page()->runJavaScript(s, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        waitFor([&] { return done; });
        return result;
    };
    const auto url = [&](const char *name) {
        const QString rel = QStringLiteral("DAT/MAN/P1/01/") + QLatin1String(name);
        return scheme ? nv::html::contentUrl(QStringLiteral("bare"), rel) : QUrl::fromLocalFile(book.dir.filePath(rel));
    };
    const QUrl urls[2] = {url("uno.htm"), url("dos.htm")};
    view.load(urls[1]);
    waitFor([&] { return finished; });
    double paintTotal = 0, loadTotal = 0, laidOutTotal = 0;
    int k = 0;
    for (auto _ : state) {
        finished = false;
        const double start = nowMs();
        view.load(urls[k]);
        k = 1 - k;
        if (!waitFor([&] { return finished; }))
            state.SkipWithError("no load");
        const double loaded = nowMs() - start;
        eval(QStringLiteral("document.documentElement.scrollHeight"));
        const double laidOut = nowMs() - start;
        const double painted = firstPaint(eval) - start;
        state.SetIterationTime(loaded / 1000.0);
        paintTotal += painted;
        loadTotal += loaded;
        laidOutTotal += laidOut;
    }
    state.counters["first_paint_ms"] = paintTotal / double(state.iterations());
    state.counters["loaded_ms"] = loadTotal / double(state.iterations());
    state.counters["laid_out_ms"] = laidOutTotal / double(state.iterations());
}

void BM_FindNearTheEnd(benchmark::State &state)
{
    Book book;
    TformOpcion2 w(nullptr, book.ctx);
    w.show();
    w.AbrirParte(QStringLiteral("P1"));
    bool laidOut = false;
    QObject::connect(w.htmTexto, &nv::html::THtmlView::progress, &w, [&](int p) { laidOut = p == 100; });
    w.btnOpc[0]->Click();
    waitFor([&] { return laidOut; });
    bool done = false, found = false;
    w.onSearched = [&](bool f) {
        found = f;
        done = true;
    };
    // "No existen más ...": said to nobody, as the search is timed.
    nv::bench::FixedAnswers quiet;
    w.prompts = &quiet;
    // As a reader would: the search comes once the page has settled and its text is indexed.
    QElapsedTimer settle;
    settle.start();
    while (!w.htmTexto->evaluate(QStringLiteral("__nv.indexed()")).toBool() && settle.elapsed() < 10000) {
    }
    // The reset has reached the page and the page has drawn it: the reader searches a page at
    // rest, not one still painting the last selection away.
    const auto atRest = [&] {
        w.htmTexto->ResetCaret();
        w.htmTexto->evaluate(QStringLiteral(
            "window.__rest=0;requestAnimationFrame(()=>requestAnimationFrame(()=>window.__rest=1))"));
        QElapsedTimer t;
        t.start();
        while (w.htmTexto->evaluate(QStringLiteral("window.__rest")).toInt() != 1 && t.elapsed() < 10000) {
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        atRest();
        done = false;
        state.ResumeTiming();
        w.BuscarTexto(QStringLiteral("esternocleidomastoideo"), false);
        // Woken by the answer itself, not by a polling timer.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!found)
            state.SkipWithError("not found");
    }
    // Of that, the search inside the page; and a script that does nothing, there and back: the
    // floor of any find.
    double inPage = 0;
    for (int i = 0; i < 10; ++i) {
        atRest();
        inPage += w.htmTexto->evaluate(QStringLiteral(
            "(function(){const t=performance.now();__nv.find({text:'esternocleidomastoideo',caseSensitive:false});"
            "return performance.now()-t;})()")).toDouble();
    }
    QElapsedTimer trip;
    trip.start();
    for (int i = 0; i < 10; ++i)
        w.htmTexto->evaluate(QStringLiteral("0"));
    state.counters["in_page_ms"] = inPage / 10;
    state.counters["empty_trip_ms"] = double(trip.nsecsElapsed()) / 1e7;
}

// The bare engine first, then ours, alternately in one run.
BENCHMARK(BM_BareEngine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
BENCHMARK(BM_SubPartClick)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
BENCHMARK(BM_FindNearTheEnd)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    nv::html::registerContentScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return nv::bench::runBenchmarks(argc, argv);
}
