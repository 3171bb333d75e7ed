/*
 * Polls an output queue through the caller's functions until it empties or the deadline passes.
 */
#include "platform/core/OutputDrain.h"

#include <algorithm>

namespace OutputDrain {

using namespace std::chrono_literals;

bool waitForEmpty(const Queue& queue, Clock::time_point deadline, Clock::duration perChar,
                  Clock::duration pollMax) {
    for (;;) {
        const long long left = queue.queued();
        if (left <= 0)
            return true;
        const Clock::time_point now = queue.now();
        if (now >= deadline)
            return false;
        // With 5 characters left at 1 ms each, 3 ms to the deadline and pollMax 20 ms, it sleeps 3
        // ms.
        queue.sleep(std::min<Clock::duration>(
            {deadline - now, std::max<Clock::duration>(left * perChar, 1ms), pollMax}));
    }
}

} // namespace OutputDrain
