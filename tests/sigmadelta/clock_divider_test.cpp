/*
 * Checks cdBitsClick, which turns a chosen list item and the divider now in force into a two-byte
 * command plus the serial settings to send it with and those to use afterwards. The old divider
 * decides the first settings, the new one the second. An index outside the list yields no click at
 * all.
 */
#include "sigmadelta/core/SdClockDivider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SdClockDivider, EveryItem) {
    struct Case {
        int index;
        const char* item;
        int cd;
        std::vector<std::uint8_t> command;
        const char* pllcon;
        const char* after;
    };
    // List order is not divider order: index 1 means divider 3, index 3 means divider 1. The
    // second command byte is 0x30 plus the divider, so 3 gives 0x33.
    const Case cases[] = {
        {0, "0", 0, {0x44, 0x30}, "00", "57600,N,8,1"},
        {1, "3", 3, {0x44, 0x33}, "03", "9600,N,8,1"},
        {2, "2 ", 2, {0x44, 0x32}, "02", "57600,N,8,1"},
        {3, "1", 1, {0x44, 0x31}, "01", "57600,N,8,1"},
    };
    for (const Case& c : cases) {
        // Compared as whole strings, so the trailing blank of "2 " counts.
        EXPECT_EQ(std::string(kCdBitsItems[std::size_t(c.index)]), c.item);
        const auto click = cdBitsClick(c.index, 0);
        ASSERT_TRUE(click) << c.index;
        EXPECT_EQ(click->clockDivider, c.cd) << c.index;
        EXPECT_EQ(std::vector<std::uint8_t>(click->command.begin(), click->command.end()),
                  c.command)
            << c.index;
        EXPECT_EQ(click->pllcon, c.pllcon) << c.index;
        EXPECT_EQ(click->settingsAfterwards, c.after) << c.index;
    }
}

TEST(SdClockDivider, CommandGoesOutAtTheOldSpeed) {
    // From CD 0 to 3: sent at 57600 baud, the runs then use 9600 baud.
    const auto toSlow = cdBitsClick(1, 0);
    ASSERT_TRUE(toSlow);
    EXPECT_EQ(toSlow->sendSettings, "57600,N,8,1");
    EXPECT_EQ(toSlow->settingsAfterwards, "9600,N,8,1");

    // Back to CD 0: sent at 9600 baud, the runs return to 57600 baud.
    const auto toFast = cdBitsClick(0, toSlow->clockDivider);
    ASSERT_TRUE(toFast);
    EXPECT_EQ(toFast->sendSettings, "9600,N,8,1");
    EXPECT_EQ(toFast->settingsAfterwards, "57600,N,8,1");

    // Choosing the same divider again sends the command again.
    const auto again = cdBitsClick(1, 3);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->command[1], 0x33);
    EXPECT_EQ(again->sendSettings, "9600,N,8,1");

    // Of the four dividers only 3 lowers the baud rate, so a command sent from 1 or 2 still goes
    // out at 57600.
    for (int old : {1, 2}) {
        const auto click = cdBitsClick(2, old);
        ASSERT_TRUE(click);
        EXPECT_EQ(click->sendSettings, "57600,N,8,1") << old;
    }
}

// The valid indexes are 0 to 3, so these two lie just outside either end.
TEST(SdClockDivider, NoItemSelected) {
    EXPECT_FALSE(cdBitsClick(-1, 0));
    EXPECT_FALSE(cdBitsClick(4, 0));
}

} // namespace
