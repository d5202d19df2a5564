/*
 * Runs waits on the event loop and checks how they end: by a call, a signal, a wrapped callback or
 * a time-out, the last told apart by the result of run(). It also covers callbacks and signals
 * that outlive their wait, and the flag that keeps a second wait from starting while the first
 * still holds it.
 */
#include "common/platform/error.h"
#include "common/platform/eventwait.h"

#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using nv::EventWait;

TEST(EventWait, EndsByCallSignalOrTimeOut)
{
    {
        EventWait wait;
        wait.end(); // before it runs: it does not run at all
        EXPECT_TRUE(wait.run(-1));
    }
    {
        EventWait wait;
        QTimer later;
        later.setSingleShot(true);
        wait.endOn(&later, &QTimer::timeout);
        later.start(0);
        EXPECT_TRUE(wait.run(-1));
    }
    {
        EventWait wait;
        EXPECT_FALSE(wait.run(10));
        EXPECT_FALSE(wait.ended());
    }
}

TEST(EventWait, AnAnswerAfterTheWaitGaveUpReachesNothing)
{
    // An engine's callback or a signal that comes once the waiter's variables are gone.
    std::function<void(int)> lateCallback;
    QTimer lateSignal;
    int written = 0;
    {
        EventWait wait;
        int local = 0;
        // Writes to a variable of this block, so a call after the block would touch dead stack
        // memory unless the wrapper skips the work.
        lateCallback = wait.finishing([&local, &written](int v) { local = v, written = v; });
        QObject::connect(&lateSignal, &QTimer::timeout, wait.context(), [&written] { written = -1; });
        EXPECT_FALSE(wait.run(5));
    }
    lateCallback(7);
    {
        // A second wait on the same timer proves that the signal was sent, so `written` staying 0
        // means the first wait's connection was gone.
        EventWait fired;
        fired.endOn(&lateSignal, &QTimer::timeout);
        lateSignal.setSingleShot(true);
        lateSignal.start(0);
        ASSERT_TRUE(fired.run(5000));
    }
    EXPECT_EQ(written, 0);

    // In time, the callback's work is done and the wait ends.
    EventWait wait;
    QTimer::singleShot(0, wait.context(), wait.finishing([&written] { written = 3; }));
    EXPECT_TRUE(wait.run(5000));
    EXPECT_EQ(written, 3);
}

TEST(EventWait, AGuardedWaitCannotBeEnteredTwice)
{
    bool busy = false;
    bool refused = false;
    {
        EventWait outer(&busy, QStringLiteral("La página"));
        QTimer::singleShot(0, outer.context(), [&] {
            try {
                // The flag is already taken by `outer`, so the constructor itself throws and the
                // first wait goes on undisturbed.
                EventWait inner(&busy, QStringLiteral("La página"));
            } catch (const nv::Error &e) {
                refused = e.message().contains(QStringLiteral(u"La página ya está esperando"));
            }
            outer.end();
        });
        EXPECT_TRUE(outer.run(5000));
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(busy); // free again once the wait is over
    EventWait again(&busy);
    EXPECT_TRUE(busy);
}
