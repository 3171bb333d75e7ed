/*
 * Pins down the per-model table of the SAR window: channel and clock lists, start selections,
 * register texts and the groups that are switched off. Each test asks sarModelSetup for a model by
 * name and compares the result with values written out here. The clock items are also run through
 * convTimeDivider, because the timing is computed from their text. Names that are not an exact
 * match must fall back to one common default setup.
 */
#include "sar/core/SarModels.h"
#include "sar/core/SarTiming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The list shared by five of the models and by the fallback for unknown names.
const std::vector<std::string> designChannels{"ADC0", "ADC1", "ADC2", "ADC3",        "ADC4",
                                              "ADC5", "ADC6", "ADC7", "TEMP SENSOR", "DAC0",
                                              "DAC1", "AGND", "VREF"};

TEST(SarModels, ChannelLists) {
    const std::vector<std::string> a1{"ADC0", "ADC1", "ADC2", "ADC3", "ADC4",
                                      "ADC5", "ADC6", "ADC7", "TEMP"};
    // The two placeholder entries keep TEMP at position 8, where the other lists have their
    // temperature entry, so a position means the same channel on every model.
    const std::vector<std::string> a2{"ADC0", "ADC1", "ADC2", "ADC3", "ADC4", "ADC5", " -- ",
                                      " -- ", "TEMP", "DAC0", "DAC1", "AGND", "VREF"};
    EXPECT_EQ(sarModelSetup("RKT70A1").adcChanItems, a1);
    EXPECT_EQ(sarModelSetup("RKT70A2").adcChanItems, a2);
    for (const char* model : {"RKT70B1", "RKT70B2", "RKT70C1", "RKT70C2", "RKT70C3"})
        EXPECT_EQ(sarModelSetup(model).adcChanItems, designChannels) << model;
}

TEST(SarModels, ClockListsAndRegisters) {
    struct Case {
        const char* model;
        std::array<std::string, 4> items;
        int start;
        const char* mclk;
        const char* rcap2l;
        bool pwmOff, p0p2Off, dacOff;
    };
    // Trailing spaces in the items count: they pad a one-digit divider to the fixed width. Note
    // that the lists are not in rising order on every model; RKT70A2 begins with divider 8 and has
    // 4 at position 1.
    const Case cases[] = {
        {"RKT70A1",
         {"Mclk /1 ", "Mclk /2 ", "Mclk /4 ", "Mclk /8 "},
         2,
         "11.0592",
         "FA",
         true,
         false,
         false},
        {"RKT70A2",
         {"16.77/8 ", "16.77/4 ", "16.77/16", "16.77/32"},
         1,
         "16.777",
         "F7",
         true,
         true,
         false},
        {"RKT70B1",
         {"Mclk /16", "Mclk /2 ", "Mclk /4 ", "Mclk /8 "},
         2,
         "11.0592",
         "FA",
         false,
         false,
         false},
        {"RKT70B2",
         {"16.77/16", "16.77/2 ", "16.77/4 ", "16.77/8 "},
         2,
         "16.777",
         "F7",
         false,
         false,
         false},
        {"RKT70C1",
         {"Mclk /2 ", "Mclk /4 ", "Mclk /8 ", "Mclk /32"},
         1,
         "11.0592",
         "EE",
         false,
         false,
         false},
        {"RKT70C2",
         {"16.77/2 ", "16.77/4 ", "16.77/8 ", "16.77/32"},
         1,
         "16.777",
         "F7",
         false,
         false,
         false},
        {"RKT70C3",
         {"16.77/2 ", "16.77/4 ", "16.77/8 ", "16.77/32"},
         1,
         "16.777",
         "F7",
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const SarModelSetup& m = sarModelSetup(c.model);
        EXPECT_EQ(m.convTimeItems, c.items);
        EXPECT_EQ(m.convTimeStart, c.start);
        EXPECT_EQ(m.masterClock, c.mclk);
        EXPECT_EQ(m.rcap2l, c.rcap2l);
        EXPECT_EQ(m.pwmDisabled, c.pwmOff);
        EXPECT_EQ(m.p0p2Disabled, c.p0p2Off);
        EXPECT_EQ(m.dacDisabled, c.dacOff);
        // The divider must stand in characters 7 and 8 of every item, and the
        // start selection is the item with divider 4 on every model.
        for (const std::string& item : m.convTimeItems)
            EXPECT_EQ(item.size(), 8u) << '"' << item << '"';
        // For "Mclk /4 " characters 7 and 8 are "4" and a space, which must read as 4; "Mclk /16"
        // would give 16. The at() call throws if the start position lies outside the four items.
        EXPECT_EQ(convTimeDivider(m.convTimeItems.at(m.convTimeStart)), 4);
    }
}

TEST(SarModels, OnlyTheA2LocksDacSwitchesByChannel) {
    for (std::string_view model : sarModelNames()) {
        const SarModelSetup& m = sarModelSetup(model);
        const bool a2 = model == "RKT70A2";
        // -1 means that no channel locks the DAC. On the RKT70A2 positions 6 and 7, the
        // placeholders in its channel list, lock DAC0 and DAC1.
        EXPECT_EQ(m.dac0LockChannel, a2 ? 6 : -1) << model;
        EXPECT_EQ(m.dac1LockChannel, a2 ? 7 : -1) << model;
        EXPECT_EQ(m.adcControlHasReference, model != "RKT70A1") << model;
    }
}

TEST(SarModels, NamesAreComparedExactly) {
    for (const char* name :
         {"RKT70A1", "RKT70A2", "RKT70B1", "RKT70B2", "RKT70C1", "RKT70C2", "RKT70C3"})
        EXPECT_TRUE(isSarModel(name)) << name;
    // Not a SAR model, or not spelled exactly: the window's design defaults.
    for (const char* name : {"rkt70a1", "RKT70A1 ", "RKT70A", "RKT70F1", ""}) {
        SCOPED_TRACE(std::string("\"") + name + '"');
        EXPECT_FALSE(isSarModel(name));
        const SarModelSetup& m = sarModelSetup(name);
        EXPECT_EQ(m.adcChanItems, designChannels);
        // The fallback equals the RKT70B1 lists, with the start at position 2, which is again
        // divider 4.
        EXPECT_EQ(m.convTimeItems,
                  (std::array<std::string, 4>{"Mclk /16", "Mclk /2 ", "Mclk /4 ", "Mclk /8 "}));
        EXPECT_EQ(m.convTimeStart, 2);
        EXPECT_EQ(m.masterClock, "11.0592");
        EXPECT_EQ(m.rcap2l, "FA");
        EXPECT_FALSE(m.pwmDisabled || m.p0p2Disabled || m.dacDisabled);
    }
}

} // namespace
