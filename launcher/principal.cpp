/*
 * Takes a disc's launcher from its INI to its content: an optional intro, the requirement checks,
 * then one command or a menu. FormCreate opens the intro, sizes the window and queues
 * startMessage, which waits for the window's blend and then plays the video or goes straight on to
 * the checks. A playing video ends through tiempoTimer or fondoClick; both stop the timer and
 * close the player before CheckRequirements, which leads to StartRun. Starting programs, showing
 * the menu and ending the launcher go through LauncherServices, while m_stage records how far the
 * sequence has come.
 */
#include "launcher/principal.h"

#include "common/platform/eventwait.h"
#include "common/widgets/placement.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/inifile.h"
#include "common/platform/launch.h"
#include "common/widgets/mediaerror.h"
#include "common/platform/paths.h"
#include "common/platform/probes.h"
#include "common/platform/registry.h"
#include "common/text/words.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/transitions.h"
#include "launcher/core/colors.h"
#include "launcher/menu.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>


#include <array>
#include <memory>

namespace nv::launcher {
namespace {

// How long the player may take to open a video before it counts as one it cannot open.
constexpr int kOpenTimeoutMs = 15000;

// Later code joins names to the folder by plain concatenation, so it must end in a separator:
// "D:\disc" becomes "D:\disc\", while "D:/disc/" stays as it is.
QString withBackslash(const QString &folder)
{
    return folder.endsWith(u'\\') || folder.endsWith(u'/') ? folder : folder + u'\\';
}

} // namespace

QString launcherIni()
{
    return paths::changeFileExt(paths::executablePath(), QStringLiteral(".ini"));
}

LauncherSettings ReadSettings(const QString &iniFile)
{
    LauncherSettings s;
    const IniFile ini(iniFile);
    const QString nv = QStringLiteral("NVCHECK");
    s.titulo = ini.readString(nv, QStringLiteral("titulo"), QString());
    s.run = ini.readString(nv, QStringLiteral("RUN"), QString());
    s.intro = ini.readString(nv, QStringLiteral("intro"), QString());
    s.mensaje = ini.readString(nv, QStringLiteral("mensaje"), QString());
    s.completa = ini.readBool(nv, QStringLiteral("completa"), false);
    // The default is a colour name, not a colour, so a missing key takes the same conversion as a
    // written one.
    s.colorFondo = StringToColor(ini.readString(nv, QStringLiteral("ColorFondo"), QStringLiteral("clBlack")));
    s.colorLetra = StringToColor(ini.readString(nv, QStringLiteral("ColorLetra"), QStringLiteral("clWhite")));
    // memoria, resolucion, colores and the requirement keys that change nothing here.
    LeerRequerimientos(iniFile, s.requirements);
    s.indeo5 = ini.readString(QStringLiteral("VIDEO"), QStringLiteral("Indeo5"), QString());
    s.flashVersion = ini.readFloat(QStringLiteral("FLASH"), QStringLiteral("Version"), 0);
    s.flashPath = ini.readString(QStringLiteral("FLASH"), QStringLiteral("PATH"), QString());
    for (const char *key : {"Sonido", "CD-ROM", "Video"})
        ini.readBool(QStringLiteral("TESTS"), QString::fromLatin1(key), false);
    s.activar = ini.readBool(QStringLiteral("MULTIPLES_RUN"), QStringLiteral("Activar"), false);
    return s;
}

// codecFolder is used as a bare prefix and must bring its own trailing separator. False means
// either that System.ini already has an entry or that the file is not in the system folder after
// the copy.
bool InstallIndeoCodec(const QString &codecFolder)
{
    IniFile system(QStringLiteral("System.ini"));
    const QString drivers = QStringLiteral("drivers32");
    if (!system.readString(drivers, QStringLiteral("VIDC.IV50"), QString()).isEmpty())
        return false;
    // A new user's Windows folder has no system folder yet. The entry follows the copy, so that
    // a copy that failed is tried again at the next start.
    paths::makeDirectories(paths::systemDirectory());
    const QString installed = DirectorioSistemaBarra() + QStringLiteral("ir50_32.dll");
    paths::copyFile(codecFolder + QStringLiteral("ir50_32.dll"), installed, true);
    // The test is for the file, not for the copy's result, so a codec that was already there also
    // gets its entry.
    if (!paths::fileExists(installed))
        return false;
    system.writeString(drivers, QStringLiteral("VIDC.IV50"), QStringLiteral("ir50_32.dll"));
    return true;
}

// For "web\index.htm,max" the target is "WEB\INDEX.HTM"; the second word makes the count 2, so the
// browser gets 3 instead of 5. What the second word says does not matter, only that it is there.
void StartCommand(const QString &command, const QString &appFolder, const LauncherServices &services)
{
    const QString target = NthWord(1, command, CharSet{','}).toUpper();
    const QString path = appFolder + target;
    // The upper-casing above lets this one test cover .htm, .HTM and .html alike.
    if (target.contains(QStringLiteral(".HTM"))) {
        const bool maximised = CountWords(command, CharSet{','}) >= 2;
        OpenWithBrowser(*services.registry, path, maximised ? 3 : 5);
    } else if (!target.isEmpty()) {
        services.start(path);
    }
}

LauncherServices LauncherServices::system()
{
    LauncherServices s;
    s.executable = paths::executablePath();
    // An installed launcher without an INI of its own runs the installed sample disc, as if it
    // lay at the disc's root (which links to the programs).
    if (!paths::fileExists(paths::changeFileExt(s.executable, QStringLiteral(".ini")))) {
        const QString disc = paths::installedDataFolder(QStringLiteral("disc"));
        // Only the path changes; the program goes on running from where it is. AppFolder and the
        // INI's path are both derived from this string later, so they move to the disc together.
        if (!disc.isEmpty())
            s.executable = disc + paths::extractFileName(s.executable);
    }
    s.registry = systemRegistry();
    s.start = [](const QString &commandLine) { return RunProgram(commandLine, QString(), false); };
    s.runAndWait = [](const QString &commandLine) {
        TExecFile exec;
        exec.CommandLine = commandLine;
        exec.Wait = true;
        exec.Execute();
    };
    // The menu keeps a reference to the owner's services, not a copy. That holds because the menu
    // is a local object that ends before the owner does.
    s.showMenu = [](Tprincipal &owner) {
        TFrmMenu menu(owner.AppFolder, owner.services());
        menu.Execute();
    };
    // The requirement checks and the exit timer thus end the launcher by the same function.
    s.terminate = s.requirements.terminate;
    return s;
}

// media and video stay null until prepareIntro finds a video intro, so the other methods test them
// before use. The widgets and timers are children of the window, and Qt deletes them with it.
Tprincipal::Tprincipal(LauncherServices services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), fondo(new TNVPanel(this)), media(nullptr),
      video(nullptr), tiempo(new QTimer(this)), tiemposalir(new QTimer(this)),
      FormTransitions(new BlendTransition(1600, this)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("principal"));
    fondo->setObjectName(QStringLiteral("fondo"));
    fondo->BevelOuter = bvNone;
    fondo->BevelInner = bvNone;
    fondo->Frame = false;
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    fondo->setFont(arial);
    fondo->setGeometry(QRect(QPoint(0, 0), m_panelSize));
    // The panel has no click signal connected here; its mouse events, and later the video's, reach
    // fondoClick through eventFilter.
    fondo->installEventFilter(this);
    // The intro ends by a key too (Esc, Space or Return), as by a click.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, &Tprincipal::fondoClick);
    resize(m_panelSize);
    tiempo->setObjectName(QStringLiteral("tiempo"));
    tiempo->setInterval(200);
    tiempo->setSingleShot(false);
    tiemposalir->setObjectName(QStringLiteral("tiemposalir"));
    // The launcher stays for ten seconds after the command was started, then tiemposalirTimer ends
    // it.
    tiemposalir->setInterval(10000);
    connect(tiempo, &QTimer::timeout, this, &Tprincipal::tiempoTimer);
    connect(tiemposalir, &QTimer::timeout, this, &Tprincipal::tiemposalirTimer);
    m_stage = QStringLiteral("created");
}

