// A helper of nv_bench_editor_memory: the editor set up as Muralis sets itself up, with a copy of
// the sample poster, its tree's PSS once settled; then, for the seconds given, a session that
// opens a fresh copy of the poster, edits and saves it in a loop, its tree's PSS every 30 seconds. Run apart from the
// benchmark, which maps none of the engine's libraries, so that the PSS is not shared with it.
#include "common/html/contentscheme.h"
#include "common/html/releasefree.h"
#include "common/platform/gui/application.h"
#include "poster/core/globals.h"
#include "poster/core/gui/htmleditor.h"
#include "poster/core/gui/mainwindow.h"
#include "poster/core/gui/spelling.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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

int session(const QString &installation, int seconds)
{
    QTemporaryDir dir;
    const QString sample = installation + QStringLiteral("/Ejemplo.muf");
    const QString poster = dir.filePath(QStringLiteral("Ejemplo.muf"));
    if (!QFile::copy(sample, poster))
        return 1;
    nv::poster::setAppPath(installation + u'/');
    nv::poster::TSpelling::prepare();
    nv::poster::TfrmMain::Services services;
    services.Mensaje = [](const QString &, bool) { return 7; }; // "No": nothing is asked twice
    services.dlgGuardar = [&] { return poster; };
    nv::poster::TfrmMain window(services, {poster});
    window.resize(1280, 1000);
    window.show();
    const auto ready = [&] { return window.initialized() && !window.editor->IsBusy(); };
    if (!waitFor(ready, 60000))
        return 1;
    say("open_kb", double(nv::bench::settledPssKb(QCoreApplication::applicationPid())));
    QElapsedTimer clock;
    clock.start();
    int cycles = 0;
    double lastReport = 0;
    while (clock.elapsed() < qint64(seconds) * 1000) {
        // Each cycle edits the sample as it came: what grows is the editor, not the poster.
        if (!QFile::remove(poster) || !QFile::copy(sample, poster))
            return 1;
        window.openPoster(poster);
        if (!waitFor(ready, 60000))
            return 1;
        window.editor->MoveCaret(0);
        window.editor->InsertHtml(QStringLiteral("<p>Ciclo %1 de la sesión</p>").arg(++cycles));
        window.Guardar1Click();
        if (window.editor->IsDirty())
            return 1; // not saved
        const double at = double(clock.elapsed()) / 1000.0;
        if (at - lastReport >= 30) {
            lastReport = at;
            std::printf("at %.0f %lld\n", at,
                        static_cast<long long>(nv::bench::treePssKb(QCoreApplication::applicationPid())));
            // And each process of the tree, to see which one grows.
            for (const qint64 pid : nv::bench::processTree(QCoreApplication::applicationPid()))
                std::printf("  process %lld %lld\n", static_cast<long long>(pid),
                            static_cast<long long>(nv::bench::pssKb(pid)));
            std::fflush(stdout);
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
    if (argc != 3)
        return 2;
    return session(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]).toInt());
}
