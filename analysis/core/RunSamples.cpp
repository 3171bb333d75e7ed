#include "analysis/core/RunSamples.h"

#include <algorithm>
#include <cstddef>

namespace RunSamples {

std::span<const std::int16_t> sar(const std::array<std::int16_t, 10001>& samples,
                                  std::int16_t count) {
    const std::size_t n = std::size_t(std::clamp<int>(count, 0, int(samples.size()) - 1));
    return std::span<const std::int16_t>(samples).subspan(1, n);
}

std::span<const std::int32_t> sigmaDelta(const std::array<std::int32_t, 2001>& samples,
                                         std::int16_t count) {
    const std::size_t n = std::size_t(std::clamp<int>(count, 0, int(samples.size()) - 1));
    return std::span<const std::int32_t>(samples).first(n);
}

} // namespace RunSamples
