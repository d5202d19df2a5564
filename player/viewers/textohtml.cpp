/*
 * Shows one HTML document in a pop-up window with a title, printing, reading aloud and a scroll
 * bar of its own. MostrarTextoHtml builds the dialog, loads the file and runs it modally. The view
 * and the separate scroll bar keep each other in step, with signals blocked on the way back so
 * that they do not chase one another. Link clicks pass through htmTextoHotSpotTargetClick, which
 * sends workbooks to the spreadsheet and leaves other links to the view. Printing may finish
 * later, so a count of jobs decides when the shared notice goes.
 */
#include "player/viewers/textohtml.h"

#include "common/widgets/placement.h"
#include "common/platform/gui/waylandsession.h"

#include "common/html/htmlview.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/platform/workbook.h"
#include "common/text/words.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/pictures.h"
#include "common/widgets/transitions.h"
#include "player/viewers/dialogs.h"
#include "player/viewers/readingcontrols.h"

#include <QAction>
#include <QShortcut>

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QFileInfo>
#include <QPrinter>
#include <QScreen>
#include <QUrl>
#include <QScrollBar>

namespace nv::player {

// Drawn at the fixed size of fondo, and the plates match the geometry set in the constructor: the
// white one leaves 6 pixels around the view at (18, 47), 723x390. Move one and the other must
// follow.
QPixmap popupBackground()
{
    QPixmap pic(758, 451);
    QPainter p(&pic);
    QLinearGradient g(0, 0, 0, 451);
    g.setColorAt(0, QColor(18, 91, 127));
    g.setColorAt(1, QColor(8, 40, 64));
    p.fillRect(pic.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(160, 200, 220), 2));
    p.setBrush(QColor(226, 238, 244));
    p.drawRoundedRect(QRectF(160, 12, 437, 32), 8, 8); // behind the title
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(12, 41, 735, 402), 6, 6); // behind the document
    return pic;
}

namespace {

} // namespace

TdlgTextoHtml::TdlgTextoHtml(QWidget *parent, QString contentFolder, WorkbookOpener &workbooks)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_contentFolder(std::move(contentFolder)),
      m_workbooks(workbooks)
{
    setObjectName(QStringLiteral("dlgTextoHtml"));
    // The dialog's owner frees it, as the unique_ptr in MostrarTextoHtml does; deletion on close
    // would free it twice.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    fondo = new TNVPanel(this);
    fondo->setObjectName(QStringLiteral("fondo"));
    fondo->BevelOuter = bvNone;
    fondo->setBackground(popupBackground());
    fondo->setGeometry(0, 0, 758, 451);

    lblTitulo = new QLabel(fondo);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setGeometry(166, 23, 425, 25);
    lblTitulo->setAlignment(Qt::AlignCenter);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(16);
    title.setBold(true);
    lblTitulo->setFont(title);
    lblTitulo->setStyleSheet(QStringLiteral("color: rgb(18,91,127); background: transparent;"));

    const auto button = [&](const char *name, const QString &text, QRect geometry) {
        return plateButton(fondo, QString::fromLatin1(name), text, geometry, QColor(30, 110, 150), QColor(10, 60, 90), QColor(200, 225, 240));
    };
    btnImprimir = button("btnImprimir", QStringLiteral("Imprimir"), QRect(18, 17, 102, 31));
    btnVolver = button("btnVolver", QStringLiteral("Volver"), QRect(120, 17, 89, 31));
    btnVolver->hide();
    btnTodo = button("btnTodo", QStringLiteral("Cerrar"), QRect(654, 17, 87, 31));

    htmTexto = new html::THtmlView(fondo);
    htmTexto->setObjectName(QStringLiteral("htmTexto"));
    htmTexto->setGeometry(18, 47, 723, 390);
    htmTexto->setDefaultBackground(Qt::white);
    htmTexto->setMouseSelection(false);
    // The view's own bars stay off because the scroll bar created below takes their place, lying
    // over the view's right edge.
    htmTexto->setShowScrollBars(false);
    if (!m_contentFolder.isEmpty())
        htmTexto->setContentRoot(m_contentFolder);

    scroll = new QScrollBar(Qt::Vertical, fondo);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setGeometry(725, 57, 16, 379);
    // Only a starting range; the view's real maximum replaces it through the scrolled and progress
    // signals.
    scroll->setRange(0, 100);
    scroll->setValue(0);
    scroll->setSingleStep(20);
    scroll->setPageStep(50);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: rgb(226,238,244); width: 16px; border: 0; }"
        "QScrollBar::handle:vertical { background: rgb(30,110,150); border-radius: 4px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));

    lectura = new TReadingTools(fondo, htmTexto);
    // The bar's lower edge, 401 + 36 = 437, is that of the view, 47 + 390, so it covers the last
    // lines of the view's area while shown.
    lectura->placeBar(QRect(18, 401, 723, 36));
    btnAjustesLectura = button("btnAjustesLectura", QStringLiteral("Aa"), QRect(600, 17, 50, 31));
    btnAjustesLectura->setAccessibleName(QStringLiteral("Ajustes de lectura"));
    btnAjustesLectura->setToolTip(lectura->actions.settings->toolTip());
    // The button triggers the same action the reading tools own, so both ways in behave alike.
    connect(btnAjustesLectura, &TNVButton::clicked, lectura->actions.settings, &QAction::trigger);
    // Esc closes the reading panel or stops reading aloud before it closes the window.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
        if (!lectura->escape())
            reject();
    });

    connect(btnImprimir, &TNVButton::clicked, this, &TdlgTextoHtml::NVButton3Click);
    connect(btnVolver, &TNVButton::clicked, this, &TdlgTextoHtml::btnVolverClick);
    connect(btnTodo, &TNVButton::clicked, this, &TdlgTextoHtml::btnTodoClick);
    connect(scroll, &QScrollBar::valueChanged, this, &TdlgTextoHtml::suiScrollBar1Change);
    connect(htmTexto, &html::THtmlView::progress, this, &TdlgTextoHtml::htmTextoProgress);
    connect(htmTexto, &html::THtmlView::scrolled, this, [this](int pos, int max) {
        // Without the blocker, setting the bar would emit valueChanged and send the position back
        // to the view. The maximum goes first because setValue clamps: with a maximum of 100, a
        // position of 340 would stop at 100.
        const QSignalBlocker block(scroll);
        scroll->setMaximum(max);
        scroll->setValue(pos);
    });
    // The result tells the view whether the click has been dealt with: true keeps the page, false
    // lets the view follow the link.
    htmTexto->onHotSpotClick = [this](const QString &target, const QString &url) {
        return htmTextoHotSpotTargetClick(target, url);
    };

    FormCreate();
}

