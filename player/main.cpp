#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "player/shell/content.h"
#include "player/shell/requirements.h"

#include <QLabel>

int main(int argc, char *argv[])
{
    nv::Application app(argc, argv);
    nv::Application::setTitle(QStringLiteral("NveBook"));

    const QString content = nv::player::locateContentFolder();

    // The requirements file is the executable's path with ".ini".
    auto env = nv::player::RequirementsEnv::system();
    try {
        nv::player::ComprobarSistema(
            nv::paths::changeFileExt(nv::paths::executablePath(), QStringLiteral(".ini")), env);
    } catch (const nv::Error &e) {
        // A Flash version that is not a number: reported, and the player goes on without it.
        app.showError(e.message());
    }
    if (app.terminated())
        return 0;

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
