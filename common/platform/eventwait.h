#pragma once

#include <QEventLoop>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>

namespace nv {

// One nested event loop, the only way the programs wait for something while their windows keep
// painting and answering. It runs until it is ended: by end(), by a signal it was told to end on,
// by a callback made with finishing(), or by its time-out.
class EventWait final
{
public:
    // `guard`, when given, is the waiter's flag against re-entry: a second wait on the same flag
    // while this one runs raises an error naming `who` (nested waits would end out of order).
    explicit EventWait(bool *guard = nullptr, const QString &who = {});
    ~EventWait();
    Q_DISABLE_COPY_MOVE(EventWait)

    // Ends the wait; a wait ended before it runs does not run.
    void end();
    bool ended() const { return m_state->ended; }

    // The object whose connections end with the wait: a signal connected through it can no
    // longer reach the waiter's variables once the wait is over.
    QObject *context() { return &m_state->loop; }

    // Ends the wait when `sender` emits `signal`.
    template <typename Sender, typename Signal>
    void endOn(const Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, context(), [state = m_state.get()] { state->end(); });
    }

    // A callback that runs `f` and ends the wait, or does nothing once the wait is over: for
    // answers that come from outside the event loop's objects and may come too late.
    template <typename F>
    auto finishing(F f)
    {
        return [state = std::weak_ptr<State>(m_state), f = std::move(f)](auto &&...args) {
            if (const auto s = state.lock(); s && s->alive) {
                f(std::forward<decltype(args)>(args)...);
                s->end();
            }
        };
    }

    // Runs until ended, or until `timeoutMs` have passed (never, when negative); true when ended.
    bool run(int timeoutMs = -1);

private:
    struct State
    {
        QEventLoop loop;
        bool ended = false;
        bool alive = true;
        void end()
        {
            ended = true;
            loop.quit();
        }
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    bool *m_guard = nullptr;
};

} // namespace nv
