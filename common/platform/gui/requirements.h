#pragma once

#include "common/platform/gui/prompts.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace nv {
class DisplayModes;
class Registry;
} // namespace nv

namespace nv {

// What a book declares as its minimum machine, and what was measured against it.
struct TNVRequerimientos
{
    QString procesador;
    int velocidad = 0;
    int memoria = 0;
    int anchoPantalla = 0; // measured when the check starts
    int altoPantalla = 0;
    int anchoRequerido = 0;
    int profundidad = 0; // measured after the width step
    int profundidadRequerida = 0;
    bool sonido = false;
    QString indeo;
    QString versionFlash;
    int minimo = 0;
    int nt = 0;
};

// What the check needs of the machine and of the reader. system() gives the real ones.
struct RequirementsEnv
{
    std::function<uint32_t()> memory;
    std::function<bool()> soundCard;
    std::shared_ptr<DisplayModes> display;
    std::shared_ptr<const Registry> registry;
    // Where its Yes/No questions go (requirementsQuestion's).
    Prompts *prompts = &Prompts::system();
    // Starts a command line relative to the current folder without waiting.
    std::function<void(const QString &commandLine)> start;
    // Asks the application to end.
    std::function<void()> terminate;

    static RequirementsEnv system();
};

inline constexpr char16_t kAtencion[] = u"ATENCIÓN";

// The height that goes with a required width: 480, 600, 768 for 640, 800, 1024, otherwise the
// 4:3 height.
int requiredHeight(int width);

// The screen's size as the display reports it now: after a mode change made by the check, the
// toolkit learns the new size only later.
std::function<QSize()> ScreenSizeAfterCheck(const RequirementsEnv &env);

// A message's text as a message box shows it: every line break, whatever its form, breaks once.
QString messageText(const QString &text);
// The check's question: the text (its CR LF, CR and LF each a line break), titled "ATENCIÓN",
// "Sí" or "No".
Question requirementsQuestion(const QString &text);

void LeerRequerimientos(const QString &file, TNVRequerimientos &req);
// Compares the machine with the record; message boxes, mode changes, the Flash installer and
// a termination request are its only results. A non-integer Flash version raises the
// conversion error.
void ComprobarRequerimientos(TNVRequerimientos &req, RequirementsEnv &env);
TNVRequerimientos ComprobarSistema(const QString &file, RequirementsEnv &env);

// The major version the built-in movie player presents as the installed Flash player's.
inline constexpr int kBuiltInFlashMajor = 32;
// The Flash player file below the system folder.
QString flashControlPath();
// The major file version of a file's version resource; 0 for a file without one, -1 for none.
double FlashMajorVersion(const QString &path);
// The launcher's test: a Flash player file is judged by its version; without one the built-in
// movie player is the installed player.
bool FlashIsCurrent(double requiredMajor);

// The launcher's form of the check: memory and width as above, the colour depth read once before
// the width step, no sound check, and the Flash check always, with its own message; Yes runs
// `installFlash` (which waits for the installer) and the check goes on. False when a No to the
// memory question ended the program.
bool ComprobarRequerimientosLanzador(TNVRequerimientos &req, double flashVersion, RequirementsEnv &env,
                                     const std::function<void()> &installFlash);

} // namespace nv
