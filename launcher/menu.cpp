/*
 * Builds the launcher's fixed-size menu window and runs the commands its entries carry. The
 * constructor creates all the buttons hidden, then reads the profile file, which shows the
 * configured ones and stores each command as a property of its button. A click takes the command
 * back from that property and hands it to the launcher's services. With automatic exit on, the
 * first click also starts a countdown that ends the program. Execute fades the window in and then
 * runs it as a modal dialog.
 */
#include "launcher/menu.h"

#include "common/widgets/placement.h"
#include "common/platform/gui/application.h"
#include "common/platform/inifile.h"
#include "common/platform/paths.h"
#include "common/text/words.h"
#include "common/widgets/nvbutton.h"
#include "common/widgets/nvpanel.h"
#include "common/widgets/pictures.h"
#include "common/widgets/transitions.h"
#include "launcher/discart.h"
#include "launcher/principal.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTimer>

namespace nv::launcher {
namespace {

// Left plus width shrinks by 8 pixels a row, from 264 down to 200, so the right-aligned texts and
// their arrows end along a slanted edge. Change both tables together.
constexpr int kEntryLeft[9] = {8, 8, 8, 8, 8, 0, 0, 8, 0};
constexpr int kEntryWidth[9] = {256, 248, 240, 232, 224, 224, 216, 200, 200};
constexpr int kProjectLeft[4] = {359, 395, 431, 468};
// The property that LoadEntries writes and hint() reads; both must use this same key.
const char *const kHint = "nvHint";

// Sizes are in pixels, not points, because the layout is in fixed pixels: text scaled by the
// screen's resolution would outgrow its button.
QFont arial(int pixels, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The small arrow to the right of an entry's text, on the transparent magenta.
QPixmap entryArrow()
{
    // A new pixmap's content is undefined, so it is filled before drawing. Antialiasing stays off,
    // the painter's default, so no edge pixel blends gold with magenta and misses the exact
    // transparent colour.
    QPixmap pic(14, 14);
    pic.fill(QColor(255, 0, 255));
    QPainter p(&pic);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 180, 40));
    p.drawPolygon(QPolygon({QPoint(3, 2), QPoint(11, 7), QPoint(3, 12)}));
    return pic;
}

// The book's reader asked for high contrast: the entry under the pointer or focus, blue by design
// (2:1 on the disc's art), turns yellow.
bool readerWantsHighContrast()
{
    // A missing file or key gives an empty string, which counts as no high contrast.
    const QSettings book(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("NveBook"), QStringLiteral("NveBook"));
    return book.value(QStringLiteral("Lectura/Tema")).toString() == u"contraste";
}

void silence(TNVButton *b)
{
    b->SoundClick = false;
    b->SoundClickDouble = false;
    b->SoundMouseIn = false;
}

} // namespace

QPixmap menuBackground(const QString &title)
{
    QPixmap pic(500, 440);
    QPainter p(&pic);
    // The size matches the panel's 500 by 440. The rule at y 200 lies just above the first entry,
    // at 218, so moving one means moving the other.
    paintDiscArt(p, pic.size(), {QPointF(390, 95), 70, 200, QRect(16, 40, 300, 120), 26}, title);
    return pic;
}

