/*
 * Collects the mail server, port, security and login for a send, and looks after the password kept
 * in the keyring. The constructor fills the fields from a host and MailSettings, and host(),
 * settings() and password() read them back. accept() checks the name, then the port, and only then
 * turns to the keyring, under a key made from the server that mailServerFor() builds out of the
 * same fields. Until the keyring answers, m_writing and the disabled window hold off a second
 * answer.
 */
#include "poster/outputs/gui/mailserverdialog.h"

#include "poster/outputs/mailpassword.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nv::poster {

std::optional<MailServer> mailServerFor(const QString &text, const MailSettings &settings)
{
    // The text may name a port of its own, which portGiven tells; only a bare name falls back to
    // the settings' port. With 587 in the settings, a name typed with port 2525 keeps 2525.
    std::optional<MailServer> server = parseMailServer(text);
    if (!server)
        return std::nullopt;
    if (!server->portGiven)
        server->port = settings.port;
    server->security = settings.security;
    server->user = settings.user;
    return server;
}

TdlgServidorCorreo::TdlgServidorCorreo(const QString &host, const MailSettings &settings, QWidget *parent)
    : QDialog(parent), edtServidor(new QLineEdit(this)), cmbPuerto(new QComboBox(this)),
      cmbSeguridad(new QComboBox(this)), edtUsuario(new QLineEdit(this)), edtContrasena(new QLineEdit(this)),
      chkGuardar(new QCheckBox(QStringLiteral(u"Guardar la contraseña en el depósito de contraseñas del escritorio"),
                               this)),
      lblAviso(new QLabel(this)), btnAceptar(new QPushButton(QStringLiteral("Aceptar"), this)),
      btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("dlgServidorCorreo"));
    setWindowTitle(QStringLiteral("Servidor de correo"));
    edtServidor->setObjectName(QStringLiteral("edtServidor"));
    cmbPuerto->setObjectName(QStringLiteral("cmbPuerto"));
    cmbPuerto->setEditable(true);
    cmbPuerto->addItems({QStringLiteral("25"), QStringLiteral("465"), QStringLiteral("587")});
    // It refuses letters but lets an unfinished entry stand, such as an empty box, so port()
    // checks the range again.
    cmbPuerto->setValidator(new QIntValidator(1, 65535, cmbPuerto));
    cmbSeguridad->setObjectName(QStringLiteral("cmbSeguridad"));
    // The order is a rule: the constructor sets the index from the value of MailSecurity,
    // settings() casts it back, and securityChanged() picks its port by it.
    cmbSeguridad->addItems({QStringLiteral(u"Ninguna (cifrada si el servidor lo admite)"), QStringLiteral("STARTTLS"),
                            QStringLiteral(u"TLS desde el inicio")});
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtContrasena->setObjectName(QStringLiteral("edtContrasena"));
    edtContrasena->setEchoMode(QLineEdit::Password);
    chkGuardar->setObjectName(QStringLiteral("chkGuardar"));
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setWordWrap(true);
    lblAviso->setTextFormat(Qt::PlainText);
    lblAviso->setText(QStringLiteral(u"Deje el usuario en blanco si su servidor no pide identificarse. El usuario y la "
                                     u"contraseña solo se envían por una conexión cifrada, y el certificado del "
                                     u"servidor se comprueba con las autoridades de certificación del sistema."));

    edtServidor->setText(host);
    cmbSeguridad->setCurrentIndex(int(settings.security));
    cmbPuerto->setCurrentText(QString::number(settings.port));
    edtUsuario->setText(settings.user);
    chkGuardar->setChecked(settings.keepPassword);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Servidor:"), edtServidor);
    // A list is otherwise heard by its value alone ("587"), not by what it chooses.
    cmbPuerto->setAccessibleName(QStringLiteral("Puerto"));
    cmbSeguridad->setAccessibleName(QStringLiteral("Seguridad"));
    form->addRow(QStringLiteral("&Puerto:"), cmbPuerto);
    // Alt+E, as Alt+S already goes to the server's field.
    form->addRow(QStringLiteral("S&eguridad:"), cmbSeguridad);
    form->addRow(QStringLiteral("&Usuario:"), edtUsuario);
    form->addRow(QStringLiteral(u"&Contraseña:"), edtContrasena);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(btnAceptar, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancelar, QDialogButtonBox::RejectRole);
    btnAceptar->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chkGuardar);
    layout->addWidget(lblAviso);
    layout->addWidget(buttons);
    setMinimumWidth(460);

    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgServidorCorreo::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgServidorCorreo::reject);
    // Connected once the fields are filled, so that only later changes of security move the port.
    connect(cmbSeguridad, &QComboBox::currentIndexChanged, this, &TdlgServidorCorreo::securityChanged);
}

