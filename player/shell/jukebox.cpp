/*
 * Plays a list of music files one after another, round and round, and can show their titles in a
 * grid. A timer looks at the player each second and starts the next track once it has stopped.
 * m_index counts in the ini file's order, while m_titles holds the titles sorted, each with its
 * index, so MusicIndex can turn one into the other. setStringGrid reads the list that setIniFile
 * loads, so it has to be called after it.
 */
#include "player/shell/jukebox.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/inifile.h"
#include "common/platform/paths.h"
#include "common/text/words.h"
#include "common/widgets/mediaerror.h"

#include <QAudioDevice>
#include <QCollator>
#include <QLocale>
#include <QAudioOutput>
#include <QHeaderView>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace nv::player {

TJukeBox::TJukeBox(QWidget *owner)
    : QObject(owner), m_media(new QMediaPlayer(owner)), m_timer(new QTimer(owner))
{
    setObjectName(QStringLiteral("jukebox"));
    m_audio = new QAudioOutput(m_media);
    m_media->setAudioOutput(m_audio);
    connect(m_media, &QMediaPlayer::errorOccurred, this, &TJukeBox::mediaError);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TJukeBox::tick);
    m_timer->start();
}

TJukeBox::~TJukeBox()
{
    delete m_timer;
    // The player belongs to the owner; the music ends with the jukebox.
    if (m_media)
        m_media->stop();
}

void TJukeBox::setDirectory(const QString &folder)
{
    // The closing backslash lets file names be appended directly when a track is opened.
    m_directory = AddBackslash(folder);
}

QString TJukeBox::IniFile() const
{
    return m_ini ? m_ini->fileName() : QString();
}

void TJukeBox::setIniFile(const QString &file)
{
    m_ini = std::make_unique<nv::IniFile>(file);
    // The keys of this section are the file names, and each file name is in turn the section that
    // holds its title.
    m_files = m_ini->readSection(QStringLiteral("ARCHIVOS"));
}

QString TJukeBox::title(int i) const
{
    if (!m_ini || i < 0 || i >= m_files.size())
        return QString();
    return OemTitleToAnsi(m_ini->readString(m_files.at(i), QStringLiteral("Titulo"), QString())).left(255);
}

void TJukeBox::setStringGrid(QTableWidget *grid)
{
    m_grid = grid;
    m_titles.clear();
    // Alphabetical as a reader expects: letter case and accents do not decide the order.
    QCollator collator(QLocale(QLocale::Spanish, QLocale::Spain));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (int i = 0; i < m_files.size(); ++i) {
        // The index travels with the title, since sorting loses the file order. With "Sol" at 0
        // and "sol" at 1 the collator finds them equal, and upper_bound puts 1 after 0.
        const std::pair<QString, int> entry{title(i), i};
        // Sorted by title; an equal title goes after those already there.
        const auto at = std::upper_bound(m_titles.begin(), m_titles.end(), entry, [&collator](const auto &a, const auto &b) {
            return collator.compare(a.first, b.first) < 0;
        });
        m_titles.insert(at, entry);
    }
    // Without a grid the sorted titles are still rebuilt, so MusicIndex keeps working.
    if (!grid)
        return;
    grid->clear();
    grid->setColumnCount(1);
    grid->setRowCount(int(m_titles.size()));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The single column fills the grid's width less 2 pixels; the lower limit keeps the size
    // positive for a very narrow grid.
    grid->horizontalHeader()->setDefaultSectionSize(std::max(grid->width() - 2, 1));
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setShowGrid(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < m_titles.size(); ++row)
        grid->setItem(row, 0, new QTableWidgetItem(m_titles.at(row).first));
}

int TJukeBox::MusicIndex() const
{
    for (int row = 0; row < m_titles.size(); ++row)
        if (m_titles.at(row).second == m_index)
            return row;
    // A track that is not among the titles selects the first row.
    return 0;
}

void TJukeBox::tick()
{
    // Playing, paused or still opening a track: leave it.
    if (m_media->playbackState() != QMediaPlayer::StoppedState)
        return;
    // No further tick can come while the track is being changed.
    m_timer->stop();
    ++m_index;
    // After the last track comes the first: with three files, 2 goes to 3 and back to 0. With no
    // files it stays at 0 and nothing is played.
    if (m_index >= m_files.size())
        m_index = 0;
    if (m_grid)
        m_grid->setCurrentCell(MusicIndex(), 0);
    if (m_ini && !m_files.isEmpty()) {
        m_media->stop();
        m_media->setSource(QUrl::fromLocalFile(paths::resolve(m_directory + m_files.at(m_index))));
        m_media->play();
    }
    m_timer->start();
}

void TJukeBox::mediaError()
{
    // The music stops for the rest of the run; the error box says why, once (the media system
    // reports one failure several times).
    m_timer->stop();
    if (m_failed)
        return;
    // Set before the box opens, so a further report of the same failure returns above and opens no
    // second one.
    m_failed = true;
    const QString file = paths::resolve(m_directory + m_files.value(m_index));
    const QString text = QStringLiteral(u"No se puede reproducir la música %1: %2")
                             .arg(displayPath(file), mediaErrorText(m_media->error()));
    m_media->stop();
    showErrorBox(text);
}

} // namespace nv::player
