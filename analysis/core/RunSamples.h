#pragma once

#include "run/core/SampleLimits.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

/// Where the samples of the last run lie in the program-wide sample arrays. The arrays are
/// never cleared, so everything outside these ranges belongs to earlier runs and must not reach
/// a histogram or a replay.
namespace RunSamples {

/// SAR codes 1 .. count (index 0 is never written). A count outside 0 .. kSarMaxSamples is held to it.
std::span<const std::int16_t> sar(const std::array<std::int16_t, kSarMaxSamples + 1>& samples,
                                  std::int16_t count);

/// The SAR codes among 1 .. count that the run received (received[j] set), in index order:
/// elements of the run whose record or block was lost still hold an earlier run's code.
std::vector<std::int16_t> sarReceived(const std::array<std::int16_t, kSarMaxSamples + 1>& samples,
                                      const std::array<bool, kSarMaxSamples + 1>& received, std::int16_t count);

/// Sigma-delta codes 0 .. count - 1. A count outside 0 .. kSdMaxSamples is held to it.
std::span<const std::int32_t> sigmaDelta(const std::array<std::int32_t, kSdMaxSamples + 1>& samples,
                                         std::int16_t count);

} // namespace RunSamples
