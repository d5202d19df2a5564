/*
 * Runs the nested loop of a wait; the guard flag is raised on construction and lowered on
 * destruction, so it must outlive the wait.
 */
#include "common/platform/eventwait.h"

#include "common/platform/error.h"

#include <QTimer>

namespace nv {

EventWait::EventWait(bool *guard, const QString &who) : m_guard(guard)
{
    // Throwing here skips the destructor, so the running wait's flag stays raised.
    if (m_guard && *m_guard)
        throw Error(QStringLiteral(u"%1 ya está esperando una respuesta").arg(who.isEmpty() ? QStringLiteral("El programa") : who));
    if (m_guard)
        *m_guard = true;
}

EventWait::~EventWait()
{
    m_state->alive = false;
    if (m_guard)
        *m_guard = false;
}

void EventWait::end()
{
    m_state->end();
}

bool EventWait::run(int timeoutMs)
{
    // exec() would not notice a quit() made before it started.
    if (m_state->ended)
        return true;
    QTimer timer;
    timer.setSingleShot(true);
    if (timeoutMs >= 0) {
        QObject::connect(&timer, &QTimer::timeout, &m_state->loop, &QEventLoop::quit);
        timer.start(timeoutMs);
    }
    m_state->loop.exec();
    return m_state->ended;
}

} // namespace nv
