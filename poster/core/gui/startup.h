#pragma once
#include <functional>

#include <QDialog>

#include <memory>

class QLabel;
class QMediaPlayer;
class QPushButton;
class QScrollBar;
class QTimer;
class QVideoWidget;

namespace nv {
class BlendTransition;
class TNVPanel;
namespace html {
class THtmlView;
}
} // namespace nv

namespace nv::poster {

// The splash: DAT\SPLASH.AVI played where there is one, else the DAT\SPLASH.JPG picture; shown
// through a blend, then a timer closes it (when the video has stopped, or after 5 s); a click
// closes it at once. A missing picture raises the loader's error and nothing is shown.
class TfrmSplash final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmSplash)

public:
    explicit TfrmSplash(QWidget *parent = nullptr);
    ~TfrmSplash() override;

    TNVPanel *fondo;
    QVideoWidget *videoSurface = nullptr;
    QMediaPlayer *video = nullptr;
    QTimer *tiempo;
    bool hasVideo() const { return !m_videoFile.isEmpty(); }

    void FormCreate();
    void Transition1AfterTransition();
    void tiempoTimer();
    void FormClick();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closePlayer();
    std::unique_ptr<BlendTransition> m_transition;
    QString m_videoFile;
    bool m_shown = false;
};

// Shows the splash modally; an error loading it is shown in the error box and the editor goes on.
void ShowSplash(QWidget *parent);

// "Acerca de Muralis 1.0": the product's sheet in an HTML view with its own scroll bar; links to
// ".HTM" pages open inside, other files from DAT\ with the desktop's program for them.
class TfrmAcercaDe final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAcercaDe)

public:
    explicit TfrmAcercaDe(QWidget *parent = nullptr);

    QLabel *Imagen;
    html::THtmlView *htmTexto;
    QScrollBar *scroll;
    QPushButton *btnFinalizar;
    // Opens a file with the desktop's program; tests replace it.
    std::function<bool(const QString &file)> shellOpen;

    void FormCreate();
    void scrollChange(int position);
    bool htmTextoHotSpotClick(const QString &url);
};

void ShowAbout(const QString &file, QWidget *parent);

// The editor's printing notice: "Imprimiendo..." on a deep-blue panel captioned "Muralis".
class TfrmImprimiendo final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmImprimiendo)

public:
    explicit TfrmImprimiendo(QWidget *parent = nullptr);
    QLabel *texto;
};

// Whether the web engine the editing area needs can start here.
bool EditingComponentAvailable();

// The editor's forms name Tahoma; where the system lacks it, its metric twin from the Windows
// layer's fonts (which fontconfig does not list) is registered. Once per run.
void ProvideDesignedFonts();
inline constexpr char16_t kNoEditingComponent[] =
    u"Su sistema no tiene los componentes de edición HTML instalados. Por favor, reinstale Muralis. "
    u"Si sigue saliendo este mensaje,ejecute Internet Explorer, Elija del menú \"Herramientas\" | "
    u"\"Windows Update\" e instale todas las actualizaciones críticas y recomendadas para Internet Explorer.";

} // namespace nv::poster
