#include "platform/Timer.h"

#include "support/WaitUntil.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// The main window's timer starts enabled with interval 0: it must not fire until a wait gives it
// an interval, and a wait that disables it or sets 0 stops it.
TEST(Timer, FiresOnlyWhenEnabledWithAnInterval) {
    Timer timer;
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.running());

    timer.setEnabled(false);
    timer.setInterval(50);
    EXPECT_FALSE(timer.running());
    timer.setEnabled(true);
    EXPECT_TRUE(timer.running());

    timer.setInterval(0);
    EXPECT_FALSE(timer.running());
    EXPECT_TRUE(timer.Enabled());
    timer.setInterval(50);
    EXPECT_TRUE(timer.running());
    timer.setEnabled(false);
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.Interval(), 50);
}

// It fires again every interval while enabled, and never before the interval has passed since it
// was armed: a reply's time-out must not be cut short.
TEST(Timer, FiresEveryIntervalAndNeverEarly) {
    Timer timer;
    int fired = 0;
    qint64 firstAtNs = 0;
    QElapsedTimer clock;
    QObject::connect(&timer, &Timer::fired, [&] {
        if (++fired == 1)
            firstAtNs = clock.nsecsElapsed();
    });
    timer.setInterval(100);
    clock.start();
    timer.setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return fired >= 3; }));
    timer.setEnabled(false);
    EXPECT_GE(firstAtNs, 100'000'000 - 500'000) << "first tick " << firstAtNs / 1e6 << " ms";
}

} // namespace
