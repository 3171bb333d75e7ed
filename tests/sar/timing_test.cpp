/*
 * Checks how a clock text and a conversion-time item become the two figures that are shown.
 * convTimeDivider reads the divider out of the item text; sarTimingTexts combines it with the
 * clock and the acq count into a time text, and derives the frequency text from that. Later tests
 * take clock and items from the model setups, so a changed item list or start index there shows up
 * here.
 */
#include "sar/core/SarModels.h"
#include "sar/core/SarTiming.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Characters count from 1: in "Mclk /16" the seventh and eighth are "16", right after the slash.
// In "Mclk /2 " they are "2 ", and the trailing space must not disturb the number.
TEST(SarTiming, DividerComesFromCharactersSevenAndEight) {
    struct Case {
        const char* item;
        int divider;
    };
    const Case cases[] = {
        {"Mclk /16", 16}, {"Mclk /2 ", 2}, {"Mclk /1 ", 1},
        {"16.77/32", 32}, {"16.77/4 ", 4}, {"16.77/8 ", 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convTimeDivider(c.item), c.divider) << '"' << c.item << '"';
}

// The time is (17 + acq) / mclk * divider, rounded to three decimals without trailing zeros: 17 /
// 11.0592 * 32 = 49.1898... gives "49.19". The frequency is 1000 divided by the rounded time: 1000
// / 6.149 = 162.628..., where the unrounded 6.14873... would give 162.635...
TEST(SarTiming, WorkedValues) {
    struct Case {
        const char* mclk;
        const char* item;
        int acq;
        const char* time;
        const char* freq;
    };
    const Case cases[] = {
        {"11.0592", "Mclk /4 ", 0, "6.149", "162.628069604814"},
        {"11.0592", "Mclk /16", 0, "24.595", "40.6586704614759"},
        {"11.0592", "Mclk /32", 0, "49.19", "20.329335230738"},
        {"11.0592", "Mclk /1 ", 3, "1.808", "553.097345132743"},
        {"16.777", "16.77/4 ", 0, "4.053", "246.730816679003"},
        {"16.777", "16.77/2 ", 0, "2.027", "493.339911198816"},
        {"16.777", "16.77/32", 3, "38.147", "26.2143812095315"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mclk) + " MHz, \"" + c.item + "\", acq " +
                     std::to_string(c.acq));
        const SarTimingTexts t = sarTimingTexts(c.mclk, c.item, c.acq);
        EXPECT_EQ(t.conversionTime, c.time);
        EXPECT_EQ(t.samplingFrequency, c.freq);
    }
}

TEST(SarTiming, FrequencyFollowsTheShownTimeWithTheCallersSeparator) {
    // The shown time must read back with the same separator, or the
    // frequency would come from 49 instead of 49.19.
    const SarTimingTexts t = sarTimingTexts("11.0592", "Mclk /32", 0, ',');
    EXPECT_EQ(t.conversionTime, "49,19");
    EXPECT_EQ(t.samplingFrequency, "20,329335230738");
}

TEST(SarTiming, StartValuesOfEveryModel) {
    struct Case {
        const char* model;
        const char* time;
        const char* freq;
    };
    const Case cases[] = {
        {"RKT70A1", "6.149", "162.628069604814"}, {"RKT70B1", "6.149", "162.628069604814"},
        {"RKT70C1", "6.149", "162.628069604814"}, {"RKT70A2", "4.053", "246.730816679003"},
        {"RKT70B2", "4.053", "246.730816679003"}, {"RKT70C2", "4.053", "246.730816679003"},
        {"RKT70C3", "4.053", "246.730816679003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const SarModelSetup& m = sarModelSetup(c.model);
        // The expected figures need a start item with divider 4 on each model: 68 / 11.0592 gives
        // 6.149 and 68 / 16.777 gives 4.053.
        const SarTimingTexts t =
            sarTimingTexts(m.masterClock, m.convTimeItems.at(m.convTimeStart), 0);
        EXPECT_EQ(t.conversionTime, c.time);
        EXPECT_EQ(t.samplingFrequency, c.freq);
    }
}

TEST(SarTiming, FollowsTheItemTextNotItsPosition) {
    // On RKT70A2 position 0 is divider 8 and position 2 divider 16.
    const SarModelSetup& a2 = sarModelSetup("RKT70A2");
    EXPECT_EQ(convTimeDivider(a2.convTimeItems[0]), 8);
    EXPECT_EQ(convTimeDivider(a2.convTimeItems[2]), 16);
    // 17 / 16.777 * 8 = 8.10633... and * 16 = 16.21267...
    EXPECT_EQ(sarTimingTexts(a2.masterClock, a2.convTimeItems[0], 0).conversionTime, "8.106");
    EXPECT_EQ(sarTimingTexts(a2.masterClock, a2.convTimeItems[2], 0).conversionTime, "16.213");
}

} // namespace
