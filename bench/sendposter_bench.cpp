// Compiling the print-shop package of a poster with 50 photographs of about 2 MB each (the
// poster's container copied anew before each run), beside `zip -1` packing the same files.
#include "common/html/contentscheme.h"
#include "common/platform/gui/application.h"
#include "poster/core/globals.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/gui/sendposter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench/headless.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Times the poster dialog's compile step against the external zip program on the same input. A
// fixture built once lays out a small installation in a temporary folder, with style sheet,
// template, photographs and a saved poster, and points the program-wide path at it. Each compile
// run starts from a fresh copy of that poster at the package path, and both benchmarks time by
// hand so that this preparation stays out of the figures.
constexpr int kPictures = 50;

struct Fixture
{
    QTemporaryDir dir;
    QString root;
    QString poster; // the saved poster; each run starts from a copy of it
    // The compile click takes no path, so the copy has to be waiting under this name beforehand;
    // the finished size is read from here too.
    QString package;
    QStringList files; // what both sides pack

    Fixture()
    {
        root = dir.path();
        // "dat" here and "DAT" below are two separate folders on a case-sensitive file system.
        write(QStringLiteral("dat/mu.nvi"), "[envio]\r\ntipo=1\r\n");
        write(QStringLiteral("DAT/INSTRUCCIONES.TXT"), "Impresión A0\r\n");
        write(QStringLiteral("Estilos/estilo.css"), "h1 { color: navy; }");
        write(QStringLiteral("t/t.mut"), "[GENERAL]\r\nplantilla=p.htm\r\nestilo=estilo.css\r\n");
        write(QStringLiteral("t/p.htm"), "<html><body><#MUF_TITULO></body></html>");
        QDir(root).mkpath(QStringLiteral("Temp"));
        QDir(root).mkpath(QStringLiteral("Fotos"));
        QString html = QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"></head><body>")
                           .arg(root + QStringLiteral("\\Estilos\\estilo.css"));
        // Photographs: noise, which JPEG (like deflate) cannot squeeze, at about 2 MB each.
        QImage img(1500, 1500, QImage::Format_RGB32);
        for (int i = 0; i < kPictures; ++i) {
            // Seeding with the index makes the photographs differ from each other yet repeat
            // exactly from one launch to the next, so results stay comparable.
            QRandomGenerator g{uint(i)};
            for (int y = 0; y < img.height(); ++y)
                g.fillRange(reinterpret_cast<quint32 *>(img.scanLine(y)), img.width());
            const QString file = root + QStringLiteral("/Fotos/foto%1.jpg").arg(i);
            // A missing photograph would shrink the work being measured, so the program stops
            // instead.
            if (!img.save(file, "JPG", 90))
                std::abort();
            files.append(file);
            html += QStringLiteral("<p>Figura %1</p><img src=\"%2\">").arg(i).arg(root + QStringLiteral("\\Fotos\\foto%1.jpg").arg(i));
        }
        html += QStringLiteral("</body></html>");
        // With the 50 photographs this makes 52 files. These paths use forward slashes, since zip
        // and QFileInfo open them directly, while the poster's HTML refers to them with
        // backslashes.
        files << root + QStringLiteral("/Estilos/estilo.css") << root + QStringLiteral("/DAT/INSTRUCCIONES.TXT");
        nv::poster::setAppPath(root + u'\\');
        poster = root + QStringLiteral("/poster.muf");
        package = root + QStringLiteral("/Temp/MUF_ENVIO.ZIP");
        nv::poster::TMuralisFile muf;
        muf.LoadFromTemplate(root + QStringLiteral("/t/t.mut"), poster);
        muf.Settings.setCssPath(root + QStringLiteral("\\Estilos\\estilo.css"));
        // Replaces the page that came from the template; Save must follow, because the benchmark
        // copies the file on disk.
        muf.HtmlEditor = html;
        muf.Save();
    }

    // Creates the parent folders first, and aborts on a failed open or a short write so that no
    // benchmark runs on a partial installation.
    void write(const QString &relative, const QByteArray &bytes) const
    {
        QDir(root).mkpath(QFileInfo(root + u'/' + relative).path());
        QFile f(root + u'/' + relative);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

qint64 totalSize(const QStringList &files)
{
    qint64 n = 0;
    for (const QString &f : files)
        n += QFileInfo(f).size();
    return n;
}

void BM_CompilePackage(benchmark::State &state)
{
    Fixture &f = fixture();
    nv::poster::TdlgEnvioPoster dialog;
    // The dialog's hidden page comes with its first compile; the runs measure compiling alone.
    QFile::remove(f.package);
    QFile::copy(f.poster, f.package);
    dialog.btnCompilarClick();
    for (auto _ : state) {
        QFile::remove(f.package);
        // QFile::copy refuses to overwrite, which is why the previous package is removed first.
        if (!QFile::copy(f.poster, f.package)) {
            state.SkipWithError("cannot copy the poster");
            break;
        }
        // The clock starts after the copy, so only the click is counted.
        QElapsedTimer t;
        t.start();
        dialog.btnCompilarClick();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["MB"] = double(QFileInfo(f.package).size()) / 1e6;
    // Counts input bytes, not package size, so both benchmarks' rates share one basis: five runs
    // over about 100 MB give some 500 MB.
    state.SetBytesProcessed(state.iterations() * totalSize(f.files));
}

void BM_ZipFastest(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString out = f.root + QStringLiteral("/Temp/zip.zip");
    for (auto _ : state) {
        // zip would update an existing archive rather than start afresh.
        QFile::remove(out);
        QElapsedTimer t;
        t.start();
        // The call blocks until zip ends, so process start-up is part of the time. -1 picks the
        // fastest compression and -j drops folder names; a zip that cannot be started also gives a
        // non-zero result.
        if (QProcess::execute(QStringLiteral("zip"), QStringList{QStringLiteral("-1"), QStringLiteral("-q"),
                                                                  QStringLiteral("-j"), out} + f.files) != 0) {
            state.SkipWithError("zip failed");
            break;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["MB"] = double(QFileInfo(out).size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * totalSize(f.files));
}

BENCHMARK(BM_CompilePackage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_ZipFastest)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    nv::html::prepareWebEngine();
    nv::Application app(argc, argv);
    // Building the fixture here keeps the slow photograph encoding ahead of the benchmarks.
    fixture();
    const int result = nv::bench::runBenchmarks(argc, argv);
    // The path set by the fixture points into a folder that is deleted at exit, so it is replaced
    // once the benchmarks are done.
    nv::poster::setAppPath(QString());
    return result;
}
