#include "evaluation/core/NumSamplesText.h"

#include <gtest/gtest.h>

namespace {

TEST(NumSamplesText, LeavingTheBox) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"20000", "10000"},
        {"10000", "10000"},
        {"10000.5", "10000"},
        {"1e5", "10000"},
        {"0", "1"},
        {"", "1"},
        {"abc", "1"},
        {"-0", "1"},
        {"0042", "42"},
        {"12abc", "12"},
        {"1e3", "1000"},
        {" 4 000 ", "4000"},
        {"4000", "4000"},
        {"1", "1"},
        // Negative and fractional numbers stay; the run rounds them.
        {"-5", "-5"},
        {"2.5", "2.5"},
        {"-0.5", "-0.5"},
        {"0.0001", "0.0001"},
        // Beyond a double: still the negative number it reads as, and stable when the box is
        // left again.
        {"-1e400", "-1.79769313486232E+308"},
        {"-1.79769313486232E+308", "-1.79769313486232E+308"},
        {"1e400", "10000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalisedNumSamples(c.typed), c.shown) << '"' << c.typed << '"';
}

// What the box shows for a sample count beyond a double is a run of no sample, as the count
// typed is.
TEST(NumSamplesText, ANegativeCountBeyondADoubleAsksForNoSample) {
    for (const long long max : {10000LL, 2000LL}) {
        const std::string shown = normalisedNumSamples("-1e400", max);
        EXPECT_LT(numSamplesOfRun(shown), 0) << shown;
        EXPECT_LT(numSamplesOfRun("-1e400"), 0);
        EXPECT_EQ(normalisedNumSamples(shown, max), shown);
    }
}

TEST(NumSamplesText, SamplesOfTheRun) {
    struct Case {
        const char* text;
        long long n;
    };
    const Case cases[] = {
        {"4000", 4000}, {"150", 150}, {"2.5", 2}, {"3.5", 4}, {"0.5", 0}, {"-5", -5}, {"1", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numSamplesOfRun(c.text), c.n) << '"' << c.text << '"';
}

} // namespace

TEST(NumSamplesText, TheSigmaDeltaBoxCapsAt2000) {
    EXPECT_EQ(normalisedNumSamples("2500", 2000), "2000");
    EXPECT_EQ(normalisedNumSamples("0", 2000), "1");
    EXPECT_EQ(normalisedNumSamples("abc", 2000), "1");
    EXPECT_EQ(normalisedNumSamples("12.50", 2000), "12.5");
    EXPECT_EQ(normalisedNumSamples("2000", 2000), "2000");
}
