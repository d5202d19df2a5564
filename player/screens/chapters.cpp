/*
 * Shows one part of the book: two drop-down lists pick a chapter and a sub-part, and the chosen
 * page fills an HTML view. The lists come from conf.ini, where a chapter names the section that
 * lists its sub-parts and a sub-part names its file. A choice runs from a chapter row through
 * CargarSubOpciones to btnSubOpc1Click, which loads the page; at 100 percent progress
 * htmTextoProgress applies any scroll or search AbrirLugar left pending. Chapter and section live
 * in the shared context state, the sub-part in m_subPart. AbrirParte must run before AbrirLugar,
 * which checks the chapter count it sets.
 */
#include "player/screens/chapters.h"

#include "common/html/htmlview.h"
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/inifile.h"
#include "common/platform/launch.h"
#include "common/platform/paths.h"
#include "common/text/words.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/transitions.h"
#include "player/core/booksize.h"
#include "player/core/bookindex.h"
#include "player/screens/bookmarks.h"
#include "player/movie/flashmovie.h"
#include "player/core/readingplaces.h"
#include "player/viewers/dialogs.h"
#include "player/viewers/readingcontrols.h"
#include "player/viewers/textohtml.h"

#include <QShortcut>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace nv::player {
namespace {

// Each list row carries its data as two dynamic properties: its number in the list, counted from
// 1, and the target read from conf.ini. The tag() and hint() functions read them back.
const char *const kTag = "tag";
const char *const kHint = "hint";
// Separates the caption from the target in a conf.ini value.
const CharSet kHash{'#'};
const QColor kSkyBlue(166, 202, 240);

// Chapter rows: the designed tops of the first 17, then one every 22 pixels.
constexpr int kChapterTops[17] = {10, 31, 52, 73, 94, 115, 137, 159, 181, 202, 223, 244, 265, 286, 308, 330, 352};
// Rows count from 1, and 0 would index before the table. Row 17 is at 352, and row 18 goes on from
// there at 352 + 22 = 374.
int chapterTop(int i)
{
    return i <= 17 ? kChapterTops[i - 1] : kChapterTops[16] + 22 * (i - 17);
}

// Sub-part rows start here and follow every 28 pixels, while the panel's height is reckoned at 29
// a row.
constexpr int kSubTop = 10;
constexpr int kSubHeight = 27;
// The sub-part panel grows with its list down to the command strip, then scrolls.
constexpr int kSubPanelTop = 42;
// Must agree with the y given to flash in the constructor, also 499. The text view (50 + 449) and
// the reading bar (463 + 36) end on the same line, so moving the strip means changing them
// together.
constexpr int kStripTop = 499;

// Sized in pixels, not points, so captions keep their proportion to the fixed pixel geometry
// whatever the screen's resolution.
QFont arial(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Builds a list row with the designed look. The white set here is only a start: showListColors
// repaints the rows for the reading theme.
TNVButton *textButton(QWidget *parent, const QString &name, QRect geometry, int fontPixels)
{
    auto *b = new TNVButton(parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setFont(arial(fontPixels));
    b->setFontColor(Qt::white);
    b->setUnselectedFontColor(Qt::white);
    b->setAlignment(Qt::AlignLeft);
    b->setOptions(TNVButton::boCaptionShadow);
    // Until a list is filled the row reads as number 0 with an empty target.
    b->setProperty(kTag, 0);
    b->setProperty(kHint, QString());
    return b;
}

// A small down-pointing arrow on a light plate for the panel buttons.
QPixmap dropArrow(QSize size)
{
    QPixmap pic(size);
    pic.fill(QColor(225, 234, 250));
    QPainter p(&pic);
    p.setPen(QColor(20, 60, 140));
    p.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 60, 140));
    const int w = size.width(), h = size.height();
    p.drawPolygon(QPolygon({QPoint(2, h / 3), QPoint(w - 3, h / 3), QPoint(w / 2, h - 4)}));
    return pic;
}

// Puts the rows inside a scroll area that covers the panel. The area takes ownership of the rows
// widget, which the constructor creates without a parent. Automatic resizing is off because
// fitRows sets the size by hand.
QScrollArea *rowsArea(TNVPanel *panel, QWidget *rows)
{
    auto *area = new QScrollArea(panel);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(false);
    area->setWidget(rows);
    // The panel's colour shows through (setWidget turns the rows' fill on).
    area->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    area->setGeometry(panel->rect());
    return area;
}

// Fits the scroll area to its panel and the rows to the given content height. The panel must have
// its final size first, since its rectangle is read here.
void fitRows(QScrollArea *area, QWidget *rows, int height)
{
    area->setGeometry(area->parentWidget()->rect());
    // Content taller than the area will bring up the scroll bar, so its width is taken off the
    // rows beforehand; otherwise their right edge would be hidden and, with the horizontal bar
    // off, out of reach.
    const int bar = height > area->height() ? area->verticalScrollBar()->sizeHint().width() : 0;
    rows->resize(area->width() - bar, std::max(height, area->height()));
}

} // namespace

