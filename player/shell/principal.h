#pragma once

#include "player/core/playerstate.h"
#include "player/viewers/bookprompts.h"
#include "player/screens/screens.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace nv {
class TFormContainer;
class MaskTransition;
class BlendTransition;
class CircleTransition;
} // namespace nv

namespace nv::player {

class TJukeBox;
class TReadingPlaces;

// The player's main window: a coloured background, the 800 x 600 form container where the
// screens live, the screen timer through which every screen switch goes, and the shared state.
class T_principal final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(T_principal)

public:
    // What the shell cannot do by itself: the pop-up window, starting programs, ending.
    struct Services
    {
        std::function<void(const QString &title, const QString &file)> MostrarTextoHtml;
        std::function<bool(const QString &commandLine, const QString &parameters, bool wait)> RunProgram;
        std::function<void()> terminate;
        std::function<void(const QString &requirementsFile)> ComprobarSistema;
        std::function<QSize()> screenSize;
        // Its questions, notices and print dialogs; the book's own look unless tests give others.
        Prompts *prompts = &bookPrompts();
    };

    T_principal(Services services, QWidget *parent = nullptr);
    ~T_principal() override;

    TFormContainer *_contenedor;
    TPlayerState state;
    TJukeBox *jukebox = nullptr; // the background music, from start to end
    QPointer<QWidget> printingNotice; // shown by the screens while they print
    QPointer<TdlgBuscardentro> searchDialog; // the chapter screen's search
    QTimer *screenTimer; // its code is the pending screen
    // The whole-book search and the bookmarks (made with the content folder).
    class TStudyTools *study = nullptr;

    void FormCreate();
    void FormDestroy();
    // Shows the window over the whole screen through the opening transition.
    void showWithOpeningTransition();

    // Arms the screen timer: `code` is built `interval` ms later, once; a later call wins.
    void ProgramarPantalla(bool enable, int interval, int code);
    void MostrarPantalla(int code);
    void TransInicioAfterTransition();

    int pendingCode() const { return m_code; }
    QColor color() const { return m_color; }
    // The container's top-left for a screen size: centred, halves truncated toward zero.
    static QPoint containerPosition(QSize screen);

    MaskTransition &TransInicio() { return *m_transInicio; }
    BlendTransition &TransEntrada() { return *m_transEntrada; }
    CircleTransition &TransPantalla() { return *m_transPantalla; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Services m_services;
    CommandTargets m_commands;
    ScreenContext m_screens;
    int m_code = 0;
    QColor m_color;
    TReadingPlaces *m_places = nullptr;
    std::unique_ptr<MaskTransition> m_transInicio;
    std::unique_ptr<BlendTransition> m_transEntrada;
    std::unique_ptr<CircleTransition> m_transPantalla;
};

// The opening transition's mask: a 1280 x 1024 picture of 256 grey levels.
QImage openingMask();

} // namespace nv::player
