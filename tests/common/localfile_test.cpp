#include "common/platform/localfile.h"
#include "tests/support/fixtures.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nv::localfile;
using nv::test::TempTree;

TEST(LocalFile, OnlyRegularFilesWithinTheBoundAreRead)
{
    TempTree tree;
    const QString text = tree.write(QStringLiteral("a.txt"), "hola");
    const QString empty = tree.write(QStringLiteral("vacio.txt"), "");
    const QString fifo = tree.path(QStringLiteral("tuberia"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        const char *name;
        QString path;
        qint64 bound;
        Refusal why;
        QByteArray bytes;
    } cases[] = {
        {"regular", text, 100, Refusal::None, "hola"},
        {"empty", empty, 100, Refusal::None, ""},
        {"past the bound", text, 3, Refusal::TooLarge, {}},
        {"missing", tree.path(QStringLiteral("nada")), 100, Refusal::Missing, {}},
        {"folder", tree.path(), 100, Refusal::NotRegular, {}},
        // Read, a FIFO without a writer would block forever.
        {"FIFO", fifo, 100, Refusal::NotRegular, {}},
        {"device", QStringLiteral("/dev/zero"), 100, Refusal::NotRegular, {}},
        // Regular to stat(), with a size of 0, yet endless or private.
        {"proc", QStringLiteral("/proc/self/environ"), 1 << 20, Refusal::NotRegular, {}},
        {"proc pagemap", QStringLiteral("/proc/self/pagemap"), 1 << 20, Refusal::NotRegular, {}},
        {"sys", QStringLiteral("/sys/kernel/uevent_seqnum"), 1 << 20, Refusal::NotRegular, {}},
    };
    for (const auto &c : cases) {
        Refusal why = Refusal::None;
        const QByteArray got = readRegular(c.path, c.bound, &why);
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(got, c.bytes) << c.name;
        EXPECT_EQ(got.isNull(), c.why != Refusal::None) << c.name;
    }
}

TEST(LocalFile, PicturesAreKnownByTheirContentNotTheirName)
{
    TempTree tree;
    // A bitmap's file header, then its information header (40 bytes, one colour plane).
    QByteArray bmp("BM");
    bmp.append(12, '\0');
    bmp.append(QByteArray("\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 16));
    bmp.append(28, '\0');
    const struct
    {
        const char *name;
        QByteArray bytes;
        Refusal why;
    } cases[] = {
        {"foto.jpg", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), Refusal::None},
        {"dibujo.png", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), Refusal::None},
        {"anim.gif", "GIF89a\x01\0\x01\0", Refusal::None},
        {"viejo.gif", "GIF87a\x01\0\x01\0", Refusal::None},
        {"mapa.bmp", bmp, Refusal::None},
        {"nuevo.webp", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), Refusal::None},
        {"sin_extension", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), Refusal::None},
        {"passwd.jpg", "root:x:0:0:root:/root:/bin/bash\n", Refusal::NotPicture},
        {"id_rsa.png", "-----BEGIN OPENSSH PRIVATE KEY-----\n", Refusal::NotPicture},
        {"bm.bmp", "BM es el principio de este texto, no de un mapa de bits\n", Refusal::NotPicture},
        {"sonido.webp", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), Refusal::NotPicture},
        {"vacia.jpg", "", Refusal::NotPicture},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkPicture(tree.write(QString::fromLatin1(c.name), c.bytes), kMaxPictureBytes), c.why) << c.name;
    EXPECT_EQ(checkPicture(QStringLiteral("/proc/self/pagemap"), kMaxPictureBytes), Refusal::NotRegular);
    EXPECT_EQ(checkPicture(tree.path(QStringLiteral("foto.jpg")), 4), Refusal::TooLarge);
}