// Defined here, where SlideTransition is a complete type, as its unique_ptr needs. The notice
// belongs to the caller and outlives the window, so a job that never reports back must not leave
// it showing.
TdlgTextoHtml::~TdlgTextoHtml()
{
    // Jobs still waiting for the document go with its view.
    if (m_jobs > 0 && printingNotice)
        printingNotice->hide();
}

// Called last in the constructor, since it needs fondo; it also creates the transition that
// showEvent uses without a null check.
void TdlgTextoHtml::FormCreate()
{
    setWindowTitle(Application::title());
    fondo->move(0, 0);
    m_transition = std::make_unique<SlideTransition>(1000);
    m_transition->direction = SlideTransition::tedOut;
}

void TdlgTextoHtml::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before the transition runs, so a further show event, even one arriving meanwhile, does
    // not start it again.
    m_shown = true;
    // Shown through the slide transition from black.
    QImage before(size(), QImage::Format_ARGB32_Premultiplied);
    before.fill(Qt::black);
    // Both pictures have the dialog's size, so that size has to be settled before the first show.
    m_transition->run(this, rect(), before, grabImage(this));
}

void TdlgTextoHtml::NVButton3Click()
{
    const std::shared_ptr<QPrinter> printer = prompts->printer(this, PrintQuestion{1, 9999, false, nullptr});
    if (!printer)
        return;
    printer->setDocName(Application::title()); // the queue names the job by the book
    // Also sets the printer itself to one copy; the number asked for travels in the options.
    html::THtmlView::PrintOptions options = headerFooterPrint(*printer, Application::title(), Qt::AlignHCenter);
    options.monochrome = true; // the pop-up prints its text black
    // The first job shows the notice and the last hides it: with two overlapping, the count goes
    // 1, 2, 1, 0. It stands left of && so that it changes even without a notice, and is raised
    // before Print so that the callback always finds its job counted.
    if (m_jobs++ == 0 && printingNotice)
        printingNotice->show();
    // The sink shares ownership of the printer, which keeps it alive after this method returns.
    htmTexto->Print(std::make_shared<html::PrinterSink>(printer), options, [this](int pages) {
        if (--m_jobs == 0 && printingNotice)
            printingNotice->hide();
        if (onPrinted)
            onPrinted(pages);
    });
}

