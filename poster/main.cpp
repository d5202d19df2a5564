#include "common/html/contentscheme.h"
#include "common/platform/gui/application.h"
#include "common/platform/paths.h"
#include "poster/core/apppath.h"
#include "poster/core/globals.h"
#include "poster/core/gui/mainwindow.h"
#include "poster/core/gui/startup.h"
#include "poster/core/gui/wizard.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/chartdialog.h"
#include "poster/outputs/printposter.h"
#include "poster/outputs/sendposter.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

int main(int argc, char *argv[])
{
    nv::html::prepareWebEngine();
    nv::Application app(argc, argv);
    // Ties the windows to the menu entry (Wayland's application id, the dock's icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.nvsuite.Muralis"));
    nv::Application::setTitle(QStringLiteral("Muralis 1.0"));
    // The splash builds its paths on it before the editing area is ready. An installation the user
    // cannot write is reached through a folder of the user's own.
    nv::poster::setAppPath(nv::poster::LocateAppPath(
        nv::paths::executableFolder(), nv::paths::installedDataFolder(QStringLiteral("muralis")),
        nv::poster::userAppFolder()));

    if (!nv::poster::EditingComponentAvailable()) {
        QMessageBox::critical(nullptr, nv::Application::title(), QString::fromUtf16(nv::poster::kNoEditingComponent));
        return 1;
    }

    nv::poster::TfrmMain::Services services;
    services.RunNewPosterWizard = &nv::poster::RunNewPosterWizard;
    services.ShowSplash = &nv::poster::ShowSplash;
    services.ShowAbout = &nv::poster::ShowAbout;
    services.EditChart = [](const QString &base, QWidget *parent) { return nv::poster::EditChart(base, parent); };
    services.EnviarPoster = &nv::poster::EnviarPoster;
    QWidget *printingNotice = nullptr;
    services.PrintPoster = [&printingNotice](const QString &html, int height, int width, bool landscape) {
        nv::poster::PrintPoster(html, height, width, !landscape, printingNotice);
    };
    nv::poster::TfrmMain window(services, QCoreApplication::arguments().mid(1));
    nv::poster::TfrmImprimiendo printing(&window);
    printingNotice = &printing;
    // Maximised; without a window manager (a bare X server) it still covers the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    const int result = app.exec();
    nv::poster::setAppPath(QString());
    return result;
}
