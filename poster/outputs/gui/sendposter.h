#pragma once

#include "common/platform/gui/prompts.h"

#include "poster/outputs/gui/mailserverdialog.h"
#include "poster/outputs/package.h"
#include "poster/outputs/smtpmail.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace nv::poster {

class THtmlEditor;

// "Generar póster para imprenta": compiles the send package ("TEMP\MUF_ENVIO.ZIP" below AppPath)
// and delivers it by e-mail or saves it to a file.
class TdlgEnvioPoster final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdlgEnvioPoster)

public:
    explicit TdlgEnvioPoster(QWidget *parent = nullptr);
    ~TdlgEnvioPoster() override;

    QStackedWidget *paginas;
    QComboBox *cmbTipo;
    QLineEdit *edtDestino;
    QGroupBox *grpNombre;
    QLineEdit *edtNombre;
    QLineEdit *edtemail;
    QPushButton *btnCompilar;
    QComboBox *cmbPapelPdf; // the paper of the PDF compiled beside the package's page
    QLabel *lblAvisos;      // what would print badly on that paper, shown before compiling
    // Checks the poster for the paper chosen and shows what would print badly.
    void checkForPaper();
    QPushButton *btnEnviar;
    QLabel *lblHost;
    QLineEdit *edtHost;
    QPushButton *btnServidor; // "Servidor de correo...": port, security and login
    QPushButton *btnGuardar;
    QProgressBar *barEnvio; // the progress of a send, shown while it runs
    QPushButton *btnCancelar;
    QPushButton *btnAnterior;
    QPushButton *btnSiguiente;
    QPushButton *btnFinalizar;
    THtmlEditor *editor; // hidden; only for compiling, made by the first compile

    // Its questions, notices, the save dialog and the password prompt; given by tests.
    Prompts *prompts = &Prompts::system();
    QLabel *lblFaltan; // the pictures the compiled package lacks, when any
    int ConnectTimeoutMs = 10000;
    // The authorities the server's certificate is checked against; empty: the system's. Tests set it.
    QString CaFile;
    // The mail server's settings besides its name (SETTINGS.INI, section ENVIO).
    MailSettings mailSettings;
    // The server dialog, shown modally; whether accepted. Tests replace it.
    std::function<bool(TdlgServidorCorreo &dialog)> execServidor;

    void FormCreate();
    void paginasPageChanged();
    void btnAnteriorClick();
    void btnSiguienteClick();
    void cmbTipoChange();
    void edtNombreChange();
    void btnCompilarClick();
    // Returns when the send has ended; the event loop keeps turning meanwhile.
    void btnEnviarClick();
    void btnGuardarClick();
    void btnServidorClick();
    void btnFinalizarClick();
    void setPage(int index);

    bool isSending() const { return !m_send.isNull(); }
    bool isBusy() const { return m_busy; }
    // The message the button would send now.
    MailMessage composeMessage() const;
    // The server the button would use now: the field, else the installation's default.
    QString serverText() const;

    void reject() override;

private:
    // The save dialog: a path, or empty when cancelled.
    QString dlgGuardar();
    // A notice with "Aceptar".
    void messageBox(const QString &text, const QString &caption);
    // "Sí" or "No" ("No" the default): whether "Sí".
    bool askYesNo(const QString &text);
    // The password of a login: nothing when the user cancels.
    std::optional<QString> askPassword(const QString &text);
    void applyNextRule();
    QString nvi() const;
    // Disables the controls that would start another step while one runs; restores them after.
    class Busy;

    // Whether a package that lacks pictures may go on: asked while any are missing.
    bool confirmMissing(const QString &question);

    // The password for the login, from this session, the keyring or the user; nothing when cancelled.
    std::optional<QString> passwordFor(const MailServer &server);

    QString m_password; // typed in the server dialog, for this dialog's life
    QString m_passwordKey; // the login and server it was typed for
    bool m_askPassword = false; // the server refused the login: ask, whatever is kept
    bool m_passwordFromKeyring = false; // the last password given came from the keyring
    bool m_waitingForPassword = false;
    QStringList m_missing; // pictures the compiled package lacks
    QPointer<SmtpSend> m_send;
    bool m_busy = false;
    bool m_closeWhenSent = false;
};

// Creates the dialog, shows it modally and frees it.
void EnviarPoster(QWidget *parent);

} // namespace nv::poster
