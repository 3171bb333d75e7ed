#include "analysis/core/RunReport.h"

#include "analysis/core/CodeHistogram.h"
#include "analysis/core/SdNoiseFigures.h"
#include "analysis/run_fixtures.h"
#include "base/core/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace run_fixtures;

namespace {

constexpr double Mid24 = 0x800000;
// One code of the widest bipolar primary range: 2.56 V over 2^24.
constexpr double PrimaryLsb24 = 2.56 / 16777216.0;
constexpr double SarLsb = 2.5 / 4096.0;

struct Expected {
    std::size_t received;
    double mean;
    double sigma;
    std::int32_t min;
    std::int32_t max;
    double meanVolts;
    double sigmaVolts;
    double minVolts;
    double ppVolts;
    double effectiveBits;
    bool effectiveHeld;
    double noiseFreeBits;
    bool noiseFreeHeld;
};

std::vector<std::int32_t> ramp(std::int32_t first, int count) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(first + i);
    return out;
}

} // namespace

// Sample sets whose figures are known in closed form.
TEST(RunReportFigures, KnownAnswers) {
    RunRecord dropped = sarRun(alternating(2046, 2050, 300));
    // The middle block of 100 never came: only the 200 samples that did count.
    dropped.samples.erase(dropped.samples.begin() + 100, dropped.samples.begin() + 200);

    RunRecord noReference = sarRun(alternating(2046, 2050, 100));
    noReference.sar.reference = "External";
    noReference.sar.referenceIndex = 1;
    noReference.sar.vref = "none"; // no leading number: a span of 0 V

    const std::vector<std::int32_t> rampCodes = ramp(0x800000, 1000);
    const RunRecord rampRun = sdRun("RKT70D2", 1000, [&](int i) { return rampCodes[i]; });
    // The population deviation of 0 .. n - 1 is sqrt((n^2 - 1) / 12).
    const double rampSigma = std::sqrt((1000.0 * 1000.0 - 1.0) / 12.0);

    struct Case {
        const char* name;
        RunRecord record;
        Expected e;
    };
    const Case cases[] = {
        // Every sample equal: no noise, so both resolutions are held to the 12 bits.
        {"constant",
         sarRun(std::vector<std::int32_t>(100, 2048)),
         {100, 2048, 0, 2048, 2048, 1.25, 0, 1.25, 0, 12, true, 12, true}},
        // Two levels 4 codes apart: sigma 2, log2(4096 / 2) = 11, log2(4096 / 4) = 10.
        {"two levels",
         sarRun(alternating(2046, 2050, 100)),
         {100, 2048, 2, 2046, 2050, 1.25, 2 * SarLsb, 2046 * SarLsb, 4 * SarLsb, 11, false, 10,
          false}},
        {"two levels, a block missing",
         dropped,
         {200, 2048, 2, 2046, 2050, 1.25, 2 * SarLsb, 2046 * SarLsb, 4 * SarLsb, 11, false, 10,
          false}},
        // The bits count in codes, so a span of 0 V still gives them.
        {"two levels without a reference value",
         noReference,
         {100, 2048, 2, 2046, 2050, 0, 0, 0, 0, 11, false, 10, false}},
        // A ramp from mid-scale (0 V, bipolar) over 1000 codes of a 24-bit model.
        {"ramp",
         rampRun,
         {1000, Mid24 + 499.5, rampSigma, 0x800000, 0x800000 + 999, 499.5 * PrimaryLsb24,
          rampSigma * PrimaryLsb24, 0, 999 * PrimaryLsb24, 24 - std::log2(rampSigma), false,
          24 - std::log2(999.0), false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunReport r = RunReport::of(c.record);
        ASSERT_EQ(r.channels.size(), 1u);
        const ChannelReport& ch = r.channels[0];
        const Expected& e = c.e;
        EXPECT_EQ(r.received, e.received);
        EXPECT_EQ(ch.received, e.received);
        EXPECT_DOUBLE_EQ(ch.meanCodes, e.mean);
        EXPECT_NEAR(ch.sigmaCodes, e.sigma, 1e-9 * (1 + e.sigma));
        EXPECT_EQ(ch.minCode, e.min);
        EXPECT_EQ(ch.maxCode, e.max);
        EXPECT_EQ(ch.ppCodes, e.max - e.min);
        EXPECT_NEAR(ch.meanVolts, e.meanVolts, 1e-12);
        EXPECT_NEAR(ch.sigmaVolts, e.sigmaVolts, 1e-15);
        EXPECT_NEAR(ch.minVolts, e.minVolts, 1e-12);
        EXPECT_NEAR(ch.ppVolts, e.ppVolts, 1e-15);
        EXPECT_NEAR(ch.effectiveBits, e.effectiveBits, 1e-9);
        EXPECT_EQ(ch.effectiveHeld, e.effectiveHeld);
        EXPECT_NEAR(ch.noiseFreeBits, e.noiseFreeBits, 1e-9);
        EXPECT_EQ(ch.noiseFreeHeld, e.noiseFreeHeld);
        EXPECT_NEAR(ch.gaussianPpCodes, 6.6 * e.sigma, 1e-9 * (1 + e.sigma));
        EXPECT_NEAR(ch.gaussianPpVolts, 6.6 * e.sigmaVolts, 1e-14);
    }
}

// Gaussian noise of a known sigma from a fixed seed: the figures find that sigma and the
// resolution it stands for.
TEST(RunReportFigures, GaussianNoiseOfKnownSigma) {
    std::mt19937 rng(20261218);
    std::normal_distribution<double> noise(Mid24, 40.0);
    std::vector<std::int32_t> codes(2000);
    for (auto& c : codes)
        c = static_cast<std::int32_t>(std::lround(noise(rng)));
    const RunReport r = RunReport::of(sdRun("RKT70F1", 2000, [&](int i) { return codes[i]; }));
    const ChannelReport& p = r.channels.at(0);
    // 2000 samples know sigma to about 1.6 % (one standard error), the mean to 0.9 codes.
    EXPECT_NEAR(p.sigmaCodes, 40.0, 2.5);
    EXPECT_NEAR(p.meanCodes, Mid24, 3.0);
    EXPECT_NEAR(p.sigmaVolts, 40.0 * PrimaryLsb24, 2.5 * PrimaryLsb24);
    EXPECT_NEAR(p.effectiveBits, 24 - std::log2(40.0), 0.1);
    EXPECT_FALSE(p.effectiveHeld);
    EXPECT_NEAR(p.gaussianPpCodes, 6.6 * 40.0, 6.6 * 2.5);
}

namespace {

// The window's analysis of a sigma-delta run as the acquisition would leave it: every sample
// arrived, the extremes are those of the codes at the model's width.
SdNoiseFigures windowFigures(const RunRecord& r, std::vector<std::int32_t>& primary24,
                             std::vector<std::int32_t>& primary, std::vector<std::int32_t>& aux) {
    for (const RunSample& s : r.samples) {
        primary24.push_back(s.primary24);
        primary.push_back(s.primary);
        aux.push_back(s.aux);
    }
    SdAnalysisInput in;
    in.modelName = r.model;
    in.vrefText = r.sd.vref;
    auto channel = [&](const SdChannelSettings& s, const std::vector<std::int32_t>& codes,
                       const std::vector<std::int32_t>& extremes) {
        SdChannelInput c;
        c.on = s.on;
        c.referenceIndex = s.referenceIndex;
        c.modeIndex = s.modeIndex;
        c.rangeIndex = s.rangeIndex;
        c.codes.samples = codes;
        c.codes.sampleCount = static_cast<std::int16_t>(codes.size());
        c.codes.maxCode = *std::max_element(extremes.begin(), extremes.end());
        c.codes.minCode = *std::min_element(extremes.begin(), extremes.end());
        return c;
    };
    in.primary = channel(r.sd.primary, primary24, primary);
    in.aux = channel(r.sd.aux, aux, aux);
    return SdNoiseFigures::analyse(in);
}

} // namespace

// Where the analysis window shows the same quantity, the report agrees with it, to the window's
// rounding; and the report's histogram is the window's, built from the codes at the model's width.
TEST(RunReportFigures, AgreesWithTheSigmaDeltaAnalysisWindow) {
    std::mt19937 rng(7);
    auto gaussian = [&](double mean, double sigma, std::int32_t top) {
        std::normal_distribution<double> d(mean, sigma);
        std::vector<std::int32_t> v(1500);
        for (auto& c : v)
            c = std::clamp(static_cast<std::int32_t>(std::lround(d(rng))), 0, top);
        return v;
    };
    struct Case {
        const char* name;
        RunRecord record;
        bool compareNoiseFreeBits;
    };
    const std::vector<std::int32_t> d2 = gaussian(Mid24 + 1000, 3.0, 0xFFFFFF);
    const std::vector<std::int32_t> e1 = gaussian(0x300000, 25.0, 0xFFFFFF);
    const std::vector<std::int32_t> f1 = gaussian(Mid24, 400.0, 0xFFFFFF);
    const std::vector<std::int32_t> f1aux = gaussian(0x200000, 60.0, 0xFFFFFF);
    const std::vector<std::int32_t> f3 = gaussian(Mid24, 2000.0, 0xFFFFFF);
    const std::vector<std::int32_t> d1 = gaussian(Mid24, 900.0, 0xFFFFFF);
    const std::vector<std::int32_t> d1aux = gaussian(0x8000, 5.0, 0xFFFF);

    RunRecord e1Run = sdRun("RKT70E1", 1500, [&](int i) { return e1[i]; });
    e1Run.sd.primary.referenceIndex = 1;
    e1Run.sd.primary.modeIndex = 1;
    e1Run.sd.primary.rangeIndex = 3;
    RunRecord f1Run = sdRun(
        "RKT70F1", 1500, [&](int i) { return f1[i]; }, [&](int i) { return f1aux[i]; });
    f1Run.sd.aux.referenceIndex = 1;
    f1Run.sd.aux.modeIndex = 1;
    f1Run.sd.vref = "2.048V";

    const Case cases[] = {
        {"RKT70D2, internal, bipolar, widest range",
         sdRun("RKT70D2", 1500, [&](int i) { return d2[i]; }), true},
        {"RKT70E1, external, unipolar, range 3", e1Run, true},
        {"RKT70F1 with its 24-bit auxiliary converter", f1Run, true},
        // N is 16 but the codes come as three-byte values.
        {"RKT70F3", sdRun("RKT70F3", 1500, [&](int i) { return f3[i]; }), true},
        // 16-bit primary codes; the window's peak-to-peak bits count them as 24-bit spreads.
        {"RKT70D1",
         sdRun(
             "RKT70D1", 1500, [&](int i) { return d1[i]; }, [&](int i) { return d1aux[i]; }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> p24, p, a;
        const SdNoiseFigures w = windowFigures(c.record, p24, p, a);
        const RunReport r = RunReport::of(c.record);
        ASSERT_EQ(r.channels.size(), c.record.sd.aux.on ? 2u : 1u);

        const ChannelReport& primary = r.channels[0];
        const SdFigureTexts& wp = w.primary.figures;
        EXPECT_EQ(wp.ppNoiseCodes, std::to_string(primary.ppCodes));
        EXPECT_EQ(wp.maxCode, hexText(primary.maxCode));
        EXPECT_EQ(wp.minCode, hexText(primary.minCode));
        EXPECT_DOUBLE_EQ(Val(wp.rmsNoiseUv), roundHalfEven(primary.sigmaVolts * 1e6, 3));
        EXPECT_DOUBLE_EQ(Val(wp.ppNoiseUv), roundHalfEven(primary.ppVolts * 1e6, 3));
        EXPECT_FALSE(primary.effectiveHeld);
        EXPECT_DOUBLE_EQ(Val(wp.rmsNoiseBits), roundHalfEven(primary.effectiveBits, 2));
        if (c.compareNoiseFreeBits) {
            EXPECT_DOUBLE_EQ(Val(wp.ppNoiseBits), roundHalfEven(primary.noiseFreeBits, 2));
        }
        const CodeHistogram wh = CodeHistogram::build(HistogramUse::SigmaDeltaPrimary, p,
                                                      *std::min_element(p.begin(), p.end()),
                                                      *std::max_element(p.begin(), p.end()));
        EXPECT_EQ(primary.histogram.bins, wh.bins);
        EXPECT_EQ(primary.histogram.minText, wh.minText);
        EXPECT_EQ(primary.histogram.maxText, wh.maxText);

        if (!c.record.sd.aux.on)
            continue;
        const ChannelReport& aux = r.channels[1];
        const SdFigureTexts& wa = w.aux.figures;
        EXPECT_EQ(wa.ppNoiseCodes, std::to_string(aux.ppCodes));
        EXPECT_DOUBLE_EQ(Val(wa.rmsNoiseUv), roundHalfEven(aux.sigmaVolts * 1e6, 1));
        EXPECT_DOUBLE_EQ(Val(wa.ppNoiseUv), roundHalfEven(aux.ppVolts * 1e6, 1));
        EXPECT_DOUBLE_EQ(Val(wa.rmsNoiseBits), roundHalfEven(aux.effectiveBits, 2));
        EXPECT_DOUBLE_EQ(Val(wa.ppNoiseBits), roundHalfEven(aux.noiseFreeBits, 2));
        const CodeHistogram ah = CodeHistogram::build(HistogramUse::SigmaDeltaAuxiliary, a,
                                                      *std::min_element(a.begin(), a.end()),
                                                      *std::max_element(a.begin(), a.end()));
        EXPECT_EQ(aux.histogram.bins, ah.bins);
        EXPECT_EQ(aux.histogram.colour, ah.colour);
    }
}

// The SAR analysis window's histogram and occurrence counts come from the same codes and extremes
// as the report's: here a run spread over 60 codes (binned) with a block that never came.
TEST(RunReportFigures, AgreesWithTheSarAnalysisWindow) {
    std::vector<std::int32_t> codes;
    for (int i = 0; i < 400; ++i)
        codes.push_back(2000 + (i * 13) % 60);
    RunRecord run = sarRun(codes);
    run.samples.erase(run.samples.begin() + 200, run.samples.begin() + 300);
    std::vector<std::int16_t> received;
    for (const RunSample& s : run.samples)
        received.push_back(static_cast<std::int16_t>(s.primary));
    const auto [lo, hi] = std::minmax_element(received.begin(), received.end());
    const CodeHistogram window = CodeHistogram::build(HistogramUse::SarChannel, received, *lo, *hi);
    const RunReport report = RunReport::of(run);
    const ChannelReport& c = report.channels.at(0);
    EXPECT_FALSE(c.histogram.perCode);
    EXPECT_EQ(c.histogram.bins, window.bins);
    EXPECT_EQ(c.histogram.peakCount, window.peakCount);
    EXPECT_EQ(c.histogram.minText, "7D0");
    EXPECT_EQ(c.histogram.maxText, "80B");
    EXPECT_EQ(c.ppCodes, 59);
}

// RKT70D1 stores 16-bit primary codes: its noise-free resolution counts the spread in those codes
// (log2(FS / peak-to-peak volts)), held to N = 16.
TEST(RunReportFigures, SixteenBitCodesCountTheirSpreadInTheirOwnCodes) {
    const RunRecord r = sdRun("RKT70D1", 4, [](int i) { return (0x8000 + 8 * (i % 2)) << 8; });
    const RunReport report = RunReport::of(r);
    const ChannelReport& p = report.channels.at(0);
    EXPECT_EQ(p.ppCodes, 8);
    EXPECT_NEAR(p.ppVolts, 8 * 2.56 / 65536, 1e-15);
    EXPECT_NEAR(p.noiseFreeBits, 13.0, 1e-12);
    EXPECT_FALSE(p.noiseFreeHeld);
}

namespace {

// n codes laid at the quantiles (i + 0.5) / n of a Gaussian: a sample set that follows the
// distribution as closely as whole codes can, without the scatter of random draws.
std::vector<std::int32_t> gaussianQuantiles(double mean, double sigma, int n) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < n; ++i) {
        const double p = (i + 0.5) / n;
        double lo = -10.0;
        double hi = 10.0;
        for (int step = 0; step < 100; ++step) {
            const double mid = (lo + hi) / 2;
            (0.5 * std::erfc(-mid / std::numbers::sqrt2) < p ? lo : hi) = mid;
        }
        out.push_back(static_cast<std::int32_t>(std::lround(mean + sigma * lo)));
    }
    return out;
}

double largestGap(const CodeHistogram& h, const std::array<double, 50>& expected) {
    double gap = 0.0;
    for (std::size_t k = 0; k < expected.size(); ++k)
        gap = std::max(gap, std::fabs(h.bins[k] - expected[k]));
    return gap;
}

} // namespace

// The Gaussian overlay is the bar chart that Gaussian noise of the run's mean and sigma draws, in
// the per-code and in the binned histogram alike: within the one sample a bar's window gains or
// loses from whole codes, the half a count of the bar's rounding, and 1 % of the tallest bar
// (rounding a sigma of 3 codes to whole codes widens the measured sigma by 0.5 %). Moved by one
// bar it misses by three times that.
TEST(RunReportOverlay, FollowsTheBarsOfGaussianNoise) {
    struct Case {
        const char* name;
        RunRecord record;
        bool perCode;
    };
    const std::vector<std::int32_t> sd = gaussianQuantiles(Mid24 + 0.3, 250.0, 2000);
    const Case cases[] = {
        {"SAR, one bar per code", sarRun(gaussianQuantiles(2048.3, 3.0, 10000)), true},
        {"sigma-delta, overlapping windows", sdRun("RKT70D2", 2000, [&](int i) { return sd[i]; }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelReport ch = RunReport::of(c.record).channels.at(0);
        ASSERT_EQ(ch.histogram.perCode, c.perCode);
        const double tallest =
            *std::max_element(ch.histogram.bins.begin(), ch.histogram.bins.end());
        const double allowed = 1.5 + 0.01 * tallest;
        EXPECT_LE(largestGap(ch.histogram, ch.gaussian), allowed);
        const double oneBar = c.perCode ? 1.0 : ch.histogram.binWidth;
        const auto moved =
            gaussianOverlay(ch.histogram, ch.minCode, static_cast<double>(ch.received),
                            ch.meanCodes + oneBar, ch.sigmaCodes);
        EXPECT_GT(largestGap(ch.histogram, moved), 3 * allowed);
    }
}

// No noise at all: the one bar holds every sample, and so does its overlay.
TEST(RunReportOverlay, ConstantRunPutsEverythingInOneBar) {
    const ChannelReport ch = RunReport::of(sarRun(std::vector<std::int32_t>(40, 3000))).channels[0];
    EXPECT_EQ(ch.histogram.columnsShown, 1);
    EXPECT_EQ(ch.histogram.bin(1), 40);
    EXPECT_DOUBLE_EQ(ch.gaussian[0], 40.0);
    EXPECT_DOUBLE_EQ(ch.gaussian[1], 0.0);
}

// A sine lands in the bin of its frequency at its amplitude; the frequency axis runs from 0 to
// half the update rate.
TEST(RunReportSpectrum, SinePeakLandsInItsBin) {
    struct Case {
        const char* name;
        double frequencyHz;
        int missingEvery; // 0: every packet came
        std::size_t peakBin;
    };
    const Case cases[] = {
        {"on a bin", 12.5, 0, 125},
        {"between bins", 7.33, 0, 73},
        {"packets lost", 12.5, 7, 125},
        {"near half the rate", 49.0, 0, 490},
    };
    const double amplitudeCodes = 20000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord r = sdRun("RKT70D2", 1000, [&](int i) {
            return static_cast<std::int32_t>(std::lround(
                Mid24 + 3000 +
                amplitudeCodes * std::sin(2 * std::numbers::pi * c.frequencyHz * i / 100.0)));
        });
        r.sd.updateRate = "100";
        if (c.missingEvery > 0)
            for (std::size_t i = r.samples.size(); i-- > 0;)
                if (i % static_cast<std::size_t>(c.missingEvery) == 3)
                    r.samples.erase(r.samples.begin() + static_cast<std::ptrdiff_t>(i));
        const RunReport report = RunReport::of(r);
        ASSERT_EQ(report.spectra.size(), 1u);
        const AmplitudeSpectrum& s = report.spectra[0];
        EXPECT_EQ(s.points, 1000u);
        ASSERT_EQ(s.frequencyHz.size(), 501u);
        EXPECT_DOUBLE_EQ(s.frequencyHz[1], 0.1);
        EXPECT_DOUBLE_EQ(s.frequencyHz.back(), 50.0);
        const auto peak = std::max_element(s.amplitudeDb.begin(), s.amplitudeDb.end());
        EXPECT_EQ(static_cast<std::size_t>(peak - s.amplitudeDb.begin()), c.peakBin);
        if (c.missingEvery == 0 && c.name == std::string("on a bin")) {
            // On a bin the Hann window's coherent gain is corrected exactly; 0 dBFS is a sine
            // of 2^23 three-byte codes.
            EXPECT_NEAR(*peak, 20 * std::log10(amplitudeCodes / 8388608.0), 0.01);
            EXPECT_DOUBLE_EQ(s.binWidthHz, 0.1);
            // The mean (3000 codes off mid-scale) is removed; leakage ends one bin from the peak.
            EXPECT_LT(s.amplitudeDb[0], *peak - 100);
            EXPECT_LT(s.amplitudeDb[c.peakBin + 5], *peak - 80);
        }
    }
}

// The spectrum takes the rate the window showed, else the filter word's; without either, or
// without samples, there is none.
TEST(RunReportSpectrum, UpdateRateAndRunsWithoutSpectrum) {
    SdRunSettings s;
    s.updateRate = "19,7874396135266"; // written with a decimal comma: Val stops at the comma
    EXPECT_DOUBLE_EQ(sdUpdateRateHz(s), 19.0);
    s.updateRate = "";
    s.sf = "45";
    EXPECT_DOUBLE_EQ(sdUpdateRateHz(s), 4096.0 / (3 * 69));
    s.chopDisabled = true;
    EXPECT_DOUBLE_EQ(sdUpdateRateHz(s), 4096.0 / 69);
    s.sf = "0";
    EXPECT_DOUBLE_EQ(sdUpdateRateHz(s), 0.0);

    RunRecord none = sdRun(
        "RKT70F1", 0, [](int) { return 0; }, [](int) { return 0; });
    none.samplePasses = 50; // every packet timed out
    const RunReport r = RunReport::of(none);
    EXPECT_TRUE(r.spectra.empty());
    ASSERT_EQ(r.channels.size(), 2u);
    for (const ChannelReport& c : r.channels) {
        EXPECT_TRUE(c.empty());
        EXPECT_TRUE(c.histogram.empty);
        EXPECT_EQ(c.effectiveBits, 0.0);
    }
    EXPECT_TRUE(RunReport::of(sarRun(ramp(100, 500))).spectra.empty());
}

TEST(RunReportText, VoltsForDisplay) {
    const std::pair<double, const char*> cases[] = {
        {32 * PrimaryLsb24, "4.883 \xC2\xB5V"},
        {1.25, "1.250000 V"},
        {0.000999, "999.000 \xC2\xB5V"},
        {0.001, "0.001000 V"},
        {-2e-6, "-2.000 \xC2\xB5V"},
        {0.0, "0.000 \xC2\xB5V"},
        {-1.5, "-1.500000 V"},
    };
    for (const auto& [volts, text] : cases)
        EXPECT_EQ(displayVoltsText(volts), text) << volts;
    EXPECT_EQ(displayVoltsText(2.5e-6, ','), "2,500 \xC2\xB5V");
}

namespace {

std::vector<std::vector<std::string>> cellsOf(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        rows.push_back(cells);
    }
    return rows;
}

const std::vector<std::string>* rowNamed(const std::vector<std::vector<std::string>>& rows,
                                         const std::string& label) {
    for (const auto& r : rows)
        if (!r.empty() && r[0] == label)
            return &r;
    return nullptr;
}

} // namespace

// The clipboard text pastes as a table: one figure a row, codes and volts per channel in the
// columns of the header row, numbers that read back as the figures.
TEST(RunReportText, TableForASpreadsheet) {
    RunRecord run = sdRun(
        "RKT70F1", 100, [](int i) { return 0x800000 + (i % 2 == 0 ? -2 : 2); },
        [](int i) { return 0x400000 + i % 3; });
    run.samples.erase(run.samples.begin() + 7);
    const RunReport report = RunReport::of(run);
    for (const char point : {'.', ','}) {
        SCOPED_TRACE(point);
        const auto rows = cellsOf(reportTableText(report, point));
        const auto* header = rowNamed(rows, "Figure");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(*header,
                  (std::vector<std::string>{"Figure", "Primary ADC (codes)", "Primary ADC (V)",
                                            "Auxiliary ADC (codes)", "Auxiliary ADC (V)"}));
        EXPECT_EQ(*rowNamed(rows, "Samples received"),
                  (std::vector<std::string>{"Samples received", "99"}));
        EXPECT_EQ(*rowNamed(rows, "Samples asked"),
                  (std::vector<std::string>{"Samples asked", "100"}));
        const char* figures[] = {"Mean",
                                 "Standard deviation",
                                 "Minimum",
                                 "Maximum",
                                 "Peak-to-peak",
                                 "Gaussian peak-to-peak (6.6 sigma)",
                                 "Effective resolution (bits)",
                                 "Noise-free resolution (bits)"};
        for (const char* f : figures) {
            const auto* row = rowNamed(rows, f);
            ASSERT_NE(row, nullptr) << f;
            EXPECT_EQ(row->size(), header->size()) << f;
        }
        const auto& mean = *rowNamed(rows, "Mean");
        EXPECT_DOUBLE_EQ(Val(mean[1], point), report.channels[0].meanCodes);
        EXPECT_NEAR(Val(mean[2], point), report.channels[0].meanVolts, 1e-15);
        const auto& sigma = *rowNamed(rows, "Standard deviation");
        EXPECT_NEAR(Val(sigma[3], point), report.channels[1].sigmaCodes, 1e-12);
        EXPECT_EQ((*rowNamed(rows, "Peak-to-peak"))[1], "4");
        EXPECT_EQ((*rowNamed(rows, "Noise-free resolution (bits)"))[1], "22");
    }

    // A converter without a sample leaves its cells empty, and nothing reads "nan".
    RunRecord empty = sdRun("RKT70D2", 0, [](int) { return 0; });
    empty.samplePasses = 10;
    const std::string text = reportTableText(RunReport::of(empty));
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(*rowNamed(cellsOf(text), "Mean"), (std::vector<std::string>{"Mean", "", ""}));
}

// The Gaussian is drawn as a curve, not as lines between bar centres: on a quiet SAR run of three
// codes the straight lines make a triangle whose middle lies well under the bell.
TEST(RunReportCurve, GaussianCurveIsSmoothAndMeetsTheBarsAtTheirCentres) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> codes;
    };
    std::vector<std::int32_t> wide;
    for (int i = 0; i < 4000; ++i)
        wide.push_back(1500 + (i * 37) % 400); // 400 codes: binned
    const Case cases[] = {
        {"quiet, three codes", {2047, 2048, 2048, 2048, 2049, 2048, 2048, 2047, 2049, 2048}},
        {"binned", wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelReport ch = RunReport::of(run_fixtures::sarRun(c.codes)).channels.at(0);
        const std::vector<CurvePoint> curve =
            gaussianCurve(ch.histogram, ch.minCode, double(ch.received), ch.meanCodes,
                          ch.sigmaCodes, 2 * ch.histogram.columnsShown * 10 + 1);
        ASSERT_EQ(curve.size(), std::size_t(2 * ch.histogram.columnsShown * 10 + 1));
        EXPECT_DOUBLE_EQ(curve.front().slot, 0.0);
        EXPECT_DOUBLE_EQ(curve.back().slot, double(ch.histogram.columnsShown));
        // Every 20th point from the 10th is a bar's centre.
        for (int k = 0; k < ch.histogram.columnsShown; ++k) {
            const CurvePoint& at = curve[std::size_t(20 * k + 10)];
            EXPECT_DOUBLE_EQ(at.slot, k + 0.5);
            const double overlay = ch.gaussian[std::size_t(k)];
            // Binned bars start at whole codes, the curve at BinWidth steps: within a code.
            EXPECT_NEAR(at.value, overlay, ch.histogram.perCode ? 1e-9 : 0.05 * overlay + 1e-9)
                << "bar " << k;
        }
    }
    // Between the middle bar and its neighbour the bell is above the straight line.
    const ChannelReport quiet = RunReport::of(run_fixtures::sarRun(cases[0].codes)).channels[0];
    ASSERT_TRUE(quiet.histogram.perCode);
    ASSERT_EQ(quiet.histogram.columnsShown, 3);
    const std::vector<CurvePoint> curve =
        gaussianCurve(quiet.histogram, quiet.minCode, 10.0, quiet.meanCodes, quiet.sigmaCodes, 61);
    const double midway = curve[20].value; // slot 1.0, between bars 0 and 1
    EXPECT_GT(midway, (quiet.gaussian[0] + quiet.gaussian[1]) / 2.0 + 0.3);
    EXPECT_TRUE(gaussianCurve(CodeHistogram::build(HistogramUse::SarChannel,
                                                   std::vector<std::int16_t>{}, 1, 0),
                              1, 0.0, 0.0, 0.0)
                    .empty());
}

// The floor of white noise per bin: 6 sigma^2 / N in the Hann window's amplitude scale, and a
// strong tone in one bin does not raise it.
TEST(RunReportSpectrum, NoiseFloorPerBinIsThatOfTheNoiseWhateverATone) {
    const int n = 2000;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 50.0);
    std::vector<std::int32_t> codes;
    for (int i = 0; i < n; ++i)
        codes.push_back(std::int32_t(std::lround(0x800000 + noise(random))));
    for (const double toneCodes : {0.0, 100000.0}) {
        SCOPED_TRACE(toneCodes);
        RunRecord r = run_fixtures::sdRun("RKT70F1", n, [&](int i) {
            return std::int32_t(codes[std::size_t(i)] +
                                std::lround(toneCodes * std::sin(2 * std::numbers::pi * 0.1 * i)));
        });
        r.sd.updateRate = "100";
        const RunReport report = RunReport::of(r);
        const AmplitudeSpectrum& s = report.spectra.at(0);
        const double sigma = 50.0 / 8388608.0; // in full-scale sine amplitudes
        EXPECT_NEAR(s.noiseFloorDb, 10 * std::log10(6 * sigma * sigma / n), 0.6);
        EXPECT_DOUBLE_EQ(s.binWidthHz, 0.05);
    }
    EXPECT_EQ(spectrumNoiseFloorDb(AmplitudeSpectrum{}), AmplitudeSpectrum::FloorDb);
}

TEST(RunReportText, CodesInDecimalWithTheirHexadecimal) {
    EXPECT_EQ(codeText(2048), "2048 (800)");
    EXPECT_EQ(codeText(0), "0 (0)");
    EXPECT_EQ(codeText(0xFFFFFF), "16777215 (FFFFFF)");
}
