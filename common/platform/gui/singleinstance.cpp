#include "common/platform/gui/singleinstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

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

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent)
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
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                if (m_onActivate)
                    m_onActivate();
                else
                    ++m_waiting;
            }
        });
        return;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(2000)) {
        socket.write("activate\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::setOnActivate(std::function<void()> handler)
{
    m_onActivate = std::move(handler);
    // Several early requests all ask for the same thing: one answer does.
    if (m_waiting > 0 && m_onActivate) {
        m_waiting = 0;
        m_onActivate();
    }
}

} // namespace nv
