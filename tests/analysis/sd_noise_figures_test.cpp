#include "analysis/core/SdNoiseFigures.h"
#include "support/core/CaseName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// Marker states in a failure message.
static void PrintTo(const SdResolutionMarkers& m, std::ostream* os) {
    *os << "{Star1 " << m.star1 << ", Star2 " << m.star2 << ", limitation " << m.limitation << "}";
}

namespace {

// Codes low, low + spread, low, low + spread ...: the mean lies halfway, every code is spread / 2
// away from it, so the population RMS is exactly spread / 2 codes.
std::vector<std::int32_t> alternating(std::int32_t low, std::int32_t spread, int count = 100) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(i % 2 == 0 ? low : low + spread);
    return out;
}

// One run of a sigma-delta board as the analysis reads it. Both channels start on, with an
// internal reference, bipolar, the widest primary range (FS 2.56 V) and the window's default
// Vref text. Behind the run's samples the arrays hold far-off codes of an earlier run, which
// must not reach the figures.
class SdRun {
public:
    explicit SdRun(std::string model) {
        in.modelName = std::move(model);
        in.vrefText = "2.5V";
        in.primary.on = true;
        in.primary.referenceIndex = 0;
        in.primary.modeIndex = 0;
        in.primary.rangeIndex = 7;
        in.primary.inputChannelText = "AIN1 - AIN2";
        in.primary.inputRangeText = "+/- 1.28V";
        in.aux.on = true;
        in.aux.referenceIndex = 0;
        in.aux.modeIndex = 0;
        in.aux.inputChannelText = "AIN3 - AGND";
        in.aux.inputRangeText = "+/- 1.25V";
        primary(alternating(0x800000, 6), 0x800010, 0x7FFFF0);
        aux(alternating(0x8000, 4), 0x800A, 0x8000);
    }

    // The 24-bit samples and the extremes of the primary channel.
    void primary(std::vector<std::int32_t> codes24, std::int32_t maxCode, std::int32_t minCode) {
        set(primary_, in.primary.codes, std::move(codes24), maxCode, minCode);
    }
    void aux(std::vector<std::int32_t> codes, std::int32_t maxCode, std::int32_t minCode) {
        set(aux_, in.aux.codes, std::move(codes), maxCode, minCode);
    }

    SdNoiseFigures analyse(char decimalPoint = '.') const {
        return SdNoiseFigures::analyse(in, decimalPoint);
    }

    SdAnalysisInput in;

private:
    static void set(std::vector<std::int32_t>& store, SdChannelCodes& codes,
                    std::vector<std::int32_t> run, std::int32_t maxCode, std::int32_t minCode) {
        store = std::move(run);
        codes.sampleCount = static_cast<std::int16_t>(store.size());
        for (int i = 0; i < 20; ++i)
            store.push_back(i % 2 == 0 ? 0 : 0x7FFFFF);
        codes.samples = store;
        codes.maxCode = maxCode;
        codes.minCode = minCode;
    }

    std::vector<std::int32_t> primary_;
    std::vector<std::int32_t> aux_;
};

SdResolutionMarkers markers(bool star1, bool star2, bool limitation) {
    return {star1, star2, limitation};
}

// ---------------------------------------------------------------------------------------------
// Spans

struct PrimaryScaleCase {
    const char* name;
    int referenceIndex;
    const char* vrefText;
    int rangeIndex;
    int modeIndex;
    double vref;
    double fs;
};

