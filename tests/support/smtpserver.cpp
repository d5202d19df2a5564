/*
 * Runs a Python mail server script as a child process and reads back what it leaves in a folder.
 * The constructor turns the options into arguments and blocks until the script prints its port.
 * From then on the two sides share the folder: count(), message() and greetings() read files from
 * it, and release() puts one there. waitForMessages() repeats count() until enough messages are
 * in, after which message() can load them by number. The destructor ends the process by closing
 * its input.
 */
#include "tests/support/smtpserver.h"

#include "tests/support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nv::test {

SmtpServer::SmtpServer(const QString &folder, Mode mode, const Options &options) : m_folder(folder)
{
    // The enum values index these two arrays, so their order must follow Mode and SmtpTls:
    // Mode::TooBig is 4 and picks "toobig".
    static const char *const modes[] = {"accept", "reject", "hold", "silent", "toobig"};
    static const char *const tls[] = {"none", "starttls", "tls"};
    QDir().mkpath(folder);
    // Only the error output is passed on to the test's own; standard output stays piped because
    // the port is read from it.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral(NV_SOURCE_DIR "/tests/support/smtp_server.py"), QStringLiteral("--dir"), folder,
                     QStringLiteral("--mode"), QString::fromLatin1(modes[int(mode)]), QStringLiteral("--tls"),
                     QString::fromLatin1(tls[int(options.tls)]), QStringLiteral("--cert-name"), options.certName,
                     QStringLiteral("--auth"), options.user.isEmpty() ? QString() : options.user + u':' + options.password,
                     QStringLiteral("--size-limit"), QString::number(options.sizeLimit)};
    if (options.fullGreeting)
        args << QStringLiteral("--fqdn");
    m_process.start(QStringLiteral(NV_SYSTEM_PYTHON), args);
    if (!m_process.waitForStarted(10000))
        return;
    QByteArray line;
    // readLine() may return part of a line, so the pieces are joined up to the newline. The 30
    // seconds apply to each wait. On a timeout or an early exit m_port keeps its 0.
    while (!line.endsWith('\n') && m_process.waitForReadyRead(30000))
        line += m_process.readLine();
    // For "READY 2525\n", mid(6) leaves "2525\n" and trimmed() drops the newline.
    if (line.startsWith("READY "))
        m_port = line.mid(6).trimmed().toInt();
}

SmtpServer::~SmtpServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The end of its standard input is what tells the script to finish; it is killed if that takes
    // more than 10 seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void SmtpServer::release()
{
    QFile f(m_folder + QStringLiteral("/release"));
    f.open(QIODevice::WriteOnly);
}

QStringList SmtpServer::greetings() const
{
    QFile f(m_folder + QStringLiteral("/ehlo.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

int SmtpServer::count() const
{
    // Files left from an earlier run count too, so a test that counts from zero needs a fresh
    // folder.
    return int(QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files).size());
}

SmtpServer::Message SmtpServer::message(int n) const
{
    Message m;
    QFile json(QStringLiteral("%1/%2.json").arg(m_folder).arg(n));
    QFile eml(QStringLiteral("%1/%2.eml").arg(m_folder).arg(n));
    if (!json.open(QIODevice::ReadOnly) || !eml.open(QIODevice::ReadOnly))
        return m;
    const QJsonObject o = QJsonDocument::fromJson(json.readAll()).object();
    m.secure = o.value(QStringLiteral("secure")).toBool();
    m.login = o.value(QStringLiteral("login")).toString();
    m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
    for (const QJsonValue &v : o.value(QStringLiteral("rcpt_tos")).toArray())
        m.rcptTos.append(v.toString());
    m.data = eml.readAll();
    const QJsonObject headers = o.value(QStringLiteral("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        m.headers.insert(it.key(), it.value().toString());
    // Both lists have the same form, an array of [name, address] pairs. The pointers make the
    // appends land in m itself.
    for (auto [key, list] : {std::pair{QStringLiteral("from"), &m.from}, std::pair{QStringLiteral("to"), &m.to}})
        for (const QJsonValue &v : o.value(key).toArray())
            list->append({v.toArray().at(0).toString(), v.toArray().at(1).toString()});
    for (const QJsonValue &v : o.value(QStringLiteral("parts")).toArray()) {
        const QJsonObject p = v.toObject();
        // Part contents come as base64, since JSON strings cannot carry arbitrary bytes.
        m.parts.append({p.value(QStringLiteral("type")).toString(), p.value(QStringLiteral("charset")).toString(),
                        p.value(QStringLiteral("filename")).toString(), p.value(QStringLiteral("encoding")).toString(),
                        QByteArray::fromBase64(p.value(QStringLiteral("data")).toString().toLatin1())});
    }
    return m;
}

bool SmtpServer::waitForMessages(int n, int ms) const
{
    return waitUntil([&] { return count() >= n; }, ms);
}

} // namespace nv::test
