/*
 * Shows one series of slide pictures through a window of three thumbnails, and prints the current
 * slide or a range of the series. AbrirPresentacion sets the folder, the slide count and the first
 * number; MostrarMiniaturas then tags the thumbnails with their places, and btn01Click turns a tag
 * into a slide number, shows that slide and keeps it as the selection. The arrows change only the
 * first number or the selection and then repeat those two steps in that order, because the click
 * reads the tags that the refill has just written.
 */
#include "player/screens/slides.h"


#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/inifile.h"
#include "common/platform/launch.h"
#include "common/html/printing.h"
#include "common/platform/paths.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/transitions.h"
#include "player/core/booksize.h"
#include "player/movie/flashmovie.h"
#include "player/viewers/dialogs.h"
#include "player/core/readingplaces.h"

#include <QShortcut>
#include <QCoreApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QPrinter>
#include <QPushButton>

namespace nv::player {
namespace {

// This dynamic property holds a thumbnail's place, 1 to 3, or 0 when the place has no picture.
// MostrarMiniaturas keeps it up to date and tag() reads it.
const char *const kTag = "tag";
// One index serves a thumbnail here and its mark in kShapes, so the two tables must keep the same
// order. The first thumbnail ends at 89 + 83 = 172 and its mark starts ten pixels lower, at 182.
constexpr QRect kThumbs[3] = {{32, 89, 110, 83}, {32, 224, 110, 82}, {32, 358, 110, 82}};
constexpr QPoint kShapes[3] = {{37, 182}, {37, 317}, {37, 450}};

// An arrow on the transparent magenta of picture buttons.
QPixmap arrow(QSize size, bool up)
{
    QPixmap pic(size);
    pic.fill(QColor(255, 0, 255));
    QPainter p(&pic);
    // Smoothed edges would blend with the magenta, and the blended pixels would no longer match
    // the transparent colour and would show as a pink rim.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(40, 90, 160));
    const int w = size.width(), h = size.height();
    // The margin of three or four pixels leaves room for the pen, which is two wide. At 41 by 32
    // the arrow up has its tip at (20, 3) and its base from (3, 28) to (37, 28).
    p.drawPolygon(up ? QPolygon({QPoint(w / 2, 3), QPoint(w - 4, h - 4), QPoint(3, h - 4)})
                     : QPolygon({QPoint(3, 3), QPoint(w - 4, 3), QPoint(w / 2, h - 4)}));
    return pic;
}

} // namespace

// The class declares _fondo before the widgets that take it as parent, and members are built in
// the order of declaration. Moving it lower in the header would hand them a pointer that is not
// set yet.
TformPowerPoint::TformPowerPoint(QWidget *parent, ScreenContext &ctx)
    : QWidget(parent), _fondo(new TNVPanel(this)), imgDIapo(new QLabel(_fondo)), btnArriba(new TNVButton(_fondo)),
      btnAbajo(new TNVButton(_fondo)), btnImprimir(new QPushButton(QStringLiteral("Imprimir"), _fondo)),
      btnVolver(new QPushButton(QStringLiteral("Volver"), _fondo)), flash(new TShockNorvaleFlash(_fondo)),
      transAlfa(new BlendTransition(500, this)), m_ctx(ctx)
{
    // Without prompts in the context, the default given in the header stays.
    if (ctx.prompts)
        prompts = ctx.prompts;
    setObjectName(QStringLiteral("formPowerPoint"));
    setAccessibleName(QStringLiteral("Diapositivas")); // the screen, as a screen reader announces it
    _fondo->setObjectName(QStringLiteral("_fondo"));
    _fondo->BevelOuter = bvNone;
    _fondo->InteriorColor = QColor(30, 34, 48);
    imgDIapo->setObjectName(QStringLiteral("imgDIapo"));
    imgDIapo->setGeometry(173, 30, 628, 470);
    imgDIapo->setScaledContents(true);
    for (int i = 0; i < 3; ++i) {
        auto *thumb = new QLabel(_fondo);
        thumb->setObjectName(QStringLiteral("btn%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        thumb->setGeometry(kThumbs[i]);
        thumb->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        thumb->setCursor(Qt::PointingHandCursor);
        thumb->setProperty(kTag, 0);
        // A QLabel has no clicked signal, so eventFilter watches for the mouse instead.
        thumb->installEventFilter(this);
        btn[size_t(i)] = thumb;
        auto *shape = new QFrame(_fondo);
        shape->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
        shape->setGeometry(QRect(kShapes[i], QSize(99, 4)));
        // A child widget does not paint its Window colour unless told to, and the mark would stay
        // invisible.
        shape->setAutoFillBackground(true);
        QPalette pal = shape->palette();
        pal.setColor(QPalette::Window, QColor(240, 190, 40));
        shape->setPalette(pal);
        shape->hide();
        Shape[size_t(i)] = shape;
    }
    btnArriba->setObjectName(QStringLiteral("btnArriba"));
    // Pictures without text: named by what they do.
    btnArriba->setAccessibleName(QStringLiteral("Diapositivas anteriores"));
    btnAbajo->setAccessibleName(QStringLiteral("Diapositivas siguientes"));
    btnArriba->setGeometry(70, 39, 41, 32);
    btnArriba->setOptions(TNVButton::boIconOnly | TNVButton::boTransparentBitmaps | TNVButton::boPushedEffect);
    btnArriba->setBitmap(arrow(QSize(41, 32), true));
    btnAbajo->setObjectName(QStringLiteral("btnAbajo"));
    btnAbajo->setGeometry(69, 459, 43, 32);
    btnAbajo->setOptions(TNVButton::boIconOnly | TNVButton::boTransparentBitmaps | TNVButton::boPushedEffect);
    btnAbajo->setBitmap(arrow(QSize(43, 32), false));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->hide();
    btnVolver->setObjectName(QStringLiteral("btnVolver"));
    // The button is hidden but still needed: click() works on a hidden button, and the Esc
    // shortcut below leads through it.
    btnVolver->hide();
    flash->setObjectName(QStringLiteral("flash"));
    flash->setGeometry(0, 500, 803, 101);
    transAlfa->setObjectName(QStringLiteral("transAlfa"));

    connect(btnArriba, &TNVButton::clicked, this, &TformPowerPoint::btnArribaClick);
    connect(btnAbajo, &TNVButton::clicked, this, &TformPowerPoint::btnAbajoClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TformPowerPoint::btnImprimirClick);
    connect(btnVolver, &QPushButton::clicked, this, &TformPowerPoint::btnVolverClick);
    // The screen's keyboard goes to the slide's movie.
    setFocusProxy(flash);
    // Esc is the screen's way back, while the keyboard is in the screen (not in its search box).
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, btnVolver, &QPushButton::click);
    connect(flash, &TShockNorvaleFlash::FSCommand, this, &TformPowerPoint::flashFSCommand);

    // The constructor sets the real action, so a replacement has to be given after the screen is
    // built.
    shellOpen = &ShellOpen;
    FormCreate();
}

TformPowerPoint::~TformPowerPoint() = default;

void TformPowerPoint::FormCreate()
{
    _fondo->setGeometry(QRect(QPoint(), kBookSize));
    resize(_fondo->size());
    // The height is read before the movie is set and put back afterwards, so the strip keeps its
    // 101 pixels even if loading changes the widget's size.
    const int height = flash->height();
    flash->setMenu(false);
    const QString folder = m_ctx.state.contentFolder;
    const QString serie = m_ctx.state.seriesKey;
    // The strip and the background follow the series key held by the state when FormCreate runs,
    // not the series passed later to AbrirPresentacion.
    flash->setMovie(folder + QStringLiteral("dat\\ppt\\menu") + serie + QStringLiteral(".swf"));
    flash->resize(flash->width(), height);
    const QString background = folder + QStringLiteral("DAT\\PPT\\ppt") + serie + QStringLiteral(".BMP");
    if (paths::fileExists(background))
        _fondo->setBackground(QPixmap(paths::resolve(background)));
}

// A null thumbnail gives 0, just as an empty place does.
int TformPowerPoint::tag(const QLabel *thumbnail)
{
    return thumbnail ? thumbnail->property(kTag).toInt() : 0;
}

// The place is found by comparing pointers. The selection starts as null, which equals none of the
// thumbnails, and this gives the 0 that makes the arrows do nothing.
int TformPowerPoint::selectedPlace() const
{
    for (int i = 0; i < 3; ++i)
        if (btn[size_t(i)] == m_selected)
            return i + 1;
    return 0;
}

void TformPowerPoint::AbrirPresentacion(const QString &serie)
{
    const QString folder = m_ctx.state.contentFolder;
    m_folder = folder + QStringLiteral("DAT\\PPT\\PRES") + serie;
    m_serie = serie;
    // The count comes from the configuration and not from the files on disk, so a slide can be
    // counted and still have no picture.
    m_count = StrToInt(LeerCadenaIni(folder + QStringLiteral("DAT\\CONF.INI"), QStringLiteral("PRESENTACIONES"), serie));
    // At the slide where the reader left the series, within the three thumbnails that show it.
    const int left = m_ctx.places ? m_ctx.places->slide(serie) : 0;
    // A remembered number beyond the count, as when the series has become shorter, falls back to
    // the first slide.
    const int slide = left >= 1 && left <= m_count ? left : 1;
    // The window starts at the slide but never runs past the end. With 10 slides and slide 10 it
    // starts at 8, and the selected index is 10 - 8 = 2. With 2 slides, m_count - 2 is 0, so it is
    // raised to 1 and slide 2 gets index 1.
    m_first = std::max(1, std::min(slide, m_count - 2));
    MostrarMiniaturas();
    btn01Click(btn[size_t(std::clamp(slide - m_first, 0, 2))]);
}

void TformPowerPoint::MostrarMiniaturas()
{
    for (int p = 1; p <= 3; ++p) {
        QLabel *thumb = btn[size_t(p - 1)];
        // With m_first at 4, places 1, 2 and 3 show slides 4, 5 and 6.
        const int s = p + m_first - 1;
        // The small pictures lie in a folder of their own, named as the series folder plus "_T",
        // under the same file names as the full slides.
        const QString file = m_folder + QStringLiteral("_T\\Diapositiva%1.jpg").arg(s);
        const QPixmap picture = paths::fileExists(file) ? QPixmap(paths::resolve(file)) : QPixmap();
        if (!picture.isNull()) {
            thumb->setPixmap(picture);
            // The place is written only for a picture that did load, which lets btnAbajoClick tell
            // a slide from an empty place.
            thumb->setProperty(kTag, p);
        } else {
            thumb->clear();
            thumb->setProperty(kTag, 0);
        }
    }
}

void TformPowerPoint::btn01Click(QLabel *sender)
{
    for (QFrame *shape : Shape)
        shape->hide();
    const int t = tag(sender);
    const int s = t + m_first - 1;
    const QString path = m_folder + QStringLiteral("\\Diapositiva%1.jpg").arg(s);
    const QPixmap slide = paths::fileExists(path) ? QPixmap(paths::resolve(path)) : QPixmap();
    // A slide that cannot be read empties the large picture and returns before the selection and
    // the remembered slide change.
    if (slide.isNull()) {
        imgDIapo->clear();
        return;
    }
    // The test guards the index: a tag of 0 would reach far outside the array.
    if (t >= 1 && t <= 3)
        Shape[size_t(t - 1)]->show();
    // The order matters: the scope opens on the old picture, then the new one is set, and only
    // then does the fade run.
    TransitionScope fade(*transAlfa, imgDIapo, imgDIapo->rect());
    imgDIapo->setPixmap(slide);
    fade.execute();
    m_selected = sender;
    if (m_ctx.places)
        m_ctx.places->setSlide(m_serie, s);
}

void TformPowerPoint::btnArribaClick()
{
    // Before any slide was shown there is nothing to move.
    const int place = selectedPlace();
    if (place == 0)
        return;
    // The window moves while it can and the selection keeps its place; at the top the selection
    // moves instead. From m_first 3 and place 2, which is slide 4, a step gives m_first 2 and
    // slide 3. With m_first 1, place 2 passes to place 1, which is btn[0].
    if (m_first < 2) {
        if (place > 1)
            m_selected = btn[size_t(place - 2)];
    } else {
        --m_first;
    }
    MostrarMiniaturas();
    btn01Click(m_selected);
}

void TformPowerPoint::btnAbajoClick()
{
    const int place = selectedPlace();
    if (place == 0)
        return;
    // True when the window already reaches the last slide. With 10 slides m_first can still grow
    // from 7 to 8, and at 8 only the selection moves. Places count from 1 and the array from 0, so
    // btn[place] is the next thumbnail.
    if (m_first > m_count - 3) {
        // Only onto a place that holds a slide: with two slides the selection stops at the second.
        if (place < 3 && tag(btn[size_t(place)]) != 0)
            m_selected = btn[size_t(place)];
    } else {
        ++m_first;
    }
    MostrarMiniaturas();
    btn01Click(m_selected);
}

void TformPowerPoint::btnImprimirClick()
{
    // 0 cancelled, 1 the current slide, 2 the series.
    const int answer = (prompts->ask(this, slidePrintQuestion()) + 1) % 3;
    if (answer != 1 && answer != 2)
        return;
    const int maxPage = answer == 1 ? 1 : m_count;
    if (maxPage < 1)
        return; // a series without slides has nothing to print
    // No slide shown yet: a blank page would come out. Say why nothing does.
    if (answer == 1 && imgDIapo->pixmap().isNull()) {
        prompts->tell(this, QStringLiteral(u"No hay ninguna diapositiva seleccionada. Elija una en la lista de la "
                                          u"izquierda para imprimirla."));
        return;
    }
    const std::shared_ptr<QPrinter> printer = prompts->printer(this, PrintQuestion{1, maxPage, false, nullptr});
    if (!printer)
        return;
    // Copies are ours, each starting on a new page.
    const auto [from, to, copies] = takePrintPages(*printer, maxPage);
    // This is set before painting begins, so that the first page already has it and the viewport
    // read below measures a landscape page.
    printer->setPageOrientation(QPageLayout::Landscape);
    printer->setDocName(QStringLiteral("Diapositivas %1").arg(m_serie));
    // Painted into a PDF that reaches the queue with the dialog's choices, or says why not.
    html::PaintedPrint job(*printer, maxPage);
    // The job's own page order is kept and only cut down to the chosen range. Printing the current
    // slide does not use this list.
    QList<int> pages;
    for (const int n : job.pages())
        if (n >= from && n <= to)
            pages.append(n);
    QPainter painter;
    // A failure here is raised before the notice is shown, so no window is left open.
    if (!painter.begin(printer.get()))
        throw Error(QStringLiteral("No se puede imprimir"));
    // The program's own notice; a screen used alone shows one of its own.
    std::unique_ptr<TfrmImprimiendo> ownNotice;
    QWidget *notice = m_ctx.printingNotice ? m_ctx.printingNotice() : nullptr;
    if (!notice) {
        ownNotice = std::make_unique<TfrmImprimiendo>(this);
        notice = ownNotice.get();
    }
    notice->show();
    // The loop below does not return to the event loop, so the notice gets its chance to paint
    // now.
    QCoreApplication::processEvents();
    const QRect page = painter.viewport();
    const QRect target(150, 150, page.width() - 150, page.height() - 150);
    auto draw = [&](const QPixmap &picture) {
        // A picture that cannot be read leaves its page blank, and the number of pages stays as
        // chosen.
        if (!picture.isNull())
            painter.drawImage(target, picture.toImage());
    };
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer->newPage();
        if (answer == 1) {
            draw(imgDIapo->pixmap());
            continue;
        }
        for (qsizetype k = 0; k < pages.size(); ++k) {
            const QString file = m_folder + QStringLiteral("\\Diapositiva%1.jpg").arg(pages.at(k));
            draw(paths::fileExists(file) ? QPixmap(paths::resolve(file)) : QPixmap());
            // A new page is asked for between slides and not after the last, so no blank sheet
            // follows. Two copies of three slides make 2 + 1 + 2 = 5 calls for six pages.
            if (k + 1 < pages.size())
                printer->newPage();
        }
    }
    // Ending the painter completes the document, which has to happen before the job is submitted.
    painter.end();
    notice->close();
    job.submit();
}

void TformPowerPoint::btnVolverClick()
{
    m_ctx.ProgramarPantalla(true, 1, 2);
}

void TformPowerPoint::flashFSCommand(const QString &command, const QString &args)
{
    runSharedCommand(m_ctx, command, args);
    if (command.compare(QStringLiteral("POWERPOINT"), Qt::CaseInsensitive) == 0) {
        // The presentation lies beside the folder of its slides, with the same name and the
        // extension added.
        const QString file = m_folder + QStringLiteral(".PPT");
        // An empty shellOpen counts as handled: nothing is opened and no message appears.
        if (shellOpen && !shellOpen(file))
            prompts->tell(this, QStringLiteral(u"No se puede abrir la presentación %1: no hay ningún programa que la abra")
                               .arg(paths::extractFileName(file)));
    } else if (command.compare(QStringLiteral("IMPRIMIR"), Qt::CaseInsensitive) == 0) {
        btnImprimirClick();
    }
}

bool TformPowerPoint::eventFilter(QObject *watched, QEvent *event)
{
    // The widget pressed also receives the release, even outside its area. Testing the position
    // lets the reader cancel a click by moving off the thumbnail before letting go. The event is
    // passed on in either case.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        for (QLabel *thumb : btn)
            if (watched == thumb && mouse->button() == Qt::LeftButton && thumb->rect().contains(mouse->position().toPoint()))
                btn01Click(thumb);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nv::player
