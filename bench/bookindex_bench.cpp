// The whole-book search on a 10 MB book (500 sub-parts in Windows-1252): building its index (time,
// and this process's peak memory) and a query to its results, beside `grep -ri` over the same
// files in the same run.
#include "player/core/bookindex.h"

#include "bench/headless.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

using nv::player::TBookIndex;

// Two parts of 10 chapters of 25 pages give the 500 sub-parts. Each page has at least 20000 bytes,
// so `bytes`, which counts the pages but not conf.ini, comes to a little over 9.5 MB of 2^20.
struct Book
{
    QTemporaryDir dir;
    QString folder;
    qint64 bytes = 0;
    Book()
    {
        folder = dir.path() + u'/';
        // The escapes are single Windows-1252 bytes (\xf3 is ó) and go to the files as they are. A
        // hex escape swallows every hex digit after it, so a new word whose next letter is a to f
        // needs its literal split there.
        static const char *const words[] = {"hueso", "huesos", "m\xfasculo", "arteria", "f\xe9mur", "tibia", "nervio",
                                            "v\xe9rtebra", "coraz\xf3n", "pulm\xf3n", "la", "el", "de", "con", "regi\xf3n",
                                            "inserci\xf3n", "articulaci\xf3n", "largo", "corto", "plano", "anterior"};
        // The fixed seed gives the same words on each run, so times and hit counts can be compared
        // between runs.
        QRandomGenerator random(7);
        QByteArray conf;
        for (const char *part : {"P1", "P2"}) {
            // Sections chain by the name after '#': [P1] holds "1=Capítulo 1#P1C1", and [P1C1]
            // holds "1=Apartado 1#s1.htm", the page's file name.
            conf += QByteArray("[") + part + "]\r\n";
            for (int c = 1; c <= 10; ++c)
                conf += QByteArray::number(c) + "=Cap\xedtulo " + QByteArray::number(c) + "#" + part + "C" + QByteArray::number(c) + "\r\n";
            for (int c = 1; c <= 10; ++c) {
                conf += QByteArray("[") + part + "C" + QByteArray::number(c) + "]\r\n";
                // The chapter number is padded to two digits in the folder (P1/01, P1/10) but not
                // in conf.ini's section names (P1C1).
                const QString chapter = QStringLiteral("%1/DAT/MAN/%2/%3").arg(dir.path(), QLatin1String(part)).arg(c, 2, 10, QLatin1Char('0'));
                QDir().mkpath(chapter);
                for (int s = 1; s <= 25; ++s) {
                    conf += QByteArray::number(s) + "=Apartado " + QByteArray::number(s) + "#s" + QByteArray::number(s) + ".htm\r\n";
                    QByteArray page = "<html><head><script>var x = 1;</script></head><body><h1>Apartado</h1>";
                    // The size is tested before a paragraph is added, so a page ends with the
                    // whole paragraph that crosses 20000 bytes.
                    while (page.size() < 20000) {
                        page += "<p>";
                        for (int w = 0; w < 40; ++w)
                            page += QByteArray(words[random.bounded(int(std::size(words)))]) + ' ';
                        page += "</p>\n";
                    }
                    page += "</body></html>";
                    QFile f(chapter + QStringLiteral("/s%1.htm").arg(s));
                    f.open(QIODevice::WriteOnly);
                    f.write(page);
                    bytes += page.size();
                }
            }
        }
        // DAT/MAN exists by now, as mkpath made it along with the chapter folders.
        QFile ini(dir.path() + QStringLiteral("/DAT/MAN/conf.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(conf);
    }
    // Kept beside DAT and not inside it, so that grep, which searches DAT, does not read the index
    // too.
    QString index() const { return dir.path() + QStringLiteral("/indice"); }
};

Book &book()
{
    // Built at the first call and shared by the benchmarks after it; the temporary folder goes
    // when the program ends.
    static Book b;
    return b;
}

void BM_BuildIndex(benchmark::State &state)
{
    for (auto _ : state) {
        // Without this, a later repetition would find the index of the one before.
        QDir(book().index()).removeRecursively();
        TBookIndex(book().folder, book().index()).build();
    }
    // On Linux ru_maxrss is in kB and is the highest value since the process started, so it never
    // falls from one repetition to the next.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["book_MB"] = double(book().bytes) / (1 << 20);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_Query(benchmark::State &state)
{
    const TBookIndex index(book().folder, book().index());
    // BM_BuildIndex normally leaves an index behind. When a filter leaves it out, the index is
    // built here, before the timed loop.
    if (!index.upToDate())
        TBookIndex(book().folder, book().index()).build();
    qsizetype hits = 0;
    // The query says "femur" without the accent the pages have, beside a quoted phrase of two
    // words.
    for (auto _ : state)
        hits = index.search(QStringLiteral("femur \"hueso largo\"")).size();
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_Query)->Unit(benchmark::kMillisecond)->Repetitions(3);

// What a reader without the index would wait for: every file read for every search.
void BM_GrepRi(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess grep;
        // -l prints file names only, and grep leaves a file at its first match. Starting the
        // process is part of the time.
        grep.start(QStringLiteral("grep"), {QStringLiteral("-ril"), QStringLiteral("hueso largo"), book().folder + QStringLiteral("DAT")});
        // -1 waits without limit; the default would give up after 30 seconds.
        grep.waitForFinished(-1);
        benchmark::DoNotOptimize(grep.readAllStandardOutput());
    }
}
BENCHMARK(BM_GrepRi)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return nv::bench::runBenchmarks(argc, argv);
}
