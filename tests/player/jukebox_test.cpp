/*
 * Plays short generated tones through TJukeBox and its real media player, and checks the order of
 * the tracks, the sorted title grid and what a broken file does. Music provides the folder, the
 * list file and an error box that collects messages instead of showing them. Its open() sets so
 * long a timer interval that a new track starts when a test calls tick(); the last test shortens
 * the interval again to let the timer do the work. Playback ends asynchronously, so the tests wait
 * for the stopped state before the next tick.
 */
#include "common/platform/gui/application.h"
#include "player/shell/jukebox.h"
#include "tests/support/fixtures.h"

#include <QDialog>
#include <QMediaPlayer>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace nv;
using namespace nv::player;
using nv::test::TempTree;
using nv::test::waitUntil;

namespace {

// A short tone as 16-bit mono PCM.
QByteArray wav(int ms, double hz)
{
    // At this rate 150 ms make 1200 samples, or 2400 bytes.
    const int rate = 8000;
    const int samples = rate * ms / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    // The peak of 8000 stays well inside 16 bits. WAV data is little-endian whatever the machine,
    // hence the explicit conversion.
    for (int i = 0; i < samples; ++i)
        qToLittleEndian(qint16(8000 * std::sin(2 * M_PI * hz * i / rate)), pcm.data() + 2 * i);
    QByteArray out("RIFF");
    auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    // The RIFF size leaves out its own eight leading bytes: 2400 bytes of sound give 2436 here and
    // a file of 2444.
    u32(quint32(36 + pcm.size()));
    out += "WAVEfmt ";
    // The format block is 16 bytes long: PCM, one channel, the rate, 16000 bytes per second, 2
    // bytes per sample, 16 bits. These have to agree with the samples above, or the tone would
    // play at a wrong speed or not at all.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(quint32(pcm.size()));
    return out + pcm;
}

// A music folder with its list; the tick is the test's, not the clock's.
struct Music
{
    TempTree tree;
    QStringList errors;
    explicit Music(const QByteArray &list)
    {
        tree.write(QStringLiteral("DAT/MUS/JUKEBOX.INI"), list);
        if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
            app->setErrorBox([this](const QString &, const QString &m) { errors << m; });
    }
    // The error box holds a pointer to this object, so it has to be taken away before the object
    // goes; a later error would otherwise write into a dead list.
    ~Music()
    {
        if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
            app->setErrorBox({});
    }
    void track(const QString &name, int ms, double hz) { tree.write(QStringLiteral("DAT/MUS/") + name, wav(ms, hz)); }
    void open(TJukeBox &jb)
    {
        // One hour, longer than a test takes, so the jukebox's own timer does not interfere with
        // the ticks made by hand.
        jb.timer()->setInterval(3600 * 1000);
        jb.setDirectory(tree.path() + QStringLiteral("\\DAT\\MUS"));
        jb.setIniFile(tree.path() + QStringLiteral("\\DAT\\MUS\\JUKEBOX.INI"));
    }
};

QString playing(const TJukeBox &jb)
{
    return jb.Media()->source().fileName();
}

// Waits for the player to stop. A player that never started counts as stopped too, so call it
// after a tick has set a track going.
bool ended(const TJukeBox &jb)
{
    return waitUntil([&] { return jb.Media()->playbackState() == QMediaPlayer::StoppedState; }, 20000);
}

} // namespace

