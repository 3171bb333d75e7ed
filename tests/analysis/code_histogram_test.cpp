/*
 * Checks how a run of converter codes is turned into a chart of up to 50 bars: one bar per code
 * while the range is narrow, overlapping windows of codes once it is wider. Most tests feed
 * samples with their extremes to CodeHistogram::build, directly or through buildAny, and compare
 * the raw counts, the scaled bar values, the peak and the hex texts with figures worked out by
 * hand. The last group recounts each window over all samples in referenceHistogram and expects the
 * same result for pseudo-random runs. bin(k) counts from 1, while rawCounts and bins are indexed
 * from 0.
 */
#include "analysis/core/CodeHistogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

namespace {

// The cases below expect red for the SAR channel and the primary, blue for the auxiliary.
constexpr BarColour Red{255, 0, 0};
constexpr BarColour Blue{0, 0, 255};

// Samples holding each (code, times) pair that many times, in the given order.
template <typename Code>
std::vector<Code> repeated(std::initializer_list<std::pair<long long, int>> runs) {
    std::vector<Code> out;
    for (const auto& [code, times] : runs) {
        out.insert(out.end(), static_cast<std::size_t>(times), static_cast<Code>(code));
    }
    return out;
}

// One sample of every code from lo to hi.
template <typename Code> std::vector<Code> everyCode(long long lo, long long hi) {
    std::vector<Code> out;
    for (long long c = lo; c <= hi; ++c) {
        out.push_back(static_cast<Code>(c));
    }
    return out;
}

// Lets one parameter table serve all channels: the cases hold long long codes, and the use decides
// whether build gets 16-bit or 32-bit samples. The extremes are handed over as given, not worked
// out from the samples, so a test can pass extremes that do not match them.
CodeHistogram buildAny(HistogramUse use, const std::vector<long long>& samples, long long minCode,
                       long long maxCode) {
    if (use == HistogramUse::SarChannel) {
        // The range constructor narrows each code, so a SAR case must keep its codes within 16
        // bits; the largest used here, the start value 4096, fits.
        std::vector<std::int16_t> s(samples.begin(), samples.end());
        return CodeHistogram::build(use, std::span<const std::int16_t>(s),
                                    static_cast<std::int16_t>(minCode),
                                    static_cast<std::int16_t>(maxCode));
    }
    std::vector<std::int32_t> s(samples.begin(), samples.end());
    return CodeHistogram::build(use, std::span<const std::int32_t>(s),
                                static_cast<std::int32_t>(minCode),
                                static_cast<std::int32_t>(maxCode));
}

// ---------------------------------------------------------------------------------------------
// Per-code mode

struct AllEqualCase {
    const char* name;
    HistogramUse use;
    long long code;
    int count;
    // Expected for the lowest, middle and highest text alike, as the three codes coincide.
    const char* hex;
    BarColour colour;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const AllEqualCase& c, std::ostream* os) {
    *os << c.name;
}

class AllCodesEqual : public testing::TestWithParam<AllEqualCase> {};

// Min equals Max here, a spread of 0, which is the narrowest range a run with samples can have. It
// must give a single full bar and not be taken for an empty run.
TEST_P(AllCodesEqual, OneBarHoldingEverySample) {
    const auto& p = GetParam();
    const std::vector<long long> samples(static_cast<std::size_t>(p.count), p.code);
    const CodeHistogram h = buildAny(p.use, samples, p.code, p.code);

    EXPECT_FALSE(h.empty);
    EXPECT_TRUE(h.perCode);
    EXPECT_EQ(h.columnsShown, 1);
    EXPECT_EQ(h.bin(1), p.count);
    // Goes through to the last column, so a sample counted twice or put in the wrong place would
    // show up.
    for (int k = 2; k <= 50; ++k) {
        EXPECT_EQ(h.bin(k), 0) << "bin " << k;
    }
    // The peak is kept for the SAR channel alone; the sigma-delta channels leave it at 0 however
    // many samples they hold.
    EXPECT_EQ(h.peakCount, p.use == HistogramUse::SarChannel ? p.count : 0);
    EXPECT_EQ(h.colour, p.colour);
    EXPECT_EQ(h.minText, p.hex);
    EXPECT_EQ(h.midText, p.hex);
    EXPECT_EQ(h.maxText, p.hex);
}

// The lambda makes the case name the suffix of the test name, so names must be unique within the
// table and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Uses, AllCodesEqual,
    testing::Values(
        AllEqualCase{"sar", HistogramUse::SarChannel, 2048, 10000, "800", Red},
        AllEqualCase{"primary", HistogramUse::SigmaDeltaPrimary, 0x800010, 2000, "800010", Red},
        AllEqualCase{"auxiliary", HistogramUse::SigmaDeltaAuxiliary, 0x7FFF, 37, "7FFF", Blue},
        AllEqualCase{"zero_code", HistogramUse::SarChannel, 0, 5, "0", Red}),
    [](const auto& info) { return std::string(info.param.name); });

