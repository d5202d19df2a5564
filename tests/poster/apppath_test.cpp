#include "common/platform/inifile.h"
#include "common/platform/paths.h"
#include "poster/core/apppath.h"
#include "tests/support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

// An editor installation as the package lays it out: data only, plus a link to the program.
void writeInstallation(const TempTree &tree, const QString &root)
{
    tree.writeIni(root + QStringLiteral("/DAT/mu.nvi"), {"[GENERAL]", "Nombre=Muralis"});
    tree.write(root + QStringLiteral("/TEMAS/VERTICAL/Clasico/Clasico.mut"), "t");
    tree.write(root + QStringLiteral("/Estilos/Granate.css"), "c");
    tree.write(root + QStringLiteral("/FONDOS/azul.jpg"), "j");
    tree.write(root + QStringLiteral("/CLIPART/flecha.png"), "p");
    tree.write(root + QStringLiteral("/Ejemplo.muf"), "PK");
    const QString settings = tree.writeIni(root + QStringLiteral("/SETTINGS.INI"), {"[SMTP]", "Host=imprenta"});
    QFile::setPermissions(settings, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther); // as on a disc
    // The program sits among the data, so that a test can check it is left out of the user's
    // folder.
    const QString program = tree.write(root + QStringLiteral("/Muralis"), "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
}

// The link must hold the target's path with its own links resolved. canonicalFilePath() is empty
// for a missing target, so a link to something that is gone never matches here.
bool linksTo(const QString &link, const QString &target)
{
    const QFileInfo info(link);
    return info.isSymLink() && info.symLinkTarget() == QFileInfo(target).canonicalFilePath();
}

} // namespace

