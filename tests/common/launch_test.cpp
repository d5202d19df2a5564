#include "common/platform/error.h"
#include "common/platform/launch.h"
#include "common/platform/registry.h"
#include "tests/support/fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace nv;
using nv::test::ScopedCurrentDir;
using nv::test::ScopedEnv;
using nv::test::TempTree;
using nv::test::recorder;
using nv::test::waitForFile;

namespace {

// A program that writes each argument on a line of its own to a file beside itself.
QString lister(TempTree &tree, const QString &relative)
{
    // "$0" is the script's own path, so bin/editor writes bin/editor.args. One line per argument
    // shows whether a blank sat inside an argument or separated two.
    const QString path = tree.write(relative, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args\"\n");
    // The file is started directly as a program, so it needs the execute bit, and the shell needs
    // to read it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(Launch, SplitsAsWindowsDoes)
{
    const struct
    {
        const char *line;
        // An empty list and a list with one empty string differ: a blank line yields no arguments,
        // while a pair of quotes yields an empty one.
        std::vector<const char *> args;
    } cases[] = {
        {"DRIVERS\\FLASH.EXE /Q", {"DRIVERS\\FLASH.EXE", "/Q"}},
        {"\"C:\\Program Files\\x.exe\" a b", {"C:\\Program Files\\x.exe", "a", "b"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},
        {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
        {"prog C:\\dir\\ x", {"prog", "C:\\dir\\", "x"}},
        {"prog \"a\"\"b\"", {"prog", "a\"b"}},
        {"  prog   ", {"prog"}},
        {"prog \"\"", {"prog", ""}},
        {"", {}},
    };
    for (const auto &c : cases) {
        QStringList expected;
        for (const char *a : c.args)
            expected << QString::fromLatin1(a);
        EXPECT_EQ(splitCommandLine(QString::fromLatin1(c.line)), expected) << c.line;
    }
}

TEST(Launch, BrowserOpenCommandForms)
{
    // The page takes the place of %1 together with any quotes around it, and whatever follows is
    // dropped: nav.exe "%1" -x becomes nav.exe C:\LIBRO\a.htm. Without %1 the page is added at the
    // end after a blank, and the options stay.
    const struct
    {
        const char *open, *command;
    } cases[] = {
        {"\"C:\\Archivos\\nav.exe\" \"%1\"", "\"C:\\Archivos\\nav.exe\" C:\\LIBRO\\a.htm"},
        {"\"C:\\Archivos\\nav.exe\" -nohome", "\"C:\\Archivos\\nav.exe\" -nohome C:\\LIBRO\\a.htm"},
        {"nav.exe %1 -mas -opciones", "nav.exe C:\\LIBRO\\a.htm"},
        {"nav.exe \"%1\" -x", "nav.exe C:\\LIBRO\\a.htm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(browserCommandFor(QString::fromLatin1(c.open), QStringLiteral("C:\\LIBRO\\a.htm")),
                  QString::fromLatin1(c.command));
}

TEST(Launch, RunProgramRelativeToTheCurrentFolderAndWaiting)
{
    TempTree tree;
    // The file on disk is in lower case while the command lines below use capitals and a
    // backslash, so each launch also depends on finding the case variant.
    recorder(tree, QStringLiteral("drivers/flash.exe"));
    ScopedCurrentDir cwd(tree.path());
    EXPECT_TRUE(RunProgram(QStringLiteral("DRIVERS\\FLASH.EXE"), QStringLiteral("/Q /W"), true));
    EXPECT_EQ(tree.read(QStringLiteral("drivers/flash.exe.args")), QByteArray("/Q /W\n")); // waited
    // Without this the next check could be met by the file left from the first run.
    QFile::remove(tree.path(QStringLiteral("drivers/flash.exe.args")));
    // An empty parameter string still adds its blank, which separates nothing.
    EXPECT_TRUE(RunProgram(QStringLiteral("DRIVERS\\FLASH.EXE /Q"), QString(), false));
    // This run was not waited for, so the file may not exist yet when RunProgram returns.
    EXPECT_EQ(waitForFile(tree.path(QStringLiteral("drivers/flash.exe.args"))), QByteArray("/Q\n"));

    int failures = 0;
    TExecFile missing;
    missing.CommandLine = QStringLiteral("DRIVERS\\NADA.EXE");
    // The handler must run exactly once for a failed start, besides the false result and a nonzero
    // lastError.
    missing.OnFail = [&] { ++failures; };
    EXPECT_FALSE(missing.Execute());
    EXPECT_EQ(failures, 1);
    EXPECT_NE(missing.lastError(), 0);
}

// Both styles return only after the program has ended. They differ in whether this thread's event
// loop keeps running meanwhile, which a timer makes visible.
TEST(Launch, RegularWaitKeepsEventsFlowingSuspendedBlocks)
{
    TempTree tree;
    const QString slow = recorder(tree, QStringLiteral("slow"), 0.6);
    for (TWaitStyle style : {wRegular, wSuspend}) {
        int ticks = 0;
        // Made anew for each style along with its counter, so ticks from one round cannot count in
        // the next.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] { ++ticks; });
        timer.start(20);
        TExecFile exec;
        exec.CommandLine = slow;
        exec.Wait = true;
        exec.WaitStyle = style;
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(exec.Execute());
        // The recorder is given 0.6, and the bound of 500 ms leaves some slack while still failing
        // if Execute returns early.
        EXPECT_GE(t.elapsed(), 500);
        // A 20 ms timer could fire about 30 times in 0.6 s, so 10 tolerates a loaded machine. With
        // wSuspend no event is delivered before Execute returns, so the count must be exactly
        // zero.
        if (style == wRegular)
            EXPECT_GE(ticks, 10);
        else
            EXPECT_EQ(ticks, 0);
        QFile::remove(slow + QStringLiteral(".args"));
    }
}

TEST(Launch, PriorityAndAssociation)
{
    TempTree tree;
    const QString prog = recorder(tree, QStringLiteral("bin/prog"));
    TExecFile idle;
    idle.CommandLine = prog;
    idle.Priority = pcIdle;
    idle.Wait = true;
    // Fatal on failure, because the file read next exists only if the program ran.
    ASSERT_TRUE(idle.Execute());
    // The recorder also notes its nice value; 19 is the lowest priority on Linux.
    EXPECT_EQ(tree.read(QStringLiteral("bin/prog.nice")).trimmed(), QByteArray("19"));

    // A document starts the program associated with its type, with the document as argument.
    const QString editor = recorder(tree, QStringLiteral("bin/editor"));
    // %f is where the document goes in the program's arguments.
    tree.write(QStringLiteral("applications/editor.desktop"),
               "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + editor.toUtf8() + " --abrir %f\n");
    tree.write(QStringLiteral("mimeapps.list"), "[Default Applications]\ntext/plain=editor.desktop\n");
    const QString doc = tree.write(QStringLiteral("notas.txt"), "hola");
    // Both variables name the same tree: the data side supplies applications/editor.desktop and
    // the configuration side mimeapps.list. They must be set before the document is opened.
    ScopedEnv data("XDG_DATA_HOME", tree.path());
    ScopedEnv config("XDG_CONFIG_HOME", tree.path());
    TExecFile open;
    open.CommandLine = doc;
    open.Associate = true;
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(waitForFile(editor + QStringLiteral(".args")), "--abrir " + doc.toUtf8() + "\n");
    // The program is reported with its own options but without the place for the document, so %f
    // is gone.
    EXPECT_EQ(open.associatedProgram(), editor + QStringLiteral(" --abrir"));

    // The desktop's open action on a document.
    QFile::remove(editor + QStringLiteral(".args"));
    // The earlier output was removed first, so the file that appears now can only come from this
    // call.
    EXPECT_TRUE(ShellOpen(doc));
    EXPECT_EQ(waitForFile(editor + QStringLiteral(".args")), "--abrir " + doc.toUtf8() + "\n");
}

TEST(Launch, ADocumentNothingCanOpenIsReported)
{
    TempTree tree;
    ScopedEnv data("XDG_DATA_HOME", tree.path());
    ScopedEnv dirs("XDG_DATA_DIRS", tree.mkdir(QStringLiteral("sistema")));
    ScopedEnv config("XDG_CONFIG_HOME", tree.path());
    ScopedEnv browser("BROWSER", QString());
    // No browser either, whatever this machine has installed: its search path holds nothing.
    ScopedEnv path("PATH", tree.mkdir(QStringLiteral("bin")));
    const QString doc = tree.write(QStringLiteral("Manual.pdf"), "%PDF-1.4\n%%EOF\n");
    EXPECT_FALSE(ShellOpen(doc));
}

TEST(Launch, PathsWithBlanksStayWhole)
{
    TempTree tree;
    ScopedEnv data("XDG_DATA_HOME", tree.path());
    ScopedEnv config("XDG_CONFIG_HOME", tree.path());
    ScopedCurrentDir cwd(tree.path());

    // An unquoted program path with blanks: longer and longer prefixes are tried.
    const QString prog = lister(tree, QStringLiteral("mis programas/instalar poster"));
    // "MIS" and "MIS PROGRAMAS\Instalar" match no file, "MIS PROGRAMAS\Instalar Poster" does, so
    // /Q is left as the first argument. The quoted parameter follows as a single one.
    EXPECT_TRUE(RunProgram(QStringLiteral("MIS PROGRAMAS\\Instalar Poster /Q"), QStringLiteral("\"a b\""), true));
    EXPECT_EQ(tree.read(QStringLiteral("mis programas/instalar poster.args")), QByteArray("/Q\na b\n"));
    EXPECT_TRUE(RunProgram(tree.path() + QStringLiteral("/mis programas/instalar poster"), QString(), true));
    // With no arguments the loop prints nothing, but the redirection still empties the file. A
    // stray empty argument would have left a lone newline.
    EXPECT_EQ(tree.read(QStringLiteral("mis programas/instalar poster.args")), QByteArray(""));

    // A document in a folder with blanks, spelled the Windows way, reaches its program whole.
    const QString editor = lister(tree, QStringLiteral("bin/editor"));
    tree.write(QStringLiteral("applications/editor.desktop"),
               "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + editor.toUtf8() + " --abrir %f\n");
    tree.write(QStringLiteral("mimeapps.list"), "[Default Applications]\ntext/plain=editor.desktop\n");
    const QString doc = tree.write(QStringLiteral("Mis Notas/notas de hoy.txt"), "hola");
    TExecFile open;
    // Relative to the current folder and in the wrong case. The editor must get the absolute path
    // as spelled on disk, in one argument despite its blanks.
    open.CommandLine = QStringLiteral("MIS NOTAS\\Notas De Hoy.TXT");
    open.Associate = true;
    open.Wait = true;
    EXPECT_TRUE(open.Execute());
    EXPECT_EQ(tree.read(QStringLiteral("bin/editor.args")), "--abrir\n" + doc.toUtf8() + "\n");

    // The browser gets the page as one resolved argument.
    const QString nav = lister(tree, QStringLiteral("nav"));
    const QString page = tree.write(QStringLiteral("Libro Uno/intro.htm"), "<p>");
    // Two steps lead to the browser: the default value of .htm names the class htmlfile, and that
    // class holds the open command. -resto comes after %1 and must not reach the browser.
    const QString regFile = tree.write(
        QStringLiteral("reg.ini"),
        "[HKEY_CLASSES_ROOT\\.htm]\r\n@=htmlfile\r\n[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n@=\"" +
            nav.toUtf8() + "\" \"%1\" -resto\r\n");
    // The folder name has a blank, so a command line split without care would hand over two
    // arguments instead of one.
    OpenWithBrowser(FileRegistry(regFile), tree.path() + QStringLiteral("\\LIBRO UNO\\INTRO.HTM"));
    EXPECT_EQ(waitForFile(nav + QStringLiteral(".args")), page.toUtf8() + "\n");
}

TEST(Launch, OpenWithBrowser)
{
    TempTree tree;
    const QString nav = recorder(tree, QStringLiteral("nav"));
    const QString regFile = tree.write(
        QStringLiteral("reg.ini"),
        "[HKEY_CLASSES_ROOT\\.htm]\r\n@=htmlfile\r\n[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n@=\"" +
            nav.toUtf8() + "\" -nuevo \"%1\" -resto\r\n");
    FileRegistry reg(regFile);
    // No such page exists, so its spelling is passed on unchanged. -nuevo stands before %1 and is
    // kept, unlike -resto.
    OpenWithBrowser(reg, QStringLiteral("/libro/INTRO.HTM"));
    EXPECT_EQ(waitForFile(nav + QStringLiteral(".args")), QByteArray("-nuevo /libro/INTRO.HTM\n"));

    // No association: nothing happens. A browser that cannot start: the error.
    FileRegistry none(tree.path(QStringLiteral("none.ini")));
    EXPECT_NO_THROW(OpenWithBrowser(none, QStringLiteral("/x.htm")));
    const QString broken = tree.write(
        QStringLiteral("broken.ini"),
        "[HKEY_CLASSES_ROOT\\.htm]\r\n@=htmlfile\r\n[HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command]\r\n@=/no/such/browser %1\r\n");
    // Caught by hand because the message is checked as well as the type. FAIL leaves the test if
    // nothing is thrown.
    try {
        OpenWithBrowser(FileRegistry(broken), QStringLiteral("/x.htm"));
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Imposible ejecutar el navegador de Internet"));
    }
    // The first member is a status: 0 comes with the default value of the key, 2 means the key is
    // not there.
    EXPECT_EQ(ReadDefaultRegValue(reg, RegRoot::ClassesRoot, QStringLiteral(".htm")),
              std::make_pair(0, QStringLiteral("htmlfile")));
    EXPECT_EQ(ReadDefaultRegValue(reg, RegRoot::ClassesRoot, QStringLiteral(".nada")).first, 2);
}

// What the program set for its own engine stays out of what it starts, by any route.
TEST(Launch, StartedProgramsGetTheEnvironmentWithoutTheProgramsOwnSettings)
{
    TempTree tree;
    const QString script = tree.write(QStringLiteral("env.sh"),
                                      "#!/bin/sh\necho \"${NV_OWN_NEW-unset} "
                                      "${NV_OWN_CHANGED-unset} ${NV_SHARED}\" > \"$0.${1##*/}\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnv changed("NV_OWN_CHANGED", QStringLiteral("user's"));
    ScopedEnv added("NV_OWN_NEW", QString());
    // The variable has to be absent, not just empty, before the program sets it, as the script
    // tells the two apart.
    qunsetenv("NV_OWN_NEW");
    setOwnEnvironmentVariable("NV_OWN_NEW", "engine");
    setOwnEnvironmentVariable("NV_OWN_CHANGED", "engine");
    // Set twice on purpose: the value to give back to started programs is the user's, not the
    // "engine" that the second call finds in place.
    setOwnEnvironmentVariable("NV_OWN_CHANGED", "engine again");
    // Set in the ordinary way, so started programs must still see it.
    ScopedEnv shared("NV_SHARED", QStringLiteral("for-all"));
    // Inside this process the latest own value holds; only started programs get the earlier one.
    EXPECT_EQ(qgetenv("NV_OWN_CHANGED"), "engine again");

    EXPECT_TRUE(RunProgram(u'"' + script + u'"', QStringLiteral("run"), true));
    EXPECT_EQ(tree.read(QStringLiteral("env.sh.run")), "unset user's for-all\n");
    const QString regFile = tree.write(QStringLiteral("reg.ini"),
                                       "[HKEY_CLASSES_ROOT\\.htm]\r\n@=htmlfile\r\n[HKEY_CLASSES_"
                                       "ROOT\\htmlfile\\shell\\open\\command]\r\n@=\"" +
                                           script.toUtf8() + "\" \"%1\" -nueva\r\n");
    // The second route builds its command from the registry, yet must hand over the same cleaned
    // environment.
    OpenWithBrowser(FileRegistry(regFile), QStringLiteral("browser"));
    EXPECT_EQ(waitForFile(script + QStringLiteral(".browser")), "unset user's for-all\n");
}