// Builds the widgets at their fixed design positions, connects them and ends in FormCreate, which
// needs them in place. C++ initialises members in the order the class declares them, not the order
// written here, so fondo has to be declared before the widgets that take it as parent, and
// htmTexto before lectura.
TformOpcion2::TformOpcion2(QWidget *parent, ScreenContext &ctx)
    : QWidget(parent), fondo(new TNVPanel(this)), htmTexto(new html::THtmlView(fondo)),
      scroll(new QScrollBar(Qt::Vertical, fondo)), lblTitulo(new TNvLabel(fondo)), lblCapitulo(new TNvLabel(fondo)),
      btnCapitulos(new TNVButton(fondo)), btnVerSubPartes(new TNVButton(fondo)), pnlOpciones(new TNVPanel(fondo)),
      pnlSubOpciones(new TNVPanel(fondo)), flash(new TShockNorvaleFlash(fondo)),
      btnImprimir(new QPushButton(QStringLiteral("Imprimir"), fondo)),
      btnCopiar(new QPushButton(QStringLiteral("Copiar"), fondo)),
      btnBuscar(new QPushButton(QStringLiteral("Buscar"), fondo)),
      btnIndice(new QPushButton(QStringLiteral(u"Índice"), fondo)),
      btnTodo(new QPushButton(QStringLiteral("Volver"), fondo)), transRoll(new WaterfallTransition(500, this)),
      lectura(new TReadingTools(fondo, htmTexto)), btnLeer(new QPushButton(QStringLiteral("Leer"), fondo)),
      btnAjustesLectura(new QPushButton(QStringLiteral("Aa"), fondo)), m_ctx(ctx), m_chapters(new QWidget), m_subParts(new QWidget)
{
    // Has to come before the reading tools are handed the same prompts further down, or they would
    // keep the earlier object.
    if (ctx.prompts)
        prompts = ctx.prompts;
    setObjectName(QStringLiteral("formOpcion2"));
    setAccessibleName(QStringLiteral(u"Capítulos")); // the screen, as a screen reader announces it
    fondo->setObjectName(QStringLiteral("fondo"));
    fondo->BevelOuter = bvNone;
    fondo->InteriorColor = QColor(40, 60, 110);

    htmTexto->setObjectName(QStringLiteral("htmTexto"));
    htmTexto->setGeometry(2, 50, 780, 449);
    htmTexto->setDefaultBackground(QColor(192, 192, 192));
    htmTexto->setDefaultFont(QStringLiteral("Arial"), 12);
    htmTexto->setPreformattedFont(QStringLiteral("Courier New"));
    htmTexto->setDefaultFontColor(Qt::black);
    htmTexto->setMouseSelection(false);
    htmTexto->setShowScrollBars(false);
    htmTexto->setLinksUnderlined(false);
    htmTexto->setHandCursor(true);
    if (!m_ctx.state.contentFolder.isEmpty() && paths::directoryExists(m_ctx.state.contentFolder))
        htmTexto->setContentRoot(m_ctx.state.contentFolder);

    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setGeometry(783, 58, 16, 431);
    // A provisional range: once a page is loaded, the view's own range replaces the maximum of
    // 100.
    scroll->setRange(0, 100);
    scroll->setValue(0);
    scroll->setSingleStep(20);
    scroll->setPageStep(50);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: rgb(200,214,236); width: 16px; border: 0; }"
        "QScrollBar::handle:vertical { background: rgb(40,70,140); border-radius: 4px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));

    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setGeometry(312, 3, 489, 18);
    lblTitulo->Transparent = true;
    lblTitulo->FontColor = Qt::white;
    lblTitulo->setFont(arial(13, true));
    lblCapitulo->setObjectName(QStringLiteral("lblCapitulo"));
    lblCapitulo->setGeometry(336, 22, 464, 18);
    lblCapitulo->Frame = true;
    lblCapitulo->FrameColor = Qt::blue;
    lblCapitulo->Color = QColor(225, 234, 250);
    lblCapitulo->FontColor = QColor(10, 30, 90);
    lblCapitulo->setFont(arial(12, true));

    for (auto [button, name, geometry] : {std::tuple{btnCapitulos, "btnCapitulos", QRect(290, 6, 15, 17)},
                                          std::tuple{btnVerSubPartes, "btnVerSubPartes", QRect(314, 24, 15, 18)}}) {
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        button->setOptions(TNVButton::boIconOnly | TNVButton::boTransparentBitmaps | TNVButton::boPushedEffect);
        button->setBitmap(dropArrow(geometry.size()));
    }
    btnCapitulos->setToolTip(QStringLiteral(u"Capítulos"));
    btnVerSubPartes->setToolTip(QStringLiteral("Apartados"));

    for (auto [panel, name, geometry] : {std::tuple{pnlOpciones, "pnlOpciones", QRect(235, 24, 565, 380)},
                                         std::tuple{pnlSubOpciones, "pnlSubOpciones", QRect(306, 42, 494, 351)}}) {
        panel->setObjectName(QString::fromLatin1(name));
        panel->setGeometry(geometry);
        panel->InteriorColor = kSkyBlue;
        panel->hide();
    }
    m_chapters->setObjectName(QStringLiteral("chapterRows"));
    m_subParts->setObjectName(QStringLiteral("subPartRows"));
    m_chapterScroll = rowsArea(pnlOpciones, m_chapters);
    m_subPartScroll = rowsArea(pnlSubOpciones, m_subParts);
    // The designed rows are made ahead of time; chapterButton and subPartButton add more when a
    // list is longer.
    for (int i = 1; i <= 17; ++i)
        chapterButton(i);
    for (int k = 1; k <= 12; ++k)
        subPartButton(k)->hide();
    // The first chapter button's design values, used when the part lists no chapter.
    btnOpc[0]->setProperty(kTag, 1);
    // These defaults last until AbrirParte fills the first row.
    btnOpc[0]->setProperty(kHint, QStringLiteral("01"));
    // For 17 rows this is 352 + 20 + 8 = 380, exactly the panel's height, so the designed list
    // shows no scroll bar.
    fitRows(m_chapterScroll, m_chapters, chapterTop(17) + 20 + 8);
    fitRows(m_subPartScroll, m_subParts, pnlSubOpciones->height());

    flash->setObjectName(QStringLiteral("flash"));
    flash->setGeometry(-3, 499, 803, 101);

    // These buttons stay hidden. Their work is reached in other ways: the strip's commands call
    // the same methods, and Esc clicks btnTodo.
    const struct
    {
        QPushButton *button;
        const char *name;
        const char16_t *hint;
    } hidden[] = {{btnImprimir, "btnImprimir", u"Imprimir el capítulo"},
                  {btnCopiar, "btnCopiar", u"Copiar el texto seleccionado al portapapeles"},
                  {btnBuscar, "btnBuscar", u"Buscar en el capítulo"},
                  {btnIndice, "btnIndice", nullptr},
                  {btnTodo, "btnTodo", nullptr}};
    // Stacks the buttons 24 pixels apart, at 60, 84, 108, 132 and 156.
    int top = 60;
    for (const auto &h : hidden) {
        h.button->setObjectName(QString::fromLatin1(h.name));
        h.button->setGeometry(720, top, 75, 22);
        top += 24;
        if (h.hint)
            h.button->setToolTip(QString::fromUtf16(h.hint));
        h.button->hide();
    }
    transRoll->setObjectName(QStringLiteral("transRoll"));

    connect(btnCapitulos, &TNVButton::clicked, this, &TformOpcion2::btnCapitulosClick);
    connect(btnVerSubPartes, &TNVButton::clicked, this, &TformOpcion2::btnVerSubPartesClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TformOpcion2::btnImprimirClick);
    connect(btnCopiar, &QPushButton::clicked, this, &TformOpcion2::btnCopiarClick);
    connect(btnBuscar, &QPushButton::clicked, this, &TformOpcion2::btnBuscarClick);
    connect(btnIndice, &QPushButton::clicked, this, &TformOpcion2::btnIndiceClick);
    connect(btnTodo, &QPushButton::clicked, this, &TformOpcion2::btnVolverClick);
    // Esc is the screen's way back, while the keyboard is in the screen (not in its search box);
    // first it closes the reading panel or stops reading aloud.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, &TformOpcion2::escapePressed);

    // Reading aloud and the reading panel, from the top band (free beside the part's title).
    for (auto [button, name, geometry, action] :
         {std::tuple{btnLeer, "btnLeer", QRect(166, 14, 56, 24), lectura->actions.read},
          std::tuple{btnAjustesLectura, "btnAjustesLectura", QRect(228, 14, 50, 24), lectura->actions.settings}}) {
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        button->setFont(arial(13, true));
        button->setToolTip(action->toolTip());
        button->setAccessibleDescription(action->toolTip());
        button->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: rgb(40,70,140); border: 1px solid rgb(200,214,236); border-radius: 4px; }"
            "QPushButton:focus { border: 2px solid #ffd000; }"));
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
    }
    btnLeer->setAccessibleName(QStringLiteral("Leer en voz alta"));
    btnAjustesLectura->setAccessibleName(QStringLiteral("Ajustes de lectura"));
    lectura->placeBar(QRect(2, 463, 780, 36));
    lectura->prompts = prompts;
    // Lets reading aloud run on into the next sub-part; a false answer means the chapter has no
    // more.
    lectura->reader->onEnd = [this] { return readNextSubPart(); };
    // "Leer" says what it does now: read, pause, go on.
    connect(lectura->actions.read, &QAction::changed, btnLeer, [this] {
        btnLeer->setText(lectura->actions.read->text());
        const TReadAloud::State state = lectura->reader->state();
        btnLeer->setAccessibleName(state == TReadAloud::State::Reading  ? QStringLiteral("Pausar la lectura")
                                   : state == TReadAloud::State::Paused ? QStringLiteral("Seguir leyendo")
                                                                        : QStringLiteral("Leer en voz alta"));
    });
    // Applied once by hand, because the signal connected next reports only later changes of style.
    showListColors(TReadingStyles::instance().current());
    connect(&TReadingStyles::instance(), &TReadingStyles::changed, this, &TformOpcion2::showListColors);
    // Find in the text, as every reader expects of Ctrl+F (the strip's "Buscar" does the same).
    connect(new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, &TformOpcion2::btnBuscarClick);
    // The whole book, from the chapter.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, [this] {
                if (m_ctx.openBookSearch)
                    m_ctx.openBookSearch(searchDialog() ? searchDialog()->edtTitulo->text() : QString());
            });
    // Bookmarks: mark the place, list them.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, &TformOpcion2::MarcarLugar);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, [this] {
                if (m_ctx.showBookmarks)
                    m_ctx.showBookmarks();
            });
    connect(scroll, &QScrollBar::valueChanged, this, &TformOpcion2::scrollChange);
    // The screen's keyboard goes to the chapter's text; Tab goes round the top band (the lists,
    // reading aloud and its settings), then the strip's buttons.
    setFocusProxy(htmTexto);
    QWidget::setTabOrder(btnCapitulos, btnVerSubPartes);
    QWidget::setTabOrder(btnVerSubPartes, btnLeer);
    QWidget::setTabOrder(btnLeer, btnAjustesLectura);
    // The page's range is settled only when loading ends, so the bar, a saved place and a pending
    // search wait for this signal.
    connect(htmTexto, &html::THtmlView::progress, this, &TformOpcion2::htmTextoProgress);
    // Scrolling the text by other means (the wheel, a found word brought into view, an anchor)
    // moves the bar with it.
    connect(htmTexto, &html::THtmlView::scrolled, this, [this](int pos, int max) {
        {
            // Without the blocker, changing the bar would emit valueChanged and scrollChange would
            // send the position back to the view that has just reported it.
            const QSignalBlocker block(scroll);
            // The maximum goes first because setValue clamps to the range: with the old maximum of
            // 100, a position of 340 would end up as 100.
            scroll->setMaximum(max);
            scroll->setValue(pos);
        }
        // A page going away reports no range: not the reader's place.
        if (m_ctx.places && m_pendingScroll <= 0 && max > 0)
            m_ctx.places->setChapterScroll(m_ctx.state.partKey, double(pos) / max);
    });
    connect(flash, &TShockNorvaleFlash::FSCommand, this, &TformOpcion2::flashFSCommand);
    // Every link is left to the view: other sub-parts and anchors are followed inside it.
    htmTexto->onHotSpotClick = [](const QString &, const QString &) { return false; };

    // Kept as a replaceable function; AbrirDocumento does nothing when it is empty.
    shellOpen = &ShellOpen;
    FormCreate();
}