// Where AppPath lands: beside the program when it holds the data and can be written, otherwise
// in the user's folder over whichever installation there is.
TEST(AppPath, ChoosesBetweenTheProgramsFolderAndTheUsersOwn)
{
    TempTree tree;
    writeInstallation(tree, QStringLiteral("disc"));
    writeInstallation(tree, QStringLiteral("share"));
    tree.mkdir(QStringLiteral("bin"));
    // Some folders end in a backslash and others in a slash; the chosen one is expected back
    // exactly as it was passed in.
    const QString disc = tree.path(QStringLiteral("disc")) + u'\\';
    const QString bin = tree.path(QStringLiteral("bin")) + u'\\';
    const QString share = tree.path(QStringLiteral("share")) + u'/';
    const QString user = tree.path(QStringLiteral("home/Muralis")) + u'/';
    // The write check is passed in as a function, so the result does not depend on the rights of
    // the account running the tests.
    const auto yes = [](const QString &) { return true; };
    const auto no = [](const QString &) { return false; };

    // An empty linkedTo means that the user's folder must not even be created. Example: bin holds
    // no data, so with share installed the user's folder is linked to share; with nothing
    // installed, bin itself is returned.
    struct Case
    {
        const char *what;
        QString exe, installed;
        bool writable;
        QString appPath, linkedTo;
    } cases[] = {
        {"a disc copied to disk", disc, share, true, disc, {}},
        {"a disc on read-only media", disc, share, false, user, tree.path(QStringLiteral("disc"))},
        {"an installed package", bin, share, true, user, tree.path(QStringLiteral("share"))},
        {"no data anywhere", bin, {}, true, bin, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Links left by the previous case could satisfy or spoil the checks of the next one.
        QDir(tree.path(QStringLiteral("home"))).removeRecursively();
        // The two lambdas have different types, so one is converted to std::function to give the
        // conditional a common type.
        EXPECT_EQ(LocateAppPath(c.exe, c.installed, user,
                                c.writable ? std::function<bool(const QString &)>(yes) : no),
                  c.appPath);
        if (!c.linkedTo.isEmpty())
            EXPECT_TRUE(linksTo(user + QStringLiteral("DAT"), c.linkedTo + QStringLiteral("/DAT")));
        else
            EXPECT_FALSE(QFileInfo::exists(user));
    }
}

// Every path the editor composes works through the user's folder: the installation's data is read,
// the editor's own files are written beside it, and the installation stays as it was.
TEST(AppPath, TheUsersFolderReachesTheInstallationAndKeepsTheEditorsWrites)
{
    TempTree tree;
    writeInstallation(tree, QStringLiteral("share"));
    const QString share = tree.path(QStringLiteral("share"));
    const QString user = tree.path(QStringLiteral("home/Muralis"));
    ASSERT_TRUE(PrepareUserFolder(share, user));
    const QString app = user + u'\\';

    // Read through the DAT link with other letter case throughout: dat\MU.NVI finds DAT/mu.nvi,
    // and general/nombre finds [GENERAL] Nombre.
    EXPECT_EQ(LeerCadenaIni(app + QStringLiteral("dat\\MU.NVI"), QStringLiteral("general"),
                            QStringLiteral("nombre")),
              QStringLiteral("Muralis"));
    EXPECT_TRUE(paths::fileExists(app + QStringLiteral("temas\\vertical\\clasico\\CLASICO.MUT")));
    for (const char *name : {"DAT", "TEMAS", "Estilos", "FONDOS", "CLIPART", "Ejemplo.muf"})
        EXPECT_TRUE(linksTo(user + u'/' + QLatin1String(name), share + u'/' + QLatin1String(name)))
            << name;
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/Muralis"))) << "the program is not data";

    // The settings start from the installation's, then belong to the user.
    const QFileInfo settings(user + QStringLiteral("/SETTINGS.INI"));
    // It must be a real file: writing through a link would change the installation's settings.
    EXPECT_TRUE(settings.isFile() && !settings.isSymLink());
    // The installation's file is read-only, and a copy that kept those permissions could not be
    // saved to.
    EXPECT_TRUE(settings.permissions() & QFile::WriteOwner);
    IniFile(app + QStringLiteral("SETTINGS.INI"))
        .writeString(QStringLiteral("SMTP"), QStringLiteral("Host"), QStringLiteral("otra"));
    EXPECT_TRUE(paths::makeDirectories(app + QStringLiteral("Temp")));
    EXPECT_TRUE(paths::makeDirectories(app + QStringLiteral("Usuario")));
    EXPECT_FALSE(QFileInfo(user + QStringLiteral("/Temp")).isSymLink());
    EXPECT_EQ(LeerCadenaIni(share + QStringLiteral("/SETTINGS.INI"), QStringLiteral("SMTP"),
                            QStringLiteral("Host")),
              QStringLiteral("imprenta"));
    // Creating the folders through the user's path must not make them appear in the installation.
    EXPECT_FALSE(QFileInfo::exists(share + QStringLiteral("/Temp")));
    EXPECT_FALSE(QFileInfo::exists(share + QStringLiteral("/Usuario")));
}

// A later start after an upgrade or a move: links follow the installation, the user's own
// files stay, links to what is gone go.
TEST(AppPath, PreparingAgainFollowsTheInstallationAndKeepsTheUsersFiles)
{
    TempTree tree;
    writeInstallation(tree, QStringLiteral("old"));
    writeInstallation(tree, QStringLiteral("new"));
    // VIEJO exists in the old installation alone and NUEVO in the new one alone; CLIPART is
    // removed from the new one below. They show links being dropped and added.
    tree.write(QStringLiteral("old/VIEJO"), "v");
    tree.write(QStringLiteral("new/NUEVO"), "n");
    QDir(tree.path(QStringLiteral("new/CLIPART"))).removeRecursively();
    const QString user = tree.path(QStringLiteral("home/Muralis"));
    ASSERT_TRUE(PrepareUserFolder(tree.path(QStringLiteral("old")), user));
    tree.write(QStringLiteral("home/Muralis/SETTINGS.INI"), "mine");
    // This removes the link, not the folder behind it. With the link still there, the next write
    // would land in the old installation.
    QFile::remove(user + QStringLiteral("/FONDOS"));
    tree.write(QStringLiteral("home/Muralis/FONDOS/propio.jpg"), "f");
    // The user's own links, even to what is not there now (a drive not mounted).
    QDir(user + QStringLiteral("/Usuario")).removeRecursively();
    ASSERT_TRUE(QFile::link(QStringLiteral("/media/no-montado/Posters"), user + QStringLiteral("/Usuario")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/media/no-montado/Otros"), user + QStringLiteral("/Plantillas")));
    QFile::remove(user + QStringLiteral("/Estilos"));
    // This link leads into the old installation, but to a folder of another name, unlike the links
    // that the preparation makes.
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("old/TEMAS")), user + QStringLiteral("/Estilos")));

    // The old installation still exists at this point. DAT, present in both, must already move to
    // the new one.
    ASSERT_TRUE(PrepareUserFolder(tree.path(QStringLiteral("new")), user));
    EXPECT_TRUE(linksTo(user + QStringLiteral("/DAT"), tree.path(QStringLiteral("new/DAT"))));
    EXPECT_TRUE(linksTo(user + QStringLiteral("/NUEVO"), tree.path(QStringLiteral("new/NUEVO"))));
    EXPECT_EQ(tree.read(QStringLiteral("home/Muralis/SETTINGS.INI")), "mine");
    EXPECT_EQ(tree.read(QStringLiteral("home/Muralis/FONDOS/propio.jpg")), "f");

    // The old installation goes: the links only it could answer go with it.
    QDir(tree.path(QStringLiteral("old"))).removeRecursively();
    ASSERT_TRUE(PrepareUserFolder(tree.path(QStringLiteral("new")), user));
    // isSymLink() looks at the entry itself. exists() follows the link, so it would report false
    // even if a dead link had been left behind.
    EXPECT_FALSE(QFileInfo(user + QStringLiteral("/CLIPART")).isSymLink());
    EXPECT_FALSE(QFileInfo(user + QStringLiteral("/VIEJO")).isSymLink());
    EXPECT_TRUE(linksTo(user + QStringLiteral("/DAT"), tree.path(QStringLiteral("new/DAT"))));
    // The targets do not exist, so linksTo would fail here; the stored target is compared as text
    // instead.
    EXPECT_EQ(QFileInfo(user + QStringLiteral("/Usuario")).symLinkTarget(), QStringLiteral("/media/no-montado/Posters"));
    EXPECT_EQ(QFileInfo(user + QStringLiteral("/Plantillas")).symLinkTarget(), QStringLiteral("/media/no-montado/Otros"));
    EXPECT_EQ(QFileInfo(user + QStringLiteral("/Estilos")).symLinkTarget(), tree.path(QStringLiteral("old/TEMAS")))
        << "a link of the user's own under an installation's name";
}

// A user folder that cannot be made (here its parent is a file) leaves only the read-only
// installation: the editor is told why and where, instead of opening with nothing to work in.
TEST(AppPath, AFolderThatCannotBeWrittenIsReportedByName)
{
    TempTree tree;
    writeInstallation(tree, QStringLiteral("share"));
    tree.write(QStringLiteral("home"), "a file, not a folder");
    tree.mkdir(QStringLiteral("bin"));
    const QString share = tree.path(QStringLiteral("share")) + u'/';
    const QString user = tree.path(QStringLiteral("home/Muralis")) + u'/';
    const auto readOnlyInstallation = [&](const QString &folder) { return folder != share && folderWritable(folder); };

    const QString appPath = LocateAppPath(tree.path(QStringLiteral("bin")) + u'/', share, user, readOnlyInstallation);
    EXPECT_EQ(appPath, share);
    const QString failure = AppPathFailure(appPath, user, readOnlyInstallation);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("No se puede preparar la carpeta de trabajo del editor"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(paths::resolve(user))) << failure.toStdString();

    EXPECT_EQ(AppPathFailure(share, user, [](const QString &) { return true; }), QString());
}
