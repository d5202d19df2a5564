/*
 * Leads the user through a three-page assistant that packs a poster, its pictures and a PDF of it
 * into one ZIP, then mails that package or saves a copy. The package file is what the steps share:
 * the check reads it, the compile adds to it, and sending and saving take it as it stands, which
 * is why they stay disabled until a compile has gone through. Checking, compiling and sending each
 * hold a Busy object, whose flag keeps other steps from starting meanwhile. Cancelling during a
 * send asks it to stop, and the send's own handler closes the dialog afterwards. Names and server
 * settings are read when the dialog is made and written when it is finished, without the password.
 */
#include "poster/outputs/gui/sendposter.h"

#include "poster/core/gui/navy.h"
#include "poster/outputs/gui/postercheck.h"
#include "poster/outputs/gui/posterexport.h"

#include "common/platform/eventwait.h"
#include "common/platform/error.h"
#include "common/platform/inifile.h"
#include "common/platform/paths.h"
#include "common/widgets/accessibility.h"
#include "poster/core/globals.h"
#include "poster/core/gui/htmleditor.h"
#include "poster/core/gui/wizard.h"
#include "poster/core/keptpictures.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/mailpassword.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <optional>

namespace nv::poster {
namespace {

// Relative to AppPath(). The file has to be there before the dialog opens, since both the check
// and the compile load the poster from it.
const QString kPackage = QStringLiteral("TEMP\\MUF_ENVIO.ZIP");
// The section of the file nvi() names; the next constant is the section of SETTINGS.INI. The two
// are easily confused.
const QString kEnvio = QStringLiteral("envio");
const QString kSettingsSection = QStringLiteral("ENVIO");

// A function and not a constant, so that AppPath() is asked at the time of use and not during
// static initialisation.
QString settingsIni()
{
    return AppPath() + QStringLiteral("SETTINGS.INI");
}

// Qt keeps override cursors on a stack, so each push needs its pop; the destructor does it on
// early returns and exceptions too.
struct OverrideCursor
{
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(OverrideCursor)
};

// Made without a parent, like paragraph(): the layout it is added to hands it to the page, which
// then frees it.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; padding: 6px; font: bold 14px Arial; }").arg(cssColor(kNavy)));
    return label;
}

QLabel *paragraph(const QString &text)
{
    auto *label = new QLabel(text);
    // Shown as typed: characters that look like markup in a text are not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The intro's picture: the poster and its pictures going into one package.
QPixmap introPicture()
{
    QPixmap pic(220, 300);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy = kNavy;
    drawPosterSheet(p, QRect(50, 10, 120, 160));
    p.setBrush(QColor(80, 140, 90));
    p.drawRect(QRect(122, 76, 38, 40));
    // An arrow pointing down from the sheet to the box: a shaft 20 wide, a head from x = 88 to
    // 132, and its tip at y = 228, 8 above the box.
    QPainterPath arrow;
    arrow.moveTo(100, 180);
    arrow.lineTo(120, 180);
    arrow.lineTo(120, 205);
    arrow.lineTo(132, 205);
    arrow.lineTo(110, 228);
    arrow.lineTo(88, 205);
    arrow.lineTo(100, 205);
    arrow.closeSubpath();
    p.setBrush(navy);
    p.drawPath(arrow);
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRect(70, 236, 80, 56));
    p.drawLine(110, 236, 110, 250);
    p.setPen(Qt::black);
    p.drawText(QRect(70, 250, 80, 42), Qt::AlignCenter, QStringLiteral("ZIP"));
    return pic;
}

QLineEdit *field(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// Marks the dialog as busy for as long as it lives and disables the controls that could start
// another step. "Cancelar" is left out on purpose, as it has to stop a send. It must not be
// nested: the end of an inner one would clear the flag while the outer still works, so the
// handlers test m_busy before making one.
class TdlgEnvioPoster::Busy
{
public:
    explicit Busy(TdlgEnvioPoster &dialog) : m_dialog(dialog)
    {
        // Disabling stops clicks; the flag also stops checkForPaper, which a timer or the paper
        // list can call without any of these buttons.
        m_dialog.m_busy = true;
        // Noted before anything is disabled, because disabling the focused widget moves the focus
        // away.
        m_focus = QApplication::focusWidget();
        for (QWidget *w : std::initializer_list<QWidget *>{dialog.btnCompilar, dialog.btnEnviar, dialog.btnGuardar,
                                                           dialog.edtHost, dialog.btnServidor, dialog.btnAnterior, dialog.btnSiguiente,
                                                           dialog.btnFinalizar}) {
            // The earlier state is kept, so that a button that was disabled before, such as
            // "Enviar" without a package, does not come back enabled.
            m_states.append({w, w->isEnabled()});
            w->setEnabled(false);
        }
    }
    ~Busy()
    {
        // Undoes any change made to these controls while busy. Code that wants to enable one of
        // them has to do so after this object is gone, as btnCompilarClick does.
        for (const auto &[w, enabled] : m_states)
            w->setEnabled(enabled);
        // The button pressed keeps the keyboard: disabled meanwhile, it had lost it to the next one.
        if (m_focus && m_focus->isEnabled() && m_focus->window() == &m_dialog)
            m_focus->setFocus();
        m_dialog.m_busy = false;
    }
    Q_DISABLE_COPY_MOVE(Busy)

private:
    TdlgEnvioPoster &m_dialog;
    QList<std::pair<QWidget *, bool>> m_states;
    QPointer<QWidget> m_focus;
};

// The widgets kept as members are first made as children of the dialog; adding them to a page's
// layout moves them to that page. The editor stays null until the first compile.
TdlgEnvioPoster::TdlgEnvioPoster(QWidget *parent)
    : QDialog(parent), paginas(new QStackedWidget(this)), cmbTipo(new QComboBox(this)),
      edtDestino(field(this, QStringLiteral("edtDestino"))), grpNombre(new QGroupBox(this)),
      edtNombre(field(this, QStringLiteral("edtNombre"))), edtemail(field(this, QStringLiteral("edtemail"))),
      btnCompilar(new QPushButton(QStringLiteral(u"Compilar archivos del póster"), this)),
      cmbPapelPdf(new QComboBox(this)), lblAvisos(new QLabel(this)),
      btnEnviar(new QPushButton(QStringLiteral(u"Enviar póster a través de Internet"), this)),
      lblHost(new QLabel(this)), edtHost(field(this, QStringLiteral("edtHost"))),
      btnServidor(new QPushButton(QStringLiteral("Servidor de correo..."), this)),
      btnGuardar(new QPushButton(QStringLiteral("Guardar archivo..."), this)), barEnvio(new QProgressBar(this)),
      btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this)),
      btnAnterior(new QPushButton(QStringLiteral("Anterior"), this)),
      btnSiguiente(new QPushButton(QStringLiteral("Siguiente"), this)),
      btnFinalizar(new QPushButton(QStringLiteral("Finalizar"), this)), editor(nullptr), lblFaltan(new QLabel(this))
{
    setObjectName(QStringLiteral("dlgEnvioPoster"));
    setWindowTitle(QStringLiteral(u"Generar póster para imprenta"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(640, 481);
    setStyleSheet(QStringLiteral("QDialog { background: rgb(214,224,242); }"
                                 "QGroupBox { border: 1px solid rgb(120,140,190); margin-top: 6px; padding: 8px; }"));
    paginas->setObjectName(QStringLiteral("paginas"));

    // Intro
    auto *intro = new QWidget;
    intro->setObjectName(QStringLiteral("Intro"));
    auto *introText = paragraph(QStringLiteral(
        u"Mediante esta opción se recopilarán todas los imágenes y textos utilizados en el póster, generarando un "
        u"único archivo comprimido  para ser enviado a través de correo electrónico u otros medios.\n\n"
        u"Posteriormente, el receptor del archivo podrá imprimir el póster utilizando Muralis, en una impresora de "
        u"gran formato o plotter, con los tamaños y calidad establecidos.\n\n"
        u"El coste de este servicio dependerá de la imprenta que realice el póster, siendo un servicio adicional a "
        u"Muralis.\n\n"
        u"No obstante, existen servicios de impresión preestablecidos para este fin."));
    introText->setObjectName(QStringLiteral("lblIntro"));
    introText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgIntro"));
    picture->setPixmap(introPicture());
    auto *introLayout = new QHBoxLayout(intro);
    introLayout->addWidget(introText, 1);
    introLayout->addWidget(picture, 0, Qt::AlignTop);
    // The order of these calls numbers the pages: Intro 0, Datos 1, Envio 2. applyNextRule tests
    // for 1, and the last page is taken to be the one that compiles and sends.
    paginas->addWidget(intro);

    // Datos
    auto *datos = new QWidget;
    datos->setObjectName(QStringLiteral("Datos"));
    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    // The index is the meaning: 0 mails to the address typed, 1 is delivered by hand, 2 goes to
    // the service preset in the file of nvi(). The same number is read from that file and compared
    // throughout, so entries cannot be reordered freely.
    cmbTipo->addItems({QStringLiteral(u"Enviaré el póster por email"), QStringLiteral(u"Enviaré el póster manualmente"),
                       QStringLiteral(u"Tengo acceso a un servicio de impresión especial")});
    auto *grpTipo = new QGroupBox(datos);
    grpTipo->setObjectName(QStringLiteral("grpTipo"));
    // cmbTipoChange reaches this layout through the combo's parent and casts it to a form layout,
    // so the combo has to stay directly in a group laid out this way.
    auto *tipoLayout = new QFormLayout(grpTipo);
    tipoLayout->addRow(QStringLiteral(u"Tipo de envío:"), cmbTipo);
    tipoLayout->addRow(QStringLiteral(u"dirección de e-mail de destino:"), edtDestino);
    grpNombre->setObjectName(QStringLiteral("grpNombre"));
    auto *nombreLayout = new QFormLayout(grpNombre);
    nombreLayout->addRow(QStringLiteral("Su nombre y apellidos:"), edtNombre);
    nombreLayout->addRow(QStringLiteral(u"dirección de e-mail:"), edtemail);
    auto *datosLayout = new QVBoxLayout(datos);
    datosLayout->addWidget(caption(QStringLiteral(u"Datos del remitente y opciones de envío")));
    datosLayout->addWidget(grpTipo);
    datosLayout->addWidget(grpNombre);
    datosLayout->addStretch();
    paginas->addWidget(datos);

    // Envio
    auto *envio = new QWidget;
    envio->setObjectName(QStringLiteral("Envio"));
    btnCompilar->setObjectName(QStringLiteral("btnCompilar"));
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
    lblHost->setObjectName(QStringLiteral("lblHost"));
    lblHost->setWordWrap(true);
    lblHost->setTextFormat(Qt::PlainText);
    lblHost->setText(QStringLiteral(
        u"Introduzca el servidor de correo de su cuenta de e-mail. Puede encontrarlo en el apartado "
        u"Herramientas/Cuentas de Outlook o Outlook Express.\nSi su cuenta es de Hotmail, Yahoo o similar, utilice "
        u"la opción de Guardar archivo y envíelo directamente a través de su servidor."));
    barEnvio->setObjectName(QStringLiteral("barEnvio"));
    barEnvio->setRange(0, 100);
    barEnvio->setFormat(QStringLiteral("%p %"));
    barEnvio->hide();
    auto *lblEdtHost = new QLabel(QStringLiteral("Host o servidor de correo:"));
    lblEdtHost->setObjectName(QStringLiteral("lblEdtHost"));
    lblEdtHost->setBuddy(edtHost);
    auto *envioLayout = new QVBoxLayout(envio);
    envioLayout->addWidget(caption(QStringLiteral(u"Compilación y envío")));
    envioLayout->addWidget(paragraph(QStringLiteral(
        u"Ahora Muralis está preparado para compilar todos los textos, gráficos, tablas e imágenes del póster que ha "
        u"diseñado. Pulse el siguiente botón:")));
    // The package also carries the poster as a PDF of the paper it will be printed on, for a print
    // shop that prints from a PDF.
    cmbPapelPdf->setObjectName(QStringLiteral("cmbPapelPdf"));
    // Each entry has to be a text that paperSizeMm understands, because the compile relies on
    // getting a size from it. Filled before the signal is connected, so filling starts no check.
    cmbPapelPdf->addItems({QStringLiteral("A0"), QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                           QStringLiteral("A4"), QStringLiteral("90x120cm")});
    cmbPapelPdf->setAccessibleName(QStringLiteral("PDF para la imprenta"));
    auto *lblPapelPdf = new QLabel(QStringLiteral("PDF para la imprenta:"));
    lblPapelPdf->setObjectName(QStringLiteral("lblPapelPdf"));
    lblPapelPdf->setBuddy(cmbPapelPdf);
    auto *compileRow = new QHBoxLayout;
    compileRow->addWidget(btnCompilar);
    compileRow->addStretch();
    compileRow->addWidget(lblPapelPdf);
    compileRow->addWidget(cmbPapelPdf);
    envioLayout->addLayout(compileRow);
    lblAvisos->setObjectName(QStringLiteral("lblAvisos"));
    lblAvisos->setWordWrap(true);
    lblAvisos->setTextFormat(Qt::PlainText);
    lblAvisos->setStyleSheet(QStringLiteral("color: rgb(120,70,0);"));
    lblAvisos->hide();
    envioLayout->addWidget(lblAvisos);
    lblFaltan->setObjectName(QStringLiteral("lblFaltan"));
    lblFaltan->setWordWrap(true);
    lblFaltan->setTextFormat(Qt::PlainText);
    lblFaltan->setStyleSheet(QStringLiteral("color: rgb(160,0,0);"));
    lblFaltan->hide();
    envioLayout->addWidget(lblFaltan);
    envioLayout->addWidget(paragraph(QStringLiteral(u"Para finalizar, pulse el botón de la forma de envío elegido:")));
    auto *sendRow = new QHBoxLayout;
    sendRow->addWidget(btnEnviar, 0, Qt::AlignTop);
    auto *hostColumn = new QVBoxLayout;
    hostColumn->addWidget(lblHost);
    auto *hostRow = new QHBoxLayout;
    hostRow->addWidget(lblEdtHost);
    hostRow->addWidget(edtHost, 1);
    hostColumn->addLayout(hostRow);
    btnServidor->setObjectName(QStringLiteral("btnServidor"));
    // Enabled by the compile when the poster is to be mailed, together with "Enviar".
    btnServidor->setEnabled(false);
    hostColumn->addWidget(btnServidor, 0, Qt::AlignRight);
    hostColumn->addWidget(barEnvio);
    sendRow->addLayout(hostColumn, 1);
    envioLayout->addLayout(sendRow);
    envioLayout->addStretch();
    envioLayout->addWidget(paragraph(QStringLiteral(
        u"Si no dispone de Internet o desea enviar los archivos por otros medios, puede acceder al archivo "
        u"comprimido con el póster")));
    envioLayout->addWidget(btnGuardar, 0, Qt::AlignLeft);
    paginas->addWidget(envio);
    // There is nothing to send or save until btnCompilarClick has made the package.
    btnEnviar->setEnabled(false);
    btnGuardar->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paginas, 1);
    layout->addLayout(assistantButtons(btnCancelar, btnAnterior, btnSiguiente, btnFinalizar));

    connect(btnCancelar, &QPushButton::clicked, this, &TdlgEnvioPoster::reject);
    connect(btnAnterior, &QPushButton::clicked, this, &TdlgEnvioPoster::btnAnteriorClick);
    connect(btnSiguiente, &QPushButton::clicked, this, &TdlgEnvioPoster::btnSiguienteClick);
    connect(btnFinalizar, &QPushButton::clicked, this, &TdlgEnvioPoster::btnFinalizarClick);
    connect(btnCompilar, &QPushButton::clicked, this, &TdlgEnvioPoster::btnCompilarClick);
    connect(cmbPapelPdf, &QComboBox::currentIndexChanged, this, &TdlgEnvioPoster::checkForPaper);
    connect(btnEnviar, &QPushButton::clicked, this, &TdlgEnvioPoster::btnEnviarClick);
    connect(btnGuardar, &QPushButton::clicked, this, &TdlgEnvioPoster::btnGuardarClick);
    connect(btnServidor, &QPushButton::clicked, this, &TdlgEnvioPoster::btnServidorClick);
    // Connected after the pages were added, as adding the first one already changes the current
    // page. FormCreate enters that page explicitly instead.
    connect(paginas, &QStackedWidget::currentChanged, this, &TdlgEnvioPoster::paginasPageChanged);
    connect(cmbTipo, &QComboBox::currentIndexChanged, this, &TdlgEnvioPoster::cmbTipoChange);
    // Qt 6.4 gives a screen reader no value for a closed list: each says its entry in its description.
    announceComboValue(cmbTipo);
    announceComboValue(cmbPapelPdf);
    for (QLineEdit *e : {edtNombre, edtemail, edtDestino, edtHost})
        connect(e, &QLineEdit::textChanged, this, &TdlgEnvioPoster::edtNombreChange);

    execServidor = [](TdlgServidorCorreo &dialog) { return dialog.exec() == QDialog::Accepted; };
    FormCreate();
}

// An empty answer means that no file was chosen.
QString TdlgEnvioPoster::dlgGuardar()
{
    return prompts->file(this, FileQuestion{QStringLiteral("Guardar archivo compilado"), QString(),
                                            {QStringLiteral("Archivo comprimido (.zip) (*.zip)")}, QStringLiteral("zip"), true});
}

void TdlgEnvioPoster::messageBox(const QString &text, const QString &caption)
{
    prompts->ask(this, Question{text, caption, {QStringLiteral("Aceptar")}, Question::Tone::Information});
}

bool TdlgEnvioPoster::askYesNo(const QString &text)
{
    // The answer is the index of the button pressed, so "Sí" has to stay first in the list.
    return prompts->ask(this, Question{text, windowTitle(), {QStringLiteral(u"Sí"), QStringLiteral("No")},
                                       Question::Tone::Warning, 1, 1}) == 0;
}

// No value means that the user gave up, which differs from an empty password; btnEnviarClick then
// ends quietly.
std::optional<QString> TdlgEnvioPoster::askPassword(const QString &text)
{
    return prompts->text(this, TextQuestion{QStringLiteral(u"Contraseña del correo"), text, QString(), true});
}

TdlgEnvioPoster::~TdlgEnvioPoster()
{
    // The editor has no parent that would free it. Without a compile it is null, and deleting null
    // does nothing.
    delete editor;
}

// Holds the preset type of delivery and the print service's name, address and default mail server.
// The dialog just reads it; what the user enters goes to SETTINGS.INI.
QString TdlgEnvioPoster::nvi() const
{
    return AppPath() + QStringLiteral("dat\\mu.nvi");
}

// Fills the dialog from both settings files. Values out of range fall back to a default instead of
// failing, since the files may have been edited by hand.
void TdlgEnvioPoster::FormCreate()
{
    int tipo = IniFile(nvi()).readInteger(kEnvio, QStringLiteral("tipo"), 0);
    if (tipo < 0 || tipo > 2)
        tipo = 0;
    {
        // Blocked so that cmbTipoChange runs exactly once, by the call below. Selecting index 0
        // when it is already current would give no signal at all.
        const QSignalBlocker block(cmbTipo);
        cmbTipo->setCurrentIndex(tipo);
    }
    // Has to come before the saved recipient is read: it clears or presets edtDestino, and would
    // wipe the saved address if called later.
    cmbTipoChange();
    try {
        const IniFile settings(settingsIni());
        edtNombre->setText(settings.readString(kSettingsSection, QStringLiteral("NOMBRE"), QString()));
        edtemail->setText(settings.readString(kSettingsSection, QStringLiteral("EMAIL"), QString()));
        edtDestino->setText(settings.readString(kSettingsSection, QStringLiteral("DESTINO"), QString()));
        edtHost->setText(settings.readString(kSettingsSection, QStringLiteral("HOST"), QString()));
        const int port = settings.readInteger(kSettingsSection, QStringLiteral("PUERTO"), 25);
        // A port of 0 or 70000 becomes 25.
        mailSettings.port = port >= 1 && port <= 65535 ? port : 25;
        const int security = settings.readInteger(kSettingsSection, QStringLiteral("SEGURIDAD"), 0);
        // Checked before the cast, so that the enum gets no number outside 0 to 2.
        mailSettings.security = MailSecurity(security >= 0 && security <= 2 ? security : 0);
        mailSettings.user = settings.readString(kSettingsSection, QStringLiteral("USUARIO"), QString());
        mailSettings.keepPassword = settings.readBool(kSettingsSection, QStringLiteral("GUARDARCLAVE"), true);
    } catch (const Error &) {
        // The dialog still opens, with empty fields.
    }
    setPage(0);
}

// Setting the index a stack already has gives no signal, so the page's rules are then applied
// directly. That is the case for page 0 when the dialog opens.
void TdlgEnvioPoster::setPage(int index)
{
    if (paginas->currentIndex() == index)
        paginasPageChanged();
    else
        paginas->setCurrentIndex(index);
}

void TdlgEnvioPoster::paginasPageChanged()
{
    const int page = paginas->currentIndex();
    // On the last page the check is put off to the next turn of the event loop, so that the page
    // change is complete before the poster is loaded.
    const int last = paginas->count() - 1;
    // What would print badly is told before compiling, for the paper chosen.
    if (page == last)
        QTimer::singleShot(0, this, &TdlgEnvioPoster::checkForPaper);
    btnAnterior->setEnabled(page > 0);
    btnSiguiente->setEnabled(page < last);
    btnFinalizar->setEnabled(page == last);
    setDefaultStep(btnSiguiente, btnFinalizar, page == last);
    // Comes after the buttons were set by position: on page 1 it may disable "Siguiente" again,
    // and the other way round its decision would be lost.
    applyNextRule();
    // Entering the first page announces "Paso 1 de 3".
    enterPage(paginas->currentWidget(), QStringLiteral("Paso %1 de %2").arg(page + 1).arg(last + 1),
              {btnSiguiente, btnAnterior});
}

// Loads the poster from the package and shows what would print badly on the paper chosen. It runs
// on entering the last page and on each change of the paper list, and it informs without blocking
// the compile.
void TdlgEnvioPoster::checkForPaper()
{
    // The call may come late from the timer, when the user has already gone back or started
    // another step.
    if (m_busy || paginas->currentIndex() != paginas->count() - 1)
        return;
    QStringList findings;
    {
        const Busy busy(*this);
        try {
            TMuralisFile poster;
            poster.LoadFromFile(AppPath() + kPackage);
            // Without a document there is nothing to judge, and a warning from an earlier check
            // would be out of date.
            if (poster.HtmlEditor.isEmpty()) {
                lblAvisos->hide();
                return;
            }
            CheckTarget target;
            // The fallback is A0 in millimetres, the first entry of the list.
            target.paperMm = paperSizeMm(cmbPapelPdf->currentText()).value_or(QSizeF(841, 1189));
            // Checked with the poster's own copies in place of pictures whose file is gone, as the
            // compile does, so that they are not reported without need. The flag is landscape,
            // hence the negation.
            findings = CheckPoster(TKeptPictures(poster).withCopies(poster.HtmlEditor), !poster.Settings.isVertical(), target);
        } catch (const Error &e) {
            // The compile that follows says what is wrong with the package; the page only warns.
            findings << e.message();
        }
    }
    // A few lines at most: the page has room for little more.
    QStringList shown = findings.mid(0, 3);
    // Five findings show three and "… y 2 avisos más"; four show three and the singular "… y 1
    // aviso más".
    if (findings.size() > 3)
        shown << (findings.size() == 4 ? QStringLiteral(u"… y 1 aviso más")
                                       : QStringLiteral(u"… y %1 avisos más").arg(findings.size() - 3));
    lblAvisos->setText(QStringLiteral("Para %1: %2").arg(cmbPapelPdf->currentText(), shown.join(QStringLiteral("; "))));
    lblAvisos->setVisible(!findings.isEmpty());
}

void TdlgEnvioPoster::btnAnteriorClick()
{
    if (paginas->currentIndex() > 0)
        setPage(paginas->currentIndex() - 1);
}

void TdlgEnvioPoster::btnSiguienteClick()
{
    if (paginas->currentIndex() < paginas->count() - 1)
        setPage(paginas->currentIndex() + 1);
}

// Decides whether the data page may be left. Type 0 needs name, own address and recipient, type 1
// nothing, and type 2 name and own address. Just emptiness is tested here; checkMessage judges the
// message before it is sent. On other pages the button is left as it is.
void TdlgEnvioPoster::applyNextRule()
{
    if (paginas->currentIndex() != 1)
        return;
    const bool named = !edtNombre->text().isEmpty() && !edtemail->text().isEmpty();
    switch (cmbTipo->currentIndex()) {
    case 0:
        btnSiguiente->setEnabled(named && !edtDestino->text().isEmpty());
        break;
    case 1:
        btnSiguiente->setEnabled(true);
        break;
    default:
        btnSiguiente->setEnabled(named);
        break;
    }
}

// Switching to type 0 empties the recipient, so that the service's preset address is not taken for
// one the user typed. The other types put that preset in the field, although its row is hidden.
void TdlgEnvioPoster::cmbTipoChange()
{
    const int type = cmbTipo->currentIndex();
    if (type == 0)
        edtDestino->clear();
    else
        edtDestino->setText(LeerCadenaIni(nvi(), kEnvio, QStringLiteral("email")));
    grpNombre->setVisible(type != 1);
    // The group's form layout is reached through the combo's parent; hiding the row there hides
    // the label together with the field.
    auto *form = static_cast<QFormLayout *>(cmbTipo->parentWidget()->layout());
    form->setRowVisible(edtDestino, type == 0);
    // Called even though the field's own signal does the same: setting a text equal to the present
    // one sends no signal, yet the rule depends on the type as well.
    applyNextRule();
}

void TdlgEnvioPoster::edtNombreChange()
{
    applyNextRule();
}

// Loads the poster from the package, lets the editor lay out its document to learn which pictures
// it names, asks about those that cannot go in, and adds the files, the page and a PDF to the same
// package. When it returns early or throws, the destructors restore controls and pointer, and the
// lines that enable sending and saving are not reached.
void TdlgEnvioPoster::btnCompilarClick()
{
    if (m_busy)
        return;
    {
        // Loading the document runs the event loop: no other step may start meanwhile.
        const Busy busy(*this);
        const OverrideCursor hourglass;
        // Stays loaded to the end of the block, since the copies, the settings and the final
        // AddAll all come from it.
        TMuralisFile poster;
        poster.LoadFromFile(AppPath() + kPackage);
        if (!editor) {
            // Made on the first compile: a dialog closed without compiling never starts a page.
            // Compiling needs the document's elements, never its pictures: they are not fetched.
            // A window of its own, never shown: as a child its web view would make the toolkit
            // create the dialog's window anew, which then jumps to the screen's corner.
            editor = new THtmlEditor(nullptr);
            editor->setFixedSize(790, 1120);
            editor->view()->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
            editor->hide();
        }
        // A picture whose file is gone goes in from the poster's own copy, under its own name.
        const TKeptPictures kept(poster);
        editor->SetDocumentHtml(kept.withCopies(poster.HtmlEditor));
        if (!editor->waitUntilLoaded())
            return; // the editing component has said why
        QStringList references = editor->ImageSources();
        // The background too, found or not: a missing one is named like any missing picture.
        const QString background = editor->GetBodyBackground();
        if (!background.isEmpty())
            references.append(background);
        // Taken once, after the load: the packed page and the PDF are both made from this text.
        const QString documentHtml = editor->GetDocumentHtml();
        const PackagePlan plan = planPackage(documentHtml, references, poster.Settings.CssPath(),
                                             AppPath() + QStringLiteral("DAT\\INSTRUCCIONES.TXT"));
        // A print shop cannot print a picture it never got: the user decides, knowing which
        // (with the ordinary pointer while asked).
        // What the poster names that is no picture is never packed: a received poster may name
        // any file of this machine. Asked, naming each, before anything is packed.
        if (!plan.missing.isEmpty() || !plan.refused.isEmpty()) {
            // Up to two paragraphs, one for pictures not found and one for files refused, each
            // refused file with its reason.
            QStringList parts;
            if (!plan.missing.isEmpty())
                parts << QStringLiteral(u"No se encuentran estas imágenes del póster:\n\n%1").arg(plan.missing.join(u'\n'));
            if (!plan.refused.isEmpty()) {
                QStringList lines;
                for (const RefusedFile &r : plan.refused)
                    lines << QStringLiteral("%1: %2").arg(displayPath(r.file), r.why);
                parts << QStringLiteral(u"Estos archivos que nombra el póster no se incluirán en el paquete:\n\n%1")
                             .arg(lines.join(u'\n'));
            }
            // Goes on top of the hourglass. The restore after the answer brings the hourglass
            // back, and its owner removes that one later, so the restore has to come before the
            // return.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            // The ending agrees with what was listed: "ellas" when there are just missing
            // pictures, "ellos" as soon as refused files are among them.
            const bool goOn = askYesNo(parts.join(QStringLiteral("\n\n")) +
                                       (plan.refused.isEmpty()
                                            ? QStringLiteral(u"\n\nEl póster se compilará sin ellas. ¿Desea continuar?")
                                            : QStringLiteral(u"\n\nEl póster se compilará sin ellos. ¿Desea continuar?")));
            QApplication::restoreOverrideCursor();
            if (!goOn)
                return;
        }
        // The poster on its paper, beside the page (a print shop that reads only the page is
        // unaffected). Made from the document as shown, with its pictures where they are.
        QStringList files = plan.files;
        const QString pdfFile = paths::resolve(AppPath() + QStringLiteral("TEMP\\poster.pdf"));
        // The PDF is an extra: if it cannot be made, the user is told and the package is compiled
        // without it. The file joins the list after it has been written, so a failed export leaves
        // no name behind.
        try {
            const std::optional<QSizeF> paper = paperSizeMm(cmbPapelPdf->currentText());
            // Full paper without bleed or marks. The third letter of the law here is the
            // orientation: the function wants landscape, the poster knows vertical.
            WriteExport(pdfFile, PosterPdfOnPaper(documentHtml, !poster.Settings.isVertical(), *paper, 0, false));
            files << pdfFile;
        } catch (const Error &e) {
            messageBox(QStringLiteral(u"El paquete se compilará sin el PDF del póster: %1").arg(e.message()),
                       QStringLiteral("Error"));
        }
        // The copies are in the package by their names now: not a second time.
        poster.AddAll(files, {{QStringLiteral("poster.htm"), plan.html}}, keptpictures::entries(poster));
        // Needed no more once it is in the package. If the export failed there is nothing to
        // remove, and the call just returns false.
        QFile::remove(pdfFile);
        // Closed before sending and saving are enabled, as both open this same file.
        poster.Close();
        // Kept for confirmMissing, which names these files again before a send. Refused files are
        // added by name without their folder.
        m_missing = plan.missing;
        for (const RefusedFile &r : plan.refused)
            m_missing << paths::extractFileName(r.file);
        lblFaltan->setText(QStringLiteral(u"Faltan en el paquete: %1").arg(m_missing.join(QStringLiteral(", "))));
        lblFaltan->setVisible(!m_missing.isEmpty());
    }
    // Placed after the block on purpose: the Busy object puts back the states it found when it
    // ends, and would disable these buttons again.
    btnGuardar->setEnabled(true);
    // For delivery by hand the controls for mailing stay off, and saving is the way out.
    const bool mail = cmbTipo->currentIndex() != 1;
    btnEnviar->setEnabled(mail);
    edtHost->setEnabled(mail);
    btnServidor->setEnabled(mail);
    lblHost->setEnabled(mail);
    // This label is not a member, so it is found by its object name; renaming it in the
    // constructor would leave it unchanged here.
    if (QWidget *label = findChild<QWidget *>(QStringLiteral("lblEdtHost")))
        label->setEnabled(mail);
}

// Builds the message from the fields without judging it; btnEnviarClick passes it to checkMessage.
// Type 0 writes to the address typed, the others to the name and address preset in the file of
// nvi().
MailMessage TdlgEnvioPoster::composeMessage() const
{
    MailMessage m;
    m.from = {edtNombre->text(), edtemail->text()};
    if (cmbTipo->currentIndex() == 0)
        m.to = {QStringLiteral(u"Impresión de póster"), edtDestino->text()};
    else
        m.to = {LeerCadenaIni(nvi(), kEnvio, QStringLiteral("Nombre")), LeerCadenaIni(nvi(), kEnvio, QStringLiteral("email"))};
    m.subject = QStringLiteral(u"Impresión de póster científico");
    m.bodyLines = {QStringLiteral(u"Estimados señores:"),
                   QStringLiteral(u"Por favor, sírvanse imprimir el póster adjunto según las especificaciones "
                                  u"estándar de impresión de pósters médicos"),
                   QString(),
                   edtNombre->text(),
                   edtemail->text(),
                   QString(),
                   QStringLiteral("Generado con Muralis 1.0"),
                   QString()};
    // The path of the package and not its contents, so the file has to stay in place until the
    // send has ended.
    m.attachmentFile = AppPath() + kPackage;
    m.attachmentName = QStringLiteral("MUF_ENVIO.ZIP");
    return m;
}

// What was typed wins; an empty field means the preset server.
QString TdlgEnvioPoster::serverText() const
{
    const QString typed = edtHost->text();
    return typed.isEmpty() ? LeerCadenaIni(nvi(), kEnvio, QStringLiteral("hostdef")) : typed;
}

// Sends the package in one go: checks the message and the server, asks about missing pictures,
// gets the password, then waits for the send in a local event loop. The checks that need no
// waiting come first, so that nobody is asked for a password for a message that cannot go out.
void TdlgEnvioPoster::btnEnviarClick()
{
    if (m_busy)
        return;
    const MailMessage message = composeMessage();
    const QString refusal = checkMessage(message);
    if (!refusal.isEmpty()) {
        messageBox(refusal, QStringLiteral("Error"));
        return;
    }
    // No value means that no usable server could be made of the text; the message tells an empty
    // field from a bad name.
    std::optional<MailServer> server = mailServerFor(serverText(), mailSettings);
    if (!server) {
        messageBox(serverText().trimmed().isEmpty()
                       ? QStringLiteral(u"Imposible enviar: indique el servidor de correo.")
                       : QStringLiteral(u"Imposible enviar: «%1» no es un nombre de servidor de correo válido.")
                             .arg(serverText().trimmed()),
                   QStringLiteral("Error"));
        return;
    }
    if (!confirmMissing(QStringLiteral(u"¿Desea enviarlo de todos modos?")))
        return;
    server->caFile = CaFile;
    // Everything but "Cancelar" (which stops the send) waits for the end of the send, and for the
    // keyring before it.
    std::optional<Busy> busy(std::in_place, *this);
    // An account without a user name logs in nowhere, so no password is looked up or asked for.
    if (!server->user.isEmpty()) {
        // While this is set, reject() just notes the wish to close: this handler is still running
        // and goes on using the dialog.
        m_waitingForPassword = true;
        const std::optional<QString> password = passwordFor(*server);
        m_waitingForPassword = false;
        if (m_closeWhenSent) {
            m_closeWhenSent = false;
            // Ended before the dialog closes, so that the controls and the focus are put back
            // first.
            busy.reset();
            QDialog::reject();
            return;
        }
        // The prompt was cancelled: nothing is sent and nothing is said, as it was the user's own
        // choice.
        if (!password)
            return;
        server->password = *password;
    }
    barEnvio->setValue(0);
    barEnvio->show();

    auto *send = new SmtpSend(*server, message, ConnectTimeoutMs, this);
    // Lets reject() see that a send is running and abort it.
    m_send = send;
    bool ok = false;
    QString error;
    // The send is one step of this handler, as on the system it was written for; the loop lets
    // the dialog repaint and answer meanwhile.
    EventWait wait;
    // Connected before start(), so that no early result is missed. Result and text are copied out,
    // because they are used after the loop has ended.
    connect(send, &SmtpSend::finished, wait.context(), [&](bool result, const QString &text) {
        ok = result;
        error = text;
        wait.end();
    });
    QTimer progress;
    connect(&progress, &QTimer::timeout, this, [this, send] {
        const qint64 total = send->totalBytes();
        // 500000 of 2000000 bytes show 25; while the total is unknown or 0 the bar stays at 0.
        barEnvio->setValue(total > 0 ? int(send->sentBytes() * 100 / total) : 0);
    });
    progress.start(100);
    send->start();
    // Runs without a time limit, so it depends on finished being sent in each case, also after an
    // abort.
    wait.run();
    // The timer's lambda holds the pointer to the send, so it has to stop before the send is
    // deleted.
    progress.stop();
    if (!server->user.isEmpty()) {
        const QString key = MailPassword::key(server->user, server->host, server->port);
        // Starts as Ok, so that nothing is reported when the keyring is not touched.
        MailPassword::Status kept = MailPassword::Status::Ok;
        if (send->loginRefused()) {
            // Neither the password of this session nor the keyring's is tried again: the user is
            // asked, and a kept password refused is dropped, not to fail at every later start.
            m_password.clear();
            m_askPassword = true;
            // A kept password is dropped just when it was the one refused; a slip at the prompt
            // does not touch the keyring.
            if (m_passwordFromKeyring)
                kept = MailPassword::remove(key);
        } else if (ok && mailSettings.keepPassword && !m_passwordFromKeyring) {
            // Kept once the server has taken it; typed at the prompt, it replaces the kept one.
            kept = MailPassword::write(key, server->password);
            // The keyring now holds a password the server accepts, so the next send may read it
            // again.
            m_askPassword = false;
        }
        // Without a keyring the prompt says so at each send; a keyring that fails is said here.
        if (kept == MailPassword::Status::Failed)
            messageBox(MailPassword::explain(kept), QStringLiteral("Error"));
    }
    delete send;

    barEnvio->hide();
    // Before closing or showing an error, so that the dialog is usable again by then.
    busy.reset();
    // The user cancelled the send, so the dialog closes without reporting it as a failure. The
    // base class is called directly, past this class's own reject().
    if (m_closeWhenSent) {
        m_closeWhenSent = false;
        QDialog::reject();
        return;
    }
    if (!ok)
        messageBox(QStringLiteral("Imposible enviar: %1.").arg(error), QStringLiteral("Error"));
}

// Tries three sources in turn: the password given in the server dialog, the keyring, and a prompt.
// What is typed at the prompt is returned but not kept in m_password, so without a keyring the
// next send asks again.
std::optional<QString> TdlgEnvioPoster::passwordFor(const MailServer &server)
{
    // The password typed in "Servidor de correo..." goes to the server it was typed for only.
    const QString key = MailPassword::key(server.user, server.host, server.port);
    // Cleared at each call, since btnEnviarClick reads it after the send to decide what to do with
    // the keyring.
    m_passwordFromKeyring = false;
    if (!m_password.isEmpty() && m_passwordKey == key)
        return m_password;
    QString stored;
    // After a refused login the keyring is skipped as if it held nothing, which leads straight to
    // the prompt.
    const MailPassword::Status status =
        m_askPassword ? MailPassword::Status::NotFound : MailPassword::read(key, stored);
    if (status == MailPassword::Status::Ok) {
        m_passwordFromKeyring = true;
        return stored;
    }
    QString text = QStringLiteral(u"Contraseña de «%1» en el servidor %2:").arg(server.user, server.host);
    const QString why = MailPassword::explain(status);
    // A reason why the keyring gave no password goes above the question, separated by a blank
    // line.
    if (!why.isEmpty())
        text = why + QStringLiteral("\n\n") + text;
    return askPassword(text);
}

void TdlgEnvioPoster::btnServidorClick()
{
    if (m_busy)
        return;
    TdlgServidorCorreo dialog(edtHost->text(), mailSettings, this);
    dialog.prompts = prompts;
    if (!execServidor(dialog))
        return;
    // Host and settings are stored before the key is worked out, because serverText() reads the
    // field and the key depends on both.
    edtHost->setText(dialog.host());
    mailSettings = dialog.settings();
    m_password = dialog.password();
    const std::optional<MailServer> server = mailServerFor(serverText(), mailSettings);
    // Ties the password to this user, host and port. If the field is changed afterwards the keys
    // differ, and the password is not sent to the other server.
    m_passwordKey = server ? MailPassword::key(server->user, server->host, server->port) : QString();
    // New settings lift the ban a refused login had put on reading the keyring.
    m_askPassword = false;
}

void TdlgEnvioPoster::btnGuardarClick()
{
    if (m_busy)
        return;
    const QString target = dlgGuardar();
    if (target.isEmpty())
        return;
    // The path as chosen (the dialog asked before replacing it), written whole or not at all.
    QFile package(paths::resolve(AppPath() + kPackage));
    QSaveFile copy(target);
    bool ok = package.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly);
    QByteArray chunk;
    while (ok && !package.atEnd()) {
        // Copied in pieces of 1 MiB, so a large package is not held in memory whole. An empty
        // piece before the end is a read error, and a short write counts as a failure too.
        chunk = package.read(1 << 20);
        ok = !chunk.isEmpty() && copy.write(chunk) == chunk.size();
    }
    // The chosen name gets the new file at commit(); until then the data is in a temporary file,
    // which is thrown away if the copy failed.
    if (!ok || !copy.commit())
        messageBox(QStringLiteral(u"No se ha podido guardar el archivo compilado en «%1».").arg(target),
                   QStringLiteral("Error"));
}

