/*
 * Runs the editor's start-up windows and checks: the splash, the about box, the printing notice,
 * the test for the web engine's helper program and the fallback fonts. The splash moves from
 * FormCreate, which picks video or picture, through the blend begun in showEvent to the timer that
 * Transition1AfterTransition starts; the timer, a click or a key elsewhere ends it, and ShowSplash
 * waits for that end. In the about box the HTML view and a separate scroll bar keep each other in
 * step, and link clicks are either left to the view or sent to the desktop. The remaining
 * functions stand alone.
 */
#include "poster/core/gui/startup.h"

#include "poster/core/gui/navy.h"
#include "common/platform/eventwait.h"
#include "common/platform/version.h"
#include "common/widgets/placement.h"

#include "common/html/htmlview.h"
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/launch.h"
#include "common/platform/paths.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/transitions.h"
#include "poster/core/globals.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QLibraryInfo>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace nv::poster {

namespace {

} // namespace

// --- splash --------------------------------------------------------------------------------------

TfrmSplash::TfrmSplash(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), fondo(new TNVPanel(this)),
      tiempo(new QTimer(this)), m_transition(std::make_unique<BlendTransition>(1000))
{
    setObjectName(QStringLiteral("frmSplash"));
    resize(333, 225);
    fondo->setObjectName(QStringLiteral("fondo"));
    fondo->installEventFilter(this);
    tiempo->setObjectName(QStringLiteral("tiempo"));
    connect(tiempo, &QTimer::timeout, this, &TfrmSplash::tiempoTimer);
    connect(m_transition.get(), &Transition::AfterTransition, this, &TfrmSplash::Transition1AfterTransition);
    FormCreate();
    // The author's first click or key anywhere in the editor ends it, and still does its work.
    qApp->installEventFilter(this);
}

// Defined here because the header only forward-declares BlendTransition, and the unique_ptr needs
// the complete type to delete it.
TfrmSplash::~TfrmSplash() = default;

// Chooses between video and picture and sets the timer's interval to suit, but does not start it;
// that waits for the end of the blend. It runs inside the constructor, so an Error thrown here
// means the splash is never built.
void TfrmSplash::FormCreate()
{
    const QString avi = paths::resolve(AppPath() + QStringLiteral("DAT\\SPLASH.AVI"));
    if (QFileInfo(avi).isFile()) {
        m_videoFile = avi;
        video = new QMediaPlayer(this);
        videoSurface = new QVideoWidget(fondo);
        videoSurface->installEventFilter(this);
        video->setVideoOutput(videoSurface);
        connect(video, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            // The window takes the video's size once it is known.
            if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) {
                const QSize size = video->metaData().value(QMediaMetaData::Resolution).toSize();
                if (size.isValid() && size != this->size()) {
                    resize(size);
                    centreOnScreen(this);
                }
            }
        });
        // The source is set after the output and the status handler are in place, so the handler
        // is there when the loaded status arrives.
        video->setSource(QUrl::fromLocalFile(avi));
        // With a video the timer is a poll: each half second tiempoTimer looks whether playback
        // has ended. With a picture the interval is the whole display time, 5000 ms, and the first
        // tick closes.
        tiempo->setInterval(500);
        video->play();
    } else {
        tiempo->setInterval(5000);
        const QString jpg = AppPath() + QStringLiteral("DAT\\SPLASH.JPG");
        QImageReader reader(paths::resolve(jpg), "jpeg");
        const QImage picture = reader.read();
        if (picture.isNull())
            throw Error(QStringLiteral(u"No se puede cargar la imagen %1: %2").arg(jpg, spanishErrorText(reader.errorString())));
        resize(picture.size());
        fondo->setBackground(QPixmap::fromImage(picture));
    }
    fondo->setGeometry(rect());
    if (videoSurface)
        videoSurface->setGeometry(fondo->rect());
    centreOnScreen(this);
}

// Starts the blend on the first show only; m_shown keeps a later show event from running it again.
// The children are laid out before grabImage, since the grabbed picture of the window is what the
// blend ends on, starting from plain black of the same size.
void TfrmSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    fondo->setGeometry(rect());
    if (videoSurface)
        videoSurface->setGeometry(fondo->rect());
    QImage before(size(), QImage::Format_ARGB32_Premultiplied);
    before.fill(Qt::black);
    m_transition->run(this, rect(), before, grabImage(this));
}

void TfrmSplash::Transition1AfterTransition()
{
    tiempo->start();
}

// The timer repeats, so returning while the video plays just means another look at the next tick.
// A video that could not play is not in PlayingState either, so it closes at the first tick, half
// a second after the blend.
void TfrmSplash::tiempoTimer()
{
    if (hasVideo() && video->playbackState() == QMediaPlayer::PlayingState)
        return;
    closePlayer();
    tiempo->stop();
    accept();
}

