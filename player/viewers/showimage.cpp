/*
 * Shows one picture file full screen, with a bar to close, print, zoom and save a copy.
 * MostrarImagen builds the dialog, loads the picture and runs it modally. ScrollResize does the
 * layout: it places the bar and the scroll area, then tells TImagen how large to be and where to
 * paint, so loading, resizing and zooming end there. The path is kept once its picture has been
 * read, and printing and saving go back to that file, not to the pixels on screen.
 */
#include "player/viewers/showimage.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/html/printing.h"
#include "common/text/words.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/pictures.h"
#include "player/viewers/dialogs.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>

namespace nv::player {
namespace {

// ScrollResize reserves this height for the bar and gives the rest to the picture; the buttons, up
// to 42 pixels high, have to fit in it.
constexpr int kBarHeight = 44;
const QColor kBarBlue(126, 156, 253);

// Reads the file anew at each call and throws Error with a Spanish reason when it cannot be
// decoded, so callers never get a null picture.
QImage readPicture(const QString &path)
{
    QImageReader reader(paths::resolve(path));
    // Has to come before read(): the orientation stored in a photo's metadata is then applied, and
    // callers see the size of the turned picture.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        throw Error(QStringLiteral("No se puede abrir la imagen %1: %2").arg(path, spanishErrorText(reader.errorString())));
    return picture;
}

} // namespace

TImagen::TImagen(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the widget before painting, so paintEvent must cover the whole exposed
    // area itself; it fills it with black first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImagen::setPicture(const QImage &picture)
{
    // Neither the widget's size nor the target follows the new picture; the caller runs
    // ScrollResize afterwards, as load does.
    m_picture = picture;
    update();
}

void TImagen::setTarget(const QRect &target)
{
    m_target = target;
    update();
}

void TImagen::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), Qt::black);
    if (m_picture.isNull())
        return;
    // Smoothing costs time and is asked for only when the picture is scaled; at its own size the
    // pixels go out one to one.
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_target.size() != m_picture.size());
    p.drawImage(m_target, m_picture);
}

TdlgShowImage::TdlgShowImage(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), Scroll(new QScrollArea(this)), Imagen(new TImagen),
      Panel3(new TNVPanel(this)), Panel4(new TNVPanel(Panel3)), texto(new QPlainTextEdit(Panel3))
{
    setObjectName(QStringLiteral("dlgShowImage"));
    setWindowTitle(Application::title());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    Scroll->setObjectName(QStringLiteral("Scroll"));
    Scroll->setFrameShape(QFrame::NoFrame);
    // ScrollResize alone sets Imagen's size; a resizable widget would be stretched by the scroll
    // area instead.
    Scroll->setWidgetResizable(false);
    Scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: black; }"
        "QScrollBar { background: rgb(20,20,20); border: 0; width: 12px; height: 12px; }"
        "QScrollBar::handle { background: rgb(126,156,253); border-radius: 4px; min-height: 20px; min-width: 20px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"));
    Imagen->setObjectName(QStringLiteral("Imagen"));
    // Imagen was created without a parent; the scroll area takes ownership here and deletes it.
    Scroll->setWidget(Imagen);
    // Scroll bars that come or go change the viewport while the dialog keeps its size, so
    // resizeEvent alone would miss it.
    Scroll->viewport()->installEventFilter(this);

    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->BevelOuter = bvNone;
    Panel3->InteriorColor = Qt::black;
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->BevelOuter = bvNone;
    Panel4->Frame = true;
    Panel4->InteriorColor = kBarBlue;
    Panel4->setGeometry(0, 0, 417, kBarHeight);
    const auto button = [&](const char *name, const QString &text, QRect geometry) {
        return plateButton(Panel4, QString::fromLatin1(name), text, geometry, QColor(40, 60, 150), QColor(15, 25, 80));
    };
    btnCerrar = button("btnCerrar", QStringLiteral("Cerrar"), QRect(0, 0, 101, 42));
    btnImprimir = button("btnImprimir", QStringLiteral("Imprimir"), QRect(103, 0, 107, 42));
    NVButton1 = button("NVButton1", QStringLiteral("Guardar"), QRect(213, 0, 98, 42));
    btnZoom = button("btnZoom", QStringLiteral("Zoom"), QRect(314, 1, 76, 40));
    btnZoom->setGroupIndex(1);
    btnZoom->setAllowAllUp(true);
    btnZoom->setToolTip(QStringLiteral("Amplia la imagen al doble de su tamaño"));
    texto->setObjectName(QStringLiteral("texto"));
    texto->setReadOnly(true);
    texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(17);
    texto->setFont(f);
    texto->setStyleSheet(QStringLiteral("QPlainTextEdit { color: black; background: rgb(126,156,253); }"));
    texto->hide();

    connect(btnCerrar, &TNVButton::clicked, this, &TdlgShowImage::btnCerrarClick);
    connect(btnImprimir, &TNVButton::clicked, this, &TdlgShowImage::btnImprimirClick);
    connect(NVButton1, &TNVButton::clicked, this, &TdlgShowImage::NVButton1Click);
    connect(btnZoom, &TNVButton::clicked, this, &TdlgShowImage::btnCompletaClick);

}

