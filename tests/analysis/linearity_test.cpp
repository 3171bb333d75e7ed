// Code-density linearity from hit counts whose code widths are known: a ramp's
// hits are the widths themselves, a sine's the share of its time spent
// between each code's transitions.
#include "analysis/core/Linearity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace {

// Codes 1000..1010 of a converter, 1003 missing, 1006 and 1007 1.5 LSB wide.
const std::map<int, double> kWidths = {{1003, 0.0}, {1006, 1.5}, {1007, 1.5}};
constexpr int kLow = 1000, kHigh = 1010;

double widthOf(int code) {
    const auto w = kWidths.find(code);
    return w == kWidths.end() ? 1.0 : w->second;
}

// Where each code begins, in LSB, for codes kLow .. kHigh + 1.
std::map<int, double> transitions() {
    std::map<int, double> t;
    double at = 0;
    for (int k = kLow; k <= kHigh + 1; ++k) {
        t[k] = at;
        at += widthOf(k);
    }
    return t;
}

std::vector<std::int64_t> emptyHits() {
    return std::vector<std::int64_t>(kLinearityCodes, 0);
}

} // namespace

TEST(Linearity, RampHitsGiveTheWidthsTheMissingCodeAndTheEndPointInl) {
    // 100 hits per LSB; the end codes hold a stray count each, as a ramp's half codes do.
    std::vector<std::int64_t> hits = emptyHits();
    for (int k = kLow; k <= kHigh; ++k)
        hits[size_t(k)] = std::llround(100 * widthOf(k));
    hits[kLow] = 37;
    hits[kHigh] = 81;
    const LinearityResult r = codeDensityLinearity(hits, LinearityInput::Ramp);
    ASSERT_TRUE(r.linearity) << r.error;
    const Linearity& l = *r.linearity;
    EXPECT_EQ(l.firstCode, kLow + 1);
    EXPECT_EQ(l.lastCode, kHigh - 1);
    EXPECT_FALSE(l.dnl[kLow]);
    EXPECT_FALSE(l.dnl[kHigh]);
    EXPECT_FALSE(l.inl[kHigh]);

    // Codes 1001..1009 hold 9 LSB, so the mean width is 1 and DNL is width - 1.
    double inl = 0;
    for (int k = kLow + 1; k < kHigh; ++k) {
        ASSERT_TRUE(l.dnl[size_t(k)]);
        EXPECT_NEAR(*l.dnl[size_t(k)], widthOf(k) - 1, 1e-12) << k;
        inl += widthOf(k) - 1;
        EXPECT_NEAR(*l.inl[size_t(k)], inl, 1e-12) << k;
    }
    EXPECT_EQ(l.missingCodes, std::vector<int>{1003});
    EXPECT_NEAR(l.dnlMin, -1, 1e-12);
    EXPECT_NEAR(l.dnlMax, 0.5, 1e-12);
    // Running sum: 0 0 -1 -1 -1 -0.5 0 0 0, ending on the end-point line.
    EXPECT_NEAR(l.inlMin, -1, 1e-12);
    EXPECT_NEAR(l.inlMax, 0, 1e-12);
    EXPECT_NEAR(*l.inl[kHigh - 1], 0, 1e-12);
    EXPECT_EQ(l.samples, 37 + 81 + 100 * 9);
}

TEST(Linearity, BestFitInlIsTheEndPointInlLessItsLeastSquaresLine) {
    // Widths growing along the span bow the end-point INL; the best-fit INL is what is left
    // of it past its least-squares line, so it has no mean and no slope.
    std::vector<std::int64_t> hits = emptyHits();
    for (int k = 2000; k <= 2020; ++k)
        hits[size_t(k)] = 1000 + 10 * (k - 2000);
    const Linearity l = *codeDensityLinearity(hits, LinearityInput::Ramp).linearity;
    double mean = 0, slope = 0;
    for (int k = l.firstCode; k <= l.lastCode; ++k) {
        mean += *l.inlBestFit[size_t(k)];
        slope += *l.inlBestFit[size_t(k)] * (k - 2010);
    }
    EXPECT_NEAR(mean, 0, 1e-9);
    EXPECT_NEAR(slope, 0, 1e-9);
    EXPECT_LT(l.inlMin, -0.05); // the bow the end points leave
    EXPECT_LT(l.inlBestFitMax - l.inlBestFitMin, l.inlMax - l.inlMin);
}

TEST(Linearity, SineHitsCorrectedByTheArcsineGiveTheWidths) {
    // A sine from below code kLow to above kHigh, its hits per code the share of its
    // phase spent there: (acos(-(t0 - c) / A) - acos(-(t1 - c) / A)) / pi.
    const std::map<int, double> t = transitions();
    const double centre = (t.at(kLow) + t.at(kHigh + 1)) / 2;
    const double amplitude = (t.at(kHigh + 1) - t.at(kLow)) / 2 - 0.3;
    auto phaseBelow = [&](double level) {
        const double x = std::clamp((level - centre) / amplitude, -1.0, 1.0);
        return std::acos(-x) / std::numbers::pi;
    };
    std::vector<std::int64_t> hits = emptyHits();
    const double total = 1e7;
    for (int k = kLow; k <= kHigh; ++k)
        hits[size_t(k)] = std::llround(total * (phaseBelow(t.at(k + 1)) - phaseBelow(t.at(k))));
    const Linearity l = *codeDensityLinearity(hits, LinearityInput::Sine).linearity;
    for (int k = kLow + 1; k < kHigh; ++k)
        EXPECT_NEAR(*l.dnl[size_t(k)], widthOf(k) - 1, 1e-3) << k;
    EXPECT_EQ(l.missingCodes, std::vector<int>{1003});

    // Read as a ramp, the sine's crowding at its peaks shows as wide end codes.
    const Linearity asRamp = *codeDensityLinearity(hits, LinearityInput::Ramp).linearity;
    EXPECT_GT(*asRamp.dnl[kLow + 1], 0.2);
}

TEST(Linearity, TooFewCodesIsAnError) {
    std::vector<std::int64_t> hits = emptyHits();
    EXPECT_FALSE(codeDensityLinearity(hits, LinearityInput::Ramp).error.empty());
    hits[10] = hits[11] = hits[12] = 5; // three codes: one left between the ends
    EXPECT_FALSE(codeDensityLinearity(hits, LinearityInput::Ramp).linearity);
    hits[13] = 5;
    EXPECT_TRUE(codeDensityLinearity(hits, LinearityInput::Ramp).linearity);
}

TEST(Linearity, OnlySarRunsWithConverterCodesAreCounted) {
    std::vector<std::int64_t> hits = emptyHits();
    RunRecord sar;
    sar.model = "RKT70C2";
    sar.samples = {{0, 5, 5, 0}, {1, 5, 5, 0}, {2, 4095, 4095, 0}};
    EXPECT_EQ(addRunHits(sar, hits), "");
    EXPECT_EQ(hits[5], 2);
    EXPECT_EQ(hits[4095], 1);

    RunRecord garbled = sar;
    garbled.samples.push_back({3, 0x7FFF, 0x7FFF, 0});
    EXPECT_NE(addRunHits(garbled, hits), "");
    RunRecord sd;
    sd.model = "RKT70F1";
    sd.family = RunFamily::SigmaDelta;
    EXPECT_NE(addRunHits(sd, hits), "");
    // Nothing of a refused run is counted.
    EXPECT_EQ(hits[5], 2);
    EXPECT_EQ(hits[4095], 1);
}