Tprincipal::~Tprincipal()
{
    // FormDestroy: the player is closed.
    closePlayer();
}

// The path comes from the services and not from launcherIni(), since system() may have pointed the
// executable at the sample disc. The launcher:: prefix is needed because this method hides the
// free function of the same name.
void Tprincipal::ReadSettings()
{
    Settings = launcher::ReadSettings(paths::changeFileExt(m_services.executable, QStringLiteral(".ini")));
}

void Tprincipal::FormCreate()
{
    // A step that fails stops the sequence; the window still shows where it belongs.
    try {
        prepareIntro();
    } catch (const Error &) {
        layoutWindow();
        // Thrown on to the caller, and past the queued call below, so after a failure neither the
        // intro nor the checks begin.
        throw;
    }
    layoutWindow();
    m_stage = QStringLiteral("intro");
    // The start message: handled once the window is shown and the event loop runs.
    QMetaObject::invokeMethod(this, &Tprincipal::startMessage, Qt::QueuedConnection);
}

// The steps build on each other: the folder locates the INI, the INI gives the title, colours and
// codec, and the codec is installed before a player opens the intro. An empty intro opens nothing
// and leaves the panel at its first size, 385 by 177.
void Tprincipal::prepareIntro()
{
    AppFolder = withBackslash(paths::extractFilePath(m_services.executable));
    ReadSettings();
    Application::setTitle(Settings.titulo);
    setWindowTitle(Settings.titulo);
    fondo->InteriorColor = Settings.colorFondo;
    fondo->FontColor = Settings.colorLetra;
    // The INI value is a folder below the disc and needs its own trailing backslash: "CODEC\"
    // leads to D:\CODEC\ir50_32.dll on a disc at D:\.
    if (!Settings.indeo5.isEmpty())
        InstallIndeoCodec(AppFolder + Settings.indeo5);

    const QString intro = NthWord(1, Settings.intro, CharSet{','}).toUpper();
    if (!intro.isEmpty()) {
        const QString file = AppFolder + intro;
        const QString native = paths::resolve(file);
        if (!QFileInfo(native).isFile())
            throw Error(QStringLiteral(u"No se puede abrir el archivo %1").arg(displayPath(file)));
        if (intro.contains(QStringLiteral(".AVI"))) {
            VideoIntro = true;
            media = new QMediaPlayer(this);
            video = new QVideoWidget(fondo);
            video->setObjectName(QStringLiteral("media"));
            video->installEventFilter(this);
            video->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            media->setVideoOutput(video);
            media->setSource(QUrl::fromLocalFile(native));
            // Opening the player: its state is known before the layout, as the steps need.
            EventWait wait;
            // Connected before the status is looked at, so a change between the two is not missed.
            // The lambda holds wait by reference, hence wait's own context object as the receiver.
            connect(media, &QMediaPlayer::mediaStatusChanged, wait.context(), [&wait](QMediaPlayer::MediaStatus s) {
                if (s != QMediaPlayer::LoadingMedia && s != QMediaPlayer::NoMedia)
                    wait.end();
            });
            // setSource may already have settled the status; waiting then would only run into the
            // timeout, since no further change need come.
            if (media->mediaStatus() == QMediaPlayer::LoadingMedia || media->mediaStatus() == QMediaPlayer::NoMedia)
                wait.run(kOpenTimeoutMs);
            // A player still loading after the 15 seconds counts as failed too. It may report no
            // error of its own, and the message then says "formato desconocido".
            if (media->mediaStatus() == QMediaPlayer::InvalidMedia || media->error() != QMediaPlayer::NoError ||
                media->mediaStatus() == QMediaPlayer::LoadingMedia)
                throw Error(QStringLiteral(u"No se puede abrir el archivo %1: %2")
                                .arg(displayPath(file), media->error() == QMediaPlayer::NoError
                                                            ? QStringLiteral("formato desconocido")
                                                            : mediaErrorText(media->error())));
            // The video's own size: from the file's metadata, else its video stream's, else (Motion
            // JPEG says it nowhere) its first frame, when that arrives.
            QSize size = media->metaData().value(QMediaMetaData::Resolution).toSize();
            // The first track with a usable size wins; once size is filled, the later tracks are
            // passed over.
            for (const QMediaMetaData &track : media->videoTracks())
                if (size.isEmpty())
                    size = track.value(QMediaMetaData::Resolution).toSize();
            if (size.isValid() && !size.isEmpty()) {
                m_panelSize = size;
            } else {
                // The lambda needs the connection's handle to end it, but the handle exists only
                // after connect returns, so both share it. Frames without a size leave the
                // connection in place; the first usable one sets the panel size, lays the window
                // out again and disconnects.
                auto once = std::make_shared<QMetaObject::Connection>();
                *once = connect(video->videoSink(), &QVideoSink::videoFrameChanged, this, [this, once](const QVideoFrame &frame) {
                    if (!frame.isValid() || frame.size().isEmpty())
                        return;
                    disconnect(*once);
                    m_panelSize = frame.size();
                    layoutWindow();
                });
            }
        } else {
            VideoIntro = false;
            QPixmap picture(native);
            if (picture.isNull())
                throw Error(QStringLiteral(u"No se puede abrir el archivo %1").arg(displayPath(file)));
            fondo->setBackground(picture);
            m_panelSize = picture.size();
        }
    }
}

