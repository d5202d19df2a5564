#include "tests/support/xserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <X11/Xlib.h>

namespace nv::test {

XServer::XServer(int width, int height, int depth)
{
    for (int n = 70; n < 100 && !m_display; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
            QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        m_name = QStringLiteral(":%1").arg(n);
        m_process.start(QStringLiteral("Xvnc"),
                        {m_name, QStringLiteral("-geometry"), QStringLiteral("%1x%2").arg(width).arg(height),
                         QStringLiteral("-depth"), QString::number(depth),
                         QStringLiteral("-SecurityTypes"), QStringLiteral("None"),
                         QStringLiteral("-rfbport"), QStringLiteral("-1"),
                         QStringLiteral("-rfbunixpath"), m_dir.filePath(QStringLiteral("vnc.sock"))});
        if (!m_process.waitForStarted(5000))
            return;
        QElapsedTimer t;
        t.start();
        while (!m_display && t.elapsed() < 10000 && m_process.state() == QProcess::Running) {
            m_display = XOpenDisplay(m_name.toLocal8Bit().constData());
            if (!m_display)
                QThread::msleep(50);
        }
        if (!m_display) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

XServer::~XServer()
{
    if (m_display)
        XCloseDisplay(m_display);
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

} // namespace nv::test
