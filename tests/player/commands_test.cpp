/*
 * Checks how a command name and its text argument become calls on the player's targets and changes
 * to its state. A recorder takes the targets' place: its callbacks turn calls into lines of text,
 * so comparing one list shows extra and missing calls alike. A table drives the vocabulary, and a
 * second test the arguments that are no numbers. The last test starts a real program and needs
 * events to be handled while the command waits for it.
 */
#include "common/platform/error.h"
#include "common/platform/launch.h"
#include "player/core/commands.h"
#include "tests/support/fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::player;
using nv::test::TempTree;

namespace {

// The callbacks capture this and targets works on state, so a copied Recorder would still write
// into the original. state has to stay declared above targets, since members are built in that
// order.
struct Recorder
{
    TPlayerState state;
    QStringList calls;
    CommandTargets targets{state,
                           [this](bool e, int i, int c) { calls << QStringLiteral("screen %1 %2 %3").arg(e).arg(i).arg(c); },
                           [this](const QString &t, const QString &f) { calls << QStringLiteral("html ") + t + u' ' + f; },
                           [this](const QString &c, const QString &p, bool w) {
                               calls << QStringLiteral("run %1|%2|%3").arg(c, p).arg(w);
                               return true;
                           }};
    Recorder() { state.contentFolder = QStringLiteral("D:\\LIBRO\\"); }
};

struct Case
{
    const char *command;
    const char *args;
    const char *call; // empty: nothing happens
    const char *partKey = "P1";
    // The test sets partKey itself but not seriesKey, so COM is also what a fresh TPlayerState has
    // to hold.
    const char *seriesKey = "COM";
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.command << "(" << c.args << ")"; }
};

class Commands : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(Commands, SharedVocabulary)
{
    const Case &c = GetParam();
    Recorder r;
    r.state.partKey = QStringLiteral("P1");
    ProcesarComando(r.targets, QString::fromUtf8(c.command), QString::fromUtf8(c.args));
    EXPECT_EQ(r.calls, *c.call ? QStringList(QString::fromUtf8(c.call)) : QStringList());
    EXPECT_EQ(r.state.partKey, QString::fromLatin1(c.partKey));
    EXPECT_EQ(r.state.seriesKey, QString::fromLatin1(c.seriesKey));
}

// A $ marks a hexadecimal number: $63 is 6 * 16 + 3 = 99 and $1F is 16 + 15 = 31, so those rows
// expect the same as rows 99 and 31. The name matches in either letter case, but has to match as a
// whole.
INSTANTIATE_TEST_SUITE_P(
    Player, Commands,
    testing::Values(Case{"PANTALLA", "0", "screen 1 1 2"},
                    Case{"PANTALLA", "1", "html Introducción D:\\LIBRO\\DAT\\INTRO\\INTRO.HTM"},
                    Case{"pantalla", "2", "screen 1 1 3"},
                    Case{"Pantalla", "31", "screen 1 1 3", "P2"},
                    Case{"PANTALLA", "4", "screen 1 1 4"},
                    Case{"PANTALLA", "32", "screen 1 1 4", "P1", "CDC"},
                    Case{"PANTALLA", " 5", "screen 1 1 5"},
                    Case{"PANTALLA", "6", "run D:\\LIBRO\\MURALIS\\INSTALAR.EXE||1"},
                    Case{"PANTALLA", "99", "screen 1 1 6"},
                    Case{"PANTALLA", "$63", "screen 1 1 6"},
                    Case{"PANTALLA", "3", ""},
                    Case{"PANTALLA", "$1F", "screen 1 1 3", "P2"},
                    Case{"PANTALLA", "-2", ""},
                    Case{"VERPPT", "x", ""},
                    Case{"VISUALIZAR", "2", ""},
                    Case{"IMPRIMIR", "", ""},
                    Case{"PANTALLAS", "2", ""},
                    Case{"pantallá", "2", ""}));

TEST(Commands, NonIntegerArgumentsRaiseTheConversionError)
{
    // "5 " fails although " 5" passes in the table above: a space may come before the number but
    // not after it.
    for (const char *bad : {"5a", "5 ", "", "dos"}) {
        Recorder r;
        try {
            ProcesarComando(r.targets, QStringLiteral("PANTALLA"), QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral(u"'%1' no es un valor entero válido").arg(QString::fromLatin1(bad)));
        }
        // The argument has to be converted before a target is called.
        EXPECT_TRUE(r.calls.isEmpty());
    }
    // Characters the ANSI page lacks are compared as '?'.
    EXPECT_EQ(commandName(QStringLiteral(u"pant\u4E00lla")), QStringLiteral("PANT?LLA"));
    EXPECT_EQ(commandName(QStringLiteral(u"imprimir ñ")), QStringLiteral(u"IMPRIMIR ñ"));
}

TEST(Commands, InstallerRunsWhileThePlayerKeepsHandlingCommands)
{
    TempTree book;
    // The script waits 0.7 s and then creates its own path plus .done, the proof that it ran to
    // its end.
    const QString installer = book.write(QStringLiteral("MURALIS/INSTALAR.EXE"),
                                         "#!/bin/sh\nsleep 0.7\ntouch \"$0.done\"\n");
    QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TPlayerState state;
    state.contentFolder = book.folder();
    QStringList calls;
    CommandTargets targets{state,
                           [&](bool, int, int code) { calls << QStringLiteral("screen %1").arg(code); },
                           [&](const QString &, const QString &) {},
                           [](const QString &c, const QString &p, bool w) { return RunProgram(c, p, w); }};
    // A command the movie sends while the installer runs is handled at once.
    QTimer::singleShot(200, [&] { ProcesarComando(targets, QStringLiteral("PANTALLA"), QStringLiteral("5")); });
    QElapsedTimer t;
    t.start();
    ProcesarComando(targets, QStringLiteral("PANTALLA"), QStringLiteral("6"));
    // 600 leaves 100 ms of slack below the script's 0.7 s; a shorter time would mean that the
    // command returned without waiting.
    EXPECT_GE(t.elapsed(), 600);
    EXPECT_TRUE(QFile::exists(installer + QStringLiteral(".done")));
    // This test runs no event loop of its own, so the timer set for 200 ms can only have fired
    // inside the wait for the installer.
    EXPECT_EQ(calls, QStringList(QStringLiteral("screen 5")));

    // A missing installer: nothing reported, the player stays.
    TPlayerState empty;
    empty.contentFolder = book.path(QStringLiteral("nada")) + u'\\';
    CommandTargets none{empty, {}, {}, [](const QString &c, const QString &p, bool w) { return RunProgram(c, p, w); }};
    EXPECT_NO_THROW(ProcesarComando(none, QStringLiteral("PANTALLA"), QStringLiteral("6")));
}
