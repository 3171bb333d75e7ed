/*
 * Checks the text that tells how a run ended, comparing it whole, so a changed number, plural or
 * line break fails the test. Two helpers build the tallies by hand, without playing a session. A
 * table pairs each tally with a baud rate and the expected text, and one loop runs through it,
 * completing the rows that share a long hint.
 */
#include "sigmadelta/core/SdRunTally.h"

#include <gtest/gtest.h>

namespace {

// Nothing checks the counts against each other, so a new row must add up by itself: received,
// timedOut, refused and junk together make passes, as in 34 + 1 + 2 + 3 = 40. The flags for an
// early end stay as SdRunTally sets them; ended() raises one.
SdRunTally tally(long long asked, long long passes, long long received, long long timedOut,
                 long long refused, long long junk = 0) {
    SdRunTally t;
    t.asked = asked;
    t.passes = passes;
    t.received = received;
    t.timedOut = timedOut;
    t.refused = refused;
    t.junk = junk;
    return t;
}

// Raises one flag only: silent when true, noPacket when false. The tally is a copy, so the call
// can wrap tally() within a table row.
SdRunTally ended(SdRunTally t, bool silent) {
    (silent ? t.silent : t.noPacket) = true;
    return t;
}

TEST(SdRunEndText, SaysHowManyOfHowManyCameAndWhy) {
    struct Case {
        SdRunTally tally;
        int baud;
        // Empty means that no message is expected; a newline at the end asks the loop to append
        // atCd3.
        const char* text;
    };
    const char* const atCd3 = "No packet came at 57600 baud: the board may run at the other clock "
                              "divider (CD 3, 9600 baud); choose it in the clock-divider box.";
    const Case cases[] = {
        {tally(2000, 2000, 2000, 0, 0), 57600, ""},
        {tally(0, 0, 0, 0, 0), 57600, ""},
        {tally(2000, 2000, 1997, 3, 0), 57600,
         "Only 1997 of 2000 samples came and were analysed: 3 of 2000 packets did not come "
         "within 1 s and were skipped."},
        {tally(40, 40, 28, 0, 12), 57600,
         "Only 28 of 40 samples came and were analysed: 12 of 40 packets held characters that "
         "are no hex digits and were skipped."},
        {tally(40, 40, 34, 1, 2, 3), 57600,
         "Only 34 of 40 samples came and were analysed: 1 of 40 packets did not come within 1 s "
         "and was skipped; 2 of 40 packets held characters that are no hex digits and were "
         "skipped; 3 of 40 packets were lost in characters that make no packet."},
        {tally(40, 40, 39, 0, 0, 1), 57600,
         "Only 39 of 40 samples came and were analysed: 1 of 40 packets was lost in characters "
         "that make no packet."},
        // Stop after 500 passes: the count is of the passes made.
        {tally(2000, 500, 499, 1, 0), 57600,
         "Only 499 of 500 samples came and were analysed: 1 of 500 packets did not come within "
         "1 s and was skipped."},
        // Silence: of the samples asked for, whatever else was skipped before.
        {ended(tally(2000, 14, 12, 2, 0), true), 57600,
         "The board sent nothing for 2 s. The acquisition stopped after 12 of 2000 samples."},
        {ended(tally(2000, 40, 5, 3, 1, 31), false), 57600,
         "The board sent no packet for 2 s. The acquisition stopped after 5 of 2000 samples."},
        // No packet at all: the board may be at the other divider's speed.
        {ended(tally(2000, 2, 0, 2, 0), true), 57600,
         "The board sent nothing for 2 s. The acquisition stopped after 0 of 2000 samples.\n"},
        {ended(tally(2000, 2, 0, 2, 0), true), 9600,
         "The board sent nothing for 2 s. The acquisition stopped after 0 of 2000 samples.\nNo "
         "packet came at 9600 baud: the board may run at another clock divider (CD 0, 1 or 2, "
         "57600 baud); choose it in the clock-divider box."},
        {tally(3, 3, 0, 3, 0), 57600,
         "None of the 3 samples came: 3 of 3 packets did not come within 1 s and were skipped.\n"},
    };
    for (const Case& c : cases) {
        std::string expected = c.text;
        // The empty check must come first, as back() on an empty string is undefined. The newline
        // stays in the expected text, before the hint. The 9600 baud row has its newline in the
        // middle and is compared as written.
        if (!expected.empty() && expected.back() == '\n')
            expected += atCd3;
        EXPECT_EQ(sdRunEndText(c.tally, c.baud), expected);
    }
}

} // namespace
