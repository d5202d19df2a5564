#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QWebEngineView;

namespace nv::player {

class FlashBridge;

// The Flash movie control: plays one ".swf" movie in the Ruffle player inside a web view and
// delivers the movie's script commands, in order, on the GUI thread. Several may live at once;
// one destroyed with its screen sends nothing more.
class TShockNorvaleFlash final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TShockNorvaleFlash)

public:
    explicit TShockNorvaleFlash(QWidget *parent = nullptr);
    ~TShockNorvaleFlash() override;

    // false: no context menu of any kind.
    bool Menu() const { return m_menu; }
    void setMenu(bool on);
    // The full path of a movie. A missing file shows nothing and sends nothing.
    QString Movie() const { return m_movie; }
    void setMovie(const QString &path);
    // Runs the movie (from its first frame when it has not started).
    void Play();
    // Whether a movie set afterwards runs as soon as it is loaded (the default) or waits, still,
    // for Play.
    void setAutoPlay(bool on) { m_autoPlay = on; }


    QWebEngineView *webView() const { return m_view; }
    // The folder Ruffle's files are served from: NV_RUFFLE_DIR, or "ruffle" beside the program.
    static QString ruffleFolder();
    // Starts a player in the background, so that the next control finds one ready.
    static void warmUp();
    static bool spareReady();

Q_SIGNALS:
    void FSCommand(const QString &command, const QString &args);
    // The movie's first frame is on screen.
    void firstFrame();

private:
    friend class FlashBridge;
    void playerReady();
    QWebEngineView *m_view;
    FlashBridge *m_bridge;
    QString m_root;
    QString m_movie;
    QString m_pendingUrl;
    bool m_ready = false;
    bool m_playRequested = false;
    bool m_menu = true;
    bool m_autoPlay = true;
};

} // namespace nv::player
