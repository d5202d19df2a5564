#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace nv {

// The desktop runs a Wayland session (its compositor's socket or the login says so), whether
// this program draws natively or through XWayland.
bool waylandSession();

// True when the program draws natively on a Wayland compositor, where a window can neither
// place itself nor come forward on its own.
bool onWayland();

// Before the application object: in a Wayland session the toolkit's own Wayland back end, X11
// as its fallback, unless the user chose one (QT_QPA_PLATFORM). Through XWayland a scaled output
// cuts the full-screen book off and a mode change does nothing. Programs started from here see
// the environment as it was.
void preferNativeWayland();

// The activation token the desktop started this program with (empty without one), to hand to a
// copy already running.
QString startupActivationToken();

// Asks for the window to come forward, with a token another program handed over when there is
// one; a compositor without activation leaves the window where it is.
void bringForward(QWidget *window, const QString &token);

// While it lives, a full-screen window steps aside on Wayland (a window it starts and waits for
// would open behind it, as a compositor keeps full-screen windows on top); it comes back at the
// end. Elsewhere nothing changes.
class TStepAside final
{
public:
    explicit TStepAside(QWidget *window);
    ~TStepAside();
    TStepAside(const TStepAside &) = delete;
    TStepAside &operator=(const TStepAside &) = delete;

private:
    QWidget *m_window = nullptr;
    Qt::WindowStates m_state;
};

// The flags of a tool window that belongs to parent: the given ones, or on Wayland (where a
// window cannot place itself and a full-screen parent may cover its other windows) a frameless
// part of the parent's own window, placed with placeToolWindow.
Qt::WindowFlags toolWindowFlags(const QWidget *parent, Qt::WindowFlags flags);
// Puts a tool window at a point of the screen (its parent's window covers the screen).
void placeToolWindow(QWidget *tool, QPoint global);
// A tool window that is part of its parent's window gives the keyboard back, when it goes, to
// the control that had it before it came (a window of its own gets it back from the desktop).
void returnKeyboardOnHide(QWidget *tool);

} // namespace nv
