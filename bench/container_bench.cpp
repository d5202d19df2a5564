// Save of a poster whose container already holds 200 MB of chart and picture entries, against
// copying the same file with cp. Unchanged entries must be copied, not recompressed, so the
// ratio should stay near 1 (Save also flushes the new file to disk, which cp does not).
#include "poster/core/muralisfile.h"

#include "bench/headless.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    QString container;
    nv::poster::TMuralisFile poster;

    Fixture()
    {
        container = dir.filePath(QStringLiteral("poster.muf"));
        const QString mut = dir.filePath(QStringLiteral("t.mut"));
        write(mut, "[GENERAL]\r\nplantilla=p.htm\r\n");
        write(dir.filePath(QStringLiteral("p.htm")), "<html><#titulo></html>");
        poster.LoadFromTemplate(mut, container);
        poster.Save();
        // 40 entries of 5 MB: charts and pictures, incompressible like JPEG and PNG data.
        QByteArray noise(5 << 20, Qt::Uninitialized);
        for (int i = 0; i < 40; ++i) {
            QRandomGenerator(uint(i)).fillRange(reinterpret_cast<quint32 *>(noise.data()),
                                               noise.size() / 4);
            const QString name = dir.filePath(QString::number(i) + (i % 2 ? QStringLiteral(".png")
                                                                           : QStringLiteral(".tee")));
            write(name, noise);
            if (!poster.AddFile(name))
                std::abort();
            QFile::remove(name);
        }
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_Save(benchmark::State &state)
{
    Fixture &f = fixture();
    int n = 0;
    for (auto _ : state) {
        f.poster.HtmlEditor = QStringLiteral("<p>edit %1</p>").arg(++n);
        f.poster.Save();
    }
    state.SetBytesProcessed(state.iterations() * QFile(f.container).size());
}

void BM_CopyWithCp(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString target = f.dir.filePath(QStringLiteral("copy.muf"));
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral("cp"), {f.container, target}) != 0)
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(f.container).size());
    QFile::remove(target);
}

// The same copy made durable, as Save's is: cp, then the copy flushed to disk.
void BM_CopyWithCpAndSync(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString target = f.dir.filePath(QStringLiteral("copy.muf"));
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral("cp"), {f.container, target}) != 0 ||
            QProcess::execute(QStringLiteral("sync"), {target}) != 0)
            state.SkipWithError("cp or sync failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(f.container).size());
    QFile::remove(target);
}

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CopyWithCpAndSync)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Keeps each benchmark's time per iteration to print the ratio at the end.
class RatioReporter : public nv::bench::FailingReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
        FailingReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto save = reporter.times.find("BM_Save/iterations:5/real_time");
    const auto cp = reporter.times.find("BM_CopyWithCp/iterations:5/real_time");
    const auto cpSync = reporter.times.find("BM_CopyWithCpAndSync/iterations:5/real_time");
    if (save != reporter.times.end() && cp != reporter.times.end() && cp->second > 0)
        std::printf("Save / cp time ratio: %.2f\n", save->second / cp->second);
    if (save != reporter.times.end() && cpSync != reporter.times.end() && cpSync->second > 0)
        std::printf("Save / (cp + sync) time ratio: %.2f\n", save->second / cpSync->second);
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
