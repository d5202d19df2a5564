#include "poster/outputs/smtpmail.h"

#include "common/platform/error.h"
#include "common/platform/paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace nv::poster {
namespace {

bool hasControl(const QString &text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029))
            return true;
    return false;
}

bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7E)
            return false;
    return true;
}

// Shown in a message: control characters made visible.
QString shown(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

// Control characters would end the command or header line; angle brackets would end the
// address inside them. Anything else is for the server to judge.
bool safeAddress(const QString &address)
{
    // No address is longer than 254 characters; one that is would not fit a header line either.
    return !hasControl(address) && !address.contains(u'<') && !address.contains(u'>') && address.size() <= 254;
}

// RFC 5322 atext plus the blank between words: a display name that needs no quotes.
bool isPlainPhrase(const QString &name)
{
    static const QString extra = QStringLiteral("!#$%&'*+-/=?^_`{|}~ ");
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && !extra.contains(c))
            return false;
    return !name.startsWith(u' ') && !name.endsWith(u' ');
}

void initCurl()
{
    // Not thread-safe in this libcurl: done once, before any worker starts.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What a send uploads: the headers, the text in quoted-printable and the attachment in base64
// (76-character lines), with the MIME framing; within a few hundred bytes of what goes out.
qint64 expectedUploadSize(const QList<QByteArray> &headers, const QByteArray &body, qint64 attachment)
{
    qint64 size = 600; // MIME headers, boundaries, the closing dot
    for (const QByteArray &h : headers)
        size += h.size() + 2;
    qint64 text = 0;
    for (const char c : body)
        text += (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\r' || c == '\n' ? 1 : 3;
    size += text + text / 73 * 3; // soft line breaks
    const qint64 encoded = (std::max<qint64>(attachment, 0) + 2) / 3 * 4;
    return size + encoded + (encoded + 75) / 76 * 2;
}

struct CurlCleanup
{
    CURL *curl = nullptr;
    curl_slist *rcpt = nullptr;
    curl_slist *headers = nullptr;
    curl_mime *mime = nullptr;
    ~CurlCleanup()
    {
        curl_mime_free(mime);
        curl_slist_free_all(headers);
        curl_slist_free_all(rcpt);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

QString serverName(const MailServer &server)
{
    return QStringLiteral(u"«%1» (puerto %2)").arg(server.host).arg(server.port);
}

// Why the server's certificate was refused, from the check's own result (OpenSSL's codes).
QString certificateFailure(CURL *curl, const QByteArray &detail, const MailServer &server)
{
    if (detail.contains("subject name") || detail.contains("does not match") || detail.contains("no alternative"))
        return QStringLiteral(u"el certificado del servidor no es de «%1»; puede que no sea el servidor que "
                              u"usted cree")
            .arg(server.host);
    long result = 0;
    curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &result);
    switch (result) {
    case 9: // not yet valid
        return QStringLiteral(u"el certificado del servidor aún no es válido (compruebe la fecha del equipo)");
    case 10: // expired
        return QStringLiteral(u"el certificado del servidor ha caducado");
    case 18: // self-signed
    case 19: // self-signed in the chain
        return QStringLiteral(u"el certificado del servidor está firmado por él mismo, no por una autoridad de "
                              u"certificación de confianza");
    case 2:  // issuer unknown
    case 20: // local issuer unknown
    case 21: // no chain
        return QStringLiteral(u"el certificado del servidor no lo ha emitido ninguna autoridad de certificación "
                              u"de confianza de este equipo");
    case 23: // revoked
        return QStringLiteral(u"el certificado del servidor ha sido revocado");
    default:
        return QStringLiteral(u"el certificado del servidor no es válido");
    }
}

// The text of the server's last reply, without its code, fit to be shown: printable characters
// only, blanks collapsed, a few lines at most.
QString lastReply(const QByteArrayList &lines)
{
    // A reply is its lines up to the one whose code is followed by a blank ("250-..." go on).
    qsizetype start = lines.size();
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QByteArray &line = lines.at(i);
        const bool last = line.size() >= 4 && line.at(3) == ' ';
        if (last && i != lines.size() - 1)
            break;
        start = i;
    }
    QString text;
    for (qsizetype i = start; i < lines.size(); ++i) {
        QByteArray line = lines.at(i).trimmed();
        if (line.size() >= 3 && std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
            line = line.mid(4);
        for (const char c : line)
            text += (c >= 0x20 && c < 0x7f) ? QChar(QLatin1Char(c)) : QChar(u' ');
        text += u' ';
    }
    text = text.simplified();
    return text.size() > 200 ? text.left(200) + QChar(0x2026) : text;
}

// Quoted-printable (RFC 2045) of text whose lines end in CR LF.
QByteArray quotedPrintable(const QByteArray &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    int column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text.at(i));
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            // A blank before the line's end would be lost on the way.
            if (!out.isEmpty() && (out.back() == ' ' || out.back() == '\t')) {
                const char blank = out.back();
                out.chop(1);
                --column;
                if (column + 3 > 75)
                    out += "=\r\n";
                out += '=';
                out += hex[blank >> 4];
                out += hex[blank & 15];
            }
            out += "\r\n";
            ++i;
            column = 0;
            continue;
        }
        const bool plain = (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
        const int width = plain ? 1 : 3;
        if (column + width > 75) {
            out += "=\r\n";
            column = 0;
        }
        if (plain) {
            out += char(c);
        } else {
            out += '=';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        column += width;
    }
    return out;
}

// The name this machine greets a server with: its full name where it has one (a name with a
// dot), else the address it reaches the server from, as a literal ("[192.0.2.7]"): a bare
// machine name is refused by servers that ask for a full one.
QByteArray greetingName(const QString &host, int port)
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0 && *name) {
        addrinfo hints{};
        hints.ai_flags = AI_CANONNAME;
        addrinfo *found = nullptr;
        if (::getaddrinfo(name, nullptr, &hints, &found) == 0 && found) {
            const QByteArray canonical = found->ai_canonname ? QByteArray(found->ai_canonname) : QByteArray();
            ::freeaddrinfo(found);
            if (canonical.contains('.') && !canonical.startsWith("localhost"))
                return canonical;
        }
        if (QByteArray(name).contains('.') && !QByteArray(name).startsWith("localhost"))
            return name;
    }
    // The local address of a route to the server: a datagram socket "connected" sends nothing.
    QByteArray bare = host.toLatin1();
    if (bare.startsWith('[') && bare.endsWith(']'))
        bare = bare.mid(1, bare.size() - 2);
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    QByteArray literal = "[127.0.0.1]";
    if (::getaddrinfo(bare.constData(), QByteArray::number(port).constData(), &hints, &found) == 0 && found) {
        const int fd = ::socket(found->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) == 0) {
            char text[INET6_ADDRSTRLEN] = {};
            if (local.ss_family == AF_INET &&
                ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(&local)->sin_addr, text, sizeof text))
                literal = "[" + QByteArray(text) + "]";
            else if (local.ss_family == AF_INET6 &&
                     ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6 *>(&local)->sin6_addr, text, sizeof text))
                literal = "[IPv6:" + QByteArray(text) + "]";
        }
        if (fd >= 0)
            ::close(fd);
        ::freeaddrinfo(found);
    }
    return literal;
}