// In per-code mode bar k stands for code Min + k - 1: with Min 2046, bar 3 is code 2048 and holds
// its 500 samples. The middle text is (2046 + 2050) / 2 = 2048, which is 800 in hex.
TEST(CodeHistogramPerCode, SarRunAroundMidScale) {
    const auto samples =
        repeated<std::int16_t>({{2046, 10}, {2047, 200}, {2048, 500}, {2049, 250}, {2050, 40}});
    const CodeHistogram h = CodeHistogram::build(HistogramUse::SarChannel, samples,
                                                 std::int16_t{2046}, std::int16_t{2050});

    EXPECT_TRUE(h.perCode);
    EXPECT_EQ(h.columnsShown, 5);
    // The sixth entry is the first column past Max and has to stay at 0.
    const std::array<int, 6> expected{10, 200, 500, 250, 40, 0};
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(h.bin(k), expected[k - 1]) << "bin " << k;
    }
    EXPECT_EQ(h.peakCount, 500);
    EXPECT_EQ(h.minText, "7FE");
    EXPECT_EQ(h.midText, "800");
    EXPECT_EQ(h.maxText, "802");
}

// The acquisition's extremes are trusted; a code outside them must not land in any bin (nor
// be written past the array).
TEST(CodeHistogramPerCode, CodeOutsideStoredExtremesIsSkipped) {
    // Relative to Min 100, code 99 would have index -1 and code 103 index 3, one past the last bar
    // shown.
    const auto samples = repeated<std::int16_t>({{99, 3}, {100, 1}, {102, 2}, {103, 4}});
    const CodeHistogram h = CodeHistogram::build(HistogramUse::SarChannel, samples,
                                                 std::int16_t{100}, std::int16_t{102});
    EXPECT_EQ(h.columnsShown, 3);
    EXPECT_EQ(h.bin(1), 1);
    EXPECT_EQ(h.bin(2), 0);
    EXPECT_EQ(h.bin(3), 2);
    // Code 103 would land here if the upper extreme were not checked.
    EXPECT_EQ(h.bin(4), 0);
    // The four samples of code 103 outnumber every code inside the range, so a peak of 2 shows
    // that they are left out of the peak as well.
    EXPECT_EQ(h.peakCount, 2);
}

// ---------------------------------------------------------------------------------------------
// Where per-code mode ends: the SAR channel counts codes, the sigma-delta channels the spread.
// Every case has one sample of each code from Min to Max.

struct ModeLimitCase {
    const char* name;
    HistogramUse use;
    long long minCode;
    long long maxCode;
    bool perCode;
    int columns;
    // Spread / 50 in binned mode; 0 in per-code mode, where no width is worked out.
    double binWidth;
    // The whole part of binWidth plus 1, or 0 in per-code mode. A window runs from its start to
    // start + codesPerBin with both ends included, so it covers one code more than this number.
    long long codesPerBin;
    // Samples found in a window before scaling. Neighbouring windows overlap, so one sample may
    // count in several bars and the raw counts can add up to more than the samples given.
    long long rawEach; // raw count of bins 1 .. 49
    long long rawLast; // raw count of bin 50
    int binEach;       // shown value of bins 1 .. 49
    int binLast;       // shown value of bin 50
    BarColour colour;
};

void PrintTo(const ModeLimitCase& c, std::ostream* os) {
    *os << c.name;
}

class ModeLimit : public testing::TestWithParam<ModeLimitCase> {};

