#include "common/platform/gui/application.h"
#include "player/shell/content.h"

#include <QLabel>
#include <QScreen>

int main(int argc, char *argv[])
{
    nv::Application app(argc, argv);
    nv::Application::setTitle(QStringLiteral("NveBook"));

    const QString content = nv::player::locateContentFolder();
    nv::Application::setTitle(nv::player::readBookTitle(content));

    QLabel window;
    window.setObjectName(QStringLiteral("T_principal"));
    window.setWindowTitle(nv::Application::title());
    window.setAlignment(Qt::AlignCenter);
    window.setText(nv::Application::title());
    window.setStyleSheet(QStringLiteral("background: red; color: white; font: 24pt 'Arial';"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
