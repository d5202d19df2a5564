#include "common/html/contentscheme.h"
#include "common/html/releasefree.h"
#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/widgets/programicon.h"
#include "common/platform/gui/singleinstance.h"
#include "common/platform/gui/waylandsession.h"
#include "common/platform/launch.h"
#include "common/platform/paths.h"
#include "common/platform/version.h"
#include "common/platform/workbook.h"
#include "player/shell/bookscale.h"
#include "player/shell/principal.h"
#include "player/shell/studytools.h"
#include "common/platform/gui/requirements.h"
#include "player/viewers/dialogs.h"
#include "player/viewers/textohtml.h"

#include <QFileInfo>
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    if (nv::printVersionIfAsked(argc, argv, "NveBook"))
        return 0;
    nv::preferNativeWayland();
    nv::html::prepareLightWebEngine();
    nv::html::setReleaseFreedMemory(true);
    nv::Application app(argc, argv);
    // A blind reader's screen reader hears the pages too.
    nv::html::enableWebAccessibilityForScreenReader();
    // Ties the windows to the menu entry (Wayland's application id, the dock's icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.nvsuite.NveBook"));
    nv::setProgramIcon(QStringLiteral("org.nvsuite.NveBook"));
    nv::Application::setTitle(QStringLiteral("NveBook")); // the build's own title

    // One copy at a time, named after the executable.
    nv::SingleInstance instance(QFileInfo(nv::paths::executablePath()).fileName(), nullptr,
                                nv::startupActivationToken());

    // The book's size the user chose, before the first window is laid out.
    nv::player::TBookScale::applyAtStart();

    nv::DesktopWorkbookOpener workbooks;
    auto requirements = nv::RequirementsEnv::system();
    nv::player::T_principal *principal = nullptr;
    QWidget *printingNotice = nullptr;

    nv::player::T_principal::Services services;
    services.MostrarTextoHtml = [&](const QString &title, const QString &file) {
        nv::player::MostrarTextoHtml(title, file, principal->state.contentFolder, workbooks,
                                     printingNotice);
    };
    // A program the book waits for (the editor's installer) is not hidden behind it.
    services.RunProgram = [&principal](const QString &c, const QString &p, bool w) {
        nv::TStepAside aside(w ? principal : nullptr);
        return nv::RunProgram(c, p, w);
    };
    services.terminate = [&app] { app.terminate(); };
    services.ComprobarSistema = [&](const QString &file) {
        try {
            nv::ComprobarSistema(file, requirements);
        } catch (const nv::Error &e) {
            // A Flash version that is not a number: reported; the player goes on without it.
            app.showError(e.message());
        }
    };
    // Measured on the display itself: after a mode change the toolkit learns the size late.
    services.screenSize = nv::ScreenSizeAfterCheck(requirements);

    nv::player::T_principal window(services);
    principal = &window;
    new nv::player::TBookScale(&window);
    // Created after the main window and kept for the whole run.
    nv::player::TdlgBuscardentro search(&window);
    nv::player::TfrmImprimiendo printing(&window);
    printingNotice = &printing;
    window.printingNotice = &printing;
    window.searchDialog = &search;
    QObject::connect(&search, &nv::player::TdlgBuscardentro::todoElLibro, &window,
                     [&window, &search](const QString &text) {
                         search.hide(); // one search window at a time
                         window.study->BuscarEnLibro(text);
                     });
    if (!instance.isFirst() || app.terminated())
        return 0; // a second copy brought the first to the front; or the check ended the player
    instance.setOnActivate([&window](const QString &token) {
        window.showFullScreen();
        nv::bringForward(&window, token);
    });
    window.showWithOpeningTransition();
    return app.exec();
}