// Bar 50 is checked apart from the others because its window may reach past Max and find fewer
// codes, or because the column is unused, as with 49 SAR codes.
TEST_P(ModeLimit, ModeColumnsAndWindows) {
    const auto& p = GetParam();
    std::vector<long long> samples;
    // With one sample per code, a raw count is simply the number of existing codes that the window
    // covers.
    for (long long c = p.minCode; c <= p.maxCode; ++c) {
        samples.push_back(c);
    }
    const CodeHistogram h = buildAny(p.use, samples, p.minCode, p.maxCode);

    EXPECT_EQ(h.perCode, p.perCode);
    EXPECT_EQ(h.columnsShown, p.columns);
    // Compares within a few units in the last place, since a width such as 49 / 50 has no exact
    // binary form.
    EXPECT_DOUBLE_EQ(h.binWidth, p.binWidth);
    EXPECT_EQ(h.codesPerBin, p.codesPerBin);
    EXPECT_EQ(h.colour, p.colour);
    for (int k = 1; k <= 49; ++k) {
        EXPECT_EQ(h.rawCounts[k - 1], p.rawEach) << "bin " << k;
        EXPECT_EQ(h.bin(k), p.binEach) << "bin " << k;
    }
    EXPECT_EQ(h.rawCounts[49], p.rawLast);
    EXPECT_EQ(h.bin(50), p.binLast);
}

