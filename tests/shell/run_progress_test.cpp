#include "shell/core/RunProgress.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct ProgressCase {
    long long done;
    long long total;
    double rate; // samples a second; 0: not measured yet
    const char* text;
};

// After k of N samples: the count, and with a measured rate the time the rest takes, rounded up.
const ProgressCase kProgress[] = {
    {0, 2000, 0.0, "0 / 2000"},
    {120, 2000, 0.0, "120 / 2000"},
    {120, 2000, 5.35, "120 / 2000, 5 min 52 s left"}, // 1880 / 5.35 = 351.4 s
    {1999, 2000, 10.0, "1999 / 2000, 1 s left"},      // a tenth of a second still shows
    {1990, 2000, 1.0, "1990 / 2000, 10 s left"},
    {1940, 2000, 1.0, "1940 / 2000, 1 min 00 s left"},
    {0, 10000, 2.0, "0 / 10000, 1 h 24 min left"}, // 5000 s = 83.3 min
    {2000, 2000, 10.0, "2000 / 2000"},             // finished: nothing left to say
    {2500, 2000, 10.0, "2000 / 2000"},             // held to the total
    {-1, 2000, 10.0, "0 / 2000, 3 min 20 s left"},
    {5, 2000, std::numeric_limits<double>::infinity(), "5 / 2000"},
    {5, 2000, -3.0, "5 / 2000"},
};

TEST(RunProgress, TextAfterKOfNSamples) {
    for (const ProgressCase& c : kProgress)
        EXPECT_EQ(runProgressText(c.done, c.total, c.rate), c.text)
            << c.done << " of " << c.total << " at " << c.rate;
    EXPECT_EQ(runProgressText(37, 1000), "37 / 1000");
}

TEST(RunProgress, DurationsRoundUpAtEachUnitsEdge) {
    EXPECT_EQ(durationText(0.0), "0 s");
    EXPECT_EQ(durationText(0.001), "1 s");
    EXPECT_EQ(durationText(59.0), "59 s");
    EXPECT_EQ(durationText(59.2), "1 min 00 s");
    EXPECT_EQ(durationText(3599.0), "59 min 59 s");
    EXPECT_EQ(durationText(3599.5), "1 h 00 min");
    EXPECT_EQ(durationText(3601.0), "1 h 01 min");
    EXPECT_EQ(durationText(std::numeric_limits<double>::quiet_NaN()), "0 s");
}

TEST(RunProgress, RateCountsFromTheFirstSampleOfEachRun) {
    RunRate rate;
    // The first sample comes after the configuration pause: that wait is no part of the rate.
    EXPECT_EQ(rate.note(1, 10.0), 0.0);
    EXPECT_EQ(rate.note(11, 12.0), 5.0);
    EXPECT_EQ(rate.note(21, 14.0), 5.0);
    // A new run (as few samples as the last note, or fewer) measures afresh.
    EXPECT_EQ(rate.note(1, 100.0), 0.0);
    EXPECT_EQ(rate.note(3, 101.0), 2.0);
    EXPECT_EQ(rate.note(3, 200.0), 0.0);
    EXPECT_EQ(rate.note(4, 200.0), 0.0); // no time has passed
    EXPECT_EQ(rate.note(5, 202.0), 1.0);
}

} // namespace