// May run more than once: after prepareIntro, after its failure, and again when a first frame
// brings the video's size. It therefore works only from Settings and m_panelSize and sets each
// position afresh.
void Tprincipal::layoutWindow()
{
    fondo->resize(m_panelSize);
    if (video)
        video->setGeometry(fondo->rect());

    if (Settings.completa) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Settings.colorFondo);
        setPalette(pal);
        setAutoFillBackground(true);
        const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().size()
                                                               : QSize(800, 600);
        resize(screen);
        // On a 1920 by 1080 screen a 640 by 480 panel goes to (640, 300). A panel larger than the
        // screen gets negative offsets and is cut equally on both sides.
        fondo->move((screen.width() - m_panelSize.width()) / 2, (screen.height() - m_panelSize.height()) / 2);
    } else {
        fondo->move(0, 0);
        resize(m_panelSize);
        centreOnScreen(this);
    }
    fondo->Caption = Settings.mensaje;
    fondo->update();
}

void Tprincipal::showIntro()
{
    showWithTransition(this, *FormTransitions, Qt::black, Settings.completa);
}

void Tprincipal::startMessage()
{
    // Handled once the window is on screen: after its blend.
    if (FormTransitions->isRunning()) {
        // Queued: the menu's modal loop must not run inside the blend's last animation step,
        // where no animation (the menu's own blend) would advance.
        connect(FormTransitions, &Transition::AfterTransition, this, &Tprincipal::startMessage,
                Qt::ConnectionType(Qt::SingleShotConnection | Qt::QueuedConnection));
        // The queued call enters this method again once the blend is over; being single-shot, the
        // connection does not start the sequence a second time.
        return;
    }
    if (VideoIntro && media) {
        tiempo->start();
        media->play();
        return;
    }
    // A picture, or no intro at all, has no end to wait for, so the checks follow at once.
    CheckRequirements();
}

