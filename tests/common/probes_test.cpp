/*
 * Checks what the program asks about its machine: memory, sound, screen height, system folder,
 * file versions and registry values. Probes that only compute are fed fixed numbers or text, and
 * the rest are pointed at temporary trees. The registry tests put the same LeerRegistro questions
 * first to a file and then to the desktop's own settings, whose answers are shaped like registry
 * values.
 */
#include "common/platform/launch.h"
#include "common/platform/probes.h"
#include "common/platform/registry.h"
#include "tests/support/fixtures.h"
#include "tests/support/pe.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace nv;
using nv::test::ScopedCurrentDir;
using nv::test::ScopedEnv;
using nv::test::TempTree;

TEST(Probes, MemoryIsCappedAt32Bits)
{
    // 3 GiB is 3221225472 and fits in 32 bits. 16 GiB does not and becomes the largest value;
    // simply cutting off the high bits would give 0.
    EXPECT_EQ(capMemory(3ull << 30), 3u << 30);
    EXPECT_EQ(capMemory(16ull << 30), 0xFFFFFFFFu);
    // The real amount differs between machines, so only "not zero" can be checked.
    EXPECT_GT(MemoriaFisica(), 0u);
}

TEST(Probes, PlaybackDevicesOnly)
{
    // A device counts when its line offers playback, whether or not it also captures. A microphone
    // that only captures does not.
    EXPECT_TRUE(hasPlaybackDevice("00-00: ALC269 Analog : ALC269 Analog : playback 1 : capture 1\n"));
    EXPECT_TRUE(hasPlaybackDevice("00-03: HDMI 0 : HDMI 0 : playback 1\n"));
    EXPECT_FALSE(hasPlaybackDevice("00-00: USB Mic : USB Audio : capture 1\n"));
    EXPECT_FALSE(hasPlaybackDevice("")); // a MIDI-only machine lists no PCM device at all
}

TEST(Probes, HeightForWidth)
{
    EXPECT_EQ(AltoParaAncho(640, 1), 480);
    EXPECT_EQ(AltoParaAncho(800, 1), 600);
    // For the widths 640, 800 and 1024 the height is fixed and the second argument is ignored. For
    // 1280 the second argument itself is returned, hence 77.
    EXPECT_EQ(AltoParaAncho(800, 999), 600);
    EXPECT_EQ(AltoParaAncho(1024, 1), 768);
    EXPECT_EQ(AltoParaAncho(1280, 77), 77);
}

TEST(Probes, SystemDirectoryBothForms)
{
    TempTree windir;
    windir.mkdir(QStringLiteral("System32"));
    ScopedEnv env("WINDIR", windir.path());
    EXPECT_EQ(DirectorioSistema(), windir.path() + QStringLiteral("/System32"));
    // The second form only adds a backslash to the first, so the result mixes both separators.
    EXPECT_EQ(DirectorioSistemaBarra(), windir.path() + QStringLiteral("/System32\\"));
}

TEST(Probes, FileVersionFromARealPeImage)
{
    TempTree tree;
    const QString ocx = tree.write(QStringLiteral("Macromed/Flash/flash.ocx"), nv::test::buildPeImage(6, 0, 79, 0));
    // The system's own PE reader agrees the image is well formed.
    QProcess objdump;
    // This test needs objdump on the machine and stops at the next line if it cannot be run.
    objdump.start(QStringLiteral("objdump"), {QStringLiteral("-x"), ocx});
    ASSERT_TRUE(objdump.waitForFinished(30000));
    EXPECT_TRUE(objdump.readAllStandardOutput().contains("Leaf: Addr: 0x001058"));

    EXPECT_EQ(VersionFichero(tree.path() + QStringLiteral("\\MACROMED\\FLASH\\FLASH.OCX")), QStringLiteral("6.0.79.0"));
    EXPECT_EQ(VersionFichero(tree.path(QStringLiteral("none.ocx"))), QStringLiteral("-1"));
    const QString plain = tree.write(QStringLiteral("plain.ocx"), "not a program");
    EXPECT_EQ(VersionFichero(plain), QStringLiteral("0.0.0.0"));
    // The 9 given here must not show up: with the last argument false, the image offers no version
    // to read.
    const QString icon = tree.write(QStringLiteral("icon.ocx"), nv::test::buildPeImage(9, 0, 0, 0, false));
    EXPECT_EQ(VersionFichero(icon), QStringLiteral("0.0.0.0"));

    const QByteArray image = nv::test::buildPeImage(32, 1, 2, 3);
    EXPECT_EQ(peFileVersion(image), QStringLiteral("32.1.2.3"));
    // Every truncation of a valid image is read safely: the true version or none, never garbage.
    int whole = 0;
    // Starts with an empty view and grows by 7 bytes, which keeps the number of cuts small. The
    // view covers just the first n bytes of the image.
    for (qsizetype n = 0; n < image.size(); n += 7) {
        const auto v = peFileVersion(QByteArrayView(image).first(n));
        if (v) {
            EXPECT_EQ(*v, QStringLiteral("32.1.2.3")) << n;
            ++whole;
        }
    }
    EXPECT_LT(whole, image.size() / 7); // the short ones at least have none
}