// Splits the link at '#': "datos.xls#Ventas" gives the file "datos.xls" and the sheet "Ventas".
// Workbook links end in true whether or not anything opens; any other link ends in false.
bool TdlgTextoHtml::htmTextoHotSpotTargetClick(const QString &, const QString &url)
{
    const QString link = url.left(255);
    // The page may hand the address over with its separators escaped ("2004%5Cdatos.xls").
    const QString file = QUrl::fromPercentEncoding(NthWord(1, link, CharSet{'#'}).toUtf8());
    const QString sheet = NthWord(2, link, CharSet{'#'});
    // Case does not matter, but the extension must match whole: ".xlsx" is left to the view.
    if (paths::extractFileExt(file).toUpper() != u".XLS") {
        // The view is about to leave the page, so there will be something to go back to; the
        // button stays visible from then on.
        btnVolver->show();
        return false;
    }
    // Whatever becomes of it, a workbook link never replaces the page: the view cannot show a
    // workbook. Sub-folders of DAT\XLS\ are fine; nothing resolving outside it is opened.
    const QString root = paths::resolve(m_contentFolder + QStringLiteral("DAT\\XLS"));
    const QString path = paths::resolve(m_contentFolder + QStringLiteral("DAT\\XLS\\") + file);
    // A colon would mean a drive or a URL scheme. The slash after root matters: without it a
    // neighbouring folder such as "XLS2" would pass as being inside "XLS".
    if (file.contains(u':') || !path.startsWith(root + u'/'))
        return true;
    // Asked before looking for the file, so the reader learns of the missing spreadsheet even if
    // the workbook is absent too.
    if (!m_workbooks.available()) {
        prompts->tell(this, QStringLiteral(u"MS Excel no está instalado"), Application::title(), Question::Tone::Information);
        return true;
    }
    // A workbook that is not there starts nothing (the spreadsheet would show its own error),
    // and neither does one that leads outside through a link.
    const QFileInfo found(path);
    // canonicalFilePath follows symbolic links and is empty for a path that does not exist. An
    // empty root has to be refused, since the prefix would shrink to "/" and match every absolute
    // path.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (!found.isFile() || realRoot.isEmpty() || !found.canonicalFilePath().startsWith(realRoot + u'/'))
        return true;
    m_workbooks.open(path, sheet);
    return true;
}

void TdlgTextoHtml::btnVolverClick()
{
    htmTexto->GoBack();
}

void TdlgTextoHtml::btnTodoClick()
{
    accept();
}

// Carries the reader's move of the bar to the view; the scrolled signal that answers it is blocked
// from coming back here.
void TdlgTextoHtml::suiScrollBar1Change(int position)
{
    htmTexto->setVScrollBarPosition(position);
}

void TdlgTextoHtml::htmTextoProgress(int percent)
{
    // The document's height can still change while loading, so the bar is set only at the end.
    if (percent < 100)
        return;
    htmTexto->setShowScrollBars(false);
    const QSignalBlocker block(scroll);
    scroll->setMaximum(htmTexto->VScrollBarRange());
    scroll->setValue(htmTexto->VScrollBarPosition());
}

// Without a page range chosen, the options keep their default pages. The printer is changed as
// well as read, so call this once per print dialog.
html::THtmlView::PrintOptions headerFooterPrint(QPrinter &printer, const QString &header,
                                                Qt::Alignment headerAlignment)
{
    html::THtmlView::PrintOptions options;
    if (printer.printRange() == QPrinter::PageRange) {
        options.fromPage = printer.fromPage();
        options.toPage = printer.toPage();
    }
    // Read before the printer is reset. Left at 3, the printer would repeat each of the 3 jobs
    // three times, giving 9 copies.
    options.copies = std::max(1, printer.copyCount());
    printer.setCopyCount(1); // each copy is its own job
    // The header text is captured by value because the view may paint after this function has
    // returned.
    options.header = [header, headerAlignment](QPainter &p, int, int w, int h) {
        p.setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
        p.setBackgroundMode(Qt::TransparentMode);
        p.drawText(QRect(QPoint(50, 40), QPoint(w, h)), int(headerAlignment) | Qt::TextWordWrap, header);
    };
    options.footer = [](QPainter &p, int page, int w, int) {
        p.setFont(QFont(QStringLiteral("Arial"), 8));
        // The rectangle stops 50 short of the page width, which leaves that much margin to the
        // right of the number.
        p.drawText(QRect(0, 0, w - 50, 20), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral(u"Página ") + QString::number(page));
    };
    return options;
}

void MostrarTextoHtml(const QString &title, const QString &file, const QString &contentFolder,
                      WorkbookOpener &workbooks, QWidget *printingNotice)
{
    auto dialog = std::make_unique<TdlgTextoHtml>(QApplication::activeWindow(), contentFolder, workbooks);
    dialog->printingNotice = printingNotice;
    // The frameless window takes exactly the background's size; centring and the opening
    // transition both depend on it.
    dialog->resize(dialog->fondo->size());
    dialog->lblTitulo->setText(title);
    dialog->htmTexto->LoadFromFile(file); // a missing file raises here; the window is never shown
    // A Wayland compositor places a dialog itself, over the window it belongs to.
    if (!onWayland())
        centreOnScreen(dialog.get());
    // Blocks until the window closes, so contentFolder's page and the workbook opener, held by
    // reference, are needed only for this call.
    dialog->exec();
}

} // namespace nv::player