// Releases what outlives the screen. The search dialog is let go only if this screen still owns
// it, so that another screen which has since claimed it keeps its handler.
TformOpcion2::~TformOpcion2()
{
    // The conf.ini closes with the screen; the search dialog forgets a screen that is gone.
    if (TdlgBuscardentro *dialog = searchDialog(); dialog && dialog->searchOwner == this) {
        // The handler captures this screen as a bare pointer, so it must not remain once the
        // screen is destroyed.
        dialog->onSearch = nullptr;
        dialog->searchOwner = nullptr;
        dialog->hide();
    }
    // Print callbacks that arrive later find the screen gone and return before touching the
    // notice, so it has to be hidden here while jobs are still counted.
    if (m_jobs > 0) {
        if (QWidget *notice = m_ctx.printingNotice ? m_ctx.printingNotice() : nullptr)
            notice->hide();
    }
}

// Returns row i, counted from 1, first creating the rows missing up to it: asking for 20 when
// there are 17 makes 18, 19 and 20. Rows are reused and never removed, so the list's size says how
// many were made, not how many chapters the part has; m_chapterCount says that.
TNVButton *TformOpcion2::chapterButton(int i)
{
    while (btnOpc.size() < i) {
        const int n = int(btnOpc.size()) + 1;
        auto *b = textButton(m_chapters, QStringLiteral("btnOpc%1").arg(n), QRect(10, chapterTop(n), 549, 20), 13);
        connect(b, &TNVButton::clicked, this, [this, b] { btnOpc1Click(b); });
        btnOpc << b;
    }
    return btnOpc[i - 1];
}