// The failure of a transfer, for the user.
QString transferFailure(CURL *curl, CURLcode rc, const QByteArray &detail, const MailServer &server,
                        const QString &serverText)
{
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    // The server's own words after ours, where it gave any.
    const QString said = serverText.isEmpty() ? QString() : QStringLiteral(u" («%1»)").arg(serverText);
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral(u"no se encuentra el servidor de correo «%1»").arg(server.host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral(u"no se puede conectar con el servidor de correo %1").arg(serverName(server));
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral(u"el servidor de correo %1 no responde").arg(serverName(server));
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral(u"el servidor de correo %1 no ofrece una conexión segura (STARTTLS); no se ha enviado "
                              u"nada sin cifrar")
            .arg(serverName(server));
    case CURLE_PEER_FAILED_VERIFICATION:
        return certificateFailure(curl, detail, server);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral(u"no se ha podido establecer una conexión segura con el servidor de correo %1 (¿es "
                              u"correcta la seguridad elegida para ese puerto?)")
            .arg(serverName(server));
    case CURLE_LOGIN_DENIED:
        return QStringLiteral(u"el servidor de correo ha rechazado el usuario o la contraseña") + said;
    case CURLE_AUTH_ERROR:
        return QStringLiteral(u"el servidor de correo no admite ninguna forma de identificación que Muralis conozca");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral(u"envío cancelado");
    case CURLE_READ_ERROR:
        return QStringLiteral(u"no se puede leer el archivo adjunto");
    default:
        break;
    }
    // A refusal is the server's answer, whatever the library calls it (a refusal after the
    // message is to it a reply it did not expect).
    if (reply == 530)
        return QStringLiteral(u"el servidor de correo exige identificarse: indique un usuario en «Servidor de "
                              u"correo...»") + said;
    if (reply == 552 || reply == 523)
        return QStringLiteral(u"el servidor de correo no admite un mensaje tan grande (respuesta %1)").arg(reply) + said;
    if (reply >= 400)
        return QStringLiteral(u"el servidor de correo ha rechazado el mensaje (respuesta %1)").arg(reply) + said;
    if (rc == CURLE_WEIRD_SERVER_REPLY)
        return QStringLiteral(u"el servidor %1 no responde como un servidor de correo").arg(serverName(server));
    if (rc == CURLE_SEND_ERROR || rc == CURLE_RECV_ERROR || rc == CURLE_GOT_NOTHING)
        return QStringLiteral(u"se ha cortado la conexión con el servidor de correo");
    return QStringLiteral(u"error de transmisión número %1").arg(int(rc));
}

} // namespace

