#include "common/platform/gui/singleinstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace nv {

namespace {
QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}
} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent, const QString &token) : QObject(parent)
{
    const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
    const QString key = QStringLiteral("nv-%1-%2").arg(user, name);
    m_lock = std::make_unique<QLockFile>(runtimeFolder() + u'/' + key + QStringLiteral(".lock"));
    // The socket beside the lock, in the user's own runtime folder: a bare name would put it in
    // the shared temporary folder, where anyone may take the name first.
    const QString socketPath = runtimeFolder() + u'/' + key + QStringLiteral(".sock");
    m_lock->setStaleLockTime(0); // stale only when its owner is gone
    m_first = m_lock->tryLock(0);
    if (m_first) {
        QLocalServer::removeServer(socketPath); // a socket left by a copy that crashed
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_server.listen(socketPath);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *s = m_server.nextPendingConnection()) {
                // One line: "activate", then the copy's token after a blank. Answered once the
                // line is whole, or when the copy goes without one.
                auto answered = std::make_shared<bool>(false);
                auto line = [this, s, answered](bool closing) {
                    if (*answered || (!closing && !s->canReadLine()))
                        return;
                    *answered = true;
                    const QString text = QString::fromUtf8(s->readLine(512)).trimmed();
                    answer(text.startsWith(u"activate ") ? text.mid(9).trimmed() : QString());
                };
                connect(s, &QLocalSocket::readyRead, this, [line] { line(false); });
                connect(s, &QLocalSocket::disconnected, this, [line, s] {
                    line(true);
                    s->deleteLater();
                });
                line(false);
            }
        });
        return;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(2000)) {
        // A token is a printable string: nothing in it can break the line.
        QByteArray request = "activate";
        if (!token.isEmpty() && !token.contains(u'\n'))
            request += ' ' + token.toUtf8();
        socket.write(request + '\n');
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::answer(const QString &token)
{
    if (m_onActivate) {
        m_onActivate(token);
        return;
    }
    ++m_waiting;
    m_waitingToken = token; // the latest copy's token is the one still valid
}

void SingleInstance::setOnActivate(std::function<void(const QString &token)> handler)
{
    m_onActivate = std::move(handler);
    // Several early requests all ask for the same thing: one answer does.
    if (m_waiting > 0 && m_onActivate) {
        m_waiting = 0;
        m_onActivate(std::exchange(m_waitingToken, QString()));
    }
}

} // namespace nv
