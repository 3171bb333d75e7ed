#pragma once

#include <chrono>
#include <functional>

/// The bounded wait of a drain: until the system's output queue of the port is empty, or until
/// the time its bytes need on the wire is over plus a margin (a device that has gone, or one
/// held back, cannot keep the program waiting). Plain C++ fed the queue and the time, so that
/// it runs on a fake clock.
namespace OutputDrain {

using Clock = std::chrono::steady_clock;

/// What the wait sees and does: the bytes the driver still holds (negative when it cannot
/// tell, e.g. the device has gone), the time now, and a sleep.
struct Queue {
    std::function<long long()> queued;
    std::function<Clock::time_point()> now;
    std::function<void(Clock::duration)> sleep;
};

/// Sleeps while the queue empties, each sleep the time of what is left (at least 1 ms, at most
/// `pollMax`) and never past `deadline`. True once the queue is empty or cannot be read; false
/// when bytes were still queued at the deadline.
bool waitForEmpty(const Queue& queue, Clock::time_point deadline, Clock::duration perChar,
                  Clock::duration pollMax);

} // namespace OutputDrain
