/*
 * Compares the sentence shown at the end of a run with the run's tally, one row per kind of
 * ending. In each row the received and skipped counts add up to the passes made, as 499 + 1 + 0 =
 * 500, and a new row should keep to that.
 */
#include "sigmadelta/core/SdRunTally.h"

#include <gtest/gtest.h>

namespace {

TEST(SdRunEndText, SaysHowManyOfHowManyCameAndWhy) {
    struct Case {
        // Filled by position: samples asked for, passes made, samples received, late packets,
        // packets without hex digits, board silent.
        SdRunTally tally;
        const char* text;
    };
    const Case cases[] = {
        {{2000, 2000, 2000, 0, 0, false}, ""},
        {{2000, 2000, 1997, 3, 0, false},
         "3 of 2000 packets did not come within 1 s and were skipped."},
        {{40, 40, 28, 0, 12, false},
         "12 of 40 packets held characters that are no hex digits and were skipped."},
        {{40, 40, 35, 3, 2, false},
         "3 of 40 packets did not come within 1 s and 2 held characters that are no hex digits; "
         "they were skipped."},
        // Stop after 500 passes: the count is of the passes made.
        {{2000, 500, 499, 1, 0, false},
         "1 of 500 packets did not come within 1 s and were skipped."},
        // Silence: of the samples asked for, whatever else was skipped before.
        {{2000, 14, 12, 2, 0, true},
         "The board sent nothing for 2 s. The acquisition stopped after 12 of 2000 samples."},
        {{2000, 9, 5, 3, 1, true},
         "The board sent nothing for 2 s. The acquisition stopped after 5 of 2000 samples."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdRunEndText(c.tally), c.text);
}

} // namespace
