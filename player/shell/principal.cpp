#include "player/shell/principal.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/widgets/formcontainer.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/transitions.h"
#include "player/core/booksize.h"
#include "player/screens/chapters.h"
#include "player/core/content.h"
#include "player/movie/flashmovie.h"
#include "player/screens/gallery.h"
#include "player/shell/jukebox.h"
#include "player/core/readingplaces.h"
#include "player/screens/slides.h"
#include "player/shell/studytools.h"
#include "player/viewers/dialogs.h"

#include <QPainter>

#include <cmath>

namespace nv::player {

QImage openingMask()
{
    // Rings that open from the centre, broken by a slow spiral: dark pixels uncover first.
    QImage mask(1280, 1024, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y) {
        uchar *line = mask.scanLine(y);
        for (int x = 0; x < mask.width(); ++x) {
            const double dx = x - 640.0, dy = y - 512.0;
            const double r = std::hypot(dx, dy) / std::hypot(640.0, 512.0);
            const double a = std::atan2(dy, dx) / (2 * M_PI) + 0.5;
            line[x] = uchar(std::clamp(int((r * 0.8 + 0.2 * std::fmod(a + r * 2, 1.0)) * 255), 0, 255));
        }
    }
    return mask;
}

QPoint T_principal::containerPosition(QSize screen)
{
    return QPoint((screen.width() - kBookSize.width()) / 2, (screen.height() - kBookSize.height()) / 2);
}

T_principal::T_principal(Services services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), _contenedor(new TFormContainer(this)),
      screenTimer(new QTimer(QCoreApplication::instance())), m_services(std::move(services)),
      m_commands{state,
                 [this](bool e, int i, int c) { ProgramarPantalla(e, i, c); },
                 [this](const QString &t, const QString &f) { m_services.MostrarTextoHtml(t, f); },
                 [this](const QString &c, const QString &p, bool w) { return m_services.RunProgram(c, p, w); }},
      m_screens{state, m_commands, [this](bool e, int i, int c) { ProgramarPantalla(e, i, c); },
                [this] { m_services.terminate(); }, [this] { return printingNotice.data(); },
                [this] { return searchDialog.data(); }},
      m_color(Qt::red), m_transInicio(std::make_unique<MaskTransition>(2000)),
      m_transEntrada(std::make_unique<BlendTransition>(500)),
      m_transPantalla(std::make_unique<CircleTransition>(800))
{
    setObjectName(QStringLiteral("principal"));
    _contenedor->setObjectName(QStringLiteral("_contenedor"));
    m_transInicio->setMask(openingMask());
    m_transInicio->Zoom = true;
    m_transInicio->SmoothingLevel = 5;
    m_transPantalla->SecondPass = true;
    m_transPantalla->SmoothingLevel = 4;
    connect(m_transInicio.get(), &Transition::AfterTransition, this, &T_principal::TransInicioAfterTransition);
    screenTimer->setSingleShot(false);
    connect(screenTimer, &QTimer::timeout, this, [this] { MostrarPantalla(m_code); });
    FormCreate();
}

T_principal::~T_principal()
{
    FormDestroy();
    delete screenTimer;
}

void T_principal::FormCreate()
{
    setWindowTitle(Application::title());
    state.contentFolder = locateContentFolder();
    // A mistyped DIR or a disc not inserted: say where no book was found, then end, instead of
    // an empty screen with nothing to click.
    if (!paths::directoryExists(state.contentFolder + QStringLiteral("DAT"))) {
        showErrorBox(QStringLiteral(u"No se encuentra ningún libro en la carpeta %1. Compruebe que el disco está "
                                    u"en la unidad o la carpeta indicada en NORVALE.INI.")
                         .arg(displayPath(paths::resolve(state.contentFolder))));
        if (m_services.terminate)
            m_services.terminate();
        return;
    }
    if (m_services.ComprobarSistema)
        m_services.ComprobarSistema(paths::changeFileExt(paths::executablePath(), QStringLiteral(".ini")));
    // The screen as the check left it: a mode change there is not known to the toolkit yet.
    const QSize screen = m_services.screenSize ? m_services.screenSize() : kBookSize;
    resize(screen);
    _contenedor->setGeometry(QRect(containerPosition(screen), kBookSize));
    ProgramarPantalla(true, 1000, 0);
    // Each part opens where the reader left it.
    m_places = new TReadingPlaces(state.contentFolder, TReadingPlaces::defaultFile(state.contentFolder), this);
    m_screens.places = m_places;
    m_screens.prompts = m_services.prompts;
    // The search and the bookmarks, and the places they lead to.
    study = new TStudyTools(state, this,
                            {[this] { return _contenedor->ActiveForm(); }, [this](int code) { ProgramarPantalla(true, 1, code); },
                             [this](const QString &t, const QString &f) {
                                 if (m_services.MostrarTextoHtml)
                                     m_services.MostrarTextoHtml(t, f);
                             },
                             [this] { return mapToGlobal(_contenedor->geometry().topLeft()); }});
    study->prompts = m_services.prompts;
    m_screens.openBookSearch = [this](const QString &text) { study->BuscarEnLibro(text); };
    m_screens.addBookmark = [this](const TBookmark &mark) { study->AnadirMarcador(mark); };
    m_screens.showBookmarks = [this] { study->MostrarMarcadores(); };
    Application::setTitle(readBookTitle(state.contentFolder));
    setWindowTitle(Application::title());
    jukebox = new TJukeBox(this);
    jukebox->setDirectory(state.contentFolder + QStringLiteral("DAT\\MUS\\"));
    jukebox->setIniFile(state.contentFolder + QStringLiteral("DAT\\MUS\\JUKEBOX.INI"));
    jukebox->UseRandom = true;
    // The first screen's movie player starts now, so the intro finds one ready.
    TShockNorvaleFlash::warmUp();
}

void T_principal::FormDestroy()
{
    screenTimer->stop();
    delete jukebox;
    jukebox = nullptr;
}

void T_principal::showWithOpeningTransition()
{
    // The opening transition held the screen timer where the system drew it in one go; the end
    // of the transition arms it again.
    screenTimer->stop();
    showWithTransition(this, *m_transInicio, Qt::black, true);
}

void T_principal::resizeEvent(QResizeEvent *event)
{
    // Centred in the window as it really is (a full-screen window can be told its size late).
    QWidget::resizeEvent(event);
    _contenedor->move(containerPosition(size()));
}

void T_principal::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
}

