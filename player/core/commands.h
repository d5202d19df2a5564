#pragma once

#include "player/core/playerstate.h"

#include <QString>

namespace nv::player {

// A movie's command or argument as the player compares it: in the ANSI code page (characters it
// lacks become '?'), and for commands with the letters a to z upper-cased.
QString commandName(const QString &command);
QString commandArgument(const QString &args);

// The commands every screen shares (PANTALLA, VERPPT, VISUALIZAR). A PANTALLA argument that is
// not an integer raises "'<args>' no es un valor entero válido".
void ProcesarComando(CommandTargets &targets, const QString &command, const QString &args);

} // namespace nv::player
