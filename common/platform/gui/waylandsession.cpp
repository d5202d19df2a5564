/*
 * Adapts window handling to Wayland, where the desktop decides placement and activation.
 * waylandSession looks only at the environment and so works before the application object exists,
 * as preferNativeWayland needs; the window helpers use onWayland, which asks the running toolkit.
 */
#include "common/platform/gui/waylandsession.h"

#include "common/platform/launch.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace nv {

bool waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(u"wayland", Qt::CaseInsensitive) == 0;
}

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}

void preferNativeWayland()
{
    // A variable that is set but empty also counts as the user's choice.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && waylandSession())
        setOwnEnvironmentVariable("QT_QPA_PLATFORM", "wayland;xcb");
}

QString startupActivationToken()
{
    // Read once and kept, so the first call must come before bringForward, which overwrites and
    // then removes the variable.
    static const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return token;
}

void bringForward(QWidget *window, const QString &token)
{
    if (!window)
        return;
    // The toolkit's Wayland shell hands this token to the compositor on the next activation.
    const bool handOver = onWayland() && !token.isEmpty();
    if (handOver)
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    window->raise();
    window->activateWindow();
    if (handOver)
        qunsetenv("XDG_ACTIVATION_TOKEN"); // used once; programs started later get their own
}

// When there is nothing to do m_window stays null, which makes the destructor do nothing.
// Otherwise the window must outlive this object.
TStepAside::TStepAside(QWidget *window)
{
    if (!window || !onWayland() || !window->isVisible())
        return;
    m_window = window;
    m_state = window->windowState();
    m_window->hide();
}

TStepAside::~TStepAside()
{
    if (!m_window)
        return;
    // Restored before showing, so that the window reappears in its earlier state, such as full
    // screen.
    m_window->setWindowState(m_state);
    m_window->show();
    bringForward(m_window, QString());
}

Qt::WindowFlags toolWindowFlags(const QWidget *parent, Qt::WindowFlags flags)
{
    if (parent && onWayland())
        return Qt::SubWindow | Qt::FramelessWindowHint;
    return flags;
}

void placeToolWindow(QWidget *tool, QPoint global)
{
    // A child is placed relative to its parent: with the parent at (100, 50), the point (130, 90)
    // becomes (30, 40).
    if (tool->isWindow() || !tool->parentWidget())
        tool->move(global);
    else
        tool->move(tool->parentWidget()->mapFromGlobal(global));
}

namespace {
// Remembers the focused control at Show and gives it the focus back at Hide.
class KeyboardReturn final : public QObject
{
public:
    explicit KeyboardReturn(QWidget *tool) : QObject(tool), m_tool(tool) { tool->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_tool || m_tool->isWindow())
            return false;
        if (event->type() == QEvent::Show) {
            QWidget *focus = QApplication::focusWidget();
            // Focus already inside the tool is not recorded, so an earlier control stays
            // remembered.
            if (focus && !m_tool->isAncestorOf(focus))
                m_before = focus;
        } else if (event->type() == QEvent::Hide && m_before && m_before->isVisible()) {
            m_before->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    QWidget *m_tool;
    // Becomes null if the control is deleted while the tool is up.
    QPointer<QWidget> m_before;
};
} // namespace

void returnKeyboardOnHide(QWidget *tool)
{
    // Owned by the tool and deleted with it.
    new KeyboardReturn(tool);
}

} // namespace nv
