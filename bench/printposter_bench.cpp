// Printing a poster that holds ten 4000 x 3000 pictures to a PDF file at the printer's highest
// resolution: time, and this process's peak memory, beside the bare engine's PDF of the same page.
// And the sample poster's PDF export (an A4 sheet) beside the same page alone; the same ten-picture
// poster exported on A0 with bleed and marks, as a 1080 x 1920 JPEG for a screen, and checked.
#include "common/html/contentscheme.h"
#include "poster/core/globals.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/gui/pdfexport.h"
#include "poster/outputs/gui/postercheck.h"
#include "poster/outputs/gui/posterexport.h"
#include "poster/outputs/gui/printposter.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "bench/headless.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// Builds ten large JPEG pictures and one HTML page showing them in a temporary folder, then times
// several ways of turning that page, or a sample installation's poster, into PDF, JPEG or a list
// of findings. Both posters are function-level statics, so the benchmarks share one copy, and the
// output PDFs land in the first poster's folder, deleted at exit. The page-only benchmarks give
// the baseline: the difference from the matching export is the cost of the work around the engine.
struct Poster
{
    QTemporaryDir dir;
    QString html;
    Poster()
    {
        html = QStringLiteral("<html><body style='margin:0'><h1>Resultados</h1>");
        for (int i = 0; i < 10; ++i) {
            QImage photo(4000, 3000, QImage::Format_RGB32);
            QPainter p(&photo);
            // Hues step by 36, from 0 for the first picture to 324 for the tenth, so no two
            // pictures are alike.
            p.fillRect(photo.rect(), QColor::fromHsv(i * 36, 120, 200));
            p.setPen(QPen(Qt::black, 40));
            p.drawEllipse(photo.rect().adjusted(400, 300, -400, -300));
            p.end();
            const QString file = dir.filePath(QStringLiteral("foto%1.jpg").arg(i));
            photo.save(file, "JPG", 90);
            html += QStringLiteral("<img src='%1' width='150'>").arg(file);
        }
        html += QStringLiteral("<p>Conclusiones.</p></body></html>");
    }
};

Poster &poster()
{
    static Poster p;
    return p;
}

// RUSAGE_SELF leaves out child processes, so web engine work done in other processes is not
// counted. Linux gives ru_maxrss in kB, hence one division: 512000 becomes 500 MB. The figure is a
// high-water mark that never falls, so a benchmark also reports peaks reached by those run before
// it.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_PrintPosterToPdf(benchmark::State &state)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = poster().dir.filePath(QStringLiteral("poster.pdf"));
    for (auto _ : state) {
        const QByteArray page = nv::poster::RenderPosterPage(poster().html, 810, 1140);
        // The page is rendered anew in each run, so the time covers engine and composition
        // together; BM_BareEnginePageOnly times the first half with the same 810 and 1140.
        const QByteArray printed = nv::poster::ComposePrintedPoster(page, printer, 1);
        QFile f(out);
        f.open(QIODevice::WriteOnly);
        f.write(printed);
        if (page.isEmpty())
            state.SkipWithError("no page");
    }
    state.counters["peak_MB"] = peakMegabytes();
    // The file object inside the loop has been destroyed by now, so the data is flushed and the
    // size on disk is complete.
    state.counters["pdf_KB"] = double(QFile(out).size()) / 1024.0;
}

void BM_BareEnginePageOnly(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray page = nv::poster::RenderPosterPage(poster().html, 810, 1140);
        if (page.isEmpty())
            state.SkipWithError("no page");
    }
    state.counters["peak_MB"] = peakMegabytes();
}

// The sample installation's poster, as the export reads it.
struct Sample
{
    QString html;
    bool landscape = false;
    Sample()
    {
        // The path is set before anything reads AppPath(), and it ends in a slash because
        // "usuario" is appended below without a separator.
        nv::poster::setAppPath(QStringLiteral(NV_SAMPLE_INSTALLATION "/"));
        nv::poster::TMuralisFile file;
        file.LoadFromFile(QStringLiteral(NV_SAMPLE_INSTALLATION "/Ejemplo.muf"));
        file.RelocateToInstallation(nv::poster::AppPath());
        file.ExtractFiles(QStringLiteral("*.png"), nv::poster::AppPath() + QStringLiteral("usuario"));
        // Taken after the relocation, so the page carries any change that made to the HTML.
        html = file.HtmlEditor;
        landscape = !file.Settings.isVertical();
    }
};

Sample &sample()
{
    static Sample s;
    return s;
}

void BM_SamplePosterPageOnly(benchmark::State &state)
{
    for (auto _ : state) {
        // A landscape poster swaps the two sides, 1140 by 810 instead of 810 by 1140.
        const bool wide = sample().landscape;
        if (nv::poster::RenderPosterPage(sample().html, wide ? 1140 : 810, wide ? 810 : 1140).isEmpty())
            state.SkipWithError("no page");
    }
}

void BM_SamplePosterExportPdf(benchmark::State &state)
{
    const QString out = poster().dir.filePath(QStringLiteral("ejemplo.pdf"));
    for (auto _ : state) {
        QFile f(out);
        f.open(QIODevice::WriteOnly);
        f.write(nv::poster::PosterPdf(sample().html, sample().landscape));
    }
    state.counters["pdf_KB"] = double(QFile(out).size()) / 1024.0;
}

void BM_ExportA0WithBleedAndMarks(benchmark::State &state)
{
    const QString out = poster().dir.filePath(QStringLiteral("a0.pdf"));
    for (auto _ : state) {
        QFile f(out);
        f.open(QIODevice::WriteOnly);
        f.write(nv::poster::PosterPdfOnPaper(poster().html, false, QSizeF(841, 1189), 3, true));
    }
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["pdf_KB"] = double(QFile(out).size()) / 1024.0;
}

void BM_EPoster1080x1920(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        const QImage picture = nv::poster::PosterPicture(poster().html, false, QSize(1080, 1920));
        // Encoding is timed along with drawing; the picture stays in memory, and the size reported
        // is that of the last run.
        bytes = nv::poster::encodePosterPicture(picture, QStringLiteral("e.jpg"), 4000000).size();
    }
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["jpeg_KB"] = double(bytes) / 1024.0;
}

void BM_CheckOnA0(benchmark::State &state)
{
    qsizetype findings = 0;
    nv::poster::CheckTarget a0;
    a0.paperMm = QSizeF(841, 1189);
    for (auto _ : state)
        findings = nv::poster::CheckPoster(poster().html, false, a0).size();
    state.counters["findings"] = double(findings);
}

// Benchmarks run in order of registration, so the bare page comes first, before the exports can
// raise the process's peak memory. Wall-clock time is used because CPU time of this thread would
// miss work the engine does elsewhere.
BENCHMARK(BM_BareEnginePageOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ExportA0WithBleedAndMarks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_EPoster1080x1920)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CheckOnA0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SamplePosterPageOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SamplePosterExportPdf)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PrintPosterToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    nv::bench::headlessDefaults();
    // Web engine setup has to precede the QApplication object.
    nv::html::prepareWebEngine();
    QApplication app(argc, argv);
    // Draws and saves the ten pictures now, so that the first benchmark does not pay for them.
    poster();
    return nv::bench::runBenchmarks(argc, argv);
}
