#pragma once

#include <QString>

namespace nv::poster {

// The mail server's password in the desktop's keyring (the Secret Service), never in a file of
// ours. Each call waits for the keyring with the event loop turning.
class MailPassword
{
public:
    enum class Status { Ok, NotFound, NoKeyring, Failed };

    // The entry of one login on one server.
    static QString key(const QString &user, const QString &host, int port);

    static Status read(const QString &key, QString &password);
    static Status write(const QString &key, const QString &password);
    static Status remove(const QString &key);

    // For the user: what a status other than Ok or NotFound means.
    static QString explain(Status status);
};

} // namespace nv::poster
