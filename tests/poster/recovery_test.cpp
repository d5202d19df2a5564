/*
 * Checks the recovery copies TRecovery keeps of a poster being edited, first inside one process
 * and then across a process that is killed. Both tests save a poster in a temporary tree and keep
 * the copies in a separate "datos" folder. The first writes from two live editors and discards
 * both copies. The second kills a helper program at a random moment and reads back what orphans()
 * reports.
 */
#include "poster/core/muralisfile.h"
#include "poster/core/recovery.h"
#include "tests/support/fixtures.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>

using namespace nv::poster;
using nv::test::TempTree;

namespace {

// Saves a text no test writes later, so a copy that merely repeated the saved poster could not
// pass for one with unsaved changes.
QString makePoster(const TempTree &tree, const QString &name)
{
    const QString path = tree.path(name);
    TMuralisFile poster;
    poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")), path);
    poster.HtmlEditor = QStringLiteral("<p>guardado</p>");
    poster.Save();
    return path;
}

} // namespace

TEST(Recovery, CopiesLiveBesideTheUsersDataNotThePosterAndGoWithDiscard)
{
    TempTree tree;
    const QString file = makePoster(tree, QStringLiteral("p.muf"));
    const QByteArray saved = tree.read(QStringLiteral("p.muf"));
    TMuralisFile poster;
    poster.LoadFromFile(file);
    TRecovery one(tree.path(QStringLiteral("datos")));
    TRecovery two(tree.path(QStringLiteral("datos")));
    ASSERT_TRUE(one.write(poster, QStringLiteral("<p>cambio sin guardar</p>")));
    ASSERT_TRUE(two.write(poster, QStringLiteral("<p>otro editor</p>")));
    EXPECT_NE(one.copyPath(), two.copyPath()); // two editors never share a copy
    EXPECT_EQ(tree.read(QStringLiteral("p.muf")), saved);
    TMuralisFile copy;
    copy.LoadFromFile(one.copyPath());
    EXPECT_EQ(copy.HtmlEditor, QStringLiteral("<p>cambio sin guardar</p>"));
    // Running editors' copies are nobody's orphans.
    EXPECT_TRUE(TRecovery(tree.path(QStringLiteral("datos"))).orphans().isEmpty());
    one.discard();
    two.discard();
    EXPECT_FALSE(QFile::exists(one.copyPath()));
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::Files), QStringList(QStringLiteral("p.muf")));
}

TEST(Recovery, AKilledEditorLeavesItsCopyWholeOrNone)
{
    TempTree tree;
    const QString file = makePoster(tree, QStringLiteral("p.muf"));
    const QString folder = tree.path(QStringLiteral("datos"));
    for (int round = 0; round < 8; ++round) {
        QProcess editor;
        editor.start(QStringLiteral(NV_RECOVERY_HELPER), {file, folder});
        ASSERT_TRUE(editor.waitForStarted());
        // Killed as it starts a version chosen at random: before, inside or after a write.
        const int at = QRandomGenerator::global()->bounded(1, 6);
        // The helper prints the number of each version. The target is 1 to 5, since the upper
        // bound of bounded() is exclusive. A helper that ends or falls silent for 30 seconds
        // leaves the loop, and the assertion below fails.
        int announced = 0;
        while (announced < at && editor.waitForReadyRead(30000))
            while (editor.canReadLine())
                announced = editor.readLine().trimmed().toInt();
        ASSERT_GE(announced, at);
        ::kill(pid_t(editor.processId()), SIGKILL);
        // The copy of a running editor is no orphan, so the process must be gone before orphans()
        // is asked.
        ASSERT_TRUE(editor.waitForFinished(30000));

        const QList<TRecovery::Orphan> left = TRecovery(folder).orphans();
        ASSERT_LE(left.size(), 1) << round;
        if (left.isEmpty())
            continue; // killed before its first copy was in place
        EXPECT_EQ(left.first().original, file);
        TMuralisFile copy;
        EXPECT_NO_THROW(copy.LoadFromFile(left.first().copy)) << round;
        EXPECT_TRUE(copy.HtmlEditor.startsWith(QStringLiteral("<p>version "))) << round;
        // Each round must start with no copies, or the next would count two orphans.
        TRecovery::remove(left.first());
    }
}
