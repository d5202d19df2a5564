/*
 * Checks which file a poster belongs to as it is saved, recovered or closed. Each test builds a
 * poster in a temporary tree, passes it through a TPosterBinding, then compares the binding's
 * answers with what is on disk. Recovered sets up the state two tests share: an original file, a
 * work copy and a binding told of the original.
 */
#include "common/platform/error.h"
#include "poster/core/muralisfile.h"
#include "poster/core/posterbinding.h"
#include "tests/support/fixtures.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::TempTree;

namespace {

// A poster saved at `path`, then with `text` as its edited document (not saved).
void makePoster(TMuralisFile &poster, const QString &path, const QString &text)
{
    poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")), path);
    poster.Save();
    poster.HtmlEditor = text;
}

QString savedText(const QString &path)
{
    // A fresh object does the reading, so the result comes from the disk and not from the text the
    // poster under test holds in memory.
    TMuralisFile poster;
    poster.LoadFromFile(path);
    return poster.HtmlEditor;
}

} // namespace

TEST(PosterBinding, ANewPosterAsksWhereThenBelongsThere)
{
    TempTree tree;
    TMuralisFile poster;
    makePoster(poster, tree.path(QStringLiteral("~SinNombre.muf")), QStringLiteral("<p>nuevo</p>"));
    TPosterBinding binding;
    EXPECT_TRUE(binding.asksWhere(&poster));
    binding.saveAs(poster, tree.path(QStringLiteral("mio.muf")));
    EXPECT_EQ(binding.file(&poster), tree.path(QStringLiteral("mio.muf")));
    EXPECT_FALSE(binding.asksWhere(&poster));
    EXPECT_EQ(savedText(tree.path(QStringLiteral("mio.muf"))), QStringLiteral("<p>nuevo</p>"));
    // Closing it unsaved deletes nothing: it is no work copy.
    binding.drop(&poster);
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("mio.muf"))));
}

// A poster saved in its own file, and the work copy a crash left of it, changed and recovered.
struct Recovered
{
    // Must stay the first member: the two paths below are initialised from it, in declaration
    // order.
    TempTree tree;
    const QString original = tree.path(QStringLiteral("congreso.muf"));
    const QString workCopy = tree.mkdir(QStringLiteral("Temp")) + QStringLiteral("/recuperado.muf");
    TMuralisFile poster;
    TPosterBinding binding;
    Recovered()
    {
        TMuralisFile old;
        makePoster(old, original, QStringLiteral("<p>antes</p>"));
        // makePoster leaves the text only in memory; without this second save the original would
        // lack "antes", which the unsaved-close test expects to find.
        old.Save();
        makePoster(poster, workCopy, QStringLiteral("<p>recuperado</p>"));
        binding.recovered(original);
    }
};

TEST(PosterBinding, ARecoveredPosterGoesBackToItsOwnFile)
{
    Recovered r;
    // Names bind to the members by position, so adding or reordering members of Recovered means
    // changing this list too.
    auto &[tree, original, workCopy, poster, binding] = r;
    EXPECT_EQ(binding.file(&poster), original); // what the title bar names
    EXPECT_FALSE(binding.asksWhere(&poster));
    binding.save(poster);
    EXPECT_EQ(savedText(original), QStringLiteral("<p>recuperado</p>"));
    EXPECT_FALSE(QFileInfo::exists(workCopy));
    EXPECT_FALSE(binding.isRecovered());
    EXPECT_EQ(poster.FileName(), original);
}

TEST(PosterBinding, ARecoveredPosterClosedUnsavedLeavesItsFileAsItWas)
{
    Recovered r;
    r.binding.drop(&r.poster);
    EXPECT_FALSE(QFileInfo::exists(r.workCopy));
    EXPECT_EQ(savedText(r.original), QStringLiteral("<p>antes</p>"));
}

TEST(PosterBinding, AFailedSaveLosesNothing)
{
    TempTree tree;
    const QString workCopy = tree.mkdir(QStringLiteral("Temp")) + QStringLiteral("/recuperado.muf");
    TMuralisFile poster;
    makePoster(poster, workCopy, QStringLiteral("<p>recuperado</p>"));
    // Puts "recuperado" on disk, so the last check can tell that the failed save left the work
    // copy intact.
    poster.Save();
    TPosterBinding binding;
    // Nothing here creates the folder no/existe, so writing to this path is expected to throw.
    const QString unreachable = tree.path(QStringLiteral("no/existe/congreso.muf"));
    binding.recovered(unreachable);
    EXPECT_THROW(binding.save(poster), Error);
    // The work copy and the binding stay: the author can save elsewhere.
    EXPECT_TRUE(binding.isRecovered());
    EXPECT_EQ(poster.FileName(), workCopy);
    EXPECT_EQ(savedText(workCopy), QStringLiteral("<p>recuperado</p>"));
}
