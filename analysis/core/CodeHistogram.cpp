#include "analysis/core/CodeHistogram.h"

#include "base/core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr std::int64_t Int16Max = 32767;

// (a + b) / 2 rounded with halves to the even neighbour, in exact integer arithmetic.
std::int64_t middleCode(std::int64_t a, std::int64_t b) {
    const std::int64_t sum = a + b;
    // Floor division: for an odd sum the two neighbours of the half are half and half + 1.
    const std::int64_t half = (sum >= 0) ? sum / 2 : -((-sum + 1) / 2);
    if (sum % 2 == 0) {
        return half;
    }
    return (half % 2 == 0) ? half : half + 1;
}

std::int16_t saturate16(std::int64_t value) {
    return static_cast<std::int16_t>(std::min(value, Int16Max));
}

struct Window {
    std::int64_t lo;
    std::int64_t hi;
};

template <typename Code>
CodeHistogram buildHistogram(HistogramUse use, std::span<const Code> samples, std::int64_t minCode,
                             std::int64_t maxCode) {
    CodeHistogram h;
    h.colour = CodeHistogram::colourOf(use);

    // A run without samples keeps the start values of its extremes (Min above Max).
    if (minCode > maxCode) {
        h.empty = true;
        return h;
    }

    h.minText = hexText(minCode);
    h.midText = hexText(middleCode(minCode, maxCode));
    h.maxText = hexText(maxCode);

    const bool isSar = use == HistogramUse::SarChannel;
    const std::int64_t spread = maxCode - minCode;
    // The SAR channel counts codes (Max - Min + 1), the sigma-delta channels the spread; so
    // one bin per code serves at most 49 SAR codes but 50 sigma-delta codes.
    const std::int64_t measure = isSar ? spread + 1 : spread;
    h.perCode = measure < CodeHistogram::BinCount;

    auto& raw = h.rawCounts;
    if (h.perCode) {
        for (const Code c : samples) {
            // A code outside the stored extremes has no bin; skip it instead of writing past
            // the array.
            if (c < minCode || c > maxCode) {
                continue;
            }
            raw[static_cast<std::size_t>(c - minCode)]++;
        }
        h.columnsShown = static_cast<int>(spread + 1);
        for (int k = 0; k < CodeHistogram::BinCount; ++k) {
            h.bins[k] = saturate16(raw[k]);
        }
    } else {
        h.binWidth = static_cast<double>(spread) / CodeHistogram::BinCount;
        // Kept in 64 bits, so a moving 24-bit input wider than 1638349 codes (BinWidth of
        // 32767 and more) follows the same rules.
        h.codesPerBin = static_cast<std::int64_t>(h.binWidth) + 1;

        // The window starts come from an edge accumulated by repeated addition, not from
        // j * BinWidth: the two can differ by one code (over 52 codes, bin 26 starts at
        // Min + 25 by addition but at Min + 26 by multiplication).
        std::array<Window, CodeHistogram::BinCount> windows{};
        double edge = 0.0;
        for (auto& w : windows) {
            w.lo = static_cast<std::int64_t>(edge) + minCode;
            w.hi = w.lo + h.codesPerBin;
            edge += h.binWidth;
        }

        // Count per sample rather than per code: a window of a 24-bit run spans hundreds of
        // thousands of codes. Both lo and hi grow with j, so the windows holding c are a run
        // that starts at the first window whose hi reaches c and ends before the first whose
        // lo passes c. Window j starts within a code of Min + j * BinWidth, so that first
        // window is found from an estimate and a step or two either way; a binary search over
        // the 50 windows mispredicts its branches and costs several times as much.
        constexpr int last = CodeHistogram::BinCount - 1;
        const double binsPerCode = 1.0 / h.binWidth;
        for (const Code sample : samples) {
            const std::int64_t c = sample;
            const double estimate = static_cast<double>(c - minCode - h.codesPerBin) * binsPerCode;
            int j = estimate <= 0.0 ? 0 : estimate >= last ? last : static_cast<int>(estimate);
            while (j > 0 && windows[j - 1].hi >= c) {
                --j;
            }
            while (j <= last && windows[j].hi < c) {
                ++j;
            }
            for (; j <= last && windows[j].lo <= c; ++j) {
                raw[j]++;
            }
        }

        h.columnsShown = CodeHistogram::BinCount;
        for (int k = 0; k < CodeHistogram::BinCount; ++k) {
            const double scaled = roundHalfEven(
                h.binWidth * static_cast<double>(raw[k]) / static_cast<double>(h.codesPerBin), 0);
            h.bins[k] = static_cast<std::int16_t>(std::min(scaled, static_cast<double>(Int16Max)));
        }
    }

    if (isSar) {
        // PeakCount is raised to every raw count that grows past it, so it ends as the
        // largest one, taken before the binned scaling.
        h.peakCount = saturate16(*std::max_element(raw.begin(), raw.end()));
    }
    return h;
}

} // namespace

BarColour CodeHistogram::colourOf(HistogramUse use) {
    if (use == HistogramUse::SigmaDeltaAuxiliary) {
        return {0, 0, 255};
    }
    return {255, 0, 0};
}

CodeHistogram CodeHistogram::build(HistogramUse use, std::span<const std::int16_t> samples,
                                   std::int16_t minCode, std::int16_t maxCode) {
    return buildHistogram(use, samples, minCode, maxCode);
}

CodeHistogram CodeHistogram::build(HistogramUse use, std::span<const std::int32_t> samples,
                                   std::int32_t minCode, std::int32_t maxCode) {
    return buildHistogram(use, samples, minCode, maxCode);
}
