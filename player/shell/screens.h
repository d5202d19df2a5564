#pragma once

#include "player/core/playerstate.h"

#include <QWidget>

#include <functional>

namespace nv {
class TNVButton;
class TNVPanel;
} // namespace nv

namespace nv::player {

class TShockNorvaleFlash;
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
};

// Passes a movie's command to the shared handler; a conversion error goes to the error box.
void runSharedCommand(ScreenContext &ctx, const QString &command, const QString &args);

// Intro: the intro movie over a black panel, and a button that skips it.
class TformEntrada final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TformEntrada)
public:
    TformEntrada(QWidget *parent, ScreenContext &ctx);
    TNVPanel *fondo;
    TShockNorvaleFlash *flash;
    TNVButton *BTNsALTAR;
    void FormCreate();
    void fondovideoClick();
    void flashFSCommand(const QString &command, const QString &args);

private:
    ScreenContext &m_ctx;
};

// Main menu: the menu movie on a maroon panel.
class TformMenu final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TformMenu)
public:
    TformMenu(QWidget *parent, ScreenContext &ctx);
    TNVPanel *fondo;
    TShockNorvaleFlash *flash;
    void FormCreate();
    void flashFSCommand(const QString &command, const QString &args);

private:
    ScreenContext &m_ctx;
};

// Exit question: the question is in the picture; Yes ends the player, No goes back to the menu.
class TformSalir final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TformSalir)
public:
    TformSalir(QWidget *parent, ScreenContext &ctx);
    TNVPanel *fondo;
    TNVButton *btnSi;
    TNVButton *btnNo;
    void FormCreate();
    void btnSiClick();
    void btnNoClick();

private:
    ScreenContext &m_ctx;
};

} // namespace nv::player