TEST(JukeBox, PlaysTheListInOrderFromTheSecondTrackEndlessly)
{
    const struct
    {
        const char *name;
        // Entries are written both with and without "=", and both forms must count as files. The
        // order starts at the second track; with a single track that wraps round to the first.
        QByteArray list;
        QStringList tracks;
        QStringList order;
    } cases[] = {
        {"three tracks, titles in the OEM code page",
         "[ARCHIVOS]\r\nuno.wav=\r\ndos.wav=\r\ntres.wav=\r\n[uno.wav]\r\nTitulo=Can\xc6o\r\n[dos.wav]\r\nTitulo=Lic\xe4o\r\n",
         {QStringLiteral("uno.wav"), QStringLiteral("dos.wav"), QStringLiteral("tres.wav")},
         {QStringLiteral("dos.wav"), QStringLiteral("tres.wav"), QStringLiteral("uno.wav"), QStringLiteral("dos.wav"),
          QStringLiteral("tres.wav"), QStringLiteral("uno.wav")}},
        {"one track repeats, no titles", "[ARCHIVOS]\r\nsolo.wav\r\n", {QStringLiteral("solo.wav")},
         {QStringLiteral("solo.wav"), QStringLiteral("solo.wav"), QStringLiteral("solo.wav")}},
    };
    for (const auto &c : cases) {
        Music music(c.list);
        double hz = 440;
        // Each track gets its own pitch, 550, 660 and 770 Hz for three of them.
        for (const QString &t : c.tracks)
            music.track(t, 150, hz += 110);
        QWidget owner;
        TJukeBox jb(&owner);
        music.open(jb);
        EXPECT_EQ(jb.MusicFiles(), c.tracks) << c.name;
        // The folder was given without a closing backslash; the jukebox adds it.
        EXPECT_EQ(jb.Directory(), music.tree.path() + QStringLiteral("\\DAT\\MUS\\"));
        for (const QString &expected : c.order) {
            jb.tick();
            EXPECT_EQ(playing(jb), expected) << c.name;
            // While it plays, a tick leaves it alone.
            jb.tick();
            EXPECT_EQ(playing(jb), expected) << c.name;
            // The next tick can only move on once the track has ended.
            ASSERT_TRUE(ended(jb)) << c.name;
        }
        EXPECT_TRUE(music.errors.isEmpty()) << c.name << qPrintable(music.errors.join(u'\n'));
        EXPECT_TRUE(jb.timer()->isActive());
    }
}

TEST(JukeBox, SortedTitlesAndTheRowThatFollowsTheTrack)
{
    Music music("[ARCHIVOS]\r\nc.wav\r\na.wav\r\nb.wav\r\n[c.wav]\r\nTitulo=amanecer\r\n[a.wav]\r\nTitulo=Oto\xe4o\r\n"
                "[b.wav]\r\nTitulo=Mar\r\n");
    for (const char *t : {"a.wav", "b.wav", "c.wav"})
        music.track(QString::fromLatin1(t), 100, 500);
    QWidget owner;
    TJukeBox jb(&owner);
    music.open(jb);
    // Titles are counted from 0 in file order, so 1 is a.wav. Its byte E4 reads as õ in the OEM
    // code page.
    EXPECT_EQ(jb.title(1), QStringLiteral(u"Otoõo"));
    QTableWidget grid(&owner);
    grid.resize(200, 100);
    // Handing over the grid fills it at once, sorted by title and not in file order.
    jb.setStringGrid(&grid);
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.columnCount(), 1);
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("amanecer")); // letter case does not decide
    EXPECT_EQ(grid.item(1, 0)->text(), QStringLiteral("Mar"));
    EXPECT_EQ(grid.item(2, 0)->text(), QStringLiteral(u"Otoõo"));
    const int rows[] = {2, 1, 0}; // tracks a, b, c in play order 2, 3, 1: rows of a.wav, b.wav, c.wav
    const QString files[] = {QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")};
    for (int i = 0; i < 3; ++i) {
        jb.tick();
        EXPECT_EQ(playing(jb), files[i]);
        // The index is the row in the sorted grid: a.wav is second in the file but last by title,
        // hence 2.
        EXPECT_EQ(jb.MusicIndex(), rows[i]);
        EXPECT_EQ(grid.currentRow(), rows[i]);
        ASSERT_TRUE(ended(jb));
    }
}