std::optional<MailServer> parseMailServer(const QString &text)
{
    static const QRegularExpression name(QStringLiteral(R"(^([A-Za-z0-9_](?:[A-Za-z0-9_.-]*[A-Za-z0-9_])?)(?::(\d{1,5}))?$)"));
    static const QRegularExpression v6(QStringLiteral(R"(^\[([0-9A-Fa-f:.]+)\](?::(\d{1,5}))?$)"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = name.match(t);
    const bool bracketed = !m.hasMatch();
    if (bracketed)
        m = v6.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    MailServer server;
    server.host = bracketed ? QStringLiteral("[%1]").arg(m.captured(1)) : m.captured(1);
    if (m.hasCaptured(2)) {
        server.port = m.captured(2).toInt();
        server.portGiven = true;
        if (server.port < 1 || server.port > 65535)
            return std::nullopt;
    }
    return server;
}

QString checkMessage(const MailMessage &message)
{
    for (const QString *name : {&message.from.name, &message.to.name})
        if (hasControl(*name))
            return QStringLiteral(u"El nombre «%1» no puede contener saltos de línea ni otros caracteres de control.")
                .arg(shown(*name));
    for (const QString *address : {&message.from.address, &message.to.address})
        if (!safeAddress(*address))
            return QStringLiteral(u"La dirección de e-mail «%1» no es válida.").arg(shown(*address));
    return QString();
}

QByteArray encodeHeaderText(const QString &text)
{
    // Plain ASCII as it is while it fits a line; longer text is folded as encoded words.
    if (isAscii(text) && !hasControl(text) && text.size() <= 76)
        return text.toLatin1();
    // Encoded words of 39 bytes of UTF-8 (64 characters), so that a line with its header's name
    // stays within 76; a character is never split.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray utf8 = text.mid(i, n).toUtf8();
        if (chunk.size() + utf8.size() > 39) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += utf8;
        i += n;
    }
    if (!chunk.isEmpty())
        words.append(chunk);
    QByteArray out;
    for (const QByteArray &w : words) {
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray formatAddress(const MailAddress &address)
{
    const QByteArray angle = "<" + address.address.toUtf8() + ">";
    if (address.name.isEmpty())
        return angle;
    QByteArray phrase;
    if (!isAscii(address.name) || address.name.size() > 76) {
        phrase = encodeHeaderText(address.name);
    } else if (isPlainPhrase(address.name)) {
        phrase = address.name.toLatin1();
    } else {
        QByteArray quoted = address.name.toLatin1();
        quoted.replace("\\", "\\\\").replace("\"", "\\\"");
        phrase = "\"" + quoted + "\"";
    }
    return phrase + " " + angle;
}

QByteArray messageBody(const MailMessage &message)
{
    QByteArray body;
    for (const QString &line : message.bodyLines)
        body += line.toUtf8() + "\r\n";
    return body;
}

SmtpSend::SmtpSend(MailServer server, MailMessage message, int connectTimeoutMs, QObject *parent)
    : QObject(parent), m_server(std::move(server)), m_message(std::move(message)), m_timeoutMs(connectTimeoutMs)
{
    initCurl();
}

SmtpSend::~SmtpSend()
{
    if (m_thread) {
        abort();
        m_thread->wait();
        delete m_thread;
    }
}

void SmtpSend::start()
{
    if (m_thread)
        return;
    m_thread = QThread::create([this] { m_result = run(); });
    connect(m_thread, &QThread::finished, this, [this] { Q_EMIT finished(m_result.ok, m_result.error); });
    m_thread->start();
}

void SmtpSend::abort()
{
    m_abort = true;
    // The library answers its progress callback only between waits; some waits (the server's
    // last reply) last minutes.
    const std::lock_guard lock(m_socketsLock);
    for (int fd : m_sockets)
        ::shutdown(fd, SHUT_RDWR);
}

bool SmtpSend::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

SmtpSend::Result SmtpSend::run()
{
    char error[CURL_ERROR_SIZE] = {}; // outlives the handle, which may still write to it
    CurlCleanup c;
    c.curl = curl_easy_init();
    if (!c.curl)
        return {false, QStringLiteral(u"no se puede preparar la transmisión")};
    CURL *curl = c.curl;

    // The URL's path is the name we greet the server with.
    const QByteArray greeting = QUrl::toPercentEncoding(QString::fromLatin1(greetingName(m_server.host, m_server.port)));
    // TLS from the start is its own scheme; otherwise STARTTLS, required or whenever offered.
    const QByteArray url = (m_server.security == MailSecurity::Tls ? "smtps://" : "smtp://") + m_server.host.toLatin1() + ":" + QByteArray::number(m_server.port) + "/" + greeting;
    const QByteArray from = "<" + m_message.from.address.toUtf8() + ">";
    const QByteArray file = QFile::encodeName(paths::resolve(m_message.attachmentFile));
    const QByteArray attachmentName = m_message.attachmentName.toUtf8();
    const QByteArray body = messageBody(m_message);
    c.rcpt = curl_slist_append(nullptr, ("<" + m_message.to.address.toUtf8() + ">").constData());

    const QByteArray domain = m_message.from.address.section(u'@', -1).toLatin1();
    const bool asciiDomain = isAscii(m_message.from.address.section(u'@', -1));
    const QList<QByteArray> headers = {
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + formatAddress(m_message.from),
        "To: " + formatAddress(m_message.to),
        "Subject: " + encodeHeaderText(m_message.subject),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
            (asciiDomain ? domain : QByteArray("muralis.invalid")) + ">",
    };
    for (const QByteArray &h : headers)
        c.headers = curl_slist_append(c.headers, h.constData());

    c.mime = curl_mime_init(curl);
    // Encoded here rather than by the library, which cannot tell a quoted-printable part's size:
    // with every size known, the message's is declared to a server that asks (SIZE), and one too
    // large is refused before it is sent.
    const QByteArray encodedBody = quotedPrintable(body);
    curl_mimepart *text = curl_mime_addpart(c.mime);
    curl_mime_data(text, encodedBody.constData(), size_t(encodedBody.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_headers(text, curl_slist_append(nullptr, "Content-Transfer-Encoding: quoted-printable"), 1);
    curl_mimepart *attachment = curl_mime_addpart(c.mime);
    if (curl_mime_filedata(attachment, file.constData()) != CURLE_OK)
        return {false, QStringLiteral(u"no se puede leer el archivo %1").arg(displayPath(QFile::decodeName(file)))};
    curl_mime_filename(attachment, attachmentName.constData());
    curl_mime_type(attachment, "application/zip");
    curl_mime_encoder(attachment, "base64");

    // With a quoted-printable part libcurl cannot know the upload's size and reports none: the
    // total is what the encoded parts and headers come to.
    m_total = expectedUploadSize(headers, body, QFileInfo(QFile::decodeName(file)).size());
    auto progress = +[](void *self, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) -> int {
        auto *send = static_cast<SmtpSend *>(self);
        send->m_total = std::max({qint64(ultotal), send->m_total.load(), qint64(ulnow)});
        send->m_sent = qint64(ulnow);
        return send->m_abort.load() ? 1 : 0;
    };

    auto openSocket = +[](void *self, curlsocktype, curl_sockaddr *address) -> curl_socket_t {
        auto *send = static_cast<SmtpSend *>(self);
        const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd < 0)
            return CURL_SOCKET_BAD;
        const std::lock_guard lock(send->m_socketsLock);
        send->m_sockets.push_back(fd);
        if (send->m_abort)
            ::shutdown(fd, SHUT_RDWR);
        return fd;
    };
    auto closeSocket = +[](void *self, curl_socket_t fd) -> int {
        auto *send = static_cast<SmtpSend *>(self);
        const std::lock_guard lock(send->m_socketsLock);
        send->m_sockets.erase(std::remove(send->m_sockets.begin(), send->m_sockets.end(), fd), send->m_sockets.end());
        return ::close(fd);
    };

    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // A login, or security asked for, never goes in clear: without STARTTLS nothing is sent.
    const bool mustEncrypt = m_server.security != MailSecurity::None || !m_server.user.isEmpty();
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(mustEncrypt ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // The certificate is checked whenever the user asked for security or logs in. STARTTLS taken
    // unasked, as mail relays take it, only hides the message from listeners: a server whose
    // certificate no authority signed still gets it, as it did in clear.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, long(mustEncrypt));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, mustEncrypt ? 2L : 0L);
    const QByteArray caFile = QFile::encodeName(m_server.caFile);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    const QByteArray user = m_server.user.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    // The server's replies, read as they come: a refusal is shown with the server's own words.
    auto debug = +[](CURL *, curl_infotype type, char *data, size_t size, void *self) -> int {
        if (type == CURLINFO_HEADER_IN)
            static_cast<SmtpSend *>(self)->m_replies.append(QByteArray(data, qsizetype(size)));
        return 0;
    };
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeoutMs));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, c.rcpt);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, c.headers);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, c.mime);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);

    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        // The library's own text goes to the log only: it is English, and it never holds the password.
        qWarning("mail: %s", *error ? error : curl_easy_strerror(rc));
        m_loginRefused = rc == CURLE_LOGIN_DENIED;
        return {false, transferFailure(curl, rc, QByteArray(error), m_server, lastReply(m_replies))};
    }
    return {true, QString()};
}

} // namespace nv::poster
