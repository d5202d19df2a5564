#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;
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


    // The page showing the movie; none while the control waits for one (see acquireView).
    QWebEngineView *webView() const { return m_view; }
    // The folder Ruffle's files are served from: NV_RUFFLE_DIR, or "ruffle" beside the program.
    static QString ruffleFolder();
    // Starts a player in the background, so that the next control finds one ready. Later
    // controls take over the page of the screen they replace, so one page serves them all.
    static void warmUp();
    static bool spareReady();
    // Whether the spare page's player has started (Ruffle compiled, its empty movie loaded).
    static bool spareWarm();

Q_SIGNALS:
    void FSCommand(const QString &command, const QString &args);
    // The movie's first frame is on screen.
    void firstFrame();

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class FlashBridge;
    void playerReady();
    void movieShown();
    void acquireView();
    void attachView(QWebEngineView *view, FlashBridge *bridge);
    QWebEngineView *detachView();
    void releaseView();
    QWebEngineView *m_view = nullptr;
    FlashBridge *m_bridge = nullptr;
    QString m_root;
    QVBoxLayout *m_layout;
    QWidget *m_cover;
    QString m_movie;
    // The movie's buttons as its page shows them to the keyboard and screen readers.
    static QByteArray buttonsForPage(const QString &file);
    QString m_pendingUrl;
    QByteArray m_pendingButtons = "null"; // the movie's buttons for its page (JSON)
    bool m_ready = false;
    bool m_playRequested = false;
    bool m_menu = true;
    bool m_autoPlay = true;
};

} // namespace nv::player
