/*
 * Reads a book's minimum machine from an ini file and compares it with the real one, reaching
 * memory, screen, registry and questions through RequirementsEnv so that each can be replaced.
 * Both forms of the check go through memory, width and depth in that order, recording the screen's
 * measurements in the requirements record. A "No" to a continue question requests termination and
 * stops the check; a "No" to a change question only skips that change. The Flash test comes last
 * and differs between the two forms.
 */
#include "common/platform/gui/requirements.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "common/platform/gui/display.h"
#include "common/platform/inifile.h"
#include "common/platform/launch.h"
#include "common/platform/paths.h"
#include "common/platform/probes.h"
#include "common/platform/registry.h"
#include "common/text/words.h"

#include <QPushButton>

namespace nv {

namespace {

const QString kContinuar = QStringLiteral(u"¿Desea continuar de todas formas?");
const QString kCambio = QStringLiteral(u"¿Desea que se cambie automáticamente?");

} // namespace

// The function holds its own share of the display, so it may outlive env; without a display it
// reports 800x600.
std::function<QSize()> ScreenSizeAfterCheck(const RequirementsEnv &env)
{
    return [display = env.display] { return display ? display->size() : QSize(800, 600); };
}

// The CR LF pair must be replaced before the lone CR, or "a\r\nb" would come out with two breaks.
QString messageText(const QString &text)
{
    // CR LF, a lone CR and a lone LF each break the line once, as in the system's message box.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

// "Sí" is answer 0, which continuar and cambio test for. The cancel answer stays at its default,
// the last, so Esc means "No".
Question requirementsQuestion(const QString &text)
{
    return Question{messageText(text), QString::fromUtf16(kAtencion), {QStringLiteral(u"Sí"), QStringLiteral("No")},
                    Question::Tone::Question};
}

RequirementsEnv RequirementsEnv::system()
{
    RequirementsEnv env;
    env.memory = &MemoriaFisica;
    env.soundCard = &HayTarjetaSonido;
    env.display = std::make_shared<SystemDisplay>();
    env.registry = systemRegistry();
    env.start = [](const QString &cmd) { RunProgram(cmd, QString(), false); };
    // An application object of another type, or none, gets Qt's plain quit. Either way control
    // comes back here, so the steps must return by themselves after calling it.
    env.terminate = [] {
        if (auto *app = qobject_cast<Application *>(QCoreApplication::instance()))
            app->terminate();
        else
            QCoreApplication::quit();
    };
    return env;
}

int requiredHeight(int width)
{
    // Multiplying before dividing keeps the precision: 1366 gives 4098 / 4 = 1024, with the half
    // dropped.
    return AltoParaAncho(width, width * 3 / 4);
}

// Each key has a default, so a missing entry still leaves a usable requirement. A missing Flash
// version stays empty, which makes ComprobarRequerimientos skip its Flash test.
void LeerRequerimientos(const QString &file, TNVRequerimientos &req)
{
    const IniFile ini(file);
    const QString pc = QStringLiteral("ORDENADOR");
    req.procesador = ini.readString(pc, QStringLiteral("procesador"), QStringLiteral("Pentium"));
    req.velocidad = ini.readInteger(pc, QStringLiteral("Velocidad"), 100);
    req.memoria = ini.readInteger(pc, QStringLiteral("memoria"), 16);
    req.anchoRequerido = ini.readInteger(pc, QStringLiteral("resolucion"), 640);
    req.profundidadRequerida = ini.readInteger(pc, QStringLiteral("colores"), 4);
    req.sonido = ini.readBool(pc, QStringLiteral("Sonido"), false);
    req.indeo = ini.readString(QStringLiteral("VIDEO"), QStringLiteral("Indeo5"), QString());
    req.minimo = ini.readInteger(QStringLiteral("SISTEMA"), QStringLiteral("minimo"), 95);
    req.nt = ini.readInteger(QStringLiteral("SISTEMA"), QStringLiteral("nt"), 4);
    req.versionFlash = ini.readString(QStringLiteral("FLASH"), QStringLiteral("VERSION"), QString());
}

namespace {

// "No" to a continue question ends the program and the check.
bool continuar(RequirementsEnv &env, const QString &message)
{
    if (env.prompts->ask(nullptr, requirementsQuestion(message + u'\r' + kContinuar)) == 0)
        return true;
    env.terminate();
    return false;
}

// Unlike continuar, a "No" here has no effect beyond the returned false; the caller just leaves
// the change out.
bool cambio(RequirementsEnv &env, const QString &message)
{
    return env.prompts->ask(nullptr, requirementsQuestion(message + u'\r' + kCambio)) == 0;
}

bool memoryStep(const TNVRequerimientos &req, RequirementsEnv &env)
{
    // The division drops the fraction and the 1 makes up for it: 16,000,000 bytes give 15 + 1 =
    // 16, enough for a requirement of 16.
    const uint32_t megabytes = env.memory() / 1024 / 1024 + 1;
    // A negative requirement is raised to 0 first; converted to unsigned as it is, it would become
    // a huge number.
    return megabytes >= uint32_t(std::max(req.memoria, 0)) ||
           continuar(env, QStringLiteral("Es necesario una memoria de %1Mb. o mayor").arg(req.memoria));
}

// Returns the colour depth read before the width changed.
int widthStep(TNVRequerimientos &req, RequirementsEnv &env)
{
    // Read before any mode change, because the launcher's check judges the depth by this earlier
    // value.
    const int depth = env.display->depth();
    const QSize screen = env.display->size();
    req.anchoPantalla = screen.width();
    req.altoPantalla = screen.height();
    // A scaled desktop keeps its mode: nothing to ask.
    if (req.anchoPantalla < req.anchoRequerido && env.display->canChangeMode()) {
        // A required width of 1024 asks for 1024x768. The result of changeMode is not looked at,
        // so after a refusal the check simply goes on.
        const int height = requiredHeight(req.anchoRequerido);
        if (cambio(env, QStringLiteral(u"Es necesaria que su monitor tenga una resolución de %1x%2")
                            .arg(req.anchoRequerido)
                            .arg(height)))
            env.display->changeMode(req.anchoRequerido, height, depth);
    }
    return depth;
}

void depthStep(TNVRequerimientos &req, RequirementsEnv &env, int depth)
{
    req.profundidad = depth;
    if (depth < req.profundidadRequerida && env.display->canChangeMode() &&
        cambio(env, QStringLiteral(u"Su monitor puede visualizar las imágenes más nítidas."))) {
        // The size is read again because the width step may just have changed it; the record still
        // holds the size from before.
        const QSize now = env.display->size();
        env.display->changeMode(now.width(), now.height(), req.profundidadRequerida);
    }
}

} // namespace

QString flashControlPath()
{
    return DirectorioSistema() + QStringLiteral("\\Macromed\\Flash\\flash.ocx");
}

void ComprobarRequerimientos(TNVRequerimientos &req, RequirementsEnv &env)
{
    if (!memoryStep(req, env))
        return;
    // The returned depth is dropped on purpose of the next call, which reads it afresh after the
    // width change.
    widthStep(req, env);
    depthStep(req, env, env.display->depth());

    if (req.sonido && !env.soundCard() &&
        !continuar(env, QStringLiteral("Es necesario disponer de tarjeta de sonido.")))
        return;

    if (req.versionFlash.isEmpty())
        return;
    const QString flashPath = flashControlPath();
    // The required version is converted only when the file exists. A file at "10.1" meets a
    // requirement of 9; an older one goes on to the registry test.
    if (paths::fileExists(flashPath)) {
        const QString major = NthWord(1, VersionFichero(flashPath), CharSet{'.'});
        if (StrToInt(major) >= StrToInt(req.versionFlash))
            return;
    }
    // A registered content type for .SWF counts as an installed player, whatever its version.
    if (!LeerRegistro(*env.registry, RegRoot::LocalMachine, QStringLiteral("Software\\CLASSES\\.SWF"),
                      QStringLiteral("Content Type"))
             .isEmpty())
        return;
    if (cambio(env, QStringLiteral("Es necesario instalar el componente FLASH en su ordenador para "
                                   "visualizar los contenidos correctamente.\r\nTan solo ocupa 1Mb. en "
                                   "el disco duro.\r\nUna vez instalado, vuelva a ejecutar la "
                                   "aplicación"))) {
        // The installer is not waited for: the program ends and, as the message says, the reader
        // starts it again afterwards.
        env.start(QStringLiteral("DRIVERS\\FLASH.EXE /Q"));
        env.terminate();
    }
}

double FlashMajorVersion(const QString &path)
{
    const QString version = VersionFichero(path);
    // Text that is not a number gives -1 here, where ComprobarRequerimientos would raise the
    // conversion error.
    return TryStrToInt(NthWord(1, version, CharSet{'.'})).value_or(-1);
}

bool FlashIsCurrent(double requiredMajor)
{
    const QString path = flashControlPath();
    // The built-in player counts only when there is no file: a file of version 9 fails a
    // requirement of 10 although 32 would meet it.
    if (!paths::fileExists(path))
        return kBuiltInFlashMajor >= requiredMajor;
    return FlashMajorVersion(path) >= requiredMajor;
}

bool ComprobarRequerimientosLanzador(TNVRequerimientos &req, double flashVersion, RequirementsEnv &env,
                                     const std::function<void()> &installFlash)
{
    if (!memoryStep(req, env))
        return false;
    // The argument is evaluated first, so the width step is over before the depth step starts.
    depthStep(req, env, widthStep(req, env));
    if (!FlashIsCurrent(flashVersion) &&
        cambio(env, QStringLiteral("Es necesario instalar el componente FLASH actualizado en su ordenador para "
                                   "visualizar los contenidos correctamente. Tan solo ocupa 1Mb. en el disco duro")))
        installFlash();
    return true;
}

// The record comes back even when the check stopped early; after a "No" about memory its screen
// fields are still 0.
TNVRequerimientos ComprobarSistema(const QString &file, RequirementsEnv &env)
{
    TNVRequerimientos req;
    LeerRequerimientos(file, req);
    ComprobarRequerimientos(req, env);
    return req;
}

} // namespace nv
