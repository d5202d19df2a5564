/*
 * Runs a private speech-dispatcher whose single voice is a shell command that logs its text. The
 * constructor writes the configuration, starts the daemon, points SPEECHD_ADDRESS at its socket
 * and waits for the socket to appear. Clients then speak through it, and spoken() reads the log.
 * Both the socket and the log lie in m_tree, so it must outlive the daemon.
 */
#include "tests/support/speechservice.h"

#include <QFile>

namespace nv::test {

SpeechService::SpeechService(double secondsPerText)
{
    const QString log = m_tree.path(QStringLiteral("spoken.log"));
    const QString socket = m_tree.path(QStringLiteral("speechd.sock"));
    m_tree.write(QStringLiteral("conf/speechd.conf"),
                 "AddModule \"registro\" \"sd_generic\" \"registro.conf\"\n"
                 "DefaultModule registro\n"
                 "DefaultLanguage \"es\"\n"
                 // The module must open a sound device even though it plays nothing.
                 "AudioOutputMethod \"alsa\"\n"
                 "AudioALSADevice \"null\"\n");
    // The command appends the text to the log first and sleeps afterwards, so a text can be in
    // spoken() while the voice is still busy with it. The four backslashes become two in the file.
    m_tree.write(QStringLiteral("conf/modules/registro.conf"),
                 "GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> '" + log.toUtf8() + "'; sleep " +
                     QByteArray::number(secondsPerText) + "\"\n"
                     "GenericLanguage \"es\" \"es\" \"utf-8\"\n"
                     "AddVoice \"es\" \"MALE1\" \"es\"\n");
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    m_daemon.start(QStringLiteral("speech-dispatcher"),
                   {QStringLiteral("--run-single"), QStringLiteral("--config-dir"), m_tree.path(QStringLiteral("conf")),
                    QStringLiteral("--communication-method"), QStringLiteral("unix_socket"), QStringLiteral("--socket-path"),
                    socket, QStringLiteral("--pid-file"), m_tree.path(QStringLiteral("speechd.pid")), QStringLiteral("--log-dir"),
                    m_tree.mkdir(QStringLiteral("logs")), QStringLiteral("--timeout"), QStringLiteral("0")});
    m_address = std::make_unique<ScopedEnv>("SPEECHD_ADDRESS", QStringLiteral("unix_socket:") + socket);
    // A daemon that exits early ends the wait at once instead of using up the 20 seconds;
    // running() tells the two outcomes apart.
    waitUntil([&] { return QFile::exists(socket) || m_daemon.state() == QProcess::NotRunning; }, 20000);
}

SpeechService::~SpeechService()
{
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10000))
        m_daemon.kill();
    // Collects the process after a kill; it returns at once if the daemon has already finished.
    m_daemon.waitForFinished(5000);
}

bool SpeechService::running() const
{
    // The process runs for a while before its socket exists, so both are checked.
    return m_daemon.state() == QProcess::Running &&
           QFile::exists(m_tree.path(QStringLiteral("speechd.sock")));
}

QStringList SpeechService::spoken() const
{
    QFile f(m_tree.path(QStringLiteral("spoken.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The newline that ends the log yields an empty last piece, which is removed below with any
    // blank lines.
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString &l : lines)
        l = l.trimmed();
    lines.removeAll(QString());
    return lines;
}

} // namespace nv::test