TFrmMenu::TFrmMenu(const QString &appFolder, const LauncherServices &services, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), fondo(new TNVPanel(this)),
      NVButton1(new TNVButton(fondo, TNVButton::Form::Launcher)),
      NVButton6(new TNVButton(fondo, TNVButton::Form::Launcher)), Shape1(new QWidget(fondo)),
      lblOtros(new TNvLabel(fondo)), Transitions(new BlendTransition(1000, this)), tiemposalir(new QTimer(this)),
      m_appFolder(appFolder), m_services(services)
{
    setObjectName(QStringLiteral("FrmMenu"));
    setFont(arial(11, false));
    fondo->setObjectName(QStringLiteral("fondo"));
    fondo->setGeometry(0, 0, 500, 440);
    fondo->BevelOuter = bvNone;
    fondo->BevelInner = bvNone;
    fondo->Frame = false;

    NVButton1->setObjectName(QStringLiteral("NVButton1"));
    NVButton1->setGeometry(423, 4, 77, 24);
    NVButton1->setOptions(TNVButton::boIconOnly | TNVButton::boTransparentBitmaps);
    NVButton1->setBitmap(platePicture(QStringLiteral("Salir"), QSize(70, 20), QColor(150, 20, 30), Qt::white));
    NVButton1->setAccessibleName(QStringLiteral("Salir")); // its text is in its picture
    silence(NVButton1);
    connect(NVButton1, &TNVButton::clicked, this, &TFrmMenu::NVButton1Click);

    // Read once for all nine entries; a theme changed later shows only in a menu built afterwards.
    const bool highContrast = readerWantsHighContrast();
    for (int i = 0; i < 9; ++i) {
        auto *b = new TNVButton(fondo, TNVButton::Form::Launcher);
        b->setObjectName(QStringLiteral("btn%1").arg(i + 1));
        // Rows are 24 pixels apart and 21 high: the last one, i = 8, starts at 410 and ends at
        // 431, inside the panel's 440.
        b->setGeometry(kEntryLeft[i], 218 + 24 * i, kEntryWidth[i], 21);
        b->setOptions(TNVButton::boTransparentBitmaps);
        b->setAlignment(Qt::AlignRight);
        b->setLayout(TNVButton::blBitmapRight);
        b->setBitmap(entryArrow());
        b->setFont(arial(15, true));
        b->setFontColor(highContrast ? QColor(255, 255, 0) : QColor(0, 0, 255));
        b->setUnselectedFontColor(QColor(0xC0, 0xC0, 0xC0));
        silence(b);
        // Stays hidden unless LoadEntries finds a value for this row.
        b->hide();
        connect(b, &TNVButton::clicked, this, [this, b] { btn1Click(b); });
        btn[size_t(i)] = b;
    }

    NVButton6->setObjectName(QStringLiteral("NVButton6"));
    NVButton6->setGeometry(300, 392, 201, 44);
    NVButton6->setOptions(TNVButton::boIconOnly | TNVButton::boTransparentBitmaps);
    NVButton6->setAccessibleName(QStringLiteral("Instalar Flash Player"));
    NVButton6->setBitmap(platePicture(QStringLiteral("Instalar Flash Player"), QSize(190, 36), QColor(170, 30, 30),
                                      Qt::white));
    silence(NVButton6);
    connect(NVButton6, &TNVButton::clicked, this, &TFrmMenu::NVButton6Click);

    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(392, 168, 105, 25);
    // A plain widget does not paint its own background by default; without this the black palette
    // set below would not show.
    Shape1->setAutoFillBackground(true);
    QPalette black = Shape1->palette();
    black.setColor(QPalette::Window, Qt::black);
    Shape1->setPalette(black);

    for (int i = 0; i < 4; ++i) {
        auto *b = new TNVButton(fondo, TNVButton::Form::Launcher);
        b->setObjectName(QStringLiteral("btnb%1").arg(i + 1));
        // Level with the fourth entry, whose row also starts at 290. That entry ends at x 240,
        // which leaves room for the label at 259 and these four buttons.
        b->setGeometry(kProjectLeft[i], 290, 25, 25);
        b->setCaption(QString::number(i + 1));
        b->setOptions(TNVButton::boShowBevel | TNVButton::boAlwaysBevel | TNVButton::boPushedEffect |
                      TNVButton::boTransparentBitmaps);
        b->setFont(arial(15, true));
        b->setFontColor(QColor(255, 255, 0));
        b->setUnselectedFontColor(Qt::white);
        silence(b);
        b->hide();
        // Both groups of buttons share one handler; the captured pointer tells it whose command to
        // start.
        connect(b, &TNVButton::clicked, this, [this, b] { btn1Click(b); });
        btnb[size_t(i)] = b;
    }

    lblOtros->setObjectName(QStringLiteral("lblOtros"));
    lblOtros->setGeometry(259, 297, 97, 16);
    lblOtros->Caption = QStringLiteral("Otros proyectos:");
    lblOtros->setFont(arial(13, false));
    lblOtros->FontColor = Qt::white;
    lblOtros->Transparent = true;
    lblOtros->hide();

    tiemposalir->setObjectName(QStringLiteral("tiemposalir"));
    tiemposalir->setInterval(10000);
    tiemposalir->setSingleShot(true);
    connect(tiemposalir, &QTimer::timeout, this, &TFrmMenu::tiemposalirTimer);
    // Comes last because LoadEntries fills in the buttons, the label and the panel created above.
    FormCreate();
}

// The widgets, the timer and the transition all have this dialog or its panel as parent, so Qt
// deletes them with it.
TFrmMenu::~TFrmMenu() = default;

