#pragma once

#include "launcher/core/colors.h"

#include "common/platform/gui/requirements.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QMediaPlayer;
class QTimer;
class QVideoWidget;

namespace nv {
class BlendTransition;
class Registry;
class TExecFile;
class TNVPanel;
} // namespace nv

namespace nv::launcher {

// Everything the launcher reads from its INI file.
struct LauncherSettings
{
    QString titulo;
    QString run;
    QString intro;
    QString mensaje;
    bool completa = false;
    QColor colorFondo{Qt::black};
    QColor colorLetra{Qt::white};
    TNVRequerimientos requirements; // memoria, resolucion, colores and the keys that change nothing
    QString indeo5;
    double flashVersion = 0;
    QString flashPath;
    bool activar = false;
};

// The launcher's INI: the executable's path with ".ini" for its extension.
QString launcherIni();
// Raises the conversion error for a colour that is neither a name nor a number.
LauncherSettings ReadSettings(const QString &iniFile);

// Writes VIDC.IV50 into System.ini when it has no value, then copies the codec into the system
// folder, never over an existing file. False when System.ini already named a codec.
bool InstallIndeoCodec(const QString &codecFolder);

struct LauncherServices;

// Starts a command of the INI ("path[,max]"): word 1, upper-cased, below the disc's folder; a page
// through the browser (maximised when a second word follows), anything else as a program. An
// empty command starts nothing. Raises the browser's error.
void StartCommand(const QString &command, const QString &appFolder, const LauncherServices &services);

class Tprincipal;

// What the launcher does to the world; tests replace parts.
struct LauncherServices
{
    // The launcher's executable: its folder is the disc's, its INI lies beside it.
    QString executable;
    RequirementsEnv requirements = RequirementsEnv::system();
    std::shared_ptr<const Registry> registry;
    // Starts a command line (no waiting); false when it could not start.
    std::function<bool(const QString &commandLine)> start;
    // Runs a command line and waits, the event loop turning.
    std::function<void(const QString &commandLine)> runAndWait;
    // Shows the launch menu modally.
    std::function<void(Tprincipal &owner)> showMenu;
    // Ends the launcher.
    std::function<void()> terminate;

    static LauncherServices system();
};

// The launcher's window: the intro, then the checks, then the content or the launch menu.
class Tprincipal final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tprincipal)

public:
    explicit Tprincipal(LauncherServices services, QWidget *parent = nullptr);
    ~Tprincipal() override;

    TNVPanel *fondo;
    QMediaPlayer *media;
    QVideoWidget *video; // the player's display, inside fondo
    QTimer *tiempo;
    QTimer *tiemposalir;
    BlendTransition *FormTransitions;

    LauncherSettings Settings;
    QString AppFolder; // the executable's folder with a trailing backslash
    bool VideoIntro = false;

    // The nine steps of the start; an error stops them where it is raised.
    void FormCreate();
    void ReadSettings();
    // Shows the window through its blend (full screen with completa).
    void showIntro();
    void startMessage();
    void tiempoTimer();
    void fondoClick();
    void CheckRequirements();
    void StartRun();
    void tiemposalirTimer();

    const LauncherServices &services() const { return m_services; }
    // Where the sequence is: "intro", "checks", "menu", "launched", "ended".
    const QString &stage() const { return m_stage; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // FormCreate's two halves: the settings and the intro, which may fail; the window's size
    // and place, which come whatever happened before.
    void prepareIntro();
    void layoutWindow();
    void closePlayer();

    LauncherServices m_services;
    QString m_stage;
    QSize m_panelSize{385, 177};
};

} // namespace nv::launcher
