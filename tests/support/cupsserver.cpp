/*
 * Runs a private cupsd in a temporary folder and talks to it over a Unix socket, so that tests can
 * print without touching the machine's own queues. The constructor writes the configuration,
 * starts the daemon, points this process at it, waits for an answer and then creates the queues
 * with the CUPS command-line tools. A step that fails leaves its reason in m_failure, to be read
 * before the object is used. After that, jobs() asks the daemon over IPP, while document() reads
 * the spool folder directly.
 */
#include "tests/support/cupsserver.h"

#include "tests/support/fixtures.h"

#include <QDir>
#include <QFile>

#include <cups/cups.h>

namespace nv::test {
namespace {

// Also false when nothing was written, so an empty text counts as a failure.
bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0;
}

} // namespace

PrivateCups::PrivateCups() : m_dir(QDir::tempPath() + QStringLiteral("/nvcups-XXXXXX"))
{
    const QString root = m_dir.path();
    m_socket = root + QStringLiteral("/cups.sock");
    // The first four are the folders that cups-files.conf names below; "salida" receives the
    // output of "Papel".
    for (const char *sub : {"spool", "cache", "state", "log", "salida"})
        QDir().mkpath(root + u'/' + QLatin1String(sub));
    // What the printing queue prints lands here, written by the service's own user.
    QFile::setPermissions(root + QStringLiteral("/salida"), QFileDevice::Permissions(0x7777));
    // The preserve settings keep finished jobs and their files for jobs() and document(),
    // "JobPrivateValues none" keeps job attributes from being withheld, and "FileDevice Yes"
    // permits the file: destinations of the queues.
    const bool written =
        writeText(root + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\nMaxJobs 0\n"
                                 "PreserveJobFiles Yes\nPreserveJobHistory Yes\n"
                                 "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                                 "<Policy default>\n  JobPrivateValues none\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                      .arg(m_socket)) &&
        writeText(root + QStringLiteral("/cups-files.conf"),
                  QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                 "TempDir %1/spool\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                 "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                 "FileDevice Yes\nSystemGroup root\n")
                      .arg(root));
    if (!written) {
        m_failure = QStringLiteral("cannot write the configuration");
        return;
    }
    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // "-f" keeps cupsd in the foreground, so the QProcess stands for the daemon itself and stop()
    // can end it.
    m_cupsd->start(QStringLiteral("/usr/sbin/cupsd"),
                   {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                    root + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd->waitForStarted(10000)) {
        m_failure = QStringLiteral("cupsd does not start: ") + m_cupsd->errorString();
        return;
    }
    // Saved before it is overwritten, for the destructor to put back. The variable reaches the
    // tools started below, which inherit the environment; cupsSetServer() serves the library calls
    // made in this process.
    m_previousServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(m_socket));
    cupsSetServer(QFile::encodeName(m_socket).constData());
    // Up once it answers on its socket.
    const bool up = waitUntil([&] {
        // A name that starts with a slash is taken as a socket path, so the port is 0. Each try
        // waits at most a second, within twenty in all.
        http_t *http = httpConnect2(QFile::encodeName(m_socket).constData(), 0, nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
        if (http)
            httpClose(http);
        return http != nullptr;
    }, 20000);
    if (!up) {
        m_failure = QStringLiteral("cupsd does not answer: ") + QString::fromLocal8Bit(m_cupsd->readAll());
        return;
    }
    // A failure does not stop the steps that follow; if several fail, m_failure holds the last
    // one.
    const auto admin = [&](const QString &program, const QStringList &args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            m_failure = program + u' ' + args.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
    };
    // "-E" makes both queues enabled and accepting at first; their different states are set at the
    // end. "raw" means that no filter changes the document.
    for (const char *queue : {"Prueba", "Apagada"})
        admin(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-p"), QString::fromLatin1(queue), QStringLiteral("-E"),
                                                   QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                                                   QStringLiteral("-m"), QStringLiteral("raw")});
    // A queue that prints for real, through the service's filters (the PDF printer's driver), into
    // a file.
    admin(QStringLiteral("/usr/sbin/lpadmin"),
          {QStringLiteral("-p"), QStringLiteral("Papel"), QStringLiteral("-E"), QStringLiteral("-v"),
           QStringLiteral("file://") + printedFile(), QStringLiteral("-P"),
           QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd")});
    // A disabled queue still accepts jobs but does not print them, so they wait; a rejecting queue
    // turns new jobs away.
    admin(QStringLiteral("/usr/sbin/cupsdisable"), {QStringLiteral("Prueba")});
    admin(QStringLiteral("/usr/sbin/cupsreject"), {QStringLiteral("Apagada")});
}

PrivateCups::~PrivateCups()
{
    // The daemon must end before the members go, because m_dir then removes the folder it works
    // in.
    stop();
    // Null means that the variable was not set before, which differs from set but empty.
    if (m_previousServer.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", m_previousServer);
    cupsSetServer(nullptr);
}

// May be called again, as the destructor does after a test has called it: a daemon that is not
// running ends the call at once.
void PrivateCups::stop()
{
    if (!m_cupsd || m_cupsd->state() == QProcess::NotRunning)
        return;
    m_cupsd->terminate();
    if (!m_cupsd->waitForFinished(10000))
        m_cupsd->kill();
    // Collects the process after a kill; when it has already ended, this returns immediately.
    m_cupsd->waitForFinished(5000);
    QFile::remove(m_socket);
}

// Opens a connection for each call. No connection or no response gives an empty list, the same as
// a queue without jobs.
QList<QMap<QString, QString>> PrivateCups::jobs(const QString &queue) const
{
    QList<QMap<QString, QString>> out;
    http_t *http = httpConnect2(QFile::encodeName(m_socket).constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                                5000, nullptr);
    if (!http)
        return out;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
    const QByteArray uri = "ipp://localhost/printers/" + queue.toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    // Without this the service lists only jobs that are not completed, and without the next
    // attribute it returns little more than each job's id and URI.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    // cupsDoRequest() frees the request, so only the response is deleted here.
    ipp_t *response = cupsDoRequest(http, request, "/");
    if (response) {
        QMap<QString, QString> job;
        for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
            // A nameless attribute separates one job's group from the next. The map is stored only
            // if it holds something, so a separator before the first job adds no empty entry.
            if (!ippGetName(a)) {
                if (!job.isEmpty())
                    out.append(job);
                job.clear();
                continue;
            }
            if (ippGetGroupTag(a) != IPP_TAG_JOB)
                continue;
            // Values longer than the buffer are cut.
            char value[2048];
            ippAttributeString(a, value, sizeof value);
            job.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(value));
        }
        // No separator need follow the last job, so it is stored here.
        if (!job.isEmpty())
            out.append(job);
        ippDelete(response);
    }
    httpClose(http);
    // Compared as numbers: as text, job 10 would come before job 9.
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        return a.value(QStringLiteral("job-id")).toInt() < b.value(QStringLiteral("job-id")).toInt();
    });
    return out;
}

QString PrivateCups::printedFile() const
{
    return m_dir.path() + QStringLiteral("/salida/impreso.ps");
}

QByteArray PrivateCups::document(int jobId) const
{
    // The id is padded to five digits and "001" is the job's first document: job 7 is
    // "d00007-001".
    QFile f(m_dir.path() + QStringLiteral("/spool/d%1-001").arg(jobId, 5, 10, QLatin1Char('0')));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace nv::test
