#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>

#include <memory>
#include <utility>

class QAudioOutput;
class QMediaPlayer;

class QTimer;
class QWidget;

namespace nv {
class IniFile;
}

namespace nv::player {

// Background music: the tracks of a list file, one after the other, endlessly, through a hidden
// media player that a one-second timer watches. A player that has no track yet counts as
// stopped, so the first tick starts track 2 of a list (the index moves before each start).
class TJukeBox final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TJukeBox)

public:
    explicit TJukeBox(QWidget *owner);
    ~TJukeBox() override;

    QString Directory() const { return m_directory; }
    void setDirectory(const QString &folder); // a backslash is added when missing
    // The open list file, or empty.
    QString IniFile() const;
    // Opens a list: its [ARCHIVOS] key names become the play list. No track starts.
    void setIniFile(const QString &file);
    const QStringList &MusicFiles() const { return m_files; }
    QMediaPlayer *Media() const { return m_media; }
    QTableWidget *StringGrid() const { return m_grid; }
    void setStringGrid(QTableWidget *grid);
    // The current track's row in the sorted title view; 0 when it has none.
    int MusicIndex() const;
    bool UseRandom = false; // kept; the order does not depend on it
    QTimer *timer() const { return m_timer; }

    // The timer's tick: when the player is stopped, the next track starts.
    void tick();
    // The title of track i from its own section, OEM text made ANSI.
    QString title(int i) const;
    int currentIndex() const { return m_index; }

private:
    void mediaError();

    QString m_directory;
    std::unique_ptr<nv::IniFile> m_ini;
    QStringList m_files;
    QList<std::pair<QString, int>> m_titles; // sorted by title
    QMediaPlayer *m_media;
    QAudioOutput *m_audio = nullptr;
    QTimer *m_timer;
    QPointer<QTableWidget> m_grid;
    int m_index = 0;
    bool m_failed = false;
};

} // namespace nv::player
