// "Aceptar" in the chart assistant on a chart of 10 series x 100 values, until the chart file and
// its picture (1119 x 1020, zlib level 9) are written; beside the bare chart library drawing the
// same lines into a picture of that size and saving it with Qt's default PNG settings. The PNG
// step and the drawing are also timed alone.
#include "poster/outputs/gui/chartdialog.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench/headless.h"

#include <benchmark/benchmark.h>

namespace {

nv::poster::ChartData bigChart()
{
    nv::poster::ChartData d;
    d.title = QStringLiteral("Diez series");
    d.view3D = true;
    // One generator runs through all the series, so they differ from each other, while the fixed
    // seed makes each call return the same chart for every benchmark here.
    QRandomGenerator random(7);
    for (int s = 0; s < 10; ++s) {
        nv::poster::ChartSeries series = d.newSeries();
        series.values = nv::poster::sampleValues(100, random);
        d.series << series;
    }
    return d;
}

void BM_AcceptChart(benchmark::State &state)
{
    QTemporaryDir dir;
    // A name without extension: the picture is looked for at this base plus ".PNG" once the loop
    // is over.
    const QString base = dir.filePath(QStringLiteral("1234"));
    const nv::poster::ChartData chart = bigChart();
    for (auto _ : state) {
        // Making the dialog and filling it are left out of the time, which starts again just
        // before the save.
        state.PauseTiming();
        nv::poster::TdlgGrafico dialog;
        dialog.grafico->setData(chart);
        state.ResumeTiming();
        dialog.SaveChart(base);
    }
    state.counters["png_KB"] = double(QFile(base + QStringLiteral(".PNG")).size()) / 1024.0;
}

void BM_BareChartLibrary(benchmark::State &state)
{
    QTemporaryDir dir;
    const nv::poster::ChartData data = bigChart();
    for (auto _ : state) {
        state.PauseTiming();
        QChartView view;
        // A third of the picture's size each way: 3 x 373 = 1119 and 3 x 340 = 1020, the same
        // scale of 3 that is passed to renderChart below.
        view.resize(373, 340);
        for (const nv::poster::ChartSeries &s : data.series) {
            auto *line = new QLineSeries;
            for (qsizetype i = 0; i < s.values.size(); ++i)
                line->append(double(i), s.values[i]);
            // The chart takes ownership of the line, so nothing here deletes it.
            view.chart()->addSeries(line);
        }
        // The axes are made from the series already in the chart, so this has to follow the loop
        // that adds them.
        view.chart()->createDefaultAxes();
        state.ResumeTiming();
        QImage image(1119, 1020, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it is filled before anything is drawn on it.
        image.fill(Qt::white);
        QPainter p(&image);
        // Both rectangles have the same proportions, so the view fills the picture and keeps no
        // margin from the aspect ratio.
        view.render(&p, QRectF(0, 0, 1119, 1020), QRect(0, 0, 373, 340));
        // The painter must let go of the image before the image is saved.
        p.end();
        image.save(dir.filePath(QStringLiteral("bare.png")), "PNG");
    }
}

} // namespace

void BM_PngLevel9Only(benchmark::State &state)
{
    QTemporaryDir dir;
    // Drawn once, before the loop, so that only encoding and writing the file are timed.
    const QImage image = nv::poster::renderChart(bigChart(), QSize(373, 340), 3);
    for (auto _ : state)
        nv::poster::savePng(image, dir.filePath(QStringLiteral("x.png")));
}

void BM_DrawOnly(benchmark::State &state)
{
    const nv::poster::ChartData chart = bigChart();
    // DoNotOptimize keeps the compiler from dropping a drawing whose result nobody uses.
    for (auto _ : state)
        benchmark::DoNotOptimize(nv::poster::renderChart(chart, QSize(373, 340), 3));
}

BENCHMARK(BM_PngLevel9Only)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AcceptChart)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareChartLibrary)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    // QApplication chooses its platform plugin as it is constructed, so defaults that bear on it
    // have to be in place before.
    nv::bench::headlessDefaults();
    // The dialog and the chart view are widgets, which need a QApplication and not just a
    // QCoreApplication.
    QApplication app(argc, argv);
    return nv::bench::runBenchmarks(argc, argv);
}