// True without asking when the package is complete. The list is the one of the last compile,
// refused files included.
bool TdlgEnvioPoster::confirmMissing(const QString &question)
{
    return m_missing.isEmpty() ||
           askYesNo(QStringLiteral(u"Al paquete le faltan estas imágenes del póster:\n\n%1\n\n%2")
                        .arg(m_missing.join(u'\n'), question));
}

// The one place where the dialog's data is saved: closing it with "Cancelar" drops changed names
// and server settings. The keys are those FormCreate reads, so both have to change together.
void TdlgEnvioPoster::btnFinalizarClick()
{
    IniFile settings(settingsIni());
    settings.writeString(kSettingsSection, QStringLiteral("NOMBRE"), edtNombre->text());
    settings.writeString(kSettingsSection, QStringLiteral("EMAIL"), edtemail->text());
    settings.writeString(kSettingsSection, QStringLiteral("DESTINO"), edtDestino->text());
    settings.writeString(kSettingsSection, QStringLiteral("HOST"), edtHost->text());
    // The password never: it is in the desktop's keyring, if anywhere.
    settings.writeInteger(kSettingsSection, QStringLiteral("PUERTO"), mailSettings.port);
    settings.writeInteger(kSettingsSection, QStringLiteral("SEGURIDAD"), int(mailSettings.security));
    settings.writeString(kSettingsSection, QStringLiteral("USUARIO"), mailSettings.user);
    settings.writeInteger(kSettingsSection, QStringLiteral("GUARDARCLAVE"), mailSettings.keepPassword ? 1 : 0);
    accept();
}

// "Cancelar", Esc and the window's close button all arrive here. While a password is awaited or a
// send is running, the dialog may not close under the handler that is using it, so the wish is
// noted and btnEnviarClick closes it.
void TdlgEnvioPoster::reject()
{
    if (m_waitingForPassword) {
        // The send waits for the keyring; it closes the dialog instead of sending.
        m_closeWhenSent = true;
        return;
    }
    if (m_send) {
        // Stop the send first; its handler closes the dialog when it has ended.
        m_closeWhenSent = true;
        // Makes the send end early; its finished signal then ends the wait in btnEnviarClick.
        m_send->abort();
        return;
    }
    QDialog::reject();
}

// Returns when the dialog is closed, and does not report whether the poster was sent, saved or
// neither.
void EnviarPoster(QWidget *parent)
{
    TdlgEnvioPoster dialog(parent);
    dialog.exec();
}

} // namespace nv::poster