TdlgShowImage::~TdlgShowImage() = default;

void TdlgShowImage::load(const QString &path, const QString &caption)
{
    texto->setPlainText(caption);
    texto->moveCursor(QTextCursor::Start);
    // Override cursors stack up, so this one must be taken off on both ways out; otherwise a
    // failed read would leave the wait cursor on the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Imagen->setPicture(readPicture(path));
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Set only after a successful read: a failure leaves the former path and the former picture
    // together.
    m_path = path;
    ScrollResize();
}

void TdlgShowImage::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ScrollResize();
}

bool TdlgShowImage::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed, then passed on, so the scroll area still handles its own resize.
    if (watched == Scroll->viewport() && event->type() == QEvent::Resize)
        ScrollResize();
    return QDialog::eventFilter(watched, event);
}

// Safe to repeat: it derives everything from the current sizes and m_zoom, and may be entered
// again through the event filter when it resizes the scroll area.
void TdlgShowImage::ScrollResize()
{
    // Bar along the bottom, the viewport above it.
    Panel3->setGeometry(0, height() - kBarHeight, width(), kBarHeight);
    texto->setGeometry(Panel4->width(), 0, std::max(0, width() - Panel4->width()), kBarHeight);
    Scroll->setGeometry(0, 0, width(), std::max(0, height() - kBarHeight));
    const QSize picture = Imagen->picture().size();
    if (m_zoom) {
        // An 800x600 picture doubles to 1600x1200. In a 1908x1036 viewport the widget becomes
        // 1908x1200: wide enough to centre the picture at x = 154, and tall enough to scroll.
        const QSize twice = picture * 2;
        Imagen->resize(twice.expandedTo(Scroll->viewport()->size()));
        // Centred where the viewport is larger than the doubled picture.
        const QSize room = Imagen->size();
        Imagen->setTarget(QRect(QPoint((room.width() - twice.width()) / 2, (room.height() - twice.height()) / 2), twice));
        return;
    }
    // Fitted, nothing scrolls: the whole area is the viewport (its bars go once it sees that).
    const QSize view = Scroll->size();
    // Scroll's own size is used because the viewport may still be narrowed by bars left from the
    // zoomed state.
    Imagen->resize(view);
    QSize shown = picture;
    // Only shrinks, never enlarges. A 4000x3000 picture in a 1920x1036 view becomes 1381x1036 at x
    // = 269, while an 800x600 one keeps its size and is centred.
    if (picture.width() > view.width() || picture.height() > view.height())
        shown = picture.scaled(view, Qt::KeepAspectRatio);
    Imagen->setTarget(QRect(QPoint((view.width() - shown.width()) / 2, (view.height() - shown.height()) / 2), shown));
}

void TdlgShowImage::btnCompletaClick()
{
    m_zoom = !m_zoom;
    btnZoom->setDown(m_zoom);
    btnZoom->setToolTip(m_zoom ? QStringLiteral("Reduce la imagen a su tamaño")
                               : QStringLiteral("Amplia la imagen al doble de su tamaño"));
    ScrollResize();
}

// Scales by a whole percentage, taken from the height for upright pictures and from the width
// otherwise. For 1024x768 on a page 2480 wide, 242.19 is cut to 242, giving 2478x1858. The
// rectangle starts at (100, 100) and loses 100 each way, so its far edges stay at 2478 and 1858.
QRect TdlgShowImage::printRect(QSize bitmap, QSize page)
{
    // An empty size would divide by zero below.
    if (bitmap.isEmpty())
        return QRect();
    const double f = bitmap.height() > bitmap.width() ? double(page.height()) / bitmap.height() * 100
                                                      : double(page.width()) / bitmap.width() * 100;
    const qint64 v = qint64(f);
    const qint64 w = qint64(bitmap.width()) * v / 100;
    const qint64 h = qint64(bitmap.height()) * v / 100;
    return QRect(100, 100, int(w - 100), int(h - 100));
}