// The same growing list for sub-parts, with row 3 at 10 + 28 * 2 = 66. New rows stay hidden until
// CargarSubOpciones fills them.
TNVButton *TformOpcion2::subPartButton(int k)
{
    while (btnSubOpc.size() < k) {
        const int n = int(btnSubOpc.size()) + 1;
        auto *b = textButton(m_subParts, QStringLiteral("btnSubOpc%1").arg(n),
                             QRect(3, kSubTop + 28 * (n - 1), 486, kSubHeight), 12);
        b->hide();
        connect(b, &TNVButton::clicked, this, [this, b] { btnSubOpc1Click(b); });
        btnSubOpc << b;
    }
    return btnSubOpc[k - 1];
}

// Gives null when the context supplies no search dialog, so callers test the result before using
// it.
TdlgBuscardentro *TformOpcion2::searchDialog() const
{
    return m_ctx.searchDialog ? m_ctx.searchDialog() : nullptr;
}

int TformOpcion2::tag(const TNVButton *button)
{
    return button->property(kTag).toInt();
}

// For a chapter row this is the conf.ini section of its sub-parts; for a sub-part row it is the
// file name inside the chapter's folder.
QString TformOpcion2::hint(const TNVButton *button)
{
    return button->property(kHint).toString();
}

// Loads what depends on the part: its background, its command strip and the conf.ini that the
// lists are read from. It reads the content folder and part key from the context, so both must be
// set before the screen is built.
void TformOpcion2::FormCreate()
{
    fondo->setGeometry(QRect(QPoint(), kBookSize));
    resize(fondo->size());
    const QString folder = m_ctx.state.contentFolder;
    const QString part = m_ctx.state.partKey;
    // Without its picture the screen keeps its colour.
    const QString background = folder + QStringLiteral("DAT\\MAN\\PMANUAL") + part + QStringLiteral(".BMP");
    if (paths::fileExists(background))
        fondo->setBackground(QPixmap(paths::resolve(background)));
    // The dialog lives outside this screen and holds one handler at a time. Recording the owner
    // lets the destructor tell whether that handler is still its own.
    if (TdlgBuscardentro *dialog = searchDialog()) {
        dialog->onSearch = [this](const QString &text, bool matchCase) { BuscarTexto(text, matchCase); };
        dialog->searchOwner = this;
    }
    // The height is taken before the movie loads and put back after it, so loading can change at
    // most the strip's width.
    const int height = flash->height();
    flash->setMenu(false);
    flash->setMovie(folder + QStringLiteral("dat\\man\\menu") + part + QStringLiteral(".swf"));
    flash->resize(flash->width(), height);
    m_conf = std::make_unique<IniFile>(folder + QStringLiteral("DAT\\MAN\\conf.ini"));
}

