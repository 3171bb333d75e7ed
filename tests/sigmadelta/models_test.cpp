#include "base/core/Catalogue.h"
#include "sigmadelta/core/SdModels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

const Items kFxxChannels = {"AIN1-AINCOM", "AIN2-AINCOM",  "AIN3-AINCOM", "AIN4-AINCOM",
                            "AIN5-AINCOM", "AIN6-AINCOM",  "AIN7-AINCOM", "AIN8-AINCOM",
                            "AIN9-AINCOM", "AIN10-AINCOM", "AIN1-AIN2",   "AIN3-AIN4",
                            "AIN5-AIN6",   "AIN7-AIN8",    "AIN9-AIN10",  "AINCOM-AINCOM"};
const Items kF1AuxChannels = {"AIN1-AINCOM", "AIN2-AINCOM",  "AIN3-AINCOM", "AIN4-AINCOM",
                              "AIN5-AINCOM", "AIN6-AINCOM",  "AIN7-AINCOM", "AIN8-AINCOM",
                              "AIN9-AINCOM", "AIN10-AINCOM", "AIN1-AIN2",   "AIN3-AIN4",
                              "AIN5-AIN6",   "AIN7-AIN8",    "Temp Sens",   "AINCOM-AINCOM"};
const Items kFxxDacPins = {"14", "13"};

// Everything a model's facts hold, restated from the chips and the window's
// set-up rather than read from the table.
struct ModelFacts {
    const char* name;
    bool fFamily;
    // Widths: N, W, AuxLSB divisor, width of the stored primary codes.
    int n, w;
    double divisor;
    int primaryCodeBits;
    SdAuxChartRule auxRule;
    std::int32_t auxStartMin;
    // The start-up selections that differ between models.
    int primaryChannel, auxChannel, dacPin;
    Items primaryItems, auxItems, dacPinItems; // empty: the design's list
    bool aux, dac, pwm;
    int clockDivider;
};

const ModelFacts kFacts[] = {
    {"RKT70D1",
     false,
     16,
     16,
     65536.0,
     16,
     SdAuxChartRule::Extremes,
     0x10000,
     2,
     2,
     1,
     {},
     {},
     {},
     true,
     true,
     false,
     0},
    {"RKT70D2",
     false,
     24,
     16,
     65536.0,
     24,
     SdAuxChartRule::Extremes,
     0x10000,
     2,
     2,
     1,
     {},
     {},
     {},
     true,
     true,
     false,
     0},
    {"RKT70E1",
     false,
     24,
     16,
     65536.0,
     24,
     SdAuxChartRule::Extremes,
     0x10000,
     2,
     2,
     1,
     {},
     {},
     {},
     true,
     true,
     true,
     0},
    {"RKT70E2",
     false,
     16,
     16,
     65536.0,
     16,
     SdAuxChartRule::Extremes,
     0x10000,
     2,
     2,
     1,
     {},
     {},
     {},
     true,
     true,
     true,
     0},
    {"RKT70F1", true, 24, 24, 16777216.0, 24, SdAuxChartRule::Steps, 0x1000000, 15, 15, 0,
     kFxxChannels, kF1AuxChannels, kFxxDacPins, true, true, true, 3},
    {"RKT70F2",
     true,
     24,
     16,
     65536.0,
     24,
     SdAuxChartRule::Extremes,
     0x10000,
     15,
     2,
     0,
     kFxxChannels,
     {},
     kFxxDacPins,
     false,
     false,
     true,
     3},
    // A 16-bit converter whose codes come as three bytes; the design's DAC pins.
    {"RKT70F3",
     true,
     16,
     16,
     65536.0,
     24,
     SdAuxChartRule::Extremes,
     0x10000,
     15,
     2,
     1,
     kFxxChannels,
     {},
     {},
     false,
     false,
     true,
     3},
};

