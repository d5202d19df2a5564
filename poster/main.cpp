#include "common/html/contentscheme.h"
#include "common/html/releasefree.h"
#include "common/platform/gui/application.h"
#include "common/platform/gui/waylandsession.h"
#include "common/widgets/programicon.h"
#include "common/platform/paths.h"
#include "common/platform/gui/prompts.h"
#include "common/platform/version.h"
#include "poster/core/apppath.h"
#include "poster/core/globals.h"
#include "poster/core/gui/mainwindow.h"
#include "poster/core/gui/spelling.h"
#include "poster/core/gui/startup.h"
#include "poster/core/gui/wizard.h"
#include "poster/core/muralisfile.h"
#include "poster/outputs/gui/chartdialog.h"
#include "poster/outputs/gui/exportdialog.h"
#include "poster/outputs/gui/pdfexport.h"
#include "poster/outputs/gui/posterexport.h"
#include "poster/outputs/gui/printposter.h"
#include "poster/outputs/gui/sendposter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <cstdlib>

namespace {

const char kUsage[] =
    "Uso: Muralis [PÓSTER.muf]\n"
    "     Muralis --export-pdf PÓSTER.muf SALIDA.pdf [--paper A4|A3|A2|A1|A0|ANCHOxALTOcm|ANCHOxALTOmm] [--bleed MM] [--marks]\n"
    "     Muralis --export-image PÓSTER.muf SALIDA.png|SALIDA.jpg --pixels ANCHOxALTO [--max-bytes N]\n"
    "     Muralis --check PÓSTER.muf [--paper PAPEL|--pixels ANCHOxALTO]\n"
    "\n"
    "  PÓSTER.muf                         abre el póster en el editor\n"
    "  --export-pdf PÓSTER.muf SALIDA.pdf  escribe el póster en un PDF de una página, sin abrir\n"
    "                                     ninguna ventana: A4 si no se indica otro papel\n"
    "    --paper PAPEL                    A4, A3, A2, A1, A0 o un tamaño como 90x120cm o 841x1189mm,\n"
    "                                     en la orientación del póster\n"
    "    --bleed MM                       extiende el fondo MM milímetros más allá del corte\n"
    "    --marks                          añade marcas de corte fuera del sangrado\n"
    "  --export-image PÓSTER.muf SALIDA   escribe el póster como imagen PNG o JPEG (por el nombre)\n"
    "    --pixels ANCHOxALTO              de exactamente esos píxeles (el póster centrado)\n"
    "    --max-bytes N                    una JPEG de calidad menor, con los mismos píxeles, hasta\n"
    "                                     que ocupe como mucho N bytes (una PNG mayor es un error)\n"
    "  --check PÓSTER.muf                 comprueba el póster antes de imprimirlo o mostrarlo en\n"
    "                                     pantalla: imágenes que faltan o con poca resolución,\n"
    "                                     contenido que pasa de la página, texto de menos de 24 pt\n"
    "                                     en papeles de A2 o mayores; sale con 0 si todo está bien,\n"
    "                                     4 si hay avisos (uno por línea), 1 si no puede leerlo\n"
    "  --help                             muestra esta ayuda\n"
    "  --version                          muestra la versión del programa\n"
    "\n"
    "Las exportaciones salen con 0 si escriben el archivo, 1 si no pueden (sin escribir nada)\n"
    "y 2 si los argumentos no son válidos.\n";

} // namespace