TEST(JukeBox, ATrackThatCannotPlayStopsTheMusicWithItsError)
{
    Music music("[ARCHIVOS]\r\nbueno.wav\r\nroto.wav\r\n");
    music.track(QStringLiteral("bueno.wav"), 100, 600);
    // Starts like a sound file but has no valid content, so the failure comes from the player and
    // not from a missing file.
    music.tree.write(QStringLiteral("DAT/MUS/roto.wav"), "RIFF esto no es sonido");
    QWidget owner;
    TJukeBox jb(&owner);
    music.open(jb);
    jb.tick(); // roto.wav
    ASSERT_TRUE(waitUntil([&] { return !music.errors.isEmpty(); }, 20000));
    EXPECT_FALSE(jb.timer()->isActive());
    // The media system reports the failure more than once; one box says it.
    waitUntil([&] { return jb.Media()->playbackState() == QMediaPlayer::StoppedState; });
    // Lets reports that are still queued arrive before the boxes are counted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(jb.timer()->isActive());
    EXPECT_EQ(music.errors.size(), 1);
    // In Spanish, naming the file.
    EXPECT_TRUE(music.errors.first().startsWith(
        QStringLiteral(u"No se puede reproducir la música %1: ").arg(music.tree.path(QStringLiteral("DAT/MUS/roto.wav")))))
        << qPrintable(music.errors.first());
    // Looks for an English "not", which would show that the media system's own wording had got
    // into the message.
    EXPECT_FALSE(music.errors.first().contains(QStringLiteral("not"), Qt::CaseInsensitive));

    // Without a list, or with an empty one, nothing plays and the timer keeps going.
    Music none("[OTRA]\r\nx=1\r\n");
    // Creating `none` also moved the error box from `music` to itself. This jukebox is first
    // ticked with no list at all, then with one that lacks the [ARCHIVOS] section.
    TJukeBox quiet(&owner);
    quiet.timer()->setInterval(3600 * 1000);
    quiet.tick();
    EXPECT_TRUE(quiet.Media()->source().isEmpty());
    EXPECT_TRUE(quiet.timer()->isActive());
    none.open(quiet);
    quiet.tick();
    EXPECT_TRUE(quiet.Media()->source().isEmpty());
    EXPECT_TRUE(quiet.timer()->isActive());
}

TEST(JukeBox, KeepsPlayingWhileAModalWindowIsOpen)
{
    Music music("[ARCHIVOS]\r\nuno.wav\r\ndos.wav\r\n");
    music.track(QStringLiteral("uno.wav"), 120, 500);
    music.track(QStringLiteral("dos.wav"), 120, 700);
    QWidget owner;
    TJukeBox jb(&owner);
    music.open(jb);
    // Must follow open(), which sets the hour. At 30 ms several ticks fall within a track of 120
    // ms, and they must not cut it short.
    jb.timer()->setInterval(30); // its own clock this time
    QStringList started;
    // With two tracks taking turns, each start changes the source and so leaves an entry.
    QObject::connect(jb.Media(), &QMediaPlayer::sourceChanged, &owner,
                     [&](const QUrl &url) { started << url.fileName(); });
    QDialog modal(&owner);
    QTimer watch;
    // exec() runs its own event loop, so both timers go on firing there. The dialog closes once
    // three starts have been seen.
    QObject::connect(&watch, &QTimer::timeout, &modal, [&] {
        if (started.size() >= 3)
            modal.accept();
    });
    watch.start(10);
    // If the music stood still, the dialog would be rejected after 30 seconds and the test would
    // fail instead of hanging.
    QTimer::singleShot(30000, &modal, &QDialog::reject); // a guard, not a wait
    EXPECT_EQ(modal.exec(), QDialog::Accepted);
    // Compares the first three only, since another track may start before the dialog has closed.
    EXPECT_EQ(started.mid(0, 3), (QStringList{QStringLiteral("dos.wav"), QStringLiteral("uno.wav"), QStringLiteral("dos.wav")}));
}
