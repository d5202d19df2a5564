// The poster editor's start: from process start to the start page shown in the editing area
// (splash left out), beside a bare web view process loading the same rendered page.
#include "common/html/contentscheme.h"
#include "common/html/webprofile.h"
#include "common/platform/gui/application.h"
#include "poster/core/globals.h"
#include "poster/core/gui/htmleditor.h"
#include "poster/core/gui/mainwindow.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "bench/headless.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

using nv::bench::secondsSinceProcessStart;

// Each timing comes from a fresh run of this same program: main picks the role from the first
// argument, the child prints its own age once its page is up and quits, and the parent reads that
// number back as the iteration's time. Both children work on the installation folder named here.
// The order in main matters, because the bare child loads a file under Temp that an editor child
// has to leave behind first.
const QString kInstallation = QStringLiteral(NV_POSTER_DIR);

void report(const char *what)
{
    std::printf("%s %.4f\n", what, secondsSinceProcessStart());
    std::fflush(stdout);
    qApp->quit();
}

int editorChild()
{
    nv::poster::setAppPath(kInstallation + u'/');
    nv::poster::TfrmMain window({}, {});
    window.resize(1024, 700);
    window.show();
    QTimer poll;
    // Both conditions are needed: the window must have finished its set-up and the editor must no
    // longer be busy with its page.
    QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
        if (window.initialized() && !window.editor->IsBusy())
            report("shown");
    });
    poll.start(1);
    return qApp->exec();
}

int bareChild()
{
    auto &scheme = nv::html::ContentProfile::shared().scheme();
    // The name "bare" ties this folder to the address built below; the two must stay equal for the
    // page to be found.
    scheme.setRoot(QStringLiteral("bare"), kInstallation);
    QWebEngineView view;
    auto *page = new QWebEnginePage(nv::html::ContentProfile::shared().profile(), &view);
    view.setPage(page);
    view.resize(1024, 700);
    view.show();
    QObject::connect(page, &QWebEnginePage::loadFinished, qApp, [] { report("shown"); });
    page->load(nv::html::contentUrl(QStringLiteral("bare"), QStringLiteral("Temp/~muf.htm")));
    return qApp->exec();
}

void runChild(benchmark::State &state, const char *mode)
{
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
        child.waitForFinished(60000);
        const QByteArray out = child.readAllStandardOutput();
        // Other output may come before the line, but nothing may follow the number. From "shown
        // 1.2345" the text after the six characters of the label gives 1.2345 seconds, reported as
        // 1234.5 ms.
        const qsizetype at = out.indexOf("shown ");
        if (at < 0) {
            state.SkipWithError("the child reported nothing");
            break;
        }
        state.SetIterationTime(out.mid(at + 6).trimmed().toDouble());
    }
}

void BM_EditorProcessToStartPage(benchmark::State &state)
{
    runChild(state, "--editor-child");
}

void BM_BareViewProcessToSamePage(benchmark::State &state)
{
    runChild(state, "--bare-child");
}

// Manual time counts only what the child reports, so the parent's own work of launching and
// waiting stays out.
BENCHMARK(BM_EditorProcessToStartPage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_BareViewProcessToSamePage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    nv::html::prepareWebEngine();
    nv::Application app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--editor-child")
        return editorChild();
    if (argc > 1 && QByteArray(argv[1]) == "--bare-child")
        return bareChild();
    if (!QFileInfo::exists(kInstallation + QStringLiteral("/DAT/INICIO.MUT"))) {
        std::fprintf(stderr, "the sample installation is missing: build the demo_muralis target\n");
        return 1;
    }
    // The editor renders the start page's work file once; the bare view then loads that file.
    QProcess first;
    first.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--editor-child")});
    first.waitForFinished(60000);
    return nv::bench::runBenchmarks(argc, argv);
}
