#include "common/html/contentscheme.h"
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "common/platform/workbook.h"
#include "common/widgets/nvbutton.h"
#include "player/shell/content.h"
#include "player/shell/requirements.h"
#include "player/viewers/textohtml.h"

#include <QWidget>

int main(int argc, char *argv[])
{
    nv::html::prepareWebEngine();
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
    nv::DesktopWorkbookOpener workbooks;

    // Until the book's own screens exist: its title and the introduction.
    QWidget window;
    window.setObjectName(QStringLiteral("T_principal"));
    window.setWindowTitle(nv::Application::title());
    window.setStyleSheet(QStringLiteral("QWidget#T_principal { background: red; }"));
    window.resize(800, 600);
    auto *intro = new nv::TNVButton(&window);
    intro->setGeometry(300, 270, 200, 60);
    intro->setCaption(QStringLiteral(u"&Introducción"));
    intro->setOptions(nv::TNVButton::boShowBevel | nv::TNVButton::boAlwaysBevel |
                      nv::TNVButton::boFillBackground);
    intro->setBackgroundColor(QColor(255, 220, 200));
    QObject::connect(intro, &nv::TNVButton::clicked, &window, [&] {
        nv::player::MostrarTextoHtml(QStringLiteral(u"Introducción"),
                                     content + QStringLiteral("DAT\\INTRO\\INTRO.HTM"), content,
                                     workbooks);
    });
    window.show();
    return app.exec();
}