void TdlgShowImage::btnImprimirClick()
{
    if (m_path.isEmpty())
        return;
    const int words = std::max(1, int(CountWordsL(m_path, CharSet{','})));
    const std::shared_ptr<QPrinter> printer = prompts->printer(this, PrintQuestion{1, words, true, nullptr});
    if (!printer)
        return;
    const auto [from, to, copies] = takePrintPages(*printer, words);
    printer->setDocName(paths::extractFileName(NthWord(1, m_path, CharSet{','})));
    // Painted into a PDF that reaches the queue with the dialog's choices, or says why not.
    html::PaintedPrint job(*printer, words);
    QList<int> pages;
    for (const int n : job.pages())
        if (n >= from && n <= to)
            pages.append(n);
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw Error(QStringLiteral("No se puede imprimir"));
    // Used only when the caller gave no notice or it has since been destroyed. Declared before
    // finish, so it is still alive when finish closes it.
    std::unique_ptr<TfrmImprimiendo> ownNotice;
    QWidget *notice = printingNotice.data();
    if (!notice) {
        ownNotice = std::make_unique<TfrmImprimiendo>(this);
        notice = ownNotice.get();
    }
    notice->show();
    // The loop below blocks the event loop; this lets the notice appear first.
    QCoreApplication::processEvents();
    // The notice goes and the document ends however the printing ends.
    struct Finish
    {
        QPainter &painter;
        QWidget *notice;
        ~Finish()
        {
            // On the normal way the painter has already ended; this covers a picture that fails to
            // load halfway, where submit() is never reached.
            if (painter.isActive())
                painter.end();
            notice->close();
        }
    } finish{painter, notice};
    const QSize page(printer->width(), printer->height());
    // A new page is started between pages and between copies, but not after the last: two copies
    // of three pages make five breaks and six pages.
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer->newPage();
        for (qsizetype k = 0; k < pages.size(); ++k) {
            const QImage bitmap = readPicture(m_path);
            painter.drawImage(printRect(bitmap.size(), page), bitmap);
            if (k + 1 < pages.size())
                printer->newPage();
        }
    }
    // The document is complete only once the painter has ended, so this must precede submit().
    painter.end();
    job.submit();
}

namespace {
// Where the reader last saved a picture in this run.
QString g_lastSaveFolder;
} // namespace

// The remembered folder outlives the dialog, which is built anew for each picture, and is checked
// again because it may have gone since.
QString TdlgShowImage::saveFolder()
{
    // Never the book's own folder (read-only on a disc): the last one used, else the user's
    // pictures, else home.
    if (!g_lastSaveFolder.isEmpty() && QFileInfo(g_lastSaveFolder).isDir())
        return g_lastSaveFolder;
    // Qt can name a pictures folder that does not exist, hence the isDir test.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

void TdlgShowImage::NVButton1Click()
{
    const QString proposed = saveFolder() + u'/' + QFileInfo(paths::resolve(m_path)).fileName();
    const QString chosen = prompts->file(this, FileQuestion{QStringLiteral("Guardar Imagen"), proposed,
                                                         {QStringLiteral(u"Imágenes JPEG (*.jpg *.jpeg)")}, QStringLiteral("jpg"), true});
    if (chosen.isEmpty())
        return;
    // The picture's own bytes: a JPEG stays the same JPEG, whatever the name says.
    QFile source(paths::resolve(m_path));
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed save
    // leaves an existing file as it was.
    QSaveFile target(chosen);
    // The order matters: each step runs only if the one before succeeded, and the message takes
    // the source's error first, else the target's.
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly) ||
        target.write(source.readAll()) != source.size() || !target.commit())
        throw Error(QStringLiteral("No se puede guardar la imagen en %1: %2")
                        .arg(chosen, source.error() != QFile::NoError ? spanishErrorText(source.errorString()) : spanishErrorText(target.errorString())));
    // Remembered only after a completed save, so a folder that refused the file is not proposed
    // next time.
    g_lastSaveFolder = QFileInfo(chosen).absolutePath();
}

void TdlgShowImage::btnCerrarClick()
{
    accept();
}

// The dialog lives just for this call and is freed on return or on a throw; the notice stays the
// caller's.
void MostrarImagen(const QString &path, const QString &caption, QWidget *printingNotice)
{
    auto dialog = std::make_unique<TdlgShowImage>(QApplication::activeWindow());
    dialog->printingNotice = printingNotice;
    dialog->load(path, caption); // an unreadable picture raises here; nothing shows
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        dialog->setGeometry(screen->geometry());
    dialog->setWindowState(Qt::WindowMaximized);
    // Errors while printing or saving go to the error box; the viewer stays.
    dialog->exec();
}

} // namespace nv::player
