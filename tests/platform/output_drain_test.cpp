// The drain's bounded wait for the system's output queue, on a fake clock and a fake queue that
// sends one character per character time (or none at all): plain code, tested in the Linux and
// the Windows build alike.
#include "platform/core/OutputDrain.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using OutputDrain::Clock;

// 9600 baud, 8N1: ten bits, 1.0417 ms a character.
constexpr Clock::duration kPerChar = std::chrono::microseconds(1042);
constexpr Clock::duration kPollMax = 5ms;

// A driver's queue that starts with `bytes` and sends `perCharSent` of them every character
// time (0: a line held back, or a device that has gone quiet).
struct FakeLine {
    explicit FakeLine(long long queued, int sentPerChar = 1)
        : bytes(queued), perCharSent(sentPerChar) {}

    long long bytes;
    int perCharSent;
    Clock::time_point now{};
    std::vector<Clock::duration> sleeps;
    int reads = 0;
    bool unreadable = false;

    long long queued() {
        ++reads;
        if (unreadable)
            return -1;
        const long long sent = perCharSent * ((now - Clock::time_point{}) / kPerChar);
        return std::max(bytes - sent, 0LL);
    }
    OutputDrain::Queue queue() {
        return {[this] { return queued(); }, [this] { return now; },
                [this](Clock::duration d) {
                    sleeps.push_back(d);
                    now += d;
                }};
    }
};

TEST(OutputDrain, EndsWhenTheQueueIsEmptyNotAtTheDeadline) {
    FakeLine line{100};
    const Clock::time_point deadline = Clock::time_point{} + 100 * kPerChar + 50ms;
    EXPECT_TRUE(OutputDrain::waitForEmpty(line.queue(), deadline, kPerChar, kPollMax));
    // The last byte left at 100 character times; the wait is over within one poll of it.
    EXPECT_GE(line.now, Clock::time_point{} + 100 * kPerChar);
    EXPECT_LE(line.now, Clock::time_point{} + 100 * kPerChar + kPollMax);
    for (Clock::duration d : line.sleeps) {
        EXPECT_GE(d, 1ms);
        EXPECT_LE(d, kPollMax);
    }
}

TEST(OutputDrain, GivesUpAtTheDeadlineAndNotAfter) {
    FakeLine line{100, 0};
    const Clock::time_point deadline = Clock::time_point{} + 100 * kPerChar + 50ms;
    EXPECT_FALSE(OutputDrain::waitForEmpty(line.queue(), deadline, kPerChar, kPollMax));
    EXPECT_EQ(line.now, deadline);
}

// The edge of the bound: a queue that empties one character time before the deadline is
// drained; one that empties one character time after it is not.
TEST(OutputDrain, TheDeadlineIsTheEdge) {
    for (const auto& [offset, drained] : {std::pair{-kPerChar, true}, std::pair{kPerChar, false}}) {
        FakeLine line{200};
        const Clock::time_point emptyAt = Clock::time_point{} + 200 * kPerChar;
        EXPECT_EQ(OutputDrain::waitForEmpty(line.queue(), emptyAt - offset, kPerChar, kPollMax),
                  drained)
            << "deadline " << std::chrono::duration<double, std::milli>(-offset).count()
            << " ms from the last byte";
        EXPECT_LE(line.now, std::max(emptyAt + kPollMax, emptyAt - offset));
    }
}

TEST(OutputDrain, AnEmptyOrUnreadableQueueEndsAtOnce) {
    FakeLine empty{0};
    EXPECT_TRUE(OutputDrain::waitForEmpty(empty.queue(), Clock::time_point{} + 1s, kPerChar,
                                          kPollMax));
    EXPECT_TRUE(empty.sleeps.empty());

    // A device that has gone cannot say what it holds: nothing is left to wait for.
    FakeLine gone{100};
    gone.unreadable = true;
    EXPECT_TRUE(OutputDrain::waitForEmpty(gone.queue(), Clock::time_point{} + 1s, kPerChar,
                                          kPollMax));
    EXPECT_TRUE(gone.sleeps.empty());
    EXPECT_EQ(gone.reads, 1);
}

// A past deadline (bytes sent long ago that a stalled line still holds) gives up at once.
TEST(OutputDrain, APastDeadlineGivesUpAtOnce) {
    FakeLine line{10, 0};
    line.now = Clock::time_point{} + 1s;
    EXPECT_FALSE(
        OutputDrain::waitForEmpty(line.queue(), Clock::time_point{} + 500ms, kPerChar, kPollMax));
    EXPECT_TRUE(line.sleeps.empty());
}

} // namespace
