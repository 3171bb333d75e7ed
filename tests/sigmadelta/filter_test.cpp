/*
 * Checks the helpers around the hex filter word: the update rate shown for it, its correction
 * after typing, and the notch setting that goes with a list entry. The expected rates equal 4096
 * divided by the word, and by 3 more unless chopping is disabled.
 */
#include "sigmadelta/core/SdFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(SdFilter, UpdateRate) {
    struct Case {
        const char* sf;
        bool chopDisabled;
        const char* rate;
    };
    // 0x45 is 69, so 4096 / 69 = 59.36 with chopping disabled and a third of that, 19.79,
    // otherwise. The texts carry up to 15 significant digits.
    const Case cases[] = {
        {"0D", false, "105.025641025641"},
        {"0D", true, "315.076923076923"},
        {"45", false, "19.7874396135266"},
        {"45", true, "59.3623188405797"},
        {"FF", false, "5.35424836601307"},
        {"FF", true, "16.0627450980392"},
        // The word is read as hex from its leading digits.
        {"ff", false, "5.35424836601307"},
        {"40zz", true, "64"},
        {"80", false, "10.6666666666667"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updateRateText(c.sf, c.chopDisabled), c.rate)
            << "SF \"" << c.sf << "\", chop disabled " << c.chopDisabled;
}

TEST(SdFilter, UpdateRateOfAZeroWordIsEmpty) {
    // "G5" has no leading hex digit and reads as zero, which would be a division by zero; the
    // result is an empty text instead.
    for (const char* sf : {"0", "", "G5", "00"}) {
        EXPECT_EQ(updateRateText(sf, false), "") << '"' << sf << '"';
        EXPECT_EQ(updateRateText(sf, true), "") << '"' << sf << '"';
    }
}

TEST(SdFilter, UpdateRateSeparator) {
    EXPECT_EQ(updateRateText("45", false, ','), "19,7874396135266");
}

TEST(SdFilter, CorrectionOnLeavingTheBox) {
    struct Case {
        const char* typed;
        const char* corrected;
    };
    // A word raised to the lower bound reads "0D", but a typed 0D is in range and is rewritten
    // without its leading zero as "D".
    const Case cases[] = {
        {"8", "0D"},  {"1A0", "0D"}, // above FF becomes 0, then the lower bound
        {"ff", "FF"}, {"C", "0D"},   {"0c", "0D"},  {"D", "D"},    {"0D", "D"},  {"00E", "E"},
        {"", "0D"},   {"xyz", "0D"}, {"100", "0D"}, {"4 5", "45"}, {"45", "45"}, {"FF", "FF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(correctedFilterWord(c.typed), c.corrected) << '"' << c.typed << '"';
}

TEST(SdFilter, NotchFollowsTheChosenEntry) {
    EXPECT_FALSE(notchEnabledForFilterEntry(0)); // "0D"
    EXPECT_TRUE(notchEnabledForFilterEntry(1));  // "45"
    EXPECT_TRUE(notchEnabledForFilterEntry(2));  // "FF"
}

} // namespace