// Fills the chapter list from the part's section. A value such as "Huesos#[H1]" gives the caption
// "Huesos" and the target "[H1]". The title is set if the current chapter is in the list, but no
// page is loaded: that takes a click on a row or AbrirLugar.
void TformOpcion2::AbrirParte(const QString &parte)
{
    // Rows are reused, so those of a longer earlier list have to be hidden before the new one is
    // shown.
    for (TNVButton *b : std::as_const(btnOpc))
        b->hide();
    const auto entries = m_conf->readSectionValues(parte);
    int i = 0;
    for (const auto &[key, value] : entries) {
        TNVButton *b = chapterButton(++i);
        b->setCaption(NthWord(1, value, kHash));
        b->setProperty(kHint, NthWord(2, value, kHash));
        b->setProperty(kTag, i);
        if (i == m_ctx.state.chapter) {
            lblTitulo->Caption = b->Caption();
            lblTitulo->update();
        }
        b->show();
    }
    m_chapterCount = i;
    // Rows created in the loop above start out white and need the theme's colours.
    showListColors(TReadingStyles::instance().current());
    // The height never falls below that of 17 rows. With 18 chapters it is 374 + 28 = 402, more
    // than the panel's 380, and the list scrolls.
    fitRows(m_chapterScroll, m_chapters, std::max(chapterTop(17), chapterTop(std::max(i, 1))) + 20 + 8);
}

// The chapter must be stored before the sub-parts are loaded: CargarSubOpciones opens the first
// one at once, and chapterFolder builds its path from the stored number.
void TformOpcion2::btnOpc1Click(TNVButton *sender)
{
    m_ctx.state.chapter = tag(sender);
    lblTitulo->Caption = sender->Caption();
    lblTitulo->update();
    CargarSubOpciones(hint(sender), 1);
    pnlOpciones->hide();
}

// Fills the sub-part list from a section and opens the row numbered elegida, counted from 1. If no
// row has that number, no page is loaded and the current one stays on screen.
void TformOpcion2::CargarSubOpciones(const QString &seccion, int elegida)
{
    // The target is written with the brackets of an ini heading, while the section is looked up by
    // its bare name.
    const QString section = DeleteChars(seccion, CharSet{'[', ']'});
    m_ctx.state.section = section;
    const auto entries = m_conf->readSectionValues(section);
    int k = 0;
    for (const auto &[key, value] : entries) {
        TNVButton *b = subPartButton(++k);
        b->setCaption(NthWord(1, value, kHash));
        b->setProperty(kHint, NthWord(2, value, kHash));
        b->setProperty(kTag, k);
        if (k == elegida)
            btnSubOpc1Click(b);
        b->show();
    }
    const int n = k;
    // Rows left from a longer list would peek out under the last one.
    for (int rest = n; rest < int(btnSubOpc.size()) && n > 0; ++rest)
        btnSubOpc[rest]->hide();
    if (n > 0) {
        // n rows of a button and two pixels, below the first button's top; beyond the command
        // strip the panel stops growing and its rows scroll.
        const int rows = n * (kSubHeight + 2) + kSubTop;
        // Five rows make 5 * 29 + 10 = 155 pixels. Fifteen need 445 and still fit under the limit
        // of 499 - 42 = 457; sixteen need 474, so the panel stops at 457 and scrolls. It is
        // resized before fitRows, which measures it.
        pnlSubOpciones->resize(pnlSubOpciones->width(), std::min(rows, kStripTop - kSubPanelTop));
        fitRows(m_subPartScroll, m_subParts, rows);
    }
    // With a single sub-part there is nothing to choose from.
    btnVerSubPartes->setVisible(n > 1);
    showListColors(TReadingStyles::instance().current());
}

