// The mail password and the desktop's keyring. Run twice by the suite: once on a private bus with
// a keyring of its own (tests/support/with_keyring.sh), once with no session bus at all.
#include "poster/core/globals.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/mailpassword.h"
#include "poster/outputs/gui/sendposter.h"
#include "tests/support/fixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/smtpserver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::poster;
using nv::test::SmtpServer;
using nv::test::TempTree;

namespace {

// The test server and the dialog both take these two values, so a login succeeds exactly when the
// dialog sends them unchanged.
const QString kUser = QStringLiteral("ana");
// The ñ takes two bytes in UTF-8, so a keyring or login step that mixed up encodings would fail
// the comparisons below.
const QString kPassword = QStringLiteral(u"clave ñ 2026");

// The least the send dialog needs on disk: a settings template and a saved poster package under
// Temp. The application path is shared by the whole process, so one Installation may live at a
// time.
struct Installation
{
    TempTree tree;
    Installation()
    {
        tree.write(QStringLiteral("dat/mu.nvi"), "[envio]\r\ntipo=0\r\n");
        tree.mkdir(QStringLiteral("Temp"));
        // The path ends in a backslash because callers append names to it directly.
        setAppPath(tree.path() + u'\\');
        TMuralisFile poster;
        poster.LoadFromTemplate(nv::test::dataPath(QStringLiteral("poster/template/vertical.mut")),
                                tree.path(QStringLiteral("Temp/MUF_ENVIO.ZIP")));
        poster.HtmlEditor = QStringLiteral("<html><body><p>Hola</p></body></html>");
        poster.Save();
    }
    // Runs before the member tree is destroyed, so the application path does not outlast the
    // folder it names.
    ~Installation() { setAppPath(QString()); }
    QByteArray settings() const
    {
        QFile f(tree.path(QStringLiteral("SETTINGS.INI")));
        // A file that cannot be opened gives an empty array, in which a search for the password
        // finds nothing; the USUARIO=ana check in the keyring test shows that the file was
        // written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

SmtpServer::Options loginServer()
{
    SmtpServer::Options o;
    o.tls = SmtpServer::Tls::StartTls;
    o.user = kUser;
    o.password = kPassword;
    return o;
}

// The send dialog filled in; "Servidor de correo..." set as the user would, keeping the password or not.
struct Dialog
{
    nv::test::ScriptedPrompts prompts;
    QStringList &shown = prompts.notices;
    QStringList &asked = prompts.labels; // the password prompts
    TdlgEnvioPoster dlg;
    Dialog(const SmtpServer &server, bool typePassword, bool keep, const QString &typed = kPassword)
    {
        prompts.answerTextAlways(kPassword);
        dlg.prompts = &prompts;
        dlg.edtNombre->setText(QStringLiteral("Ana"));
        dlg.edtemail->setText(QStringLiteral("ana@hospital.example"));
        dlg.edtDestino->setText(QStringLiteral("imprenta@copias.example"));
        dlg.CaFile = server.caFile();
        dlg.execServidor = [&, typePassword, keep, typed](TdlgServidorCorreo &d) {
            d.edtServidor->setText(QStringLiteral("localhost"));
            d.cmbSeguridad->setCurrentIndex(int(MailSecurity::StartTls));
            d.cmbPuerto->setCurrentText(QString::number(server.port()));
            d.edtUsuario->setText(kUser);
            d.edtContrasena->setText(typePassword ? typed : QString());
            d.chkGuardar->setChecked(keep);
            d.accept();
            return d.result() == QDialog::Accepted;
        };
        dlg.setPage(2);
        dlg.btnCompilarClick();
        dlg.btnServidorClick();
    }
};

bool keyringRuns()
{
    // Presence is what counts: a variable set to an empty value still means a keyring run.
    return qEnvironmentVariableIsSet("NV_TEST_KEYRING");
}

} // namespace

TEST(MailKeyring, WithAKeyringThePasswordIsKeptThereAndNeverInTheSettings)
{
    if (!keyringRuns())
        GTEST_SKIP() << "run by the suite on a bus with a keyring";
    Installation inst;
    TempTree mail;
    SmtpServer server(mail.path(), SmtpServer::Mode::Accept, loginServer());
    ASSERT_GT(server.port(), 0);
    const QString key = MailPassword::key(kUser, QStringLiteral("localhost"), server.port());
    QString stored;
    // Typed wrong: the server refuses it, and it is not kept to fail at every later start.
    {
        Dialog d(server, true, true, QStringLiteral("mala"));
        EXPECT_TRUE(d.shown.isEmpty()) << qPrintable(d.shown.join(u'\n'));
        d.dlg.btnEnviarClick();
        ASSERT_EQ(d.shown.size(), 1);
        EXPECT_TRUE(d.shown.first().contains(QStringLiteral(u"ha rechazado el usuario o la contraseña")));
        EXPECT_EQ(MailPassword::read(key, stored), MailPassword::Status::NotFound);
    }
    // Typed right: kept once the server has taken it, never in the settings.
    {
        Dialog d(server, true, true);
        EXPECT_EQ(MailPassword::read(key, stored), MailPassword::Status::NotFound);
        d.dlg.btnEnviarClick();
        EXPECT_TRUE(d.shown.isEmpty()) << qPrintable(d.shown.join(u'\n'));
        ASSERT_TRUE(server.waitForMessages(1));
        d.dlg.btnFinalizarClick();
    }
    ASSERT_EQ(MailPassword::read(key, stored), MailPassword::Status::Ok);
    EXPECT_EQ(stored, kPassword);
    EXPECT_FALSE(inst.settings().contains(kPassword.toUtf8()));
    EXPECT_TRUE(inst.settings().contains("USUARIO=ana"));

    // The next session: the password comes from the keyring, nobody is asked.
    {
        Dialog d(server, false, true);
        d.dlg.btnEnviarClick();
        EXPECT_TRUE(d.shown.isEmpty()) << qPrintable(d.shown.join(u'\n'));
        EXPECT_TRUE(d.asked.isEmpty());
        ASSERT_TRUE(server.waitForMessages(2));
        EXPECT_EQ(server.message(2).login, kUser);
    }
    // A kept password the server refuses is dropped and not tried again: the user is asked at
    // the next send, and what the server takes from the prompt is kept in its place.
    ASSERT_EQ(MailPassword::write(key, QStringLiteral("vieja")), MailPassword::Status::Ok);
    {
        Dialog d(server, false, true);
        d.dlg.btnEnviarClick();
        ASSERT_EQ(d.shown.size(), 1);
        EXPECT_TRUE(d.shown.first().contains(QStringLiteral(u"ha rechazado el usuario o la contraseña")));
        EXPECT_TRUE(d.asked.isEmpty());
        EXPECT_EQ(MailPassword::read(key, stored), MailPassword::Status::NotFound);
        d.dlg.btnEnviarClick();
        EXPECT_EQ(d.asked.size(), 1);
        ASSERT_TRUE(server.waitForMessages(3));
        ASSERT_EQ(MailPassword::read(key, stored), MailPassword::Status::Ok);
        EXPECT_EQ(stored, kPassword);
    }
    // Not kept any more: gone from the keyring, asked at the send, not kept after it.
    {
        Dialog d(server, false, false);
        EXPECT_EQ(MailPassword::read(key, stored), MailPassword::Status::NotFound);
        d.dlg.btnEnviarClick();
        EXPECT_EQ(d.asked.size(), 1);
        ASSERT_TRUE(server.waitForMessages(4));
        EXPECT_EQ(MailPassword::read(key, stored), MailPassword::Status::NotFound);
    }
}

TEST(MailKeyring, WithoutAKeyringItSaysSoAndAsksAtEachSend)
{
    if (keyringRuns())
        GTEST_SKIP() << "run by the suite with no session bus";
    Installation inst;
    TempTree mail;
    SmtpServer server(mail.path(), SmtpServer::Mode::Accept, loginServer());
    ASSERT_GT(server.port(), 0);
    {
        Dialog d(server, true, true);
        // Ticking the box with no keyring gives one warning, already while the server dialog is
        // being accepted.
        ASSERT_EQ(d.shown.size(), 1);
        EXPECT_TRUE(d.shown.first().startsWith(QStringLiteral(u"No hay ningún depósito de contraseñas")));
        d.dlg.btnFinalizarClick();
    }
    EXPECT_FALSE(inst.settings().contains(kPassword.toUtf8()));
    {
        // Typed for one server, it never goes to another the send page names afterwards.
        Dialog d(server, true, true);
        // Both names reach the same test server, but the host text differs from the one the
        // password was typed for, so the user is asked.
        d.dlg.edtHost->setText(QStringLiteral("127.0.0.1"));
        d.dlg.btnEnviarClick();
        EXPECT_EQ(d.asked.size(), 1);
    }
    Dialog d(server, false, true);
    for (int n = 1; n <= 2; ++n) {
        // Clearing shown drops messages from earlier steps, while asked is left to grow: its size
        // is 1 after the first send and 2 after the second.
        d.shown.clear();
        d.dlg.btnEnviarClick();
        EXPECT_TRUE(d.shown.isEmpty()) << qPrintable(d.shown.join(u'\n'));
        ASSERT_EQ(d.asked.size(), n);
        EXPECT_TRUE(d.asked.last().contains(QStringLiteral(u"No hay ningún depósito de contraseñas")));
        ASSERT_TRUE(server.waitForMessages(n + 1));
    }
}