// The start-up every model shares: primary on, bipolar, REFIN +/-, the widest
// range; auxiliary off, bipolar, internal; SF 45, buffered, chop and notch
// boxes clear; current sources and DAC off; the registers' design texts.
SdSettings commonStartup(int primaryChannel, int auxChannel, int dacPin) {
    SdSettings s;
    s.primaryOn = true;
    s.primaryMode = 0;
    s.primaryReference = 1;
    s.primaryChannel = primaryChannel;
    s.primaryRange = 7;
    s.auxOn = false;
    s.auxMode = 0;
    s.auxReference = 0;
    s.auxChannel = auxChannel;
    s.chopDisabled = false;
    s.notchEnabled = false;
    s.bufferConfig = 0;
    s.sf = "45";
    s.iexc1On = false;
    s.iexc2On = false;
    s.iexc1Pin = 0;
    s.iexc2Pin = 1;
    s.dacOn = false;
    s.dacRange = 0;
    s.dacPin = dacPin;
    s.dacData = "0";
    s.digital = {.tcon = "00",
                 .tmod = "00",
                 .t0 = "0000",
                 .t1 = "0000",
                 .timecon = "00",
                 .pwmcon = "00",
                 .pwm0h = "00",
                 .pwm0l = "00",
                 .pwm1h = "00",
                 .pwm1l = "00",
                 .p0 = "FF",
                 .p1_0 = "1",
                 .p1_1 = "1",
                 .p2 = "FF",
                 .p3 = "FF"};
    return s;
}

void expectFacts(const SdModel& m, const ModelFacts& f) {
    EXPECT_EQ(m.fFamily, f.fFamily);
    EXPECT_EQ(m.widths.primaryBits, f.n);
    EXPECT_EQ(m.widths.auxBits, f.w);
    EXPECT_EQ(m.widths.auxLsbDivisor, f.divisor);
    EXPECT_EQ(m.widths.primaryCodeBits, f.primaryCodeBits);
    EXPECT_EQ(m.auxChartRule, f.auxRule);
    EXPECT_EQ(m.auxStartMin, f.auxStartMin);
    EXPECT_EQ(m.startup, commonStartup(f.primaryChannel, f.auxChannel, f.dacPin));
    EXPECT_EQ(sdStartupSettings(f.name), m.startup);
    EXPECT_EQ(m.primaryChannelItems, f.primaryItems);
    EXPECT_EQ(m.auxChannelItems, f.auxItems);
    EXPECT_EQ(m.dacPinItems, f.dacPinItems);
    EXPECT_EQ(m.hasAuxAdc, f.aux);
    EXPECT_EQ(m.hasDac, f.dac);
    EXPECT_EQ(m.hasPwm, f.pwm);
    EXPECT_EQ(m.startClockDivider, f.clockDivider);
}

TEST(SdModels, EveryModelsFacts) {
    for (const ModelFacts& f : kFacts) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(isSdModel(f.name));
        const SdModel& m = sdModel(f.name);
        EXPECT_EQ(m.name, f.name);
        expectFacts(m, f);
    }
}

// The table has one row for each sigma-delta entry of the catalogue, in its
// order, and takes the F-family flag from it: a model added to the catalogue
// without its facts shows here.
TEST(SdModels, OneRowPerCatalogueEntry) {
    std::vector<std::string> catalogue;
    for (const Catalogue::ModelEntry& e : Catalogue::entries()) {
        if (e.kind != Catalogue::ConverterKind::SigmaDelta)
            continue;
        catalogue.push_back(e.name);
        EXPECT_EQ(sdModel(e.name).fFamily, e.fFamily) << e.name;
    }
    std::vector<std::string> table;
    for (const SdModel& m : sdModels())
        table.push_back(std::string(m.name));
    EXPECT_EQ(table, catalogue);
}

// Names are compared exactly; any other name gets the facts of a 24-bit
// primary and 16-bit auxiliary converter with the design's controls.
TEST(SdModels, OtherNamesGetTheDesignFacts) {
    const ModelFacts design{"",      false, 24,   16, 65536.0, 24, SdAuxChartRule::Extremes,
                            0x10000, 2,     2,    1,  {},      {}, {},
                            true,    true,  true, 0};
    for (const char* name : {"rkt70f1", "RKT70F1 ", "RKT70F", "RKT70A1", ""}) {
        SCOPED_TRACE(std::string("\"") + name + '"');
        EXPECT_FALSE(isSdModel(name));
        const SdModel& m = sdModel(name);
        EXPECT_TRUE(m.name.empty());
        expectFacts(m, design);
    }
}

} // namespace
