/*
 * Cuts one run's codes out of the fixed-size sample arrays: two functions return views that live
 * only as long as the caller's array, the third a filtered copy.
 */
#include "analysis/core/RunSamples.h"

#include <algorithm>
#include <cstddef>

namespace RunSamples {

std::span<const std::int16_t> sar(const std::array<std::int16_t, kSarMaxSamples + 1>& samples,
                                  std::int16_t count) {
    // Clamped before the cast, so a count of -3 gives an empty span instead of wrapping to a huge
    // size.
    const std::size_t n = std::size_t(std::clamp<int>(count, 0, int(samples.size()) - 1));
    return std::span<const std::int16_t>(samples).subspan(1, n);
}

std::vector<std::int16_t> sarReceived(const std::array<std::int16_t, kSarMaxSamples + 1>& samples,
                                      const std::array<bool, kSarMaxSamples + 1>& received, std::int16_t count) {
    const std::span<const std::int16_t> run = sar(samples, count);
    std::vector<std::int16_t> codes;
    codes.reserve(run.size());
    // Indexes the full arrays, not the span, hence 1 through size inclusive.
    for (std::size_t j = 1; j <= run.size(); ++j)
        if (received[j])
            codes.push_back(samples[j]);
    return codes;
}

std::span<const std::int32_t> sigmaDelta(const std::array<std::int32_t, kSdMaxSamples + 1>& samples,
                                         std::int16_t count) {
    // The array's last element stays outside the span even at the highest count.
    const std::size_t n = std::size_t(std::clamp<int>(count, 0, int(samples.size()) - 1));
    return std::span<const std::int32_t>(samples).first(n);
}

} // namespace RunSamples
