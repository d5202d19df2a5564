/*
 * Stores, fetches and deletes a mail login's password in the desktop keyring through QtKeychain.
 * Reading, writing and removing each build a job on the stack under the same service name and hand
 * it to `run`, which first asks the session bus for a keyring, then waits for the job to end and
 * turns the library's error into a Status. No state is kept between calls.
 */
#include "poster/outputs/mailpassword.h"

#include "common/platform/eventwait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <qt6keychain/keychain.h>

namespace nv::poster {
namespace {

const QString kService = QStringLiteral("Muralis");

// Whether a keyring answers on the session bus, or would be started by it. Asked first: without
// one the keyring library reports only an unspecified failure, after trying to start a bus.
bool keyringReachable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    static const QString services[] = {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
                                       QStringLiteral("org.kde.kwalletd6")};
    // A service that is only activatable counts too: it is not running yet, but the bus can start
    // it. A failed reply gives an empty list or false, hence no keyring.
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    for (const QString &service : services)
        if (bus.interface()->isServiceRegistered(service).value() || activatable.contains(service))
            return true;
    return false;
}

MailPassword::Status run(QKeychain::Job &job)
{
    if (!keyringReachable())
        return MailPassword::Status::NoKeyring;
    // The job lives on the caller's stack, so it must not delete itself; its error and text are
    // also read after it has finished.
    job.setAutoDelete(false);
    // Never a plain file in place of the keyring.
    job.setInsecureFallback(false);
    EventWait wait;
    // Bound before the start, so that the job's end cannot be missed.
    wait.endOn(&job, &QKeychain::Job::finished);
    job.start();
    wait.run();
    switch (job.error()) {
    case QKeychain::NoError:
        return MailPassword::Status::Ok;
    case QKeychain::EntryNotFound:
        return MailPassword::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return MailPassword::Status::NoKeyring;
    default:
        qWarning("keyring: %s", qPrintable(job.errorString()));
        return MailPassword::Status::Failed;
    }
}

} // namespace

QString MailPassword::key(const QString &user, const QString &host, int port)
{
    // Entries are found by this exact text: another format would leave the passwords already
    // stored out of reach.
    return QStringLiteral("smtp://%1@%2:%3").arg(user, host).arg(port);
}

MailPassword::Status MailPassword::read(const QString &key, QString &password)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    const Status status = run(job);
    // On any other status the caller's string stays as it was.
    if (status == Status::Ok)
        password = job.textData();
    return status;
}

MailPassword::Status MailPassword::write(const QString &key, const QString &password)
{
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(password);
    return run(job);
}

MailPassword::Status MailPassword::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    const Status status = run(job);
    // An entry that does not exist is already removed, so removing twice gives Ok.
    return status == Status::NotFound ? Status::Ok : status;
}

QString MailPassword::explain(Status status)
{
    switch (status) {
    case Status::NoKeyring:
        return QStringLiteral(u"No hay ningún depósito de contraseñas del escritorio en funcionamiento: la contraseña "
                              u"no se guardará; se pedirá de nuevo cuando haga falta.");
    case Status::Failed:
        return QStringLiteral(u"El depósito de contraseñas del escritorio no ha podido leer ni guardar la "
                              u"contraseña; se pedirá de nuevo cuando haga falta.");
    default:
        return QString();
    }
}

} // namespace nv::poster
