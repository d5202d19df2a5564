#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace nv::test {

// A print service of the test's own: cupsd with its configuration, spool and socket in a
// temporary folder, started here and stopped with the object, the process pointed at it. Its
// queues: "Prueba", paused, so that each job stays with what it carries; "Apagada", which
// refuses every job; "Papel", which prints through the service's filters into printedFile().
class PrivateCups
{
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // Why it could not start; empty when it runs.
    const QString &failure() const { return m_failure; }
    // The attributes of the jobs of a queue, oldest first, each by name, as text.
    QList<QMap<QString, QString>> jobs(const QString &queue) const;
    // What "Papel" printed last (PostScript, as its driver makes it).
    QString printedFile() const;
    // The document of a job as it was spooled.
    QByteArray document(int jobId) const;
    // The service goes away, as when it is stopped on a desktop.
    void stop();

private:
    QString m_failure;
    QTemporaryDir m_dir;
    QString m_socket;
    std::unique_ptr<QProcess> m_cupsd;
    QByteArray m_previousServer;
};

} // namespace nv::test
