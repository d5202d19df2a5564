/*
 * Tests the poster core's free functions: folder listing, file attributes, the application path,
 * INI reading and mask matching. The file tests build a fresh TempTree and then ask for paths with
 * backslashes or another letter case, so path resolution is exercised along with the function
 * under test. The application path is the one piece of state that outlives a call.
 */
#include "common/text/words.h"
#include "poster/core/globals.h"
#include "poster/core/muralisfile.h"
#include "tests/support/fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {
// Splits a '#' list into words, counted from 1, and sorts them so that the checks do not depend on
// the order in which the folder is read.
QStringList sortedWords(const QString &list)
{
    QStringList out;
    for (unsigned i = 1; i <= CountWordsL(list, CharSet{'#'}); ++i)
        out << NthWordL(i, list, CharSet{'#'});
    out.sort();
    return out;
}
} // namespace

TEST(ListFiles, AttributeMaskKeepsSubsets)
{
    TempTree tree;
    tree.write(QStringLiteral("plantillas/uno.mut"), "x");
    tree.write(QStringLiteral("plantillas/dos.mut"), "x");
    tree.write(QStringLiteral("plantillas/.oculto"), "x");
    tree.mkdir(QStringLiteral("plantillas/Vertical"));
    const QString folder = tree.path() + QStringLiteral("\\PLANTILLAS\\");

    // ListFiles appends: the word already in the list must survive, and each name found is
    // followed by '#'.
    QString all = QStringLiteral("previo#");
    ListFiles(folder, faAnyFile, all);
    EXPECT_TRUE(all.startsWith(QStringLiteral("previo#")));
    EXPECT_TRUE(all.endsWith(u'#'));
    // The dot file is left out even with faAnyFile. Sorting goes by character code, so the capital
    // of "Vertical" comes before "dos.mut".
    EXPECT_EQ(sortedWords(all), QStringList({QStringLiteral("Vertical"), QStringLiteral("dos.mut"),
                                             QStringLiteral("previo"), QStringLiteral("uno.mut")}));

    QString dirs;
    ListFiles(folder, faDirectory, dirs);
    EXPECT_EQ(dirs, QStringLiteral("Vertical#"));

    // A folder its owner cannot write carries the read-only bit too, so mask 16 drops it.
    QFile::setPermissions(tree.path(QStringLiteral("plantillas/Vertical")),
                          QFile::ReadOwner | QFile::ExeOwner);
    QString strict;
    ListFiles(folder, faDirectory, strict);
    EXPECT_EQ(strict, QString());
    QString loose;
    ListFiles(folder, faDirectory | faReadOnly, loose);
    EXPECT_EQ(loose, QStringLiteral("Vertical#"));
    QFile::setPermissions(tree.path(QStringLiteral("plantillas/Vertical")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QString none;
    ListFiles(tree.path() + QStringLiteral("\\nada\\"), faAnyFile, none);
    EXPECT_EQ(none, QString());
}

TEST(ListFiles, FileAttributes)
{
    TempTree tree;
    const QString file = tree.write(QStringLiteral("a.txt"), "x");
    EXPECT_EQ(fileAttributes(file), faArchive);
    // Taking away the owner's write permission adds faReadOnly to faArchive; it does not replace
    // it.
    QFile::setPermissions(file, QFile::ReadOwner);
    EXPECT_EQ(fileAttributes(file), faArchive | faReadOnly);
    EXPECT_EQ(fileAttributes(tree.path()), faDirectory);
}

TEST(Globals, AppPathAndIniReader)
{
    TempTree tree;
    tree.writeIni(QStringLiteral("dat/mu.nvi"), {"[GENERAL]", "Nombre=Congreso", "Cliente=Hospital"});
    setAppPath(tree.folder());
    EXPECT_EQ(LeerCadenaIni(AppPath() + QStringLiteral("dat\\mu.nvi"), QStringLiteral("GENERAL"),
                            QStringLiteral("Nombre")),
              QStringLiteral("Congreso"));
    EXPECT_EQ(LeerCadenaIni(AppPath() + QStringLiteral("dat\\none.nvi"), QStringLiteral("GENERAL"),
                            QStringLiteral("Nombre")),
              QString());
    // The path lives outside the test, so it is emptied here and later tests do not inherit this
    // tree.
    setAppPath(QString());
    EXPECT_TRUE(AppPath().isEmpty());
}

TEST(Mask, WildcardsWithoutCase)
{
    // The mask covers the whole name: "12.tee.bak" fails "*.tee" because text follows the match.
    // "*.*" accepts "a" although it has no dot, and '?' takes one character, so "abc" fails "a?".
    const struct
    {
        const char *name, *mask;
        bool match;
    } cases[] = {
        {"12.tee", "*.tee", true},   {"12.TEE", "*.tee", true},  {"12.png", "*.tee", false},
        {"12.tee.bak", "*.tee", false}, {"a", "*.*", true},      {"a.b", "*.*", true},
        {"ab", "a?", true},          {"abc", "a?", false},       {"", "*", true},
        {"x.tee", "*", true},        {"mufSettings", "muf*", true}, {"amuf", "muf*", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(matchesMask(QString::fromLatin1(c.name), QString::fromLatin1(c.mask)), c.match)
            << c.name << " ~ " << c.mask;
}