// The cases sit on both sides of the switch. A spread of 49 means 50 codes: that is already binned
// on the SAR channel but still per-code on the sigma-delta channels, which switch at a spread of
// 50. For the 50 SAR codes, the first two edges, 0 and 0.98, both truncate to 0, so bars 1 and 2
// cover the same codes 100 and 101.
INSTANTIATE_TEST_SUITE_P(
    Limits, ModeLimit,
    testing::Values(
        // 49 SAR codes: one bar each, column 50 unused.
        ModeLimitCase{"sar_49_codes", HistogramUse::SarChannel, 100, 148, true, 49, 0.0, 0, 1, 0, 1,
                      0, Red},
        // 50 SAR codes: BinWidth 0.98, CodesPerBin 1, windows of 2 codes; 0.98 x 2 = 1.96 -> 2.
        ModeLimitCase{"sar_50_codes", HistogramUse::SarChannel, 100, 149, false, 50, 0.98, 1, 2, 2,
                      2, 2, Red},
        // Spread 49 on a sigma-delta channel: still 50 single-code bars.
        ModeLimitCase{"primary_spread_49", HistogramUse::SigmaDeltaPrimary, 0x800000, 0x800031,
                      true, 50, 0.0, 0, 1, 1, 1, 1, Red},
        ModeLimitCase{"auxiliary_spread_49", HistogramUse::SigmaDeltaAuxiliary, 0, 49, true, 50,
                      0.0, 0, 1, 1, 1, 1, Blue},
        // Spread 50: BinWidth 1.0, CodesPerBin 2, windows of 3 codes scaled by 1/2
        // (3 / 2 = 1.5 -> 2); the last window j..j+2 = 49..51 finds only 49 and 50.
        ModeLimitCase{"primary_spread_50", HistogramUse::SigmaDeltaPrimary, 0x800000, 0x800032,
                      false, 50, 1.0, 2, 3, 2, 2, 1, Red},
        ModeLimitCase{"auxiliary_spread_50", HistogramUse::SigmaDeltaAuxiliary, 0, 50, false, 50,
                      1.0, 2, 3, 2, 2, 1, Blue}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Binned mode

// Min 0, Max 100, one sample per code: BinWidth 2.0, CodesPerBin 3, window j covers codes
// 2j .. 2j + 3, so 4 samples and 4 x 2 / 3 = 2.67 -> 3. The last window, 98 .. 101, reaches
// past Max and finds only 3 samples: 3 x 2 / 3 = 2.
TEST(CodeHistogramBinned, OneSamplePerCodeOverHundredCodes) {
    const auto samples = everyCode<std::int16_t>(0, 100);
    const CodeHistogram h =
        CodeHistogram::build(HistogramUse::SarChannel, samples, std::int16_t{0}, std::int16_t{100});

    EXPECT_FALSE(h.perCode);
    EXPECT_EQ(h.columnsShown, 50);
    EXPECT_DOUBLE_EQ(h.binWidth, 2.0);
    EXPECT_EQ(h.codesPerBin, 3);
    for (int k = 1; k <= 49; ++k) {
        EXPECT_EQ(h.rawCounts[k - 1], 4) << "bin " << k;
        EXPECT_EQ(h.bin(k), 3) << "bin " << k;
    }
    EXPECT_EQ(h.rawCounts[49], 3);
    EXPECT_EQ(h.bin(50), 2);
    // The peak is the highest raw count, 4, and not the highest bar as shown, which is 3.
    EXPECT_EQ(h.peakCount, 4);
    EXPECT_EQ(h.minText, "0");
    // The texts are hexadecimal: the middle code 50 is 32 and the highest code 100 is 64.
    EXPECT_EQ(h.midText, "32");
    EXPECT_EQ(h.maxText, "64");
}

// Spread 50 (BinWidth 1.0, CodesPerBin 2): window j covers Min + j .. Min + j + 2 and each raw
// count is halved. Code 1000 lies in window 0 only (1 -> 0.5 -> 0), code 1025 in windows
// 23..25 (5 -> 2.5 -> 2), code 1050 in windows 48 and 49 (3 -> 1.5 -> 2).
TEST(CodeHistogramBinned, ScaledHalvesGoToEvenNeighbour) {
    const auto samples = repeated<std::int32_t>({{1000, 1}, {1025, 5}, {1050, 3}});
    const CodeHistogram h = CodeHistogram::build(HistogramUse::SigmaDeltaPrimary, samples,
                                                 std::int32_t{1000}, std::int32_t{1050});
    // Starts at zero throughout, so the loop also checks that the bars whose windows hold none of
    // the three codes stay empty.
    std::array<int, 50> expected{};
    expected[23] = expected[24] = expected[25] = 2; // bins 24..26: 2.5
    expected[48] = expected[49] = 2;                // bins 49, 50: 1.5
    // bin 1: 0.5 -> 0
    for (int k = 1; k <= 50; ++k) {
        EXPECT_EQ(h.bin(k), expected[k - 1]) << "bin " << k;
    }
    // The raw counts are stored before halving; odd ones are chosen so that each scaled value ends
    // in .5 and the rounding rule decides.
    EXPECT_EQ(h.rawCounts[0], 1);
    EXPECT_EQ(h.rawCounts[24], 5);
    EXPECT_EQ(h.rawCounts[49], 3);
    EXPECT_EQ(h.peakCount, 0); // sigma-delta channels keep no PeakCount
}

// Over a spread of 52 (BinWidth 1.04, CodesPerBin 2) the edge summed 25 times is just below
// 26.0, so window 25 (bin 26) covers 25 .. 27; 25 x 1.04 would give 26 .. 28 instead.
TEST(CodeHistogramBinned, WindowStartsFollowAccumulatedEdge) {
    // Code 25 carries the weight because it is the first code of window 25 when the edge is
    // summed. With a multiplied edge that window would start at 26 and its count would be 0
    // instead of 10. The single samples at 0 and 52 only make the extremes real.
    const auto samples = repeated<std::int16_t>({{0, 1}, {25, 10}, {52, 1}});
    const CodeHistogram h =
        CodeHistogram::build(HistogramUse::SarChannel, samples, std::int16_t{0}, std::int16_t{52});
    // Stops the test at once if the mode is wrong, as the window counts below would then mean
    // nothing.
    ASSERT_FALSE(h.perCode);
    EXPECT_EQ(h.codesPerBin, 2);
    EXPECT_EQ(h.rawCounts[23], 10); // 23 .. 25
    EXPECT_EQ(h.rawCounts[24], 10); // 24 .. 26
    EXPECT_EQ(h.rawCounts[25], 10); // 25 .. 27
    // The summed edge has reached about 27.04 here, so code 25 is out of the window.
    EXPECT_EQ(h.rawCounts[26], 0);  // 27 .. 29
    EXPECT_EQ(h.bin(26), 5);        // 1.04 x 10 / 2 = 5.2
    EXPECT_EQ(h.peakCount, 10);
}

// ---------------------------------------------------------------------------------------------
// Code texts under the chart

struct TextCase {
    const char* name;
    long long minCode;
    long long maxCode;
    const char* minText;
    const char* midText;
    const char* maxText;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class CodeTexts : public testing::TestWithParam<TextCase> {};

// The two extremes are the only samples, which is enough because the expected texts follow from
// Min and Max alone. The middle is their mean, with a tie going to the even code.
TEST_P(CodeTexts, MinMiddleMax) {
    const auto& p = GetParam();
    const CodeHistogram h =
        buildAny(HistogramUse::SigmaDeltaPrimary, {p.minCode, p.maxCode}, p.minCode, p.maxCode);
    EXPECT_EQ(h.minText, p.minText);
    EXPECT_EQ(h.midText, p.midText);
    EXPECT_EQ(h.maxText, p.maxText);
}

// A mean of 2047.5 goes up to 2048 and 2046.5 goes down to 2046, so always rounding halves up or
// always down would fail one of the two. Negative codes appear as 32-bit two's complement, -16 as
// FFFFFFF0. For the int32 extremes the mean is -0.5, whose even neighbour is 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, CodeTexts,
    testing::Values(TextCase{"half_up_to_even", 0x7FF, 0x800, "7FF", "800", "800"},   // 2047.5
                    TextCase{"half_down_to_even", 0x7FE, 0x7FF, "7FE", "7FE", "7FF"}, // 2046.5
                    TextCase{"whole_middle", 0x7FE, 0x802, "7FE", "800", "802"},
                    TextCase{"full_24_bit", 0, 0xFFFFFF, "0", "800000", "FFFFFF"}, // 8388607.5
                    TextCase{"negative_codes", -16, -1, "FFFFFFF0", "FFFFFFF8",
                             "FFFFFFFF"}, // -8.5 -> -8
                    TextCase{"int32_extremes", INT32_MIN, INT32_MAX, "80000000", "0", "7FFFFFFF"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Runs without samples keep the start extremes, Min above Max.

struct EmptyCase {
    const char* name;
    HistogramUse use;
    long long minCode;
    long long maxCode;
    std::vector<long long> samples;
};

void PrintTo(const EmptyCase& c, std::ostream* os) {
    *os << c.name;
}

class EmptyRun : public testing::TestWithParam<EmptyCase> {};

// Min above Max marks a run that took no samples. The spread is negative then, so build must
// recognise this before it works out any column or window.
TEST_P(EmptyRun, EmptyChartWithoutFailing) {
    const auto& p = GetParam();
    const CodeHistogram h = buildAny(p.use, p.samples, p.minCode, p.maxCode);
    EXPECT_TRUE(h.empty);
    EXPECT_EQ(h.columnsShown, 0);
    for (int k = 1; k <= 50; ++k) {
        EXPECT_EQ(h.bin(k), 0) << "bin " << k;
    }
    EXPECT_EQ(h.peakCount, 0);
    EXPECT_EQ(h.minText, "");
    EXPECT_EQ(h.midText, "");
    EXPECT_EQ(h.maxText, "");
    // The colour belongs to the use and is set even when there is nothing to draw.
    EXPECT_EQ(h.colour, CodeHistogram::colourOf(p.use));
}

// Each starting Min lies one above the highest code of its channel, such as 4096 against 4095, and
// Max starts at 0.
INSTANTIATE_TEST_SUITE_P(
    Starts, EmptyRun,
    testing::Values(EmptyCase{"sar", HistogramUse::SarChannel, 4096, 0, {}},
                    EmptyCase{"primary", HistogramUse::SigmaDeltaPrimary, 0x1000000, 0, {}},
                    EmptyCase{"auxiliary", HistogramUse::SigmaDeltaAuxiliary, 0x10000, 0, {}},
                    // Stray samples with unset extremes still give the empty chart.
                    EmptyCase{"sar_stray_samples", HistogramUse::SarChannel, 4096, 0, {7, 4095}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Counts beyond 16 bits are held at 32767 on the chart; the raw count keeps the true figure.

struct SaturationCase {
    const char* name;
    long long minCode;
    long long maxCode;
};

void PrintTo(const SaturationCase& c, std::ostream* os) {
    *os << c.name;
}

class Saturation : public testing::TestWithParam<SaturationCase> {};

// All 40000 repeated samples sit at Min, so they fall into the first bar in both modes. The one
// sample at Max makes the upper extreme real and lies outside that bar.
TEST_P(Saturation, BinsAndPeakHeldAtInt16Max) {
    const auto& p = GetParam();
    std::vector<long long> samples(40000, p.minCode);
    samples.push_back(p.maxCode);
    const CodeHistogram h = buildAny(HistogramUse::SarChannel, samples, p.minCode, p.maxCode);
    // The raw count must not be limited, as it is what shows the true figure behind a bar held at
    // 32767.
    EXPECT_EQ(h.rawCounts[0], 40000);
    EXPECT_EQ(h.bin(1), 32767);
    EXPECT_EQ(h.peakCount, 32767);
}

// In the binned case the limit has to apply after scaling too, since 39200 is still above 32767.
// The peak comes from the raw 40000 and is held at the same value.
INSTANTIATE_TEST_SUITE_P(Modes, Saturation,
                         testing::Values(SaturationCase{"per_code", 2048, 2050},
                                         // 0.98 x 40000 = 39200
                                         SaturationCase{"binned", 100, 149}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Per-sample counting against a brute-force count per window over all samples.

struct Reference {
    // Raw counts are unlimited; bins holds the values after scaling and limiting.
    std::array<long long, 50> raw{};
    std::array<int, 50> bins{};
    int peak = 0;
    // First and last code of each window, both included. Stays empty in per-code mode.
    std::vector<std::pair<long long, long long>> windows;
};

// Works the histogram out the slow way, by testing every sample against every bar, so there is no
// search or sorting in it to go wrong. Min must not exceed Max. With no samples it still fills in
// the windows, which the random test uses to pick its codes.
Reference referenceHistogram(HistogramUse use, const std::vector<long long>& samples,
                             long long minCode, long long maxCode) {
    Reference r;
    const long long spread = maxCode - minCode;
    const bool sar = use == HistogramUse::SarChannel;
    // The SAR channel compares the number of codes with 50, the others the spread: a spread of 49
    // is binned for the first and per-code for the rest. Either way the spread is at most 49 in
    // per-code mode, which keeps k inside the 50 entries.
    const bool perCode = sar ? spread + 1 < 50 : spread < 50;
    if (perCode) {
        for (long long k = 0; k <= spread; ++k) {
            for (const long long c : samples) {
                r.raw[k] += (c == minCode + k);
            }
            r.bins[k] = static_cast<int>(std::min(r.raw[k], 32767LL));
        }
    } else {
        const double width = static_cast<double>(spread) / 50;
        // Adding 1 to the truncated width makes each window reach at least to the start of the
        // next: a spread of 100 gives width 2.0 and windows 0..3, 2..5 and so on, with no code
        // between them left out.
        const long long codesPerBin = static_cast<long long>(width) + 1;
        // Summed step by step rather than taken as j * width, because the rounding errors of the
        // sum can move a window start by one code.
        double edge = 0.0;
        for (int j = 0; j < 50; ++j) {
            // The edge is truncated before Min is added. It is never negative, so this rounds
            // down; truncating the sum instead would round towards zero for a negative Min and
            // shift the windows.
            const long long lo = static_cast<long long>(edge) + minCode;
            const long long hi = lo + codesPerBin;
            r.windows.emplace_back(lo, hi);
            for (const long long c : samples) {
                r.raw[j] += (lo <= c && c <= hi);
            }
            // Default rounding mode: nearest, ties to even.
            const double scaled =
                std::nearbyint(width * static_cast<double>(r.raw[j]) / codesPerBin);
            // Limited while still a double, so the value is in range before it becomes an int.
            r.bins[j] = static_cast<int>(std::min(scaled, 32767.0));
            edge += width;
        }
    }
    // Taken from the raw counts, not the scaled bars. Sigma-delta uses leave the peak at 0.
    if (sar) {
        for (const long long v : r.raw) {
            r.peak = static_cast<int>(std::max<long long>(r.peak, std::min(v, 32767LL)));
        }
    }
    return r;
}

struct RandomCase {
    const char* name;
    HistogramUse use;
    long long minCode;
    long long maxCode;
    int count;
    // Also tells the test which mode to expect.
    long long codesPerBin; // expected, 0 for per-code mode
};

void PrintTo(const RandomCase& c, std::ostream* os) {
    *os << c.name;
}

class AgainstBruteForce : public testing::TestWithParam<RandomCase> {};

// Mixes chosen codes with pseudo-random ones, then compares every bar with the brute-force count.
// The chosen ones come first because random codes alone would seldom hit a window end when the
// range is wide.
TEST_P(AgainstBruteForce, SameCountsAsEveryWindowOverEverySample) {
    const auto& p = GetParam();
    // A fixed seed per case, so a failure can be repeated with the same samples.
    std::mt19937_64 rng(0x5EED + static_cast<unsigned>(p.count));
    std::uniform_int_distribution<long long> anyCode(p.minCode, p.maxCode);

    // Both extremes must occur in the samples, since they are passed to build as the Min and Max
    // of the run.
    std::vector<long long> samples{p.minCode, p.maxCode};
    // Codes on and next to window ends, where an off-by-one in the search would show.
    const Reference windowsOnly = referenceHistogram(p.use, {}, p.minCode, p.maxCode);
    for (const auto& [lo, hi] : windowsOnly.windows) {
        // Each window gives up to six codes: the two ends and their direct neighbours inside and
        // outside.
        for (const long long c : {lo - 1, lo, lo + 1, hi - 1, hi, hi + 1}) {
            // The first window's lo - 1 lies below Min and the last window may reach past Max;
            // such codes could not occur in a run with these extremes.
            if (c >= p.minCode && c <= p.maxCode) {
                samples.push_back(c);
            }
        }
    }
    // A cluster of repeated codes, as a quiet input gives, and the rest spread at random.
    const long long centre = anyCode(rng);
    for (int i = 0; i < p.count / 4; ++i) {
        // The remainder is made signed before 3 is taken off, as unsigned arithmetic would wrap
        // for 0 to 2. The result spreads over centre - 3 to centre + 3, and near an extreme the
        // clamp piles codes up on it.
        samples.push_back(
            std::clamp(centre + static_cast<long long>(rng() % 7) - 3, p.minCode, p.maxCode));
    }
    while (static_cast<int>(samples.size()) < p.count) {
        samples.push_back(anyCode(rng));
    }
    // Guards the exact count should the chosen codes exceed it. In the cases below they do not: at
    // most 302 codes come from extremes and windows, and a quarter of the count from the cluster.
    samples.resize(static_cast<std::size_t>(p.count));
    // Mixes the chosen codes among the others, so the result cannot depend on the extremes coming
    // first or on equal codes standing together.
    std::shuffle(samples.begin(), samples.end(), rng);

    const CodeHistogram h = buildAny(p.use, samples, p.minCode, p.maxCode);
    const Reference r = referenceHistogram(p.use, samples, p.minCode, p.maxCode);

    EXPECT_EQ(h.perCode, p.codesPerBin == 0);
    EXPECT_EQ(h.codesPerBin, p.codesPerBin);
    for (int k = 0; k < 50; ++k) {
        // The raw counts are compared as well as the bars, since rounding or the limit could hide
        // a small miscount.
        EXPECT_EQ(h.rawCounts[k], r.raw[k]) << "bin " << k + 1;
        EXPECT_EQ(h.bins[k], r.bins[k]) << "bin " << k + 1;
    }
    EXPECT_EQ(h.peakCount, r.peak);
}

// The expected CodesPerBin is the whole part of spread / 50, plus 1: 59 / 50 = 1.18 gives 2, and
// 4095 / 50 = 81.9 gives 82. Between the int32 extremes the spread is 4294967295, too large for a
// signed 32-bit difference, and gives 85899346.
INSTANTIATE_TEST_SUITE_P(
    Ranges, AgainstBruteForce,
    testing::Values(RandomCase{"sar_10_codes", HistogramUse::SarChannel, 2043, 2052, 10000, 0},
                    RandomCase{"sar_50_codes", HistogramUse::SarChannel, 2000, 2049, 10000, 1},
                    RandomCase{"sar_60_codes", HistogramUse::SarChannel, 2000, 2059, 10000, 2},
                    RandomCase{"sar_137_codes", HistogramUse::SarChannel, 1500, 1636, 9999, 3},
                    RandomCase{"sar_full_12_bit", HistogramUse::SarChannel, 0, 4095, 10000, 82},
                    RandomCase{"primary_spread_49", HistogramUse::SigmaDeltaPrimary, 0x7FFFE0,
                               0x800011, 2000, 0},
                    RandomCase{"auxiliary_spread_51", HistogramUse::SigmaDeltaAuxiliary, 0x8000,
                               0x8033, 2000, 2},
                    RandomCase{"primary_spread_1000", HistogramUse::SigmaDeltaPrimary, 0x800000,
                               0x8003E8, 2000, 21},
                    // A 24-bit channel over nearly its whole range: windows of 335545 codes.
                    RandomCase{"primary_full_24_bit", HistogramUse::SigmaDeltaPrimary, 3, 0xFFFFFC,
                               2000, 335545},
                    // Wider than a 16-bit CodesPerBin can hold (spread above 1638349).
                    RandomCase{"primary_spread_2000000", HistogramUse::SigmaDeltaPrimary, 0x100000,
                               0x100000 + 2000000, 2000, 40001},
                    RandomCase{"auxiliary_int32_extremes", HistogramUse::SigmaDeltaAuxiliary,
                               INT32_MIN, INT32_MAX, 2000, 85899346}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
