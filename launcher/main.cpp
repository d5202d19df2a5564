#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/gui/waylandsession.h"
#include "common/widgets/programicon.h"
#include "common/platform/version.h"
#include "launcher/principal.h"

int main(int argc, char *argv[])
{
    if (nv::printVersionIfAsked(argc, argv, "nvcheck"))
        return 0;
    nv::preferNativeWayland();
    nv::Application app(argc, argv);
    // Ties the window to its menu entry (Wayland's application id, the dock's icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.nvsuite.nvcheck"));
    nv::setProgramIcon(QStringLiteral("org.nvsuite.NveBook")); // the launcher shows the book's
    nv::Application::setTitle(QStringLiteral("AutoRun"));

    nv::launcher::Tprincipal window(nv::launcher::LauncherServices::system());
    try {
        window.FormCreate();
    } catch (const nv::Error &e) {
        // The sequence stops where it failed; the window stays until the user closes it.
        nv::showErrorBox(e.message());
    }
    window.showIntro();
    return app.exec();
}