void TFrmMenu::FormCreate()
{
    setWindowTitle(Application::title());
    fondo->setBackground(menuBackground(Application::title()));
    // The size must be set before centring, which depends on it.
    setFixedSize(fondo->size());
    centreOnScreen(this);
    LoadEntries();
}

QString TFrmMenu::hint(const TNVButton *button)
{
    return button->property(kHint).toString();
}

// A value holds a caption and a command split by "#": "Leer#libro.exe" shows "Leer" and starts
// "libro.exe". Values are cut at 255 characters, command included.
void TFrmMenu::LoadEntries()
{
    const IniFile ini(paths::changeFileExt(m_services.executable, QStringLiteral(".ini")));
    const QString main = QStringLiteral("MULTIPLES_RUN");
    const QString others = QStringLiteral("MULTIPLES_RUN2");
    const CharSet hash{'#'};
    AutoExit = ini.readBool(main, QStringLiteral("AUTOEXIT"), false);
    const int count = ini.readInteger(main, QStringLiteral("cuantos"), 0);
    // Key n belongs to row n - 1, whatever came before it. An empty value leaves a gap rather than
    // moving later entries up: with key 2 empty, keys 1 and 3 still sit at y 218 and 266. A count
    // above nine is capped to the buttons that exist.
    for (int n = 1; n <= count && n <= 9; ++n) {
        const QString value = ini.readString(main, QString::number(n), QString()).left(255);
        if (value.isEmpty())
            continue;
        TNVButton *b = btn[size_t(n - 1)];
        b->show();
        b->setCaption(NthWord(1, value, hash));
        b->setProperty(kHint, NthWord(2, value, hash));
        // The keyboard starts on the first entry.
        if (!focusWidget())
            b->setFocus(Qt::OtherFocusReason);
    }
    const int projects = ini.readInteger(others, QStringLiteral("cuantos"), 0);
    for (int n = 1; n <= projects && n <= 4; ++n) {
        const QString value = ini.readString(others, QString::number(n), QString()).left(255);
        if (value.isEmpty())
            continue;
        lblOtros->show();
        TNVButton *b = btnb[size_t(n - 1)];
        b->show();
        b->setProperty(kHint, NthWord(2, value, hash));
        // It shows only its digit; a screen reader also says which project it starts.
        const QString caption = NthWord(1, value, hash).trimmed();
        // The caption goes in last, so a "%" sequence inside it is not taken for a placeholder.
        b->setAccessibleName(caption.isEmpty() ? QStringLiteral("Otro proyecto %1").arg(n)
                                               : QStringLiteral("Otro proyecto %1: %2").arg(n).arg(caption));
    }
}

void TFrmMenu::btn1Click(TNVButton *button)
{
    // The countdown below starts whatever the command's outcome, unless this call throws. Clicks
    // at 0 and 6 seconds end the program at 10, not 16, since restarting an active timer would
    // reset it.
    StartCommand(hint(button), m_appFolder, m_services);
    // The first start arms the end; later ones leave it running.
    if (AutoExit && !tiemposalir->isActive())
        tiemposalir->start();
}

void TFrmMenu::keyPressEvent(QKeyEvent *event)
{
    // The menu ends by its buttons, its timer or the window's close command, not by Escape.
    if (event->key() == Qt::Key_Escape) {
        // Accepted here so that QDialog does not see it; its own handling of Escape would reject
        // the dialog.
        event->accept();
        return;
    }
    // The arrows move through the entries as Tab does.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // Keypad arrows carry the keypad modifier, hence the test above. With Shift, Ctrl or Alt
        // held, arrows go on to QDialog.
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right) {
            focusNextChild();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Left) {
            focusPreviousChild();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TFrmMenu::NVButton6Click()
{
    // The folder is joined as it stands, so m_appFolder must already end in a separator.
    m_services.start(m_appFolder + QStringLiteral("drivers\\flash.exe"));
}

void TFrmMenu::NVButton1Click()
{
    m_services.terminate();
}

void TFrmMenu::tiemposalirTimer()
{
    m_services.terminate();
}

int TFrmMenu::Execute()
{
    // Modality has to be set before the window is shown, as Qt does not apply a change to a
    // visible one.
    setModal(true);
    // Returns while the one-second fade from black is still running; the event loop that exec()
    // starts carries it on.
    showWithTransition(this, *Transitions);
    return exec();
}

} // namespace nv::launcher
