#include "tests/support/xserver.h"


#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace nv::test {

XServer::XServer(int width, int height, int depth)
{
    // The server picks a free display itself and writes its number to a pipe once it accepts
    // connections, so parallel tests never share one.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    const int writeEnd = fds[1];
    m_process.setChildProcessModifier([writeEnd] {
        ::fcntl(writeEnd, F_SETFD, 0); // the server inherits the write end
    });
    m_process.start(QStringLiteral("Xvnc"),
                    {QStringLiteral("-displayfd"), QString::number(writeEnd),
                     QStringLiteral("-geometry"), QStringLiteral("%1x%2").arg(width).arg(height),
                     QStringLiteral("-depth"), QString::number(depth),
                     QStringLiteral("-SecurityTypes"), QStringLiteral("None"),
                     QStringLiteral("-rfbport"), QStringLiteral("-1"),
                     QStringLiteral("-rfbunixpath"), m_dir.filePath(QStringLiteral("vnc.sock"))});
    ::close(writeEnd);
    const bool started = m_process.waitForStarted(5000);
    QByteArray number;
    if (started) {
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
    }
    ::close(fds[0]);
    if (number.isEmpty())
        return;
    m_name = u':' + QString::fromLatin1(number);
    m_display = XOpenDisplay(m_name.toLocal8Bit().constData());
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