QString TformOpcion2::chapterFolder() const
{
    return m_ctx.state.contentFolder + QStringLiteral("DAT\\MAN\\") + m_ctx.state.partKey + u'\\' +
           QStringLiteral("%1").arg(m_ctx.state.chapter, 2, 10, QLatin1Char('0')) + u'\\';
}

// Opens a sub-part's page and makes it the current one. It serves clicks on a row as well as
// CargarSubOpciones and readNextSubPart, so caption, saved place and m_subPart are updated in the
// same way for each.
void TformOpcion2::btnSubOpc1Click(TNVButton *sender)
{
    lblCapitulo->Caption = sender->Caption();
    lblCapitulo->update();
    const QString path = chapterFolder() + hint(sender);
    bool loaded = false;
    if (paths::fileExists(path)) {
        try {
            htmTexto->LoadFromFile(path);
            loaded = true;
        } catch (const Error &) {
            // A folder or an unreadable file: shown as the path, like a missing one.
        }
    }
    // Escaped because the view parses the string as HTML, where a & or < in the path would be
    // taken for markup.
    if (!loaded)
        htmTexto->LoadFromString(path.toHtmlEscaped());
    pnlSubOpciones->hide();
    // Counted from 1, so the same number used as an index into btnSubOpc points at the following
    // row; readNextSubPart relies on that.
    m_subPart = tag(sender);
    // A newly opened sub-part is recorded at its top. The scrolled handler and htmTextoProgress
    // update the fraction afterwards.
    if (m_ctx.places)
        m_ctx.places->setChapterPlace(m_ctx.state.partKey, {m_ctx.state.chapter, tag(sender), 0});
}

// Does nothing until a sub-part has been opened, since there would be no place to mark.
void TformOpcion2::MarcarLugar()
{
    if (!m_ctx.addBookmark || m_subPart < 1)
        return;
    BookPlace place;
    place.part = m_ctx.state.partKey;
    place.chapterTitle = lblTitulo->Caption;
    place.title = lblCapitulo->Caption;
    TBookmark mark;
    mark.title = lblCapitulo->Caption;
    mark.part = m_ctx.state.partKey;
    mark.chapter = m_ctx.state.chapter;
    mark.subPart = m_subPart;
    // Kept as a fraction so that the mark still fits when the text's height changes, for instance
    // with another font size: position 120 in a range of 480 gives 0.25. A page with no range
    // counts as 0, which also avoids dividing by zero.
    mark.scroll = htmTexto->VScrollBarRange() > 0 ? double(htmTexto->VScrollBarPosition()) / htmTexto->VScrollBarRange() : 0;
    mark.where = place.where();
    mark.created = QDateTime::currentDateTime();
    m_ctx.addBookmark(mark);
}

// Opens or closes one of the lists. Opening the chapters closes the sub-parts, as the two overlap;
// in the other direction raise() puts the sub-parts on top.
void TformOpcion2::togglePanel(TNVPanel *panel)
{
    if (panel->isVisible()) {
        panel->hide();
        return;
    }
    if (panel == pnlOpciones)
        pnlSubOpciones->hide();
    // Created before the panel is shown and executed after it, so the change made in between is
    // what the roll animates.
    TransitionScope scope(*transRoll, fondo, panel->geometry());
    panel->show();
    panel->raise();
    scope.execute();
}

// The reading tools get Esc first, and the screen is left only if they had no use for it. A hidden
// button still answers click().
void TformOpcion2::escapePressed()
{
    if (!lectura->escape())
        btnTodo->click();
}

// Opens the sub-part after the current one and tells whether there was one. With m_subPart at 3,
// index 3 is the fourth row. Visibility is asked relative to m_subParts because the list is
// usually closed, and isVisible would then be false for its rows. A row hidden as left over from a
// longer list ends the reading.
bool TformOpcion2::readNextSubPart()
{
    if (m_subPart < 1 || m_subPart >= int(btnSubOpc.size()) || !btnSubOpc[m_subPart]->isVisibleTo(m_subParts))
        return false;
    btnSubOpc1Click(btnSubOpc[m_subPart]);
    return true;
}

// Also covers hidden spare rows, so they have the right colours when a longer list brings them
// into use. A theme without valid colours falls back to the design; themed text drops the
// caption's shadow.
void TformOpcion2::showListColors(const ReadingStyle &style)
{
    // The lists as designed, or in the theme's colours (the high-contrast one at 21:1).
    const ReadingStyle::Colors c = ReadingStyle::colors(style.theme);
    for (TNVPanel *panel : {pnlOpciones, pnlSubOpciones}) {
        panel->InteriorColor = c.valid() ? c.listBackground : kSkyBlue;
        panel->update();
    }
    for (const QList<TNVButton *> *list : {&btnOpc, &btnSubOpc})
        for (TNVButton *b : *list) {
            b->setFontColor(c.valid() ? c.listText : QColor(Qt::white));
            b->setUnselectedFontColor(c.valid() ? c.listText : QColor(Qt::white));
            b->setOptions(c.valid() ? TNVButton::Options() : TNVButton::Options(TNVButton::boCaptionShadow));
        }
}

