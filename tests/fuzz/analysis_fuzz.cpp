// The histogram and the noise figures over any sample set with any stored
// extremes, as the analysis windows build them: codes anywhere in their
// integer type, extremes that match the samples or not (a run whose packets
// all timed out keeps Min above Max), any Vref text and list indices.
//
// Input: byte 0 the channel (bits 0-1: SAR, sigma-delta primary, auxiliary)
// and bit 2: take the extremes from the samples; byte 1 the model; byte 2
// the reference, mode and range indices; byte 3 the length of the Vref text
// that follows; then 4-byte Min and Max, then the samples (2 bytes each on
// the SAR channel, 4 on the sigma-delta ones).
#include "FuzzCheck.h"

#include "analysis/core/CodeHistogram.h"
#include "analysis/core/SdNoiseFigures.h"
#include "sigmadelta/core/SdModels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<std::string_view, 8> kModels{"RKT70D1", "RKT70D2", "RKT70E1", "RKT70E2",
                                                  "RKT70F1", "RKT70F2", "RKT70F3", "RKT70A2"};

template <typename Code>
void checkHistogram(HistogramUse use, const std::vector<Code>& samples, Code min, Code max,
                    bool extremesOfSamples) {
    const CodeHistogram h = CodeHistogram::build(use, std::span<const Code>(samples), min, max);
    FUZZ_REQUIRE(h.empty == (min > max));
    FUZZ_REQUIRE(h.colour == CodeHistogram::colourOf(use));
    std::int64_t inRange = 0;
    for (const Code c : samples)
        inRange += c >= min && c <= max;
    std::int64_t counted = 0;
    for (int k = 1; k <= CodeHistogram::BinCount; ++k) {
        FUZZ_REQUIRE(h.bin(k) >= 0);
        FUZZ_REQUIRE(h.rawCounts[static_cast<std::size_t>(k - 1)] >= 0);
        counted += h.rawCounts[static_cast<std::size_t>(k - 1)];
    }
    if (h.empty) {
        FUZZ_REQUIRE(counted == 0 && h.columnsShown == 0 && h.minText.empty() &&
                     h.maxText.empty() && h.midText.empty());
        return;
    }
    const std::int64_t spread = std::int64_t{max} - min;
    FUZZ_REQUIRE(!h.minText.empty() && !h.midText.empty() && !h.maxText.empty());
    if (h.perCode) {
        FUZZ_REQUIRE(h.columnsShown == spread + 1);
        FUZZ_REQUIRE(counted == inRange);
        for (int k = h.columnsShown + 1; k <= CodeHistogram::BinCount; ++k)
            FUZZ_REQUIRE(h.bin(k) == 0);
        if (extremesOfSamples) {
            // Both extremes occur, so the first and the last column hold a sample.
            FUZZ_REQUIRE(h.bin(1) > 0 && h.bin(h.columnsShown) > 0);
        }
    } else {
        FUZZ_REQUIRE(h.columnsShown == CodeHistogram::BinCount);
        FUZZ_REQUIRE(h.codesPerBin >= 1 && h.binWidth > 0);
        // The windows overlap but leave no gap: every code between the
        // extremes is counted at least once.
        FUZZ_REQUIRE(counted >= inRange);
    }
    if (use == HistogramUse::SarChannel) {
        const auto peak = *std::max_element(h.rawCounts.begin(), h.rawCounts.end());
        FUZZ_REQUIRE(h.peakCount == std::min<std::int64_t>(peak, 32767));
    } else {
        FUZZ_REQUIRE(h.peakCount == 0);
    }
}

void checkFigures(const SdFigureTexts& t, bool noCodes) {
    for (const std::string* s : {&t.maxCode, &t.minCode, &t.ppNoiseCodes, &t.rmsNoiseUv,
                                 &t.rmsNoiseBits, &t.ppNoiseUv, &t.ppNoiseBits}) {
        FUZZ_REQUIRE(finiteText(*s));
        if (noCodes)
            FUZZ_REQUIRE(s->empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const std::uint8_t kind = in.byte();
    const std::string_view model = kModels[in.byte() % kModels.size()];
    const std::uint8_t indices = in.byte();
    const std::string vref(in.text(in.byte() % 24));
    auto min = static_cast<std::int32_t>(in.number(4));
    auto max = static_cast<std::int32_t>(in.number(4));
    const bool extremesOfSamples = kind & 4;

    if (kind % 4 == 0 || kind % 4 == 3) {
        std::vector<std::int16_t> samples;
        while (!in.empty() && samples.size() < 10000)
            samples.push_back(static_cast<std::int16_t>(in.number(2)));
        auto min16 = static_cast<std::int16_t>(min), max16 = static_cast<std::int16_t>(max);
        if (extremesOfSamples && !samples.empty()) {
            min16 = *std::min_element(samples.begin(), samples.end());
            max16 = *std::max_element(samples.begin(), samples.end());
        }
        checkHistogram(HistogramUse::SarChannel, samples, min16, max16,
                       extremesOfSamples && !samples.empty());
        return 0;
    }

    std::vector<std::int32_t> samples;
    while (!in.empty() && samples.size() < 2000)
        samples.push_back(static_cast<std::int32_t>(in.number(4)));
    if (extremesOfSamples && !samples.empty()) {
        min = *std::min_element(samples.begin(), samples.end());
        max = *std::max_element(samples.begin(), samples.end());
    }
    const bool primary = kind % 4 == 1;
    checkHistogram(primary ? HistogramUse::SigmaDeltaPrimary : HistogramUse::SigmaDeltaAuxiliary,
                   samples, min, max, extremesOfSamples && !samples.empty());

    const SdModelWidths widths = sdModel(model).widths;
    const SdChannelCodes codes{samples, static_cast<std::int16_t>(samples.size()), max, min};
    const bool noCodes = samples.empty() || min > max;
    const int reference = indices & 1, mode = (indices >> 1) & 1;
    for (const char point : {'.', ','}) {
        if (primary) {
            const SdPrimaryScale scale = sdPrimaryScale(
                widths, reference, vref, static_cast<int>((indices >> 2) & 15) - 4, mode);
            const SdPrimaryFigures f = sdPrimaryFigures(scale, codes, point);
            checkFigures(f.texts, noCodes);
            if (noCodes)
                FUZZ_REQUIRE(f.markers == SdResolutionMarkers{});
        } else {
            const SdAuxScale scale = sdAuxScale(widths, reference, vref, mode);
            checkFigures(sdAuxFigures(scale, codes, point), noCodes);
        }
    }
    return 0;
}