TEST(Registry, AnswersFromAFile)
{
    TempTree tree;
    const QString file = tree.writeIni(QStringLiteral("reg.ini"),
                                       {"[HKEY_CLASSES_ROOT\\.htm]", "@=htmlfile",
                                        "[HKEY_LOCAL_MACHINE\\Software\\Classes\\.swf]",
                                        "Content Type=application/x-shockwave-flash"});
    const FileRegistry reg(file);
    // Keys are matched without case, and an empty value name asks for the default value, written
    // as @ in the file.
    EXPECT_EQ(LeerRegistro(reg, RegRoot::ClassesRoot, QStringLiteral(".HTM"), QString()), QStringLiteral("htmlfile"));
    EXPECT_EQ(LeerRegistro(reg, RegRoot::LocalMachine, QStringLiteral("Software\\CLASSES\\.SWF"),
                           QStringLiteral("Content Type")),
              QStringLiteral("application/x-shockwave-flash"));
    // The key exists but holds only Content Type, so its default value is empty.
    EXPECT_EQ(LeerRegistro(reg, RegRoot::LocalMachine, QStringLiteral("Software\\CLASSES\\.SWF"), QString()), QString());
    // .htm was written under another root, so the same key here finds nothing.
    EXPECT_EQ(LeerRegistro(reg, RegRoot::CurrentUser, QStringLiteral(".htm"), QString()), QString());
}

TEST(Registry, DesktopAnswers)
{
    // Built before the variables below are set, yet the last checks expect the answers from the
    // new folders, so the desktop has to be asked at each query.
    const DesktopRegistry reg;
    // The built-in movie player handles Flash movies.
    EXPECT_EQ(LeerRegistro(reg, RegRoot::LocalMachine, QStringLiteral("Software\\CLASSES\\.SWF"),
                           QStringLiteral("Content Type")),
              QStringLiteral("application/x-shockwave-flash"));
    // Each of %u, %U and %f turns into a quoted "%1" in its place. %i and %c are dropped, and as
    // no place for the document is left, "%1" is added at the end. %% becomes a single percent
    // sign.
    const struct
    {
        const char *exec, *command;
    } cases[] = {
        {"firefox-esr %u", "firefox-esr \"%1\""},
        {"chromium %U", "chromium \"%1\""},
        {"/usr/bin/browser --new-window %f --x", "/usr/bin/browser --new-window \"%1\" --x"},
        {"viewer --icon %i %c", "viewer --icon \"%1\""},
        {"tool 100%% %u", "tool 100% \"%1\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopRegistry::execToOpenCommand(QString::fromLatin1(c.exec)),
                  QString::fromLatin1(c.command))
            << c.exec;

    // A desktop whose default browser is a desktop entry of ours (its program must exist).
    TempTree home;
    home.write(QStringLiteral("applications/nvbrowser.desktop"),
               "[Desktop Entry]\nType=Application\nName=B\nExec=true --tab %u\n");
    home.write(QStringLiteral("applications/mimeapps.list"),
               "[Default Applications]\ntext/html=nvbrowser.desktop\n");
    ScopedEnv data("XDG_DATA_HOME", home.path());
    // mimeapps.list was put in the applications folder, so the configuration path points there and
    // not at the top of the tree.
    ScopedEnv config("XDG_CONFIG_HOME", home.path(QStringLiteral("applications")));
    // The desktop entry's file name serves as the class name, and the next query uses it as a key
    // to reach the open command, just as htmlfile would be used.
    const QString type = LeerRegistro(reg, RegRoot::ClassesRoot, QStringLiteral(".htm"), QString());
    EXPECT_EQ(type, QStringLiteral("nvbrowser.desktop"));
    EXPECT_EQ(LeerRegistro(reg, RegRoot::ClassesRoot, type + QStringLiteral("\\shell\\open\\command"), QString()),
              QStringLiteral("true --tab \"%1\""));
}

