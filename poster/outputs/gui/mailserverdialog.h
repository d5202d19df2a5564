#pragma once

#include "common/platform/gui/prompts.h"

#include "poster/outputs/smtpmail.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nv::poster {

// What the user set for the mail server, besides the server's name (the send page's field).
struct MailSettings
{
    int port = 25;
    MailSecurity security = MailSecurity::None;
    QString user;
    bool keepPassword = true; // in the desktop's keyring, once a server has taken it
};

// The server a send uses: the name as typed (a port it names wins), with the settings' port,
// security and login; nothing when the name is not a server's.
std::optional<MailServer> mailServerFor(const QString &text, const MailSettings &settings);

// "Servidor de correo...": server, port, security, user name and password. The password goes to
// the desktop's keyring when the user wants it kept, else lives only while the send dialog does.
class TdlgServidorCorreo final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgServidorCorreo)

public:
    TdlgServidorCorreo(const QString &host, const MailSettings &settings, QWidget *parent = nullptr);

    QLineEdit *edtServidor;
    QComboBox *cmbPuerto;
    QComboBox *cmbSeguridad;
    QLineEdit *edtUsuario;
    QLineEdit *edtContrasena;
    QCheckBox *chkGuardar;
    QLabel *lblAviso;
    QPushButton *btnAceptar;
    QPushButton *btnCancelar;

    QString host() const;
    MailSettings settings() const;
    QString password() const;

    // Its notices; given by tests.
    Prompts *prompts = &Prompts::system();

    // Checks the fields and stores or forgets the password; stays open when a field is wrong.
    void accept() override;
    // Not while the keyring is being written: the answer would come after the dialog's.
    void reject() override;

private:
    void messageBox(const QString &text);
    bool m_writing = false;
    void securityChanged(int index);
    int port() const;
};

} // namespace nv::poster
