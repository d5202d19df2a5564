/*
 * Runs a movie's command on the screen's command targets and shows a thrown Error in a box; other
 * exception types reach the caller.
 */
#include "player/movie/screencontext.h"

#include "common/platform/error.h"
#include "common/platform/gui/application.h"
#include "player/core/commands.h"

namespace nv::player {

void runSharedCommand(ScreenContext &ctx, const QString &command, const QString &args)
{
    try {
        ProcesarComando(ctx.commands, command, args);
    } catch (const Error &e) {
        showErrorBox(e.message());
    }
}

} // namespace nv::player
