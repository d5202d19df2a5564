#include "common/platform/paths.h"
#include "tests/support/fixtures.h"

#include <QFile>
#include <QFileDevice>

#include <gtest/gtest.h>

using namespace nv;
using nv::test::ScopedCurrentDir;
using nv::test::ScopedEnv;
using nv::test::TempTree;

// GoogleTest builds a new fixture for each test, so every test gets its own tree and files added
// by one are not seen by another.
class ResolveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The three files mix lower case, capitals and digits in folders and names, so a lookup
        // that merely lowered or raised the case would miss some of them.
        tree.write(QStringLiteral("dat/conf.ini"), "x");
        tree.write(QStringLiteral("dat/Man/P1/01/a.htm"), "x");
        tree.write(QStringLiteral("Imagenes/Fig1.JPG"), "x");
    }
    QString root() const { return tree.path(); }
    TempTree tree;
};

// Each folder is searched for the next component, so a path can be wrong in case at several levels
// at once.
TEST_F(ResolveTest, MatchesEachComponentWithoutCase)
{
    const struct
    {
        QString asWritten;
        // Relative to the root, which is put in front when comparing.
        QString found;
    } cases[] = {
        {root() + QStringLiteral("\\DAT\\CONF.INI"), QStringLiteral("/dat/conf.ini")},
        {root() + QStringLiteral("/dat/conf.ini"), QStringLiteral("/dat/conf.ini")},
        {root() + QStringLiteral("\\dat\\MAN\\p1\\01\\A.HTM"), QStringLiteral("/dat/Man/P1/01/a.htm")},
        {root() + QStringLiteral("\\IMAGENES\\fig1.jpg"), QStringLiteral("/Imagenes/Fig1.JPG")},
        // Empty components and "." vanish, ".." folds lexically.
        {root() + QStringLiteral("\\\\dat\\.\\man\\..\\CONF.INI"), QStringLiteral("/dat/conf.ini")},
        // A missing tail keeps its spelling below the existing case variant.
        {root() + QStringLiteral("\\DAT\\NUEVO\\X.txt"), QStringLiteral("/dat/NUEVO/X.txt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::resolve(c.asWritten), root() + c.found) << c.asWritten.toStdString();
}

TEST_F(ResolveTest, ExactMatchWinsThenFirstInByteOrder)
{
    // Three names that differ only in case can share a folder only where the file system tells
    // case apart. For READme.TXT none is exact; README.txt comes before ReadMe.txt because "E"
    // sorts before "e" in the second place.
    tree.write(QStringLiteral("case/readme.txt"), "lower");
    tree.write(QStringLiteral("case/README.txt"), "upper");
    tree.write(QStringLiteral("case/ReadMe.txt"), "mixed");
    const QString dir = root() + QStringLiteral("/case/");
    EXPECT_EQ(paths::resolve(dir + QStringLiteral("ReadMe.txt")), dir + QStringLiteral("ReadMe.txt"));
    EXPECT_EQ(paths::resolve(dir + QStringLiteral("readme.txt")), dir + QStringLiteral("readme.txt"));
    // No exact match: the first in byte order ("R" < "r").
    EXPECT_EQ(paths::resolve(dir + QStringLiteral("READme.TXT")), dir + QStringLiteral("README.txt"));
}

TEST_F(ResolveTest, RelativePathsDriveLettersAndDotDotAtRoot)
{
    {
        // The block limits how long the current folder is changed, so the cases that follow start
        // from their own.
        ScopedCurrentDir cwd(root());
        EXPECT_EQ(paths::resolve(QStringLiteral("DAT\\Conf.Ini")), root() + QStringLiteral("/dat/conf.ini"));
    }
    {
        // ".." at the start climbs out of the current folder.
        ScopedCurrentDir cwd(root() + QStringLiteral("/dat/Man"));
        EXPECT_EQ(paths::resolve(QStringLiteral("..\\CONF.INI")), root() + QStringLiteral("/dat/conf.ini"));
        // Starting in dat/Man, the first ".." leads to dat and the second to the root, where
        // Imagenes is then matched without case.
        EXPECT_EQ(paths::resolve(QStringLiteral("..\\..\\imagenes\\fig1.jpg")),
                  root() + QStringLiteral("/Imagenes/Fig1.JPG"));
    }
    {
        // NV_DRIVE_D gives the folder that D: stands for, and the letter may be in either case. A
        // bare "d:" gives that folder with no slash added.
        ScopedEnv drive("NV_DRIVE_D", root());
        EXPECT_EQ(paths::resolve(QStringLiteral("D:\\IMAGENES\\FIG1.jpg")),
                  root() + QStringLiteral("/Imagenes/Fig1.JPG"));
        EXPECT_EQ(paths::resolve(QStringLiteral("d:")), root());
    }
    // ".." cannot climb above the root, so both are dropped and /tmp is left.
    EXPECT_EQ(paths::resolve(QStringLiteral("\\..\\..\\tmp")), QStringLiteral("/tmp"));
    // A letter for which this test sets no folder falls back to the root of the file system.
    EXPECT_EQ(paths::resolve(QStringLiteral("Z:\\")), QStringLiteral("/"));
}

TEST_F(ResolveTest, ExistenceAndCreationReuseCaseVariants)
{
    EXPECT_TRUE(paths::fileExists(root() + QStringLiteral("\\DAT\\CONF.INI")));
    // A folder is not a file: the path resolves, but fileExists still says no.
    EXPECT_FALSE(paths::fileExists(root() + QStringLiteral("\\DAT")));
    EXPECT_TRUE(paths::directoryExists(root() + QStringLiteral("\\DAT")));
    EXPECT_FALSE(paths::exists(root() + QStringLiteral("\\nada")));

    // DAT and MAN are found as dat and Man, so only P2 and 03 are created, under the existing
    // folders.
    ASSERT_TRUE(paths::makeDirectories(root() + QStringLiteral("\\DAT\\MAN\\P2\\03")));
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/dat/Man/P2/03")));
    // QFile compares names exactly, so this would reveal a second folder made next to dat.
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/DAT")));
}

// A profile's value of megabytes names a path of millions of components: resolved as fast as it
// is read (this took minutes when each component copied the path so far).
TEST_F(ResolveTest, AVeryLongPathIsResolvedInOnePass)
{
    QString longPath = root() + QStringLiteral("/dat");
    longPath.reserve(longPath.size() + 6 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        longPath += QStringLiteral("\\sub");
    const QString resolved = paths::resolve(longPath);
    EXPECT_TRUE(resolved.startsWith(root() + QStringLiteral("/dat/sub/sub/")));
    EXPECT_EQ(resolved.size(), root().size() + 4 + 4 * 1000000);
    EXPECT_FALSE(paths::exists(longPath));
}

TEST(Paths, NameParts)
{
    const struct
    {
        const char *path, *name, *folder, *dir, *ext;
    } cases[] = {
        {"C:\\A\\b.txt", "b.txt", "C:\\A\\", "C:\\A", ".txt"},
        {"/opt/book/NveBook", "NveBook", "/opt/book/", "/opt/book", ""},
        {"dat/menu\\menu.swf", "menu.swf", "dat/menu\\", "dat/menu", ".swf"},
        {"C:b.ini", "b.ini", "C:", "C:", ".ini"},
        {"C:\\b.ini", "b.ini", "C:\\", "C:\\", ".ini"},
        {"dir.d\\file", "file", "dir.d\\", "dir.d", ""},
        {"name", "name", "", "", ""},
    };
    for (const auto &c : cases) {
        const QString p = QString::fromLatin1(c.path);
        EXPECT_EQ(paths::extractFileName(p), QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(paths::extractFilePath(p), QString::fromLatin1(c.folder)) << c.path;
        EXPECT_EQ(paths::extractFileDir(p), QString::fromLatin1(c.dir)) << c.path;
        EXPECT_EQ(paths::extractFileExt(p), QString::fromLatin1(c.ext)) << c.path;
    }
    EXPECT_EQ(paths::changeFileExt(QStringLiteral("/opt/X.EXE"), QStringLiteral(".ini")),
              QStringLiteral("/opt/X.ini"));
    EXPECT_EQ(paths::changeFileExt(QStringLiteral("/opt/NveBook"), QStringLiteral(".ini")),
              QStringLiteral("/opt/NveBook.ini"));
    // The dot belongs to the folder a.b, so the extension is appended to c rather than replacing
    // anything.
    EXPECT_EQ(paths::changeFileExt(QStringLiteral("a.b\\c"), QStringLiteral(".ini")),
              QStringLiteral("a.b\\c.ini"));
}

TEST(Paths, CopyFileOverwriteOrNot)
{
    TempTree tree;
    tree.write(QStringLiteral("src/ir50_32.dll"), "codec");
    tree.write(QStringLiteral("sys/OLD.DLL"), "old");
    const QString src = tree.path() + QStringLiteral("\\SRC\\IR50_32.DLL");

    // The last argument forbids replacing an existing file. Nothing in sys matches this name yet,
    // so the copy is made with the name as given.
    EXPECT_TRUE(paths::copyFile(src, tree.path() + QStringLiteral("\\SYS\\ir50_32.dll"), true));
    EXPECT_EQ(tree.read(QStringLiteral("sys/ir50_32.dll")), QByteArray("codec"));

    // old.dll counts as existing because OLD.DLL matches it without case, so the copy is refused
    // and the content stays.
    EXPECT_FALSE(paths::copyFile(src, tree.path() + QStringLiteral("\\SYS\\old.dll"), true));
    EXPECT_EQ(tree.read(QStringLiteral("sys/OLD.DLL")), QByteArray("old"));
    // Replacing writes into the file already there and keeps its capitals instead of adding
    // old.dll beside it.
    EXPECT_TRUE(paths::copyFile(src, tree.path() + QStringLiteral("\\SYS\\old.dll"), false));
    EXPECT_EQ(tree.read(QStringLiteral("sys/OLD.DLL")), QByteArray("codec"));

    EXPECT_FALSE(paths::copyFile(tree.path() + QStringLiteral("/none"), tree.path() + QStringLiteral("/x"), false));
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(QFile::exists(tree.path() + QStringLiteral("/x")));
}

TEST(Paths, WindowsAndSystemDirectories)
{
    TempTree tree;
    // Created in capitals, and systemDirectory must return it spelled that way.
    tree.mkdir(QStringLiteral("SYSTEM32"));
    ScopedEnv windir("WINDIR", tree.path());
    EXPECT_EQ(paths::windowsDirectory(), tree.path());
    EXPECT_EQ(paths::systemDirectory(), tree.path() + QStringLiteral("/SYSTEM32"));
}

TEST(Paths, ExecutableFolderEndsWithABackslash)
{
    const QString folder = paths::executableFolder();
    // Callers can append a name directly, as the next check does; that mixed path must still lead
    // to the running program.
    ASSERT_TRUE(folder.endsWith(u'\\'));
    EXPECT_TRUE(paths::fileExists(folder + paths::extractFileName(paths::executablePath())));
}