// The panel's visibility after the toggle tells whether it was opened or closed. The chapter
// number is clamped because the stored one may lie outside this part's list, and a count of 0 is
// ruled out first, since clamp needs an upper bound no lower than 1.
void TformOpcion2::btnCapitulosClick()
{
    togglePanel(pnlOpciones);
    // Opened, the list has the keyboard, at the chapter being read.
    if (pnlOpciones->isVisible() && m_chapterCount > 0)
        chapterButton(std::clamp(m_ctx.state.chapter, 1, m_chapterCount))->setFocus(Qt::OtherFocusReason);
}

void TformOpcion2::btnVerSubPartesClick()
{
    togglePanel(pnlSubOpciones);
    if (pnlSubOpciones->isVisible() && m_subPart > 0 && m_subPart <= btnSubOpc.size())
        btnSubOpc[m_subPart - 1]->setFocus(Qt::OtherFocusReason);
}

// Prints the current sub-part and returns while the job may still be running; the callback settles
// the count and the notice.
void TformOpcion2::btnImprimirClick()
{
    const std::shared_ptr<QPrinter> printer = prompts->printer(this, PrintQuestion{1, 9999, false, nullptr});
    // No printer means there is nothing to print, so neither the count nor the notice is touched.
    if (!printer)
        return;
    printer->setDocName(lblCapitulo->Caption); // the queue names the job by its sub-part
    html::THtmlView::PrintOptions options = headerFooterPrint(*printer, lblCapitulo->Caption, Qt::AlignLeft);
    options.marginsCm = QMarginsF(2, 4, 2, 3);
    QWidget *notice = m_ctx.printingNotice ? m_ctx.printingNotice() : nullptr;
    // Jobs may overlap: the first shows the notice and the last to finish hides it.
    if (m_jobs++ == 0 && notice)
        notice->show();
    // The screen or the notice may be destroyed before the job ends, and these pointers turn null
    // when that happens.
    QPointer<TformOpcion2> self(this);
    htmTexto->Print(std::make_shared<html::PrinterSink>(printer), options, [self, notice = QPointer<QWidget>(notice)](int pages) {
        if (!self)
            return;
        if (--self->m_jobs == 0 && notice)
            notice->hide();
        if (self->onPrinted)
            self->onPrinted(pages);
    });
}

void TformOpcion2::btnBuscarClick()
{
    htmTexto->ResetCaret();
    if (TdlgBuscardentro *dialog = searchDialog()) {
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        dialog->edtTitulo->setFocus();
    }
}

// Looks for the next match from the search box. The answer comes through a callback, so the screen
// is held by a pointer that turns null if it closes meanwhile. An empty text takes the same path
// as a failed search, message included.
void TformOpcion2::BuscarTexto(const QString &texto, bool mayusculas)
{
    QPointer<TformOpcion2> self(this);
    auto answered = [self, texto](bool found) {
        if (!self)
            return;
        if (!found) {
            self->htmTexto->ResetCaret();
            self->prompts->tell(self, QStringLiteral(u"No existen más \"") + texto + u'"');
            // Back in the search box, where the reader was: not in the strip, where Esc leaves.
            if (TdlgBuscardentro *dialog = self->searchDialog(); dialog && dialog->isVisible()) {
                dialog->activateWindow();
                dialog->edtTitulo->setFocus();
            }
        }
        if (self->onSearched)
            self->onSearched(found);
    };
    if (texto.isEmpty()) {
        answered(false); // nothing to look for is never found
        return;
    }
    htmTexto->FindNext(texto, mayusculas, answered);
}

// Opens the index of the whole part, DAT\MAN\P1\INDICE.HTML for P1. An Error is shown here because
// an exception must not escape from a slot into Qt's event loop.
void TformOpcion2::btnIndiceClick()
{
    const QString file = m_ctx.state.contentFolder + QStringLiteral("DAT\\MAN\\") + m_ctx.state.partKey +
                         QStringLiteral("\\INDICE.HTML");
    if (!m_ctx.commands.MostrarTextoHtml)
        return;
    try {
        m_ctx.commands.MostrarTextoHtml(QStringLiteral("Indice General"), file);
    } catch (const Error &e) {
        showErrorBox(e.message());
    }
}

// The document belongs to the part, not the chapter: DAT\MAN\P1.doc for P1. A failure message
// names only the file, without its folder.
void TformOpcion2::AbrirDocumento()
{
    if (!shellOpen)
        return;
    const QString file = m_ctx.state.contentFolder + QStringLiteral("DAT\\MAN\\") + m_ctx.state.partKey + QStringLiteral(".doc");
    // Nothing that opens it (a fresh machine without an office suite): said, not silent.
    if (!shellOpen(file))
        prompts->tell(this, QStringLiteral(u"No se puede abrir el documento %1: no hay ningún programa que lo abra")
                           .arg(paths::extractFileName(file)));
}

