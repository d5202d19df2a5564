#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "poster/core/globals.h"

#include <QMainWindow>

int main(int argc, char *argv[])
{
    nv::Application app(argc, argv);
    nv::Application::setTitle(QStringLiteral("Muralis"));
    nv::poster::setAppPath(nv::paths::executableFolder());

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMain"));
    window.setWindowTitle(nv::Application::title());
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
