#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace nv::poster {

struct MailAddress
{
    QString name; // display name, may be empty
    QString address;
};

// One plain-text message with one file attached.
struct MailMessage
{
    MailAddress from;
    MailAddress to;
    QString subject;
    QStringList bodyLines; // each ends with CR LF in the message
    QString attachmentFile; // any spelling the path resolver accepts
    QString attachmentName;
};

// How the connection is protected. With None, STARTTLS is still used whenever the server
// offers it; the other two send nothing in clear.
enum class MailSecurity { None = 0, StartTls = 1, Tls = 2 };

struct MailServer
{
    QString host;
    int port = 25;
    bool portGiven = false; // the text named the port
    MailSecurity security = MailSecurity::None;
    QString user; // empty: no login; a login only ever goes over TLS
    QString password;
    QString caFile; // the authorities the server's certificate is checked against; empty: the system's
};

// "host", "host:port", "[IPv6]" or "[IPv6]:port"; nothing for any other text.
std::optional<MailServer> parseMailServer(const QString &text);

// Empty when the message may go out; otherwise, for the user, why not. Names and addresses
// holding line breaks or other control characters would add headers or commands of their own.
QString checkMessage(const MailMessage &message);

// Header text as the mail standards carry it: ASCII as it is, anything else as UTF-8
// encoded words, folded so that no line grows past 76 characters.
QByteArray encodeHeaderText(const QString &text);
// "Name <address>", the name quoted or encoded as it needs.
QByteArray formatAddress(const MailAddress &address);
// The message's body: its lines joined, each ended by CR LF.
QByteArray messageBody(const MailMessage &message);

// Sends one message over SMTP on a worker thread, so the caller's event loop
// keeps turning. `finished` reports the result once; destroying a running send aborts it and
// waits for the worker.
class SmtpSend final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmtpSend)

public:
    SmtpSend(MailServer server, MailMessage message, int connectTimeoutMs, QObject *parent = nullptr);
    ~SmtpSend() override;

    void start();
    // Asks the transfer to stop; `finished` follows with ok = false.
    void abort();
    bool isRunning() const;
    // Bytes of the message handed to the server so far, and in all (0 while unknown).
    qint64 sentBytes() const { return m_sent.load(); }
    qint64 totalBytes() const { return m_total.load(); }
    // After `finished`: whether the server refused the user name or password.
    bool loginRefused() const { return m_loginRefused.load(); }

Q_SIGNALS:
    // error: for the user, in Spanish, why it failed; empty on success.
    void finished(bool ok, const QString &error);

private:
    struct Result
    {
        bool ok = false;
        QString error;
    };
    Result run();

    MailServer m_server;
    MailMessage m_message;
    int m_timeoutMs;
    std::atomic<bool> m_abort{false};
    // The transfer's sockets: an abort shuts them down, so that a wait for the server ends at once.
    std::mutex m_socketsLock;
    std::vector<int> m_sockets;
    std::atomic<qint64> m_sent{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_loginRefused{false};
    QByteArrayList m_replies; // the server's reply lines, written by the transfer only
    QThread *m_thread = nullptr;
    Result m_result;
};

} // namespace nv::poster