void Tprincipal::tiempoTimer()
{
    // Stopped first and restarted only while the video still plays. The checks and the menu can
    // turn the event loop for a long time, and a running timer would fire into them.
    tiempo->stop();
    if (media && media->mediaStatus() == QMediaPlayer::InvalidMedia) {
        // The player could not go on with the file: the sequence stops, as for a file it cannot open.
        closePlayer();
        m_stage = QStringLiteral("stopped");
        showErrorBox(QStringLiteral(u"No se puede reproducir el archivo %1").arg(media->source().toLocalFile()));
        return;
    }
    const QMediaPlayer::PlaybackState state = media ? media->playbackState() : QMediaPlayer::StoppedState;
    // A paused player counts as finished, as nothing here would resume it.
    if (state == QMediaPlayer::StoppedState || state == QMediaPlayer::PausedState) {
        closePlayer();
        CheckRequirements();
        return;
    }
    tiempo->start();
}

// Works only while a video plays. After closePlayer the state is no longer playing, so a second
// click or key cannot run the checks again.
void Tprincipal::fondoClick()
{
    if (!media || media->playbackState() != QMediaPlayer::PlayingState)
        return;
    // Without this the next tick would find the player stopped and start the checks a second time.
    tiempo->stop();
    closePlayer();
    CheckRequirements();
}

bool Tprincipal::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == fondo || watched == video) && event->type() == QEvent::MouseButtonRelease)
        fondoClick();
    // The click is not consumed: the widget still receives the event.
    return QWidget::eventFilter(watched, event);
}

// May be called repeatedly, as the destructor does after an intro has ended. The player and its
// display are kept, so media stays non-null and reports a stopped state.
void Tprincipal::closePlayer()
{
    if (media) {
        media->stop();
        media->setSource(QUrl());
    }
    // The video's surface would go on covering the panel's colour and message.
    if (video)
        video->hide();
}

void Tprincipal::CheckRequirements()
{
    m_stage = QStringLiteral("checks");
    const bool goOn = ComprobarRequerimientosLanzador(Settings.requirements, Settings.flashVersion,
                                                      m_services.requirements, [this] {
                                                          // flashPath is joined as it stands, so it has to end
                                                          // in a backslash: "FLASH\" gives FLASH\FLASH.EXE
                                                          // below the disc.
                                                          m_services.runAndWait(AppFolder + Settings.flashPath +
                                                                                QStringLiteral("FLASH.EXE"));
                                                      });
    if (!goOn) {
        m_stage = QStringLiteral("ended");
        return;
    }
    StartRun();
}

void Tprincipal::StartRun()
{
    fondo->Caption = Settings.mensaje;
    fondo->update();
    if (Settings.activar) {
        // Set before the call because the menu is modal and showMenu returns only when it closes.
        // The exit timer is not started on this branch.
        m_stage = QStringLiteral("menu");
        m_services.showMenu(*this);
        return;
    }
    StartCommand(Settings.run, AppFolder, m_services);
    m_stage = QStringLiteral("launched");
    tiemposalir->start();
}

void Tprincipal::tiemposalirTimer()
{
    // The timer repeats, and terminate may be a replacement that returns, so it is stopped before
    // the call.
    tiemposalir->stop();
    m_stage = QStringLiteral("ended");
    m_services.terminate();
}

} // namespace nv::launcher
