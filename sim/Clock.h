#pragma once

#include <cstdint>

/// Nanoseconds on the monotonic clock; every time in the simulator is one of these.
using Nanos = std::int64_t;

constexpr Nanos kNanosPerMs = 1'000'000;
constexpr Nanos kNanosPerSecond = 1'000'000'000;

Nanos monotonicNow();
