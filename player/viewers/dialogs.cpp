/*
 * Builds the book's search, message and printing windows in code, with fixed pixel geometry and
 * backgrounds painted on the spot. The search window is modeless and hands requests on through a
 * callback or a signal; the message and the print question run modally inside free functions that
 * turn the dialog's result code into a plain answer. The print question's wording comes from a
 * single function, read by the dialog and by the prompt service alike. For printing, askPrinter
 * yields a configured printer, and takePrintPages then reads the range and copies out of it.
 */
#include "player/viewers/dialogs.h"

#include "common/widgets/placement.h"

#include "common/platform/gui/application.h"
#include "common/platform/gui/waylandsession.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/pictures.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QWindow>

namespace nv::player {

namespace {

// Paints a vertical gradient with a frame three pixels wide. The rectangle is inset so that the
// pen is not cut at the edges: for a width of 380 the line's centre runs from x = 1 to 378, and
// the stroke covers 0 to 379.
QPixmap artwork(QSize size, QColor top, QColor bottom, QColor frame)
{
    QPixmap pic(size);
    QPainter p(&pic);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(pic.rect(), g);
    p.setPen(QPen(frame, 3));
    p.drawRect(QRect(1, 1, size.width() - 3, size.height() - 3));
    return pic;
}

// The second colour is derived from the first, so a caller picks just one.
TNVButton *pictureButton(QWidget *parent, const char *name, QRect geometry, const QString &text, QColor colour)
{
    return plateButton(parent, QString::fromLatin1(name), text, geometry, colour, colour.darker(140), Qt::white,
                       QStringLiteral("Verdana"));
}

TNVButton *textButton(QWidget *parent, const char *name, QRect geometry, const QString &text)
{
    auto *b = new TNVButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setCaption(text);
    b->setOptions(TNVButton::boShowBevel | TNVButton::boAlwaysBevel | TNVButton::boFillBackground);
    b->setBackgroundColor(QColor(18, 91, 127));
    b->setFontColor(Qt::white);
    b->setUnselectedFontColor(Qt::white);
    return b;
}

// Sized in pixels, not points, so that the text keeps its proportion to the fixed geometry
// whatever the screen's resolution.
QFont pixelFont(const char *family, int pixels, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

TdlgBuscardentro::TdlgBuscardentro(QWidget *parent)
    // On Wayland inside the book's window, where it can be put at the top left and has the keyboard.
    : QDialog(parent, toolWindowFlags(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint))
{
    setObjectName(QStringLiteral("dlgBuscardentro"));
    setModal(false);
    imgFondo = new QLabel(this);
    imgFondo->setObjectName(QStringLiteral("imgFondo"));
    QPixmap art = artwork(QSize(380, 206), QColor(40, 70, 160), QColor(10, 30, 90), QColor(200, 215, 255));
    {
        // The inner block ends the painter, and with it the drawing, before the label is given the
        // picture.
        QPainter p(&art);
        p.setPen(Qt::white);
        p.setFont(pixelFont("Verdana", 18, true));
        p.drawText(QRect(0, 16, 380, 30), Qt::AlignCenter, QStringLiteral("Buscar en el texto"));
    }
    imgFondo->setPixmap(art);
    imgFondo->resize(art.size());
    // A QLabel has no signal for a mouse press, so the dialog watches its events in eventFilter.
    imgFondo->installEventFilter(this);

    edtTitulo = new QLineEdit(this);
    edtTitulo->setObjectName(QStringLiteral("edtTitulo"));
    // Its heading is the picture's: the box says what it is for itself.
    edtTitulo->setAccessibleName(QStringLiteral("Buscar en el texto"));
    edtTitulo->setGeometry(65, 59, 252, 22);
    edtTitulo->setFrame(false);
    edtTitulo->setFont(pixelFont("Verdana", 16, false));
    edtTitulo->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(126,156,253); color: white; border: 0; }"));

    btnMayusculas = pictureButton(this, "btnMayusculas", QRect(107, 89, 185, 17),
                                  QStringLiteral(u"Mayúsculas/minúsculas"), QColor(60, 90, 190));
    // A toggle: down when pressed, up again on the second press.
    btnMayusculas->setGroupIndex(1);
    btnMayusculas->setAllowAllUp(true);
    btnAceptar = pictureButton(this, "btnAceptar", QRect(56, 127, 93, 38), QStringLiteral("Buscar"), QColor(30, 120, 60));
    btnCancelar = pictureButton(this, "btnCancelar", QRect(224, 127, 98, 38), QStringLiteral("Cerrar"), QColor(140, 30, 30));
    btnTodoElLibro = pictureButton(this, "btnTodoElLibro", QRect(85, 172, 210, 26), QStringLiteral("Buscar en todo el libro"),
                                   QColor(40, 70, 160));
    connect(btnAceptar, &TNVButton::clicked, this, &TdlgBuscardentro::btnAceptarClick);
    connect(btnCancelar, &TNVButton::clicked, this, &TdlgBuscardentro::NVExplorerButton7Click);
    // Only the text goes along; the upper and lower case toggle counts for the search in the
    // chapter alone.
    connect(btnTodoElLibro, &TNVButton::clicked, this, [this] { Q_EMIT todoElLibro(edtTitulo->text()); });
    // Return in the box searches, as the button does.
    connect(edtTitulo, &QLineEdit::returnPressed, this, &TdlgBuscardentro::btnAceptarClick);
    // Has to come after the children are made: it takes the window's size from the picture and
    // hands the focus to the text box.
    FormCreate();
}

void TdlgBuscardentro::FormCreate()
{
    resize(imgFondo->size());
    imgFondo->move(0, 0);
    move(0, 0);
    setWindowTitle(Application::title());
    // Giving the dialog the focus puts the cursor in the text box.
    setFocusProxy(edtTitulo);
    // When it is not a window of its own, it is a child of the book's window, and Qt shows such
    // children together with their parent unless they were hidden explicitly.
    if (!isWindow())
        hide(); // until it is asked for, not with the book's window
    returnKeyboardOnHide(this);
}

void TdlgBuscardentro::btnAceptarClick()
{
    // The callback is empty until a screen sets it, and the press then does nothing. Text and
    // toggle are read anew on each press, and the dialog stays open, so pressing again asks for
    // the next match.
    if (onSearch)
        onSearch(edtTitulo->text(), btnMayusculas->Down());
}

void TdlgBuscardentro::NVExplorerButton7Click()
{
    reject(); // hides; text and toggle stay for the next search
}

// Without a title bar, the background picture is what the reader drags the window by. The window
// system carries out the move; the native handle is null until the window has been created.
void TdlgBuscardentro::imgFondoMouseDown()
{
    if (!isWindow())
        return; // inside the book's window it stays where it is put
    if (QWindow *w = windowHandle())
        w->startSystemMove();
}

bool TdlgBuscardentro::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgFondo && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        imgFondoMouseDown();
        // The press is used up here; other events, and presses of other buttons, take QDialog's
        // usual way.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TdlgMensajeSINO::TdlgMensajeSINO(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("dlgMensajeSINO"));
    panel = new TNVPanel(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->BevelOuter = bvNone;
    panel->InteriorColor = QColor(128, 0, 0);
    panel->setGeometry(0, 0, 400, 196);
    // Made before the text and the buttons because later siblings are stacked above earlier ones;
    // the picture fills the whole panel and would otherwise cover them.
    imgFondo = new QLabel(panel);
    imgFondo->setObjectName(QStringLiteral("imgFondo"));
    imgFondo->setPixmap(artwork(QSize(400, 196), QColor(150, 20, 20), QColor(90, 0, 0), QColor(255, 210, 160)));
    imgFondo->setGeometry(0, 0, 400, 196);
    texto = new QLabel(panel);
    texto->setObjectName(QStringLiteral("texto"));
    texto->setGeometry(20, 25, 359, 125);
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    texto->setFont(pixelFont("Verdana", 16, true));
    texto->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    NVButton2 = pictureButton(panel, "NVButton2", QRect(151, 152, 102, 34), QStringLiteral("Aceptar"), QColor(30, 120, 60));
    NVButton1 = pictureButton(panel, "NVButton1", QRect(310, 150, 94, 30), QStringLiteral("Cancelar"), QColor(90, 90, 90));
    NVButton1->hide();
    connect(NVButton2, &TNVButton::clicked, this, &TdlgMensajeSINO::btnSiClick);
    connect(NVButton1, &TNVButton::clicked, this, &TdlgMensajeSINO::btnNoClick);
    resize(panel->size());
    setWindowTitle(Application::title());
}

// Blocks in the dialog's own event loop until it is closed. Escape rejects the dialog as usual in
// Qt, so it returns false.
bool MostrarMensaje(const QString &message)
{
    TdlgMensajeSINO dialog(QApplication::activeWindow());
    dialog.texto->setText(message);
    centreOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

TdlgPregunta::TdlgPregunta(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("dlgPregunta"));
    // Taken from the shared question so that what is shown here stays equal to what BookPrompts
    // compares against.
    const Question question = slidePrintQuestion();
    setWindowTitle(question.caption);
    fondo = new TNVPanel(this);
    fondo->setObjectName(QStringLiteral("fondo"));
    fondo->Frame = true;
    fondo->FrameColor = QColor(200, 225, 240);
    fondo->InteriorColor = QColor(18, 60, 90);
    fondo->setGeometry(0, 0, 449, 142);
    texto = new QLabel(fondo);
    texto->setObjectName(QStringLiteral("texto"));
    texto->setGeometry(10, 6, 429, 52);
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    texto->setFont(pixelFont("Arial", 16, true));
    texto->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    texto->setText(question.text);
    // The positions are fixed: 0 is the selected slide, 1 the whole series, 2 cancel. The question
    // must therefore keep at least three buttons in this order.
    btnGuardar = textButton(fondo, "btnGuardar", QRect(14, 64, 203, 23), question.buttons[0]);
    NVButton1 = textButton(fondo, "NVButton1", QRect(230, 64, 203, 23), question.buttons[1]);
    btnCancelar = textButton(fondo, "btnCancelar", QRect(136, 104, 185, 23), question.buttons[2]);
    connect(btnGuardar, &TNVButton::clicked, this, [this] { done(CurrentSlide); });
    connect(NVButton1, &TNVButton::clicked, this, [this] { done(WholeSeries); });
    // Cancel is 0, the same value as QDialog::Rejected, so closing with Escape gives the same
    // result as this button.
    connect(btnCancelar, &TNVButton::clicked, this, [this] { done(Cancel); });
    resize(fondo->size());
}

// Caption and buttons also serve as the mark by which BookPrompts knows this question, and the
// button order fixes the answers it returns. A change of order here has to be matched in
// TdlgPregunta and in that mapping.
Question slidePrintQuestion()
{
    return Question{QStringLiteral(u"Desde esta opción puede imprimir las diapositivas de la presentación directamente."),
                    QStringLiteral(u"Imprimir presentación"),
                    {QStringLiteral("Imprimir diapositiva seleccionada"), QStringLiteral(u"Imprimir toda la presentación"),
                     QStringLiteral("Cancelar")},
                    Question::Tone::Question};
}

int PreguntarImpresion()
{
    TdlgPregunta dialog(QApplication::activeWindow());
    dialog.fondo->setGeometry(0, 0, dialog.width(), dialog.height());
    centreOnScreen(&dialog);
    const int r = dialog.exec();
    // Any code other than the two printing answers counts as a cancel.
    return r == TdlgPregunta::CurrentSlide || r == TdlgPregunta::WholeSeries ? r : 0;
}

// Modeless, so the code that shows it can go on with the printing while it is up.
TfrmImprimiendo::TfrmImprimiendo(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmImprimiendo"));
    setWindowTitle(QStringLiteral("Imprimiendo"));
    setModal(false);
    resize(263, 52);
    panel = new TNVPanel(this);
    panel->setObjectName(QStringLiteral("panel"));
    // Follows the resize, since rect() must already be 263 by 52 for the panel to fill the window.
    panel->setGeometry(rect());
    panel->Caption = QStringLiteral("Imprimiendo...");
    panel->InteriorColor = QColor(18, 91, 127);
    panel->FontColor = Qt::white;
    QFont f = pixelFont("Arial", 16, true);
    panel->setFont(f);
    centreOnScreen(this);
}

// Reads the copies before setting the printer back to one, so call it once for each answer: a
// second call would find a single copy. A range of 3 to 5 with two copies gives {3, 5, 2}.
PrintPages takePrintPages(QPrinter &printer, int last)
{
    PrintPages pages{printer.fromPage(), printer.toPage(), std::max(1, printer.copyCount())};
    // QPrinter reports 0 and 0 when no range is set. With last = 12 this becomes 1 to 12; with
    // last = 0 it becomes 1 to 0, an empty range. A range the reader chose is not checked against
    // last.
    if (pages.from == 0 && pages.to == 0) {
        pages.from = 1;
        pages.to = last;
    }
    printer.setCopyCount(1);
    return pages;
}

std::shared_ptr<QPrinter> askPrinter(QWidget *parent, int minPage, int maxPage, bool collate)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setFromTo(minPage, maxPage);
    // False leaves the printer's own setting alone; it does not turn collating off.
    if (collate)
        printer->setCollateCopies(true);
    // The dialog writes the reader's choices into the printer through a bare pointer. Being
    // declared after the printer, it is destroyed first, also on a cancel, when the printer itself
    // is dropped.
    QPrintDialog dialog(printer.get(), parent);
    dialog.setMinMax(minPage, maxPage);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted ? printer : nullptr;
}

} // namespace nv::player
