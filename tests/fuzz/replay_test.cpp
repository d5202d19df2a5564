/*
 * Runs the fuzz entry points over the stored corpus as ordinary tests. Each test passes a corpus
 * folder and its entry function to replay, which feeds it the files one by one and returns how
 * many it ran. The tests demand more than zero, so an empty or missing folder fails instead of
 * passing unnoticed.
 */
#include "tests/support/fixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>

// C linkage keeps the names unmangled, so the definitions must use it too.
extern "C" int NvFuzzIni(const uint8_t *data, size_t size);
extern "C" int NvFuzzWords(const uint8_t *data, size_t size);
extern "C" int NvFuzzMufRead(const uint8_t *data, size_t size);
extern "C" int NvFuzzMufRoundTrip(const uint8_t *data, size_t size);
extern "C" int NvFuzzTemplates(const uint8_t *data, size_t size);
extern "C" int NvFuzzChart(const uint8_t *data, size_t size);
extern "C" int NvFuzzMail(const uint8_t *data, size_t size);
extern "C" int NvFuzzGallery(const uint8_t *data, size_t size);
extern "C" int NvFuzzColors(const uint8_t *data, size_t size);
extern "C" int NvFuzzPackage(const uint8_t *data, size_t size);

namespace {

using Entry = int (*)(const uint8_t *, size_t);

int replay(const QString &corpus, Entry entry)
{
    const QDir dir(QStringLiteral(NV_SOURCE_DIR "/fuzz/corpus/") + corpus);
    int n = 0;
    // Sorted by name, which keeps the order the same from run to run.
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        // ASSERT would not compile in a function that returns int.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        // Names the input file in any check that fails inside the entry.
        SCOPED_TRACE(name.toStdString());
        // The result is ignored; an input fails by crashing or by a failed check.
        entry(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        ++n;
    }
    return n;
}

} // namespace

TEST(FuzzCorpus, IniReplays)
{
    EXPECT_GT(replay(QStringLiteral("ini"), NvFuzzIni), 0);
}

TEST(FuzzCorpus, WordsReplays)
{
    EXPECT_GT(replay(QStringLiteral("words"), NvFuzzWords), 0);
}

TEST(FuzzCorpus, ContainerReadReplays)
{
    EXPECT_GT(replay(QStringLiteral("muf_read"), NvFuzzMufRead), 0);
}

TEST(FuzzCorpus, ContainerRoundTripReplays)
{
    EXPECT_GT(replay(QStringLiteral("muf_roundtrip"), NvFuzzMufRoundTrip), 0);
}

TEST(FuzzCorpus, NewParsersReplay)
{
    const struct
    {
        const char *corpus;
        Entry entry;
    } targets[] = {{"templates", NvFuzzTemplates}, {"chart", NvFuzzChart}, {"mail", NvFuzzMail},
                   {"gallery", NvFuzzGallery}, {"colors", NvFuzzColors}, {"package", NvFuzzPackage}};
    for (const auto &t : targets)
        EXPECT_GT(replay(QString::fromLatin1(t.corpus), t.entry), 0) << t.corpus;
}
