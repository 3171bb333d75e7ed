/*
 * Reads the monotonic clock, which setting the wall clock does not move.
 */
#include "sim/Clock.h"

#include <time.h>

Nanos monotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Nanos(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}