void T_principal::ProgramarPantalla(bool enable, int interval, int code)
{
    screenTimer->stop();
    screenTimer->setInterval(interval);
    m_code = code & 0xFF; // held as one byte
    if (enable)
        screenTimer->start();
}

void T_principal::TransInicioAfterTransition()
{
    ProgramarPantalla(true, 1000, 0);
}

void T_principal::MostrarPantalla(int code)
{
    screenTimer->stop();
    switch (code) {
    case 0: {
        if (!paths::fileExists(state.contentFolder + QStringLiteral("DAT\\intro.swf"))) {
            ProgramarPantalla(true, 1000, 2);
            return;
        }
        auto *intro = _contenedor->CreateForm<TformEntrada>(m_screens);
        _contenedor->ShowForm(intro, m_transEntrada.get());
        intro->flash->Play();
        m_color = QColor(70, 87, 141);
        update();
        break;
    }
    case 2:
        _contenedor->ShowForm(_contenedor->CreateForm<TformMenu>(m_screens), m_transPantalla.get());
        break;
    case 3: {
        // Filled before the transition, so it shows the chapter's titles.
        auto *chapters = _contenedor->CreateForm<TformOpcion2>(m_screens);
        chapters->AbrirParte(state.partKey);
        double scroll = 0;
        const std::optional<BookHit> hit = study ? study->takePending(&scroll) : std::nullopt;
        const std::optional<TReadingPlaces::Chapter> left =
            m_places ? m_places->chapterPlace(state.partKey) : std::nullopt;
        const bool opened = hit && hit->place.kind == BookPlace::Kind::SubPart
                                ? chapters->AbrirLugar(hit->place.chapter, hit->place.subPart, hit->matched, scroll,
                                                       hit->occurrence)
                                : left && chapters->AbrirLugar(left->chapter, left->subPart, QString(), left->scroll);
        if (!opened)
            chapters->btnOpc[0]->Click();
        _contenedor->ShowForm(chapters, m_transPantalla.get());
        break;
    }
    case 4: {
        auto *slides = _contenedor->CreateForm<TformPowerPoint>(m_screens);
        // The series is open before the screen's transition, so the transition shows its first
        // slide. A count that is not a number goes to the error box; the screen comes, without slides.
        try {
            slides->AbrirPresentacion(state.seriesKey);
        } catch (const Error &e) {
            showErrorBox(e.message());
        }
        _contenedor->ShowForm(slides, m_transPantalla.get());
        break;
    }
    case 5:
        // Without its topic or picture list the gallery cannot be built: the error box, and the
        // current screen stays.
        try {
            auto *gallery = _contenedor->CreateForm<TformGaleria>(m_screens);
            // Come from a search: the gallery lists the term found.
            if (const std::optional<BookHit> hit = study ? study->takePending(nullptr) : std::nullopt;
                hit && hit->place.kind == BookPlace::Kind::Term) {
                gallery->MostrarTermino(hit->place.title);
            }
            _contenedor->ShowForm(gallery, m_transPantalla.get());
        } catch (const Error &e) {
            showErrorBox(e.message());
        }
        break;
    case 6:
        _contenedor->ShowForm(_contenedor->CreateForm<TformSalir>(m_screens), m_transPantalla.get());
        break;
    default:
        // 1 and anything else mean nothing.
        break;
    }
}

} // namespace nv::player