void TdlgServidorCorreo::messageBox(const QString &text)
{
    prompts->tell(this, text, windowTitle());
}

void TdlgServidorCorreo::securityChanged(int index)
{
    // Each kind of security has its usual port; a port the user chose otherwise stays.
    static const int usual[] = {25, 587, 465};
    // With 25 shown, choosing STARTTLS (index 1) puts 587 and TLS from the start (index 2) puts
    // 465, while 2525 stays.
    const int current = port();
    if (current == 25 || current == 465 || current == 587)
        cmbPuerto->setCurrentText(QString::number(usual[index]));
}

int TdlgServidorCorreo::port() const
{
    bool ok = false;
    // 0 stands for no usable port: empty text, or a number such as 70000. settings() passes that 0
    // on, and accept() refuses it.
    const int value = cmbPuerto->currentText().trimmed().toInt(&ok);
    return ok && value >= 1 && value <= 65535 ? value : 0;
}

QString TdlgServidorCorreo::host() const
{
    return edtServidor->text().trimmed();
}

MailSettings TdlgServidorCorreo::settings() const
{
    return {port(), MailSecurity(cmbSeguridad->currentIndex()), edtUsuario->text().trimmed(), chkGuardar->isChecked()};
}

QString TdlgServidorCorreo::password() const
{
    // Not trimmed, unlike the host and the user: a space can be part of a password.
    return edtContrasena->text();
}

void TdlgServidorCorreo::accept()
{
    // An empty host is let through, and the keyring is then left alone. A name that is there has
    // to parse, which is what allows mailServerFor() to be dereferenced below.
    if (!host().isEmpty() && !parseMailServer(host())) {
        messageBox(QStringLiteral(u"«%1» no es un nombre de servidor válido.").arg(host()));
        edtServidor->setFocus();
        return;
    }
    if (port() == 0) {
        messageBox(QStringLiteral(u"El puerto debe ser un número entre 1 y 65535."));
        cmbPuerto->setFocus();
        return;
    }
    const MailSettings s = settings();
    if (!s.user.isEmpty() && !host().isEmpty()) {
        const MailServer server = *mailServerFor(host(), s);
        // The key takes the port the server ends up with, so one typed in the host field counts
        // before the port box.
        const QString key = MailPassword::key(server.user, server.host, server.port);
        MailPassword::Status status = MailPassword::Status::Ok;
        m_writing = true;
        setEnabled(false);
        // Kept only once a server has taken it (the send dialog stores it then); the keyring is
        // looked for now, so that one missing is said while the user is here.
        if (!chkGuardar->isChecked()) {
            status = MailPassword::remove(key);
        } else if (!password().isEmpty()) {
            QString stored;
            // Only the status matters here; the password read is dropped. NotFound still means
            // that the keyring answered, so it counts as Ok.
            status = MailPassword::read(key, stored);
            if (status == MailPassword::Status::NotFound)
                status = MailPassword::Status::Ok;
        }
        setEnabled(true);
        m_writing = false;
        if (status != MailPassword::Status::Ok)
            messageBox(MailPassword::explain(status));
    }
    // Reached after a keyring failure too: that is told to the user but does not keep the dialog
    // open, as a wrong host or port does.
    QDialog::accept();
}

void TdlgServidorCorreo::reject()
{
    if (!m_writing)
        QDialog::reject();
}

} // namespace nv::poster
