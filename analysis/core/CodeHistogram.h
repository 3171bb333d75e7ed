#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

/// The channel a histogram is drawn for. It decides when one bin per code is used, the colour
/// of the bars and whether PeakCount is kept.
enum class HistogramUse {
    /// 12-bit SAR converter: one bin per code for at most 49 codes; red bars; PeakCount kept.
    SarChannel,
    /// Primary sigma-delta converter: one bin per code for at most 50 codes; red bars.
    SigmaDeltaPrimary,
    /// Auxiliary sigma-delta converter: as the primary one, with blue bars.
    SigmaDeltaAuxiliary,
};

/// Fill colour of the histogram bars, 0 .. 255 per component.
struct BarColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const BarColour&) const = default;
};

/// Code histogram of one run of one converter channel: 50 bars and the three code texts
/// written under the chart.
///
/// With few distinct codes every code has its own bin (per-code mode). Otherwise 50 windows
/// of CodesPerBin + 1 codes each are laid over Min .. Max; neighbouring windows overlap, so a
/// sample can be counted in more than one bin, and each raw count is scaled by
/// BinWidth / CodesPerBin (binned mode).
///
/// Min and Max are the extremes the acquisition stored for the run; they are not recomputed
/// from the samples. A run without samples leaves Min above Max; the histogram is then empty
/// (all bins 0, no column shown, empty code texts) and nothing fails.
///
/// Bins and PeakCount are 16-bit on the chart; a count above 32767 (only possible with more
/// samples than any acquisition takes) is held at 32767, while rawCounts keeps the true figure.
struct CodeHistogram {
    static constexpr int BinCount = 50;

    /// bins[k - 1] holds bin k (k = 1 .. 50); use bin(k) for the 1-based view.
    std::array<std::int16_t, BinCount> bins{};
    /// Counts before scaling, rawCounts[k - 1] for bin k (in per-code mode equal to the bins).
    std::array<std::int64_t, BinCount> rawCounts{};
    /// Min is above Max: the run holds no samples; the chart is shown empty.
    bool empty = false;
    /// One bin per code from Min to Max.
    bool perCode = false;
    /// Leading columns of the chart shown: Max - Min + 1 per code, 50 binned, 0 when empty.
    int columnsShown = 0;
    /// Largest raw count of a bin (SAR channel only; 0 for the sigma-delta channels).
    std::int16_t peakCount = 0;
    BarColour colour;
    /// Binned mode only (0 otherwise): (Max - Min) / 50 and its integer part plus one.
    double binWidth = 0.0;
    std::int64_t codesPerBin = 0;
    /// Hexadecimal texts under the chart: Min, the middle code (Min + Max) / 2 rounded with
    /// halves to the even neighbour, and Max. Empty for an empty histogram.
    std::string minText;
    std::string midText;
    std::string maxText;

    /// Bin k, k = 1 .. 50.
    std::int16_t bin(int k) const { return bins.at(static_cast<std::size_t>(k - 1)); }

    static BarColour colourOf(HistogramUse use);

    /// SAR samples (12-bit codes held in 16-bit integers) with the run's stored extremes.
    static CodeHistogram build(HistogramUse use, std::span<const std::int16_t> samples,
                               std::int16_t minCode, std::int16_t maxCode);
    /// Sigma-delta samples (up to 24-bit codes held in 32-bit integers).
    static CodeHistogram build(HistogramUse use, std::span<const std::int32_t> samples,
                               std::int32_t minCode, std::int32_t maxCode);
};
