#include "common/platform/gui/application.h"

#include <QWidget>

int main(int argc, char *argv[])
{
    nv::Application app(argc, argv);
    nv::Application::setTitle(QStringLiteral("nvcheck"));

    QWidget window;
    window.setObjectName(QStringLiteral("frmPrincipal"));
    window.setWindowTitle(nv::Application::title());
    window.resize(640, 480);
    window.show();
    return app.exec();
}