// The player exists only when the AVI was found, hence the null check.
void TfrmSplash::closePlayer()
{
    if (video)
        video->stop();
}

void TfrmSplash::FormClick()
{
    closePlayer();
    tiempo->stop();
    accept();
}

void TfrmSplash::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FormClick();
}

// Sees the events of the whole application, since the constructor installs it on qApp. It acts on
// presses only, and only while the splash is visible, so once accept has hidden the window further
// clicks and keys pass through untouched.
bool TfrmSplash::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
    if (!press || !isVisible())
        return QDialog::eventFilter(watched, event);
    // Qt also delivers presses to objects that are not widgets, such as the native QWindow. For
    // those the cast gives null and the event is let through, to be judged when it reaches a
    // widget.
    const auto *widget = qobject_cast<QWidget *>(watched);
    const bool onSplash = widget && widget->window() == this;
    if (onSplash && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Returning true ends the event here, so mousePressEvent does not close the splash a
        // second time. On the splash only the left button counts; elsewhere any button or key
        // does.
        FormClick();
        return true;
    }
    if (!onSplash && widget) {
        // Elsewhere: the splash goes, and the click or key goes on to where it was meant.
        FormClick();
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

// Blocks the caller until the dialog emits finished, which accept does, while events go on being
// handled. The splash is a local object, so it must not go out of scope earlier. The constructor
// throws before show, so after a loading error only the error box appears.
void ShowSplash(QWidget *parent)
{
    try {
        // Not modal: the editor under it takes the author's first click or key (which closes it).
        TfrmSplash splash(parent);
        EventWait wait;
        wait.endOn(&splash, &QDialog::finished);
        splash.show();
        wait.run();
    } catch (const Error &e) {
        showErrorBox(e.message());
    }
}

// --- about ---------------------------------------------------------------------------------------

TfrmAcercaDe::TfrmAcercaDe(QWidget *parent)
    : QDialog(parent), Imagen(new QLabel(this)), htmTexto(new html::THtmlView),
      scroll(new QScrollBar(Qt::Vertical)), btnFinalizar(new QPushButton(QStringLiteral("Aceptar"), this))
{
    setObjectName(QStringLiteral("frmAcercaDe"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(631, 462);
    Imagen->setObjectName(QStringLiteral("Imagen"));
    htmTexto->setObjectName(QStringLiteral("htmTexto"));
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setSingleStep(20);
    scroll->setPageStep(50);
    scroll->setRange(0, 100);
    htmTexto->setDefaultBackground(Qt::white);
    htmTexto->setDefaultFont(QStringLiteral("Arial"), 11);
    htmTexto->setMouseSelection(false);
    htmTexto->setShowScrollBars(false);

    auto *sheet = new QWidget(this);
    auto *sheetLayout = new QVBoxLayout(sheet);
    auto *title = new QLabel(QStringLiteral(u"Ficha técnica"), sheet);
    title->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; padding: 4px; font: bold 12px Arial; }").arg(cssColor(kNavy)));
    auto *viewRow = new QHBoxLayout;
    viewRow->setSpacing(0);
    viewRow->addWidget(htmTexto, 1);
    viewRow->addWidget(scroll);
    sheetLayout->addWidget(title);
    sheetLayout->addLayout(viewRow, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(Imagen, 0, Qt::AlignTop);
    row->addWidget(sheet, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    auto *bottom = new QHBoxLayout;
    auto *version = new QLabel(QStringLiteral(u"Versión %1").arg(programVersion()), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    bottom->addWidget(version);
    bottom->addStretch(1);
    bottom->addWidget(btnFinalizar);
    layout->addLayout(bottom);
    btnFinalizar->setFixedSize(80, 27);

    // Kept as a replaceable function so that link handling can be tried without starting a
    // program.
    shellOpen = [](const QString &file) { return ShellOpen(file); };
    connect(btnFinalizar, &QPushButton::clicked, this, &QDialog::accept);
    connect(scroll, &QScrollBar::valueChanged, this, &TfrmAcercaDe::scrollChange);
    // The bar's range is read only when loading reaches 100 percent, because until then the height
    // of the page is not settled.
    connect(htmTexto, &html::THtmlView::progress, this, [this](int percent) {
        if (percent < 100)
            return;
        // Without the blocker, setMaximum and setValue could emit valueChanged, and scrollChange
        // would push the position back into the view it has just come from. The scrolled handler
        // below needs it for the same reason.
        const QSignalBlocker block(scroll);
        scroll->setMaximum(htmTexto->VScrollBarRange());
        scroll->setValue(htmTexto->VScrollBarPosition());
    });
    connect(htmTexto, &html::THtmlView::scrolled, this, [this](int pos, int max) {
        const QSignalBlocker block(scroll);
        scroll->setMaximum(max);
        scroll->setValue(pos);
    });
    htmTexto->onHotSpotClick = [this](const QString &, const QString &url) { return htmTextoHotSpotClick(url); };
    FormCreate();
}

// The picture is optional here, unlike the splash's: if about.bmp does not load, the label stays
// empty and the box still opens.
void TfrmAcercaDe::FormCreate()
{
    setWindowTitle(LeerCadenaIni(AppPath() + QStringLiteral("dat\\mu.nvi"), QStringLiteral("GENERAL"),
                                 QStringLiteral("Nombre")));
    QPixmap picture;
    if (picture.load(paths::resolve(AppPath() + QStringLiteral("dat\\about.bmp")))) {
        Imagen->setPixmap(picture);
        Imagen->setFixedSize(picture.size());
    }
}

void TfrmAcercaDe::scrollChange(int position)
{
    htmTexto->setVScrollBarPosition(position);
}

// Returns false to let the view follow the link and true when it is dealt with here. The part
// after '#' is cut first, so "ficha.htm#dosis" is judged as "ficha.htm" and stays in the view,
// while "otros/guia.pdf" is reduced to "guia.pdf" and opened from DAT\. The extension must be
// exactly ".HTM" in either case; ".html" goes to the desktop.
bool TfrmAcercaDe::htmTextoHotSpotClick(const QString &url)
{
    const QString target = url.section(u'#', 0, 0);
    if (paths::extractFileExt(target).toUpper() == u".HTM")
        return false; // the view follows it
    // Other files open from DAT\ with the desktop's program; a name never leaves that folder.
    const QString name = paths::extractFileName(target);
    if (!name.isEmpty() && name != u".." && shellOpen && !shellOpen(AppPath() + QStringLiteral("DAT\\") + name)) {
        // The extension without its dot, "PDF" for "guia.pdf"; a name with no extension makes the
        // message end in "archivos de este tipo".
        const QString type = paths::extractFileExt(name).mid(1).toUpper();
        showErrorBox(QStringLiteral(u"No se puede abrir %1: no hay ningún programa instalado para abrir archivos %2.")
                         .arg(name, type.isEmpty() ? QStringLiteral("de este tipo") : type));
    }
    return true;
}

void ShowAbout(const QString &file, QWidget *parent)
{
    TfrmAcercaDe box(parent);
    box.htmTexto->LoadFromFile(file);
    // geometry() is in screen coordinates only for a top-level window, so the parent should be
    // one. The box has a fixed size, so its centre is already known before it is shown.
    if (parent)
        box.move(parent->geometry().center() - box.rect().center());
    box.exec();
}

// --- printing notice -----------------------------------------------------------------------------

TfrmImprimiendo::TfrmImprimiendo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), texto(new QLabel(QStringLiteral("Imprimiendo..."), this))
{
    setObjectName(QStringLiteral("frmImprimiendo"));
    setWindowTitle(QStringLiteral("Muralis"));
    // Not modal, so the caller can show it and carry on with the printing; it has no button and
    // does not close itself, which leaves hiding it to the caller.
    setModal(false);
    setFixedSize(261, 61);
    auto *panel = new QWidget(this);
    panel->setGeometry(rect());
    panel->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(kNavy)));
    auto *caption = new QLabel(QStringLiteral("Muralis"), panel);
    caption->setStyleSheet(QStringLiteral("color: rgb(190,205,235); font: bold 10px Tahoma;"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    texto->setFont(f);
    texto->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    texto->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 2, 6, 6);
    layout->addWidget(caption);
    layout->addWidget(texto, 1);
    texto->setParent(panel);
    centreOnScreen(this);
}

// --- the editing component -------------------------------------------------------------------

bool EditingComponentAvailable()
{
    // The web engine runs its pages in a helper program; without it nothing can be edited.
    const QString helper = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // When the variable is set its path alone decides, with no fallback to Qt's own folder,
    // because the web engine too takes its helper from there. An empty value counts as unset.
    if (!helper.isEmpty())
        return QFileInfo(helper).isExecutable();
    return QFileInfo(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess"))
        .isExecutable();
}

void ProvideDesignedFonts()
{
    // The initialiser of a local static runs on the first call only, which is what limits this to
    // once per run. The font database needs the application object, so call it after that is
    // created. A font file that fails to load is passed over, leaving Qt to substitute another
    // font.
    static const bool done = [] {
        if (!QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive))
            for (const char *file : {"tahoma.ttf", "tahomabd.ttf"})
                QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file));
        return true;
    }();
    (void)done;
}

} // namespace nv::poster