void TformOpcion2::btnCopiarClick()
{
    htmTexto->CopyToClipboard();
}

void TformOpcion2::btnVolverClick()
{
    m_ctx.ProgramarPantalla(true, 1, 2);
}

// A command goes first to the handler shared between screens and then, whatever came of that, is
// compared with this screen's own, ignoring case. The arguments are used only by the shared
// handler.
void TformOpcion2::flashFSCommand(const QString &command, const QString &args)
{
    runSharedCommand(m_ctx, command, args);
    const auto is = [&](const char *name) { return command.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("WORD"))
        AbrirDocumento();
    else if (is("IMPRIMIR"))
        btnImprimirClick();
    else if (is("BUSCAR"))
        btnBuscarClick();
    else if (is("INDICE"))
        btnIndiceClick();
}

// Reached when the reader moves the bar; updates coming from the view are made with the bar's
// signals blocked.
void TformOpcion2::scrollChange(int position)
{
    htmTexto->setVScrollBarPosition(position);
}

// Finishes opening a page. The order matters: the bar takes the new range, then a saved scroll is
// applied, then a pending search may move the view on to its match.
void TformOpcion2::htmTextoProgress(int percent)
{
    if (percent < 100)
        return;
    {
        const QSignalBlocker block(scroll);
        scroll->setMaximum(htmTexto->VScrollBarRange());
        scroll->setValue(htmTexto->VScrollBarPosition());
    }
    // Taken and cleared in one step so that the next page does not inherit it. A saved 0.25 in a
    // range of 480 goes to position 120. While a value is pending the scrolled handler does not
    // record places, which keeps the positions of a page still loading from replacing the saved
    // one.
    if (const double down = std::exchange(m_pendingScroll, 0.0); down > 0) {
        htmTexto->setVScrollBarPosition(qRound(down * htmTexto->VScrollBarRange()));
        if (m_ctx.places)
            m_ctx.places->setChapterScroll(m_ctx.state.partKey, down);
    }
    // Set by AbrirLugar when a place is opened for a word found in it; cleared here so that it is
    // searched for once.
    if (!m_pendingMatch.isEmpty()) {
        const QString match = std::exchange(m_pendingMatch, QString());
        htmTexto->ResetCaret();
        // The page's find stops at every occurrence, within words too: the one meant is the n-th.
        auto find = std::make_shared<std::function<void(int)>>();
        // The function below holds a shared pointer to itself, which keeps it alive between one
        // answer and the next. Emptying it breaks that cycle and lets it be freed.
        QPointer<TformOpcion2> self(this);
        *find = [self, match, find](int left) {
            if (!self)
                return;
            self->htmTexto->FindNext(match, false, [self, left, find](bool found) {
                if (!self) {
                    *find = nullptr;
                    return;
                }
                // The occurrence counts from 0: with 2, hits arrive with left at 2, 1 and 0, and
                // the third is where the view stops. A miss on the way ends the chain and is
                // reported as not found.
                if (found && left > 0) {
                    (*find)(left - 1);
                    return;
                }
                *find = nullptr; // the chain ends here
                if (self->onSearched)
                    self->onSearched(found);
            });
        };
        (*find)(std::exchange(m_pendingOccurrence, 0));
    }
}

// Opens a given place, such as a bookmark or a search result. Returns false, with nothing changed,
// when the chapter is not in the part's list; a sub-part out of range is replaced by the first.
bool TformOpcion2::AbrirLugar(int chapter, int subPart, const QString &match, double scroll, int occurrence)
{
    if (chapter < 1 || chapter > m_chapterCount)
        return false;
    // A sub-part past the chapter's list: the book changed; its first one.
    const int subParts = int(m_conf->readSectionValues(DeleteChars(hint(chapterButton(chapter)), CharSet{'[', ']'})).size());
    // The scroll and occurrence belonged to the missing page, so they are dropped. A mark at
    // sub-part 7 of a chapter that now has 5 opens sub-part 1 at its top; the text to find is
    // kept.
    if (subPart > subParts) {
        subPart = 1;
        scroll = 0;
        occurrence = 0;
    }
    TNVButton *b = chapterButton(chapter);
    m_ctx.state.chapter = tag(b);
    lblTitulo->Caption = b->Caption();
    lblTitulo->update();
    // The pending values must be in place before CargarSubOpciones starts the load, because
    // htmTextoProgress picks them up when it ends.
    m_pendingMatch = match;
    m_pendingOccurrence = std::max(0, occurrence);
    m_pendingScroll = std::clamp(scroll, 0.0, 1.0);
    // A sub-part of 0 or less opens the first one.
    CargarSubOpciones(hint(b), std::max(1, subPart));
    pnlOpciones->hide();
    // The keyboard in the text it opened.
    htmTexto->setFocus();
    return true;
}

} // namespace nv::player