void PrintTo(const PrimaryScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimarySpan : public testing::TestWithParam<PrimaryScaleCase> {};

TEST_P(PrimarySpan, FollowsReferenceRangeAndPolarity) {
    const auto& p = GetParam();
    const SdPrimaryScale s = sdPrimaryScale(sdModel("RKT70D2").widths, p.referenceIndex, p.vrefText,
                                            p.rangeIndex, p.modeIndex);
    EXPECT_DOUBLE_EQ(s.vref, p.vref);
    EXPECT_DOUBLE_EQ(s.fs, p.fs);
    EXPECT_DOUBLE_EQ(s.lsbN, p.fs / 16777216.0);
    EXPECT_DOUBLE_EQ(s.lsbCodes, p.fs / 16777216.0);
    EXPECT_DOUBLE_EQ(s.lsb24, p.fs / 16777216.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimarySpan,
    testing::Values(PrimaryScaleCase{"InternalBipolarWidest", 0, "2.5V", 7, 0, 1.25, 2.56},
                    PrimaryScaleCase{"InternalUnipolarWidest", 0, "2.5V", 7, 1, 1.25, 1.28},
                    PrimaryScaleCase{"ExternalBipolarWidest", 1, "2.5V", 7, 0, 2.5, 5.12},
                    PrimaryScaleCase{"SecondExternalUnipolarNarrowest", 2, "2.5V", 0, 1, 2.5, 0.02},
                    PrimaryScaleCase{"ExternalRange3", 1, "3", 3, 0, 3.0, 0.384},
                    PrimaryScaleCase{"TextWithoutNumber", 1, "abc", 7, 0, 0.0, 0.0},
                    PrimaryScaleCase{"NoSelectionHeldToNarrowest", 0, "", -1, 0, 1.25, 0.02},
                    PrimaryScaleCase{"IndexPastListHeldToWidest", 0, "", 9, 0, 1.25, 2.56}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrimarySpanWidths, SixteenBitModelDividesByTwoToTheSixteenForItsOwnCodes) {
    const SdPrimaryScale s = sdPrimaryScale(sdModel("RKT70D1").widths, 0, "", 7, 0);
    EXPECT_EQ(s.n, 16);
    EXPECT_DOUBLE_EQ(s.lsbN, 2.56 / 65536.0);
    EXPECT_DOUBLE_EQ(s.lsbCodes, 2.56 / 65536.0);
    EXPECT_DOUBLE_EQ(s.lsb24, 2.56 / 16777216.0);
    // RKT70F3 resolves 16 bits, but its codes come as three-byte values.
    const SdPrimaryScale f3 = sdPrimaryScale(sdModel("RKT70F3").widths, 0, "", 7, 0);
    EXPECT_EQ(f3.n, 16);
    EXPECT_DOUBLE_EQ(f3.lsbN, 2.56 / 65536.0);
    EXPECT_DOUBLE_EQ(f3.lsbCodes, 2.56 / 16777216.0);
}

TEST(AuxSpan, TwiceTheReferenceWhenBipolarWithoutRangeChoice) {
    const SdModelWidths d2 = sdModel("RKT70D2").widths;
    EXPECT_DOUBLE_EQ(sdAuxScale(d2, 0, "3V", 0).fs, 2.5);
    EXPECT_DOUBLE_EQ(sdAuxScale(d2, 0, "3V", 1).fs, 1.25);
    EXPECT_DOUBLE_EQ(sdAuxScale(d2, 1, "3V", 0).fs, 6.0);
    EXPECT_DOUBLE_EQ(sdAuxScale(d2, 1, "3V", 1).fs, 3.0);
    EXPECT_DOUBLE_EQ(sdAuxScale(d2, 0, "", 0).lsb, 2.5 / 65536.0);
    EXPECT_DOUBLE_EQ(sdAuxScale(sdModel("RKT70F1").widths, 0, "", 0).lsb, 2.5 / 16777216.0);
}

// An external reference typed with the platform's decimal comma, or with the point of the design
// text, is the same volts; where '.' is the separator a comma ends the number.
TEST(Spans, VrefReadWithThePlatformsSeparatorOrAPoint) {
    const SdModelWidths d2 = sdModel("RKT70D2").widths;
    for (const char* vref : {"2,5V", "2.5V"}) {
        EXPECT_DOUBLE_EQ(sdPrimaryScale(d2, 1, vref, 7, 0, ',').fs, 5.12) << vref;
        EXPECT_DOUBLE_EQ(sdAuxScale(d2, 1, vref, 0, ',').fs, 5.0) << vref;
    }
    EXPECT_DOUBLE_EQ(sdPrimaryScale(d2, 1, "2,5V", 7, 0).fs, 4.096);
    EXPECT_DOUBLE_EQ(sdAuxScale(d2, 1, "2,5V", 0).fs, 4.0);
}

// ---------------------------------------------------------------------------------------------
// Model widths, seen in the fields: a spread of 0 shows the width itself (N for the primary, W
// for the auxiliary), and an auxiliary spread of 1 code shows AuxFS / divisor.

struct ModelCase {
    const char* model;
    const char* primaryBits;
    const char* auxBits;
    const char* auxOneCodeUv;
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.model;
}

class ModelWidths : public testing::TestWithParam<ModelCase> {};

TEST_P(ModelWidths, ShowInTheResolutionFields) {
    const auto& p = GetParam();
    SdRun run(p.model);
    run.primary(alternating(0x800000, 6), 0x1234, 0x1234);
    run.aux(alternating(0x8000, 4), 0x8000, 0x8000);
    const SdNoiseFigures zero = run.analyse();
    EXPECT_EQ(zero.primary.figures.ppNoiseBits, p.primaryBits);
    EXPECT_EQ(zero.aux.figures.ppNoiseBits, p.auxBits);

    run.aux(alternating(0x8000, 4), 0x8001, 0x8000);
    EXPECT_EQ(run.analyse().aux.figures.ppNoiseUv, p.auxOneCodeUv);
}

// 2.5 V / 65536 is 38.147 uV, 2.5 V / 2^24 is 0.149 uV.
INSTANTIATE_TEST_SUITE_P(Models, ModelWidths,
                         testing::Values(ModelCase{"RKT70D1", "16", "16", "38.1"},
                                         ModelCase{"RKT70D2", "24", "16", "38.1"},
                                         ModelCase{"RKT70E1", "24", "16", "38.1"},
                                         ModelCase{"RKT70E2", "16", "16", "38.1"},
                                         ModelCase{"RKT70F1", "24", "24", "0.1"},
                                         ModelCase{"RKT70F2", "24", "16", "38.1"},
                                         ModelCase{"RKT70F3", "16", "16", "38.1"},
                                         ModelCase{"rkt70f1", "24", "16", "38.1"}),
                         [](const auto& info) { return std::string(info.param.model); });

// ---------------------------------------------------------------------------------------------
// Primary peak to peak: from the extremes at the model's width, LSB_N = FS / 2^N, resolution
// log2 of the spread taken from the width the extremes are counted in (16 on RKT70D1 and
// RKT70E2, 24 on the others), held to N when above it before rounding.

struct PeakCase {
    const char* name;
    const char* model;
    std::int32_t maxCode;
    std::int32_t minCode;
    const char* codes;
    const char* uv;
    const char* bits;
    bool star1;
    bool limitation;
};

void PrintTo(const PeakCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimaryPeakToPeak : public testing::TestWithParam<PeakCase> {};

TEST_P(PrimaryPeakToPeak, CodesMicrovoltsBitsAndMarkers) {
    const auto& p = GetParam();
    SdRun run(p.model);
    // An RMS that stays well inside N, so Star2 stays hidden: 3 codes where N is 24, 512 where
    // it is 16.
    const std::string model = p.model;
    const bool sixteen = model == "RKT70D1" || model == "RKT70E2" || model == "RKT70F3";
    run.primary(alternating(0x800000, sixteen ? 1024 : 6), p.maxCode, p.minCode);
    const SdNoiseFigures f = run.analyse();

    char maxText[16];
    std::snprintf(maxText, sizeof maxText, "%X", unsigned(p.maxCode));
    EXPECT_EQ(f.primary.figures.maxCode, maxText);
    EXPECT_EQ(f.primary.figures.ppNoiseCodes, p.codes);
    EXPECT_EQ(f.primary.figures.ppNoiseUv, p.uv);
    EXPECT_EQ(f.primary.figures.ppNoiseBits, p.bits);
    ASSERT_TRUE(f.markers.has_value());
    EXPECT_EQ(*f.markers, markers(p.star1, false, p.limitation));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryPeakToPeak,
    testing::Values(
        // 32 x 2.56 V / 2^24 = 4.8828 uV; 24 - 5 = 19.
        PeakCase{"D2Spread32", "RKT70D2", 0x800010, 0x7FFFF0, "32", "4.883", "19", false, false},
        PeakCase{"D2Spread3", "RKT70D2", 0x800010, 0x80000D, "3", "0.458", "22.42", false, false},
        PeakCase{"D2Spread1ReachesNExactly", "RKT70D2", 0x800010, 0x80000F, "1", "0.153", "24",
                 false, false},
        PeakCase{"D2Spread0", "RKT70D2", 0x800010, 0x800010, "0", "0", "24", true, false},
        // The 16-bit primaries count the spread in 16-bit codes, 2.56 V / 2^16 each: no spread
        // is N with Star1 alone; 1 code is 16 - 0, N itself, unmarked; 4 codes 16 - 2 = 14 bits
        // (24 - 2 would claim 22, held to 16 with the note); 300 codes 16 - 8.2288 = 7.77.
        PeakCase{"D1Spread0", "RKT70D1", 0x8100, 0x8100, "0", "0", "16", true, false},
        // 2.56 V / 2^16 = 39.0625 uV, to the even neighbour.
        PeakCase{"D1Spread1", "RKT70D1", 0x8100, 0x80FF, "1", "39.062", "16", false, false},
        PeakCase{"D1Spread4", "RKT70D1", 0x8100, 0x80FC, "4", "156.25", "14", false, false},
        PeakCase{"D1Spread300", "RKT70D1", 0x8100, 0x7FD4, "300", "11718.75", "7.77", false,
                 false},
        PeakCase{"E2Spread0", "RKT70E2", 0x7F00, 0x7F00, "0", "0", "16", true, false},
        PeakCase{"E2Spread1", "RKT70E2", 0x7F01, 0x7F00, "1", "39.062", "16", false, false},
        PeakCase{"E2Spread4", "RKT70E2", 0x7F04, 0x7F00, "4", "156.25", "14", false, false},
        PeakCase{"E2Spread300", "RKT70E2", 0xFFFF, 0xFED3, "300", "11718.75", "7.77", false,
                 false},
        // RKT70F3: N is 16 but its codes are three-byte values, so a step of them is
        // FS / 2^24: 1024 x 2.56 V / 2^24 = 156.25 uV (not 40000 uV); 24 - 10 = 14.
        PeakCase{"F3Spread1024", "RKT70F3", 0x800200, 0x7FFE00, "1024", "156.25", "14", false,
                 false},
        // 24 - 5 = 19 is above its 16 bits.
        PeakCase{"F3Spread32", "RKT70F3", 0x800010, 0x7FFFF0, "32", "4.883", "16", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Primary RMS: from the 24-bit samples with LSB_24 on every model; the resolution is rounded to
// 2 decimals first and held to N only when the rounded value is above N.

struct RmsCase {
    const char* name;
    const char* model;
    std::int32_t spread; // RMS = spread / 2 codes
    const char* uv;
    const char* bits;
    bool heldToN;
};

void PrintTo(const RmsCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimaryRms : public testing::TestWithParam<RmsCase> {};

TEST_P(PrimaryRms, MicrovoltsBitsAndMarkers) {
    const auto& p = GetParam();
    SdRun run(p.model);
    // Extremes whose resolution stays inside N, so Star1 stays hidden.
    if (std::string(p.model) == "RKT70D1")
        run.primary(alternating(0x123400, p.spread), 0x8100, 0x7D00);
    else
        run.primary(alternating(0x123400, p.spread), 0x800010, 0x7FFFF0);
    const SdNoiseFigures f = run.analyse();

    EXPECT_EQ(f.primary.figures.rmsNoiseUv, p.uv);
    EXPECT_EQ(f.primary.figures.rmsNoiseBits, p.bits);
    ASSERT_TRUE(f.markers.has_value());
    EXPECT_EQ(*f.markers, markers(false, p.heldToN, p.heldToN));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimaryRms,
    testing::Values(
        // 3 x 2.56 V / 2^24 = 0.45776 uV; log2(2^24 / 3) = 22.415.
        RmsCase{"D2ThreeCodes", "RKT70D2", 6, "0.458", "22.42", false},
        RmsCase{"D2OneCodeIsExactlyN", "RKT70D2", 2, "0.153", "24", false},
        RmsCase{"D2HalfCodeAboveN", "RKT70D2", 1, "0.076", "24", true},
        // 256 codes: 39.0625 uV, the half going to the even 2; exactly 16 bits.
        RmsCase{"D1ExactlyN", "RKT70D1", 512, "39.062", "16", false},
        // 255.5 codes: 16.0028 bits is above N but rounds to exactly 16.
        RmsCase{"D1RoundsDownToN", "RKT70D1", 511, "38.986", "16", false},
        // 254 codes: 16.0113 rounds to 16.01, above N.
        RmsCase{"D1RoundsAboveN", "RKT70D1", 508, "38.757", "16", true},
        RmsCase{"D1BelowN", "RKT70D1", 1024, "78.125", "15", false},
        // Every sample equal: no noise at all, an unbounded resolution held to N.
        RmsCase{"D2NoNoise", "RKT70D2", 0, "0", "24", true},
        RmsCase{"D1NoNoise", "RKT70D1", 0, "0", "16", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrimaryMarkers, PeakToPeakAndRmsMarkersAddUp) {
    SdRun run("RKT70D1");
    run.primary(alternating(0x123400, 0), 0x8100, 0x8100);
    EXPECT_EQ(run.analyse().markers, markers(true, true, true));
    // Star1 for a spread of 0 alone does not bring the note.
    run.primary(alternating(0x123400, 1024), 0x8100, 0x8100);
    EXPECT_EQ(run.analyse().markers, markers(true, false, false));
}

// ---------------------------------------------------------------------------------------------
// Auxiliary figures: AuxLSB = AuxFS / divisor, microvolts to 1 decimal, never limited.

struct AuxCase {
    const char* name;
    const char* model;
    int referenceIndex;
    int modeIndex;
    std::int32_t maxCode;
    std::int32_t minCode;
    std::int32_t spread; // RMS = spread / 2 codes
    const char* ppUv;
    const char* ppBits;
    const char* rmsUv;
    const char* rmsBits;
};

void PrintTo(const AuxCase& c, std::ostream* os) {
    *os << c.name;
}

class AuxFigures : public testing::TestWithParam<AuxCase> {};

TEST_P(AuxFigures, MicrovoltsAndBits) {
    const auto& p = GetParam();
    SdRun run(p.model);
    run.in.vrefText = "3V";
    run.in.aux.referenceIndex = p.referenceIndex;
    run.in.aux.modeIndex = p.modeIndex;
    run.aux(alternating(0x7F00, p.spread), p.maxCode, p.minCode);
    const SdNoiseFigures f = run.analyse();

    EXPECT_EQ(f.aux.figures.ppNoiseUv, p.ppUv);
    EXPECT_EQ(f.aux.figures.ppNoiseBits, p.ppBits);
    EXPECT_EQ(f.aux.figures.rmsNoiseUv, p.rmsUv);
    EXPECT_EQ(f.aux.figures.rmsNoiseBits, p.rmsBits);
    EXPECT_EQ(f.markers, markers(false, false, false)) << "the auxiliary ADC marks nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AuxFigures,
    testing::Values(
        // AuxFS 2.5 V, AuxLSB 38.147 uV: 10 codes 381.47 uV, 16 - log2(10) = 12.678; RMS 2 codes
        // 76.29 uV, log2(65536 / 2) = 15.
        AuxCase{"D2InternalBipolar", "RKT70D2", 0, 0, 0x800A, 0x8000, 4, "381.5", "12.68", "76.3",
                "15"},
        AuxCase{"D2InternalUnipolar", "RKT70D2", 0, 1, 0x800A, 0x8000, 4, "190.7", "12.68", "38.1",
                "15"},
        // External 3 V, bipolar: AuxFS 6 V.
        AuxCase{"D2ExternalBipolar", "RKT70D2", 1, 0, 0x800A, 0x8000, 4, "915.5", "12.68", "183.1",
                "15"},
        // Half a code of RMS noise: 17 bits, above W and not held to it.
        AuxCase{"D2NotLimitedToW", "RKT70D2", 0, 0, 0x8001, 0x8000, 1, "38.1", "16", "19.1", "17"},
        AuxCase{"D2NoSpread", "RKT70D2", 0, 0, 0x8000, 0x8000, 4, "0", "16", "76.3", "15"},
        // Every sample equal: no finite resolution; W, as for a spread of 0.
        AuxCase{"D2NoNoise", "RKT70D2", 0, 0, 0x8000, 0x8000, 0, "0", "16", "0", "16"},
        // Divisor 2^24, W 24: 10 codes 1.49 uV, 24 - log2(10) = 20.678; log2(2^24 / 2) = 23.
        AuxCase{"F1InternalBipolar", "RKT70F1", 0, 0, 0x80000A, 0x800000, 4, "1.5", "20.68", "0.3",
                "23"},
        AuxCase{"F1NoSpread", "RKT70F1", 0, 0, 0x800000, 0x800000, 4, "0", "24", "0.3", "23"},
        AuxCase{"F1NoNoise", "RKT70F1", 0, 0, 0x800000, 0x800000, 0, "0", "24", "0", "24"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Texts copied from the settings

TEST(SettingTexts, ReferenceChannelAndRangeOfAChannelThatWasOn) {
    SdRun run("RKT70D2");
    run.in.vrefText = "2.048V ext";
    SdNoiseFigures f = run.analyse();
    EXPECT_EQ(f.primary.reference, "Int 1.25V");
    EXPECT_EQ(f.primary.inputChannel, "AIN1 - AIN2");
    EXPECT_EQ(f.primary.inputRange, "+/- 1.28V");
    EXPECT_EQ(f.aux.reference, "Int 1.25V");
    EXPECT_EQ(f.aux.inputChannel, "AIN3 - AGND");
    EXPECT_EQ(f.aux.inputRange, "+/- 1.25V");

    // Either external primary reference, and the auxiliary "External", show the text as typed.
    for (int index : {1, 2}) {
        run.in.primary.referenceIndex = index;
        run.in.aux.referenceIndex = 1;
        f = run.analyse();
        EXPECT_EQ(f.primary.reference, "Ext 2.048V ext") << index;
        EXPECT_EQ(f.aux.reference, "Ext 2.048V ext");
    }
}

TEST(SettingTexts, HexadecimalExtremes) {
    SdRun run("RKT70F1");
    run.primary(alternating(0x7FFFF0, 32), 0x800010, 0x7FFFF0);
    run.aux(alternating(0x9A, 2), 0xABCDEF, 0x9A);
    const SdNoiseFigures f = run.analyse();
    EXPECT_EQ(f.primary.figures.maxCode, "800010");
    EXPECT_EQ(f.primary.figures.minCode, "7FFFF0");
    EXPECT_EQ(f.aux.figures.maxCode, "ABCDEF");
    EXPECT_EQ(f.aux.figures.minCode, "9A");
    EXPECT_EQ(f.aux.figures.ppNoiseCodes, std::to_string(0xABCDEF - 0x9A));
}

struct PeripheralCase {
    bool on;
    int pinIndex;
    const char* dac;
    const char* iexc1;
    const char* iexc2;
};

void PrintTo(const PeripheralCase& c, std::ostream* os) {
    *os << (c.on ? "on" : "off") << "_pin_"
        << (c.pinIndex < 0 ? std::string("unchosen") : std::to_string(c.pinIndex));
}

class PeripheralTexts : public testing::TestWithParam<PeripheralCase> {};

TEST_P(PeripheralTexts, DacAndCurrentSources) {
    const auto& p = GetParam();
    SdRun run("RKT70D2");
    run.in.dacOn = p.on;
    run.in.dacDataText = "800";
    run.in.dacPinIndex = p.pinIndex;
    run.in.iexc1On = p.on;
    run.in.iexc1PinIndex = p.pinIndex;
    run.in.iexc2On = p.on;
    run.in.iexc2PinIndex = p.pinIndex;
    const SdNoiseFigures f = run.analyse();
    EXPECT_EQ(f.dacText, p.dac);
    EXPECT_EQ(f.iexc1Text, p.iexc1);
    EXPECT_EQ(f.iexc2Text, p.iexc2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeripheralTexts,
    testing::Values(
        PeripheralCase{true, 0, "Code 800 at pin12", "200uA at pin 3", "200uA at pin 4"},
        PeripheralCase{true, 1, "Code 800 at pin3", "200uA at pin 4", "200uA at pin 3"},
        // A pin list without a selection: the DAC at the list's first pin, which the
        // configuration message then chooses, and the sources at their second pin.
        PeripheralCase{true, -1, "Code 800 at pin12", "200uA at pin 4", "200uA at pin 3"},
        PeripheralCase{false, 0, "Disabled", "Disabled", "Disabled"},
        PeripheralCase{false, 1, "Disabled", "Disabled", "Disabled"}),
    PrintedCaseName());

// ---------------------------------------------------------------------------------------------
// Switched-off channels, runs without samples, spans without a finite figure

TEST(SwitchedOff, PrimaryOffShowsZerosAndLeavesTheMarkers) {
    SdRun run("RKT70D2");
    run.in.primary.on = false;
    // Codes that would mark both resolutions if they were read.
    run.primary(alternating(0x800000, 0), 0x800000, 0x800000);
    const SdNoiseFigures f = run.analyse();
    EXPECT_EQ(f.primary, SdChannelTexts::switchedOff());
    EXPECT_EQ(f.primary.reference, "0");
    EXPECT_EQ(f.primary.figures.ppNoiseBits, "0");
    EXPECT_FALSE(f.markers.has_value());
    EXPECT_EQ(f.aux.reference, "Int 1.25V");
    EXPECT_EQ(f.aux.figures.ppNoiseUv, "381.5");
}

TEST(SwitchedOff, AuxOffShowsZeros) {
    SdRun run("RKT70F1");
    run.in.aux.on = false;
    const SdNoiseFigures f = run.analyse();
    EXPECT_EQ(f.aux, SdChannelTexts::switchedOff());
    EXPECT_EQ(f.primary.figures.ppNoiseUv, "4.883");
    EXPECT_EQ(f.markers, markers(false, false, false));
}

struct EmptyRunCase {
    const char* name;
    std::int16_t sampleCount;
};

void PrintTo(const EmptyRunCase& c, std::ostream* os) {
    *os << c.name;
}

class RunWithoutCodes : public testing::TestWithParam<EmptyRunCase> {};

// The extremes at the values a run starts from: Min above Max. With passes made but no packet
// received, the arrays hold only earlier runs' codes.
TEST_P(RunWithoutCodes, FiguresEmptySettingsShown) {
    const auto& p = GetParam();
    SdRun run("RKT70D2");
    run.primary(alternating(0x800000, 0, p.sampleCount), 0, 0x1000000);
    run.aux(alternating(0x8000, 0, p.sampleCount), 0, 0x10000);
    const SdNoiseFigures f = run.analyse();

    EXPECT_EQ(f.primary.figures, SdFigureTexts{});
    EXPECT_EQ(f.aux.figures, SdFigureTexts{});
    EXPECT_EQ(f.markers, markers(false, false, false));
    EXPECT_EQ(f.primary.reference, "Int 1.25V");
    EXPECT_EQ(f.primary.inputRange, "+/- 1.28V");
    EXPECT_EQ(f.aux.inputChannel, "AIN3 - AGND");
}

INSTANTIATE_TEST_SUITE_P(Cases, RunWithoutCodes,
                         testing::Values(EmptyRunCase{"NoPass", 0},
                                         EmptyRunCase{"EveryPacketTimedOut", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunSampleRange, NoSampleCountButExtremesInOrderShowsNothing) {
    SdRun run("RKT70D2");
    run.primary({}, 0x800010, 0x7FFFF0);
    run.aux({}, 0x800A, 0x8000);
    const SdNoiseFigures f = run.analyse();
    EXPECT_EQ(f.primary.figures, SdFigureTexts{});
    EXPECT_EQ(f.aux.figures, SdFigureTexts{});
}

TEST(RunSampleRange, SampleCountBeyondTheArrayReadsWhatThereIs) {
    SdRun run("RKT70D2");
    const std::vector<std::int32_t> codes = alternating(0x800000, 6, 10);
    run.in.primary.codes.samples = codes;
    run.in.primary.codes.sampleCount = 2000;
    EXPECT_EQ(run.analyse().primary.figures.rmsNoiseUv, "0.458");
}

struct SpanCase {
    const char* vrefText;
    const char* primaryPpUv;
    const char* primaryRmsUv;
    const char* auxPpUv;
};

void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << "vref_";
    for (const char* t = c.vrefText; *t; ++t)
        *os << (*t == '-' ? std::string("minus") : std::string(1, *t));
}

class SpanWithoutFiniteFigure : public testing::TestWithParam<SpanCase> {};

// Bits do not depend on the span (the span cancels out of FS / noise), so they stay what the
// codes give: primary 32 codes 19, RMS 3 codes 22.42; auxiliary 10 codes 12.68, RMS 2 codes 15.
TEST_P(SpanWithoutFiniteFigure, BitsFromTheCodesMicrovoltsWithoutNanOrInf) {
    const auto& p = GetParam();
    SdRun run("RKT70D2");
    run.in.vrefText = p.vrefText;
    run.in.primary.referenceIndex = 1;
    run.in.aux.referenceIndex = 1;
    const SdNoiseFigures f = run.analyse();

    EXPECT_EQ(f.primary.figures.ppNoiseUv, p.primaryPpUv);
    EXPECT_EQ(f.primary.figures.rmsNoiseUv, p.primaryRmsUv);
    EXPECT_EQ(f.primary.figures.ppNoiseBits, "19");
    EXPECT_EQ(f.primary.figures.rmsNoiseBits, "22.42");
    EXPECT_EQ(f.aux.figures.ppNoiseUv, p.auxPpUv);
    EXPECT_EQ(f.aux.figures.ppNoiseBits, "12.68");
    EXPECT_EQ(f.aux.figures.rmsNoiseBits, "15");
    EXPECT_EQ(f.markers, markers(false, false, false));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpanWithoutFiniteFigure,
    testing::Values(SpanCase{"0V", "0", "0", "0"}, SpanCase{"none", "0", "0", "0"},
                    // A reference beyond any double: infinite volts, so the fields stay empty.
                    SpanCase{"1e400", "", "", ""},
                    // A negative reference gives negative volts, as the range list shows.
                    SpanCase{"-2.5V", "-9.766", "-0.916", "-762.9"}),
    PrintedCaseName());

TEST(DecimalSeparator, AppliesToEveryFractionalField) {
    SdRun run("RKT70D2");
    const SdNoiseFigures f = run.analyse(',');
    EXPECT_EQ(f.primary.figures.ppNoiseUv, "4,883");
    EXPECT_EQ(f.primary.figures.rmsNoiseUv, "0,458");
    EXPECT_EQ(f.primary.figures.rmsNoiseBits, "22,42");
    EXPECT_EQ(f.aux.figures.ppNoiseUv, "381,5");
    EXPECT_EQ(f.aux.figures.ppNoiseBits, "12,68");
    EXPECT_EQ(f.aux.figures.rmsNoiseUv, "76,3");
}

} // namespace