int main(int argc, char *argv[])
{
    if (nv::printVersionIfAsked(argc, argv, "Muralis"))
        return 0;
    const bool exportPdf = argc > 1 && (qstrcmp(argv[1], "--export-pdf") == 0 || qstrcmp(argv[1], "--export-image") == 0 ||
                                        qstrcmp(argv[1], "--check") == 0);
    if (argc > 1 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::optional<nv::poster::ExportRequest> exportRequest;
    if (exportPdf) {
        QStringList words;
        for (int i = 1; i < argc; ++i)
            words << QString::fromLocal8Bit(argv[i]);
        const nv::poster::ParsedExport parsed = nv::poster::parseExportArguments(words);
        if (!parsed.request) {
            std::fputs(qPrintable(QStringLiteral("Muralis: ") + parsed.error + QStringLiteral("\n\n")), stderr);
            std::fputs(kUsage, stderr);
            return 2;
        }
        exportRequest = parsed.request;
    }
    // The export shows no window: the toolkit draws off screen, with or without a display. Its
    // standard error carries our message only, not the toolkit's notes.
    if (exportPdf) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtFatalMsg) {
                std::fputs(qPrintable(message + u'\n'), stderr);
                std::abort();
            }
        });
    }
    // The player's lean engine set-up: the editing area draws in software as well, and the GL
    // driver it would load (LLVM and Mesa's rasteriser) and the memory kept back go: 325 MB down
    // to 210 MB with the sample poster open.
    nv::html::prepareLightWebEngine();
    // As the player does: what the editor and its engine free goes back to the system.
    nv::html::setReleaseFreedMemory(true);
    nv::preferNativeWayland();
    nv::Application app(argc, argv);
    // A blind reader's screen reader hears the pages too.
    nv::html::enableWebAccessibilityForScreenReader();
    // Ties the windows to the menu entry (Wayland's application id, the dock's icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.nvsuite.Muralis"));
    nv::setProgramIcon(QStringLiteral("org.nvsuite.Muralis"));
    nv::Application::setTitle(QStringLiteral("Muralis 1.0"));
    // The splash builds its paths on it before the editing area is ready. An installation the user
    // cannot write is reached through a folder of the user's own.
    nv::poster::setAppPath(nv::poster::LocateAppPath(
        nv::paths::executableFolder(), nv::paths::installedDataFolder(QStringLiteral("muralis")),
        nv::poster::userAppFolder()));
    // Nothing could be opened or saved: said, instead of an empty window.
    if (const QString failure = nv::poster::AppPathFailure(nv::poster::AppPath(), nv::poster::userAppFolder());
        !failure.isEmpty()) {
        if (exportPdf)
            QTextStream(stderr) << failure << Qt::endl;
        else
            nv::Prompts::system().tell(nullptr, failure, QString(), nv::Question::Tone::Critical);
        return 1;
    }

    // Before the web engine starts: it reads the dictionaries' folder once.
    if (!exportPdf)
        nv::poster::TSpelling::prepare();
    if (!nv::poster::EditingComponentAvailable()) {
        if (exportPdf) {
            QTextStream(stderr) << QString::fromUtf16(nv::poster::kNoEditingComponent) << Qt::endl;
            return 1;
        }
        nv::Prompts::system().tell(nullptr, QString::fromUtf16(nv::poster::kNoEditingComponent), QString(),
                                   nv::Question::Tone::Critical);
        return 1;
    }
    if (exportPdf) {
        QTextStream errors(stderr);
        QTextStream report(stdout);
        const int result = nv::poster::RunExport(*exportRequest, errors, &report);
        nv::poster::setAppPath(QString());
        return result;
    }

    nv::poster::TfrmMain::Services services;
    services.RunNewPosterWizard = &nv::poster::RunNewPosterWizard;
    services.ShowSplash = &nv::poster::ShowSplash;
    services.ShowAbout = &nv::poster::ShowAbout;
    services.EditChart = [](const QString &base, QWidget *parent) { return nv::poster::EditChart(base, parent); };
    services.EnviarPoster = &nv::poster::EnviarPoster;
    services.ExportarPdf = [](const QString &html, bool landscape, const QString &posterFile) {
        nv::poster::ExportPosterToPdfDialog(QApplication::activeWindow(), html, landscape, posterFile);
    };
    services.Exportar = [](const QString &html, bool landscape, const QString &posterFile) {
        nv::poster::ShowExportDialog(QApplication::activeWindow(), html, landscape, posterFile);
    };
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
