#pragma once

#include "player/movie/screencontext.h"

#include <QWidget>

#include <functional>

namespace nv {
class TNVButton;
class TNVPanel;
} // namespace nv

namespace nv::player {

class TShockNorvaleFlash;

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
