#include "player/shell/principal.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/widgets/formcontainer.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/transitions.h"
#include "player/shell/bookmarks.h"
#include "player/shell/booksearchdialog.h"
#include "player/shell/chapters.h"
#include "player/shell/content.h"
#include "player/shell/flashmovie.h"
#include "player/shell/gallery.h"
#include "player/shell/jukebox.h"
#include "player/shell/readingplaces.h"
#include "player/shell/slides.h"
#include "player/viewers/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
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
    return QPoint((screen.width() - 800) / 2, (screen.height() - 600) / 2);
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
    m_screens.openBookSearch = [this](const QString &text) { BuscarEnLibro(text); };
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
    const QSize screen = m_services.screenSize ? m_services.screenSize() : QSize(800, 600);
    resize(screen);
    _contenedor->setGeometry(QRect(containerPosition(screen), QSize(800, 600)));
    ProgramarPantalla(true, 1000, 0);
    // Each part opens where the reader left it.
    m_places = new TReadingPlaces(state.contentFolder, TReadingPlaces::defaultFile(state.contentFolder), this);
    m_screens.places = m_places;
    m_bookmarks = std::make_unique<TBookmarks>(TBookmarks::defaultFile(state.contentFolder));
    m_screens.addBookmark = [this](const TBookmark &mark) { AnadirMarcador(mark); };
    m_screens.showBookmarks = [this] { MostrarMarcadores(); };
    editarMarcador = [this](TBookmark &mark) { return EditBookmark(this, mark, QStringLiteral(u"Añadir marcador")); };
    avisar = [](const QString &text) { MostrarMensaje(text); };
    elegirMarcador = [this](TBookmarks &marks) {
        TdlgMarcadores dialog(marks, Application::title(), this);
        return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
    };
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
        const std::optional<BookHit> hit = std::exchange(m_pendingHit, std::nullopt);
        const std::optional<TReadingPlaces::Chapter> left =
            m_places ? m_places->chapterPlace(state.partKey) : std::nullopt;
        const double scroll = std::exchange(m_pendingScroll, 0.0);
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
            if (const std::optional<BookHit> hit = std::exchange(m_pendingHit, std::nullopt);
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

TdlgBuscarLibro *T_principal::BuscarEnLibro(const QString &text)
{
    if (!m_bookSearch) {
        QString index = bookIndexFolder.isEmpty() ? TBookIndex::defaultFolder(state.contentFolder) : bookIndexFolder;
        // A cache that cannot be written (a locked-down account): the index lives for this run.
        if (!QDir().mkpath(QFileInfo(index).absolutePath()) || !QFileInfo(QFileInfo(index).absolutePath()).isWritable())
            index = QDir::tempPath() + QStringLiteral("/nvsuite-NveBook-") + QFileInfo(index).fileName();
        m_bookSearch = new TdlgBuscarLibro(state.contentFolder, index, this);
        connect(m_bookSearch, &TdlgBuscarLibro::abrir, this, [this](const BookHit &hit) { AbrirLugar(hit); });
        // At the book's top left, where every desktop can put it.
        m_bookSearch->move(mapToGlobal(_contenedor->geometry().topLeft()) + QPoint(8, 8));
    }
    m_bookSearch->buscar(text);
    return m_bookSearch;
}

void T_principal::AbrirLugar(const BookHit &hit, double scroll)
{
    switch (hit.place.kind) {
    case BookPlace::Kind::Index:
        if (m_services.MostrarTextoHtml)
            m_services.MostrarTextoHtml(QStringLiteral("Indice General"), state.contentFolder + hit.place.file);
        return;
    case BookPlace::Kind::Term:
        m_pendingHit = hit;
        ProgramarPantalla(true, 1, 5);
        return;
    case BookPlace::Kind::SubPart:
        break;
    }
    auto *chapters = qobject_cast<TformOpcion2 *>(_contenedor->ActiveForm());
    if (chapters && state.partKey == hit.place.part &&
        chapters->AbrirLugar(hit.place.chapter, hit.place.subPart, hit.matched, scroll, hit.occurrence))
        return;
    state.partKey = hit.place.part;
    m_pendingHit = hit;
    m_pendingScroll = scroll;
    ProgramarPantalla(true, 1, 3);
}

void T_principal::AnadirMarcador(const TBookmark &mark)
{
    TBookmark named = mark;
    // The keyboard goes back where it was (the chapter's text) once the question is answered.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const bool named_ = m_bookmarks && editarMarcador && editarMarcador(named);
    if (focus) {
        focus->activateWindow();
        focus->setFocus();
    }
    if (!named_)
        return;
    try {
        m_bookmarks->add(named);
    } catch (const Error &e) {
        showErrorBox(e.message());
    }
}

void T_principal::MostrarMarcadores()
{
    if (!m_bookmarks || !elegirMarcador)
        return;
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const int chosen = elegirMarcador(*m_bookmarks);
    if (focus) {
        focus->activateWindow();
        focus->setFocus();
    }
    if (chosen < 0 || chosen >= m_bookmarks->items().size())
        return;
    const TBookmark &mark = m_bookmarks->items().at(chosen);
    // A book changed since: said, instead of another place opened in its stead.
    const QList<BookPlace> places = BookPlaces(state.contentFolder);
    if (std::none_of(places.cbegin(), places.cend(), [&](const BookPlace &p) {
            return p.kind == BookPlace::Kind::SubPart && p.part == mark.part && p.chapter == mark.chapter &&
                   p.subPart == mark.subPart;
        })) {
        if (avisar)
            avisar(QStringLiteral(u"El marcador «%1» ya no lleva a ninguna parte del libro").arg(mark.title));
        return;
    }
    BookHit hit;
    hit.place.part = mark.part;
    hit.place.chapter = mark.chapter;
    hit.place.subPart = mark.subPart;
    hit.place.title = mark.title;
    AbrirLugar(hit, mark.scroll);
}

} // namespace nv::player
