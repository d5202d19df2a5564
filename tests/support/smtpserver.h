#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

namespace nv::test {

enum class SmtpTls { None, StartTls, Implicit };
struct SmtpOptions
{
    SmtpTls tls = SmtpTls::None;
    QString certName = QStringLiteral("localhost"); // the name the certificate is made for
    QString user, password; // a login required (over TLS only) when set
    qint64 sizeLimit = 0;   // offers SIZE and refuses larger messages at MAIL FROM when set
    bool fullGreeting = false; // refuses a greeting by a bare machine name
};

// A real SMTP server on a free loopback port (tests/support/smtp_server.py on Debian's aiosmtpd),
// running for the lifetime of the object. Messages it takes land in a folder.
class SmtpServer
{
public:
    enum class Mode { Accept, Reject, Hold, Silent, TooBig };
    using Tls = SmtpTls;
    using Options = SmtpOptions;
    // `folder` receives the messages; the server is up when the constructor returns (port() > 0).
    SmtpServer(const QString &folder, Mode mode = Mode::Accept, const Options &options = Options());
    ~SmtpServer();
    SmtpServer(const SmtpServer &) = delete;
    SmtpServer &operator=(const SmtpServer &) = delete;

    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The authority the server's certificate comes from (with TLS).
    QString caFile() const { return m_folder + QStringLiteral("/ca.pem"); }
    // In Hold mode: lets the held replies go.
    void release();

    // A message as received, and as Python's mail parser reads it.
    struct Message
    {
        bool secure = false; // came over TLS
        QString login;       // the user name it logged in with, if any
        QString mailFrom;
        QStringList rcptTos;
        QByteArray data; // without the SMTP dot-stuffing
        QMap<QString, QString> headers; // decoded
        QList<std::pair<QString, QString>> from, to; // display name, address
        struct Part
        {
            QString type, charset, filename, encoding;
            QByteArray data; // decoded
        };
        QList<Part> parts;
    };
    int count() const;
    // The names the server was greeted with, in order.
    QStringList greetings() const;
    // Message n (from 1); empty when it has not arrived.
    Message message(int n) const;
    // Waits, with the event loop running, until `n` messages arrived.
    bool waitForMessages(int n, int ms = 20000) const;

private:
    QString m_folder;
    QProcess m_process;
    int m_port = 0;
};

} // namespace nv::test
