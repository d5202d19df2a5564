#pragma once

#include "player/core/playerstate.h"

#include <QString>

#include <functional>

class QWidget;

namespace nv {
class Prompts;
}

namespace nv::player {

class TdlgBuscardentro;

// What a screen needs of the shell.
struct ScreenContext
{
    TPlayerState &state;
    CommandTargets &commands;
    std::function<void(bool enable, int interval, int code)> ProgramarPantalla;
    std::function<void()> terminate;
    // The printing notice the program keeps for its whole run; may give null.
    std::function<QWidget *()> printingNotice = {};
    // The in-chapter search dialog the program keeps for its whole run; may give null.
    std::function<TdlgBuscardentro *()> searchDialog = {};
    // "Buscar en todo el libro", with a text to look for (may be empty).
    std::function<void(const QString &text)> openBookSearch = {};
    // Where the reader left each part; may be null.
    class TReadingPlaces *places = nullptr;
    // Ctrl+D and Ctrl+B in a chapter: mark its place (asking for a name and a note), list the marks.
    std::function<void(const struct TBookmark &mark)> addBookmark = {};
    std::function<void()> showBookmarks = {};
    // Where the screens ask and tell; null: the book's own boxes.
    Prompts *prompts = nullptr;
};

// Passes a movie's command to the shared handler; a conversion error goes to the error box.
void runSharedCommand(ScreenContext &ctx, const QString &command, const QString &args);

} // namespace nv::player
