// Load of a 1 MB chapter-like HTML file until the view reports "progress 100", and find-next of
// a word near its end.
#include "common/html/contentscheme.h"
#include "common/html/htmlview.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/headless.h"

#include <benchmark/benchmark.h>

namespace {

using nv::bench::waitFor;

// The size counts bytes, as each accented letter is one Latin-1 byte. The word to be found stands
// once, after the filler, so a search from the top has to pass the whole text. The file lies in
// the caller's directory and lasts only as long as that does.
QString chapter(QTemporaryDir &dir)
{
    QByteArray html = "<html><head><title>Cap\xEDtulo</title></head><body>";
    int i = 0;
    while (html.size() < (1 << 20))
        html += "<h2>Secci\xF3n " + QByteArray::number(++i) + "</h2><p>El coraz\xF3n bombea la sangre "
                "a trav\xE9s de las arterias; el <b>sistema circulatorio</b> lleva ox\xEDgeno a los "
                "tejidos y retira el di\xF3xido de carbono.</p>\n";
    html += "<p>Palabra final: <i>esternocleidomastoideo</i>.</p></body></html>";
    const QString path = dir.filePath(QStringLiteral("capitulo.htm"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(html);
    return path;
}

void BM_Load1MBToProgress100(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = chapter(dir);
    nv::html::THtmlView view;
    view.resize(723, 390);
    view.show();
    for (auto _ : state) {
        bool laidOut = false;
        // Connected before the load starts, so that no report is missed. Lower percentages leave
        // the flag false. It is disconnected after the wait because the flag belongs to this
        // iteration.
        auto c = QObject::connect(&view, &nv::html::THtmlView::progress, &view, [&](int p) { laidOut = p == 100; });
        view.LoadFromFile(file);
        if (!waitFor([&] { return laidOut; }))
            state.SkipWithError("no progress 100");
        QObject::disconnect(c);
    }
}

void BM_FindNearTheEnd(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = chapter(dir);
    nv::html::THtmlView view;
    view.resize(723, 390);
    view.show();
    bool laidOut = false;
    QObject::connect(&view, &nv::html::THtmlView::progress, &view, [&](int p) { laidOut = p == 100; });
    view.LoadFromFile(file);
    waitFor([&] { return laidOut; });
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the top with nothing selected, outside the timing, so that each search starts
        // from the same state and not from the previous match.
        view.setVScrollBarPosition(0);
        // The ", 0" makes the expression yield a plain number, since removeAllRanges returns
        // undefined.
        view.evaluate(QStringLiteral("window.getSelection().removeAllRanges(), 0"));
        state.ResumeTiming();
        bool done = false, found = false;
        // The result comes through the callback, so the time runs until the event loop has
        // delivered it.
        view.FindNext(QStringLiteral("esternocleidomastoideo"), false, [&](bool f) { found = f; done = true; });
        waitFor([&] { return done; });
        if (!found)
            state.SkipWithError("not found");
    }
}

// Wall-clock time is used because the engine does much of its work in other processes, which this
// thread's CPU time would not show.
BENCHMARK(BM_Load1MBToProgress100)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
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
