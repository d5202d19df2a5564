#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

typedef struct _XDisplay Display;

namespace nv::test {

// A private X server with RandR that can really change its screen size (Xvnc), on the first
// free display number; no network port is opened.
class XServer
{
public:
    XServer(int width, int height, int depth);
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool isRunning() const { return m_display != nullptr; }
    QString name() const { return m_name; }
    Display *display() const { return m_display; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_name;
    Display *m_display = nullptr;
};

} // namespace nv::test
