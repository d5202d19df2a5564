#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>

namespace nv {

// One running copy per user of a program named `name` (the executable's file name): a lock
// file, recovered when the copy that held it died, and a local socket through which a second
// copy asks the first to come to the front.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // token: what a later copy hands the first (its activation token).
    explicit SingleInstance(const QString &name, QObject *parent = nullptr, const QString &token = QString());
    ~SingleInstance() override;

    // True for the first copy. A later copy has asked the first to come to the front.
    bool isFirst() const { return m_first; }
    // Called in the first copy when another copy starts, with the activation token the desktop
    // gave that copy (empty without one). Requests that came before a handler was set (the first
    // copy was still starting) are answered once it is set.
    void setOnActivate(std::function<void(const QString &token)> handler);
    int waitingRequests() const { return m_waiting; }

private:
    void answer(const QString &token);
    std::function<void(const QString &token)> m_onActivate;
    int m_waiting = 0;
    QString m_waitingToken;
    bool m_first = false;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace nv
