#include "sigmadelta/core/SdScale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A chart and its three labels, updated the way the window applies an update:
// scale first, then the labels from the scale as read back.
struct Chart {
    double max;
    double min;
    std::vector<std::string> labels; // max, mid, min

    void apply(const SdScaleUpdate& u) {
        if (u.scaleMax)
            max = *u.scaleMax;
        if (u.scaleMin)
            min = *u.scaleMin;
        if (u.refreshLabels) {
            const ScaleLabelTexts t = u.labelTexts(max, min);
            labels = {t.max, t.mid, t.min};
        }
    }
};

using Labels = std::vector<std::string>;

TEST(SdScale, StartValues) {
    EXPECT_EQ(kPrimaryStartMax, 0);
    EXPECT_EQ(kPrimaryStartMin, 0x1000000);
    EXPECT_EQ(kAuxStartMax, 0);
    EXPECT_EQ(auxStartMin("RKT70F1"), 0x1000000);
    for (const char* model : {"RKT70D1", "RKT70D2", "RKT70E1", "RKT70E2", "RKT70F2", "RKT70F3"})
        EXPECT_EQ(auxStartMin(model), 0x10000) << model;
}

TEST(SdScale, PrimaryRuleOverARun) {
    Chart chart{0x800100, 0x7FFE00, {"800100H", "800000H", "7FFE00H"}};
    std::int32_t max = kPrimaryStartMax;
    std::int32_t min = kPrimaryStartMin;
    struct Step {
        std::int32_t code;
        double scaleMax, scaleMin;
        Labels labels;
    };
    const Step steps[] = {
        // The first sample moves both ends to its 16-code step, 16 codes out.
        {0x800123, 0x800130, 0x800110, {"800130", "800120", "800110"}},
        {0x80012F, 0x800130, 0x800110, {"800130", "800120", "800110"}},
        {0x800130, 0x800140, 0x800110, {"800140", "800128", "800110"}},
        {0x80010F, 0x800140, 0x8000F0, {"800140", "800118", "8000F0"}},
    };
    for (const Step& s : steps) {
        chart.apply(primaryScaleRule(s.code, max, min));
        EXPECT_EQ(chart.max, s.scaleMax) << std::hex << s.code;
        EXPECT_EQ(chart.min, s.scaleMin) << std::hex << s.code;
        EXPECT_EQ(chart.labels, s.labels) << std::hex << s.code;
    }
    EXPECT_EQ(max, 0x800130);
    EXPECT_EQ(min, 0x80010F);

    // A code within the extremes changes nothing.
    const SdScaleUpdate inside = primaryScaleRule(0x800120, max, min);
    EXPECT_FALSE(inside.scaleMax);
    EXPECT_FALSE(inside.scaleMin);
    EXPECT_FALSE(inside.refreshLabels);
    const SdScaleUpdate atMax = primaryScaleRule(0x800130, max, min);
    EXPECT_FALSE(atMax.refreshLabels);
}

TEST(SdScale, PrimaryMinimumBelowZero) {
    Chart chart{0x800100, 0x7FFE00, {}};
    std::int32_t max = kPrimaryStartMax;
    std::int32_t min = kPrimaryStartMin;
    chart.apply(primaryScaleRule(5, max, min));
    EXPECT_EQ(chart.max, 16);
    EXPECT_EQ(chart.min, -16);
    EXPECT_EQ(chart.labels, (Labels{"10", "0", "FFFFFFF0"}));
}

TEST(SdScale, PrimaryLabelsComeFromTheChart) {
    // A first code of 0 does not pass the maximum of 0: the chart keeps the
    // maximum it had, and the labels show it. An odd sum of the two ends
    // gives a midpoint with a half, which goes to the even neighbour.
    struct Case {
        double chartMax;
        Labels labels;
    };
    const Case cases[] = {
        {17, {"11", "0", "FFFFFFF0"}},               // 0.5 -> 0
        {19, {"13", "2", "FFFFFFF0"}},               // 1.5 -> 2
        {-13, {"FFFFFFF3", "FFFFFFF2", "FFFFFFF0"}}, // -14.5 -> -14
    };
    for (const Case& c : cases) {
        Chart chart{c.chartMax, 100, {}};
        std::int32_t max = kPrimaryStartMax;
        std::int32_t min = kPrimaryStartMin;
        const SdScaleUpdate u = primaryScaleRule(0, max, min);
        EXPECT_FALSE(u.scaleMax);
        chart.apply(u);
        EXPECT_EQ(chart.min, -16);
        EXPECT_EQ(chart.labels, c.labels) << c.chartMax;
    }
}

TEST(SdScale, AuxRuleOfTheSixteenBitConverters) {
    // The chart's minimum is stale from an earlier run: the labels follow the
    // run's extremes, not the chart.
    Chart chart{0x8001, 0x7FFE, {"8001H", "8000H", "7FFEH"}};
    std::int32_t max = kAuxStartMax;
    std::int32_t min = auxStartMin("RKT70D1");
    struct Step {
        std::int32_t code;
        double scaleMax, scaleMin;
        Labels labels;
    };
    const Step steps[] = {
        // 10000 hex passes the maximum but not the start minimum of 10000 hex.
        {0x10000, 0x10000, 0x7FFE, {"10000", "10000", "10000"}},
        {0x7FA0, 0x10000, 0x7FA0, {"10000", "BFD0", "7FA0"}},
        {0x7FA1, 0x10000, 0x7FA0, {"10000", "BFD0", "7FA0"}},
    };
    for (const Step& s : steps) {
        chart.apply(auxScaleRule("RKT70D1", s.code, max, min));
        EXPECT_EQ(chart.max, s.scaleMax) << std::hex << s.code;
        EXPECT_EQ(chart.min, s.scaleMin) << std::hex << s.code;
        EXPECT_EQ(chart.labels, s.labels) << std::hex << s.code;
    }
}

TEST(SdScale, AuxMidpointRoundsHalfToEven) {
    struct Case {
        std::int32_t first, second;
        Labels labels;
    };
    const Case cases[] = {
        {0x7FA0, 0x7FA1, {"7FA1", "7FA0", "7FA0"}}, // 7FA0.5 -> 7FA0
        {0x7FA1, 0x7FA4, {"7FA4", "7FA2", "7FA1"}}, // 7FA2.5 -> 7FA2
        {0x7FA1, 0x7FA2, {"7FA2", "7FA2", "7FA1"}}, // 7FA1.5 -> 7FA2
    };
    for (const Case& c : cases) {
        std::int32_t max = kAuxStartMax;
        std::int32_t min = auxStartMin("RKT70E2");
        Chart chart{0, 0, {}};
        chart.apply(auxScaleRule("RKT70E2", c.first, max, min));
        // One code so far: all three labels show it.
        ASSERT_EQ(chart.labels.size(), 3u);
        EXPECT_EQ(chart.labels[0], chart.labels[2]);
        EXPECT_EQ(chart.labels[1], chart.labels[2]);
        chart.apply(auxScaleRule("RKT70E2", c.second, max, min));
        EXPECT_EQ(chart.max, c.second);
        EXPECT_EQ(chart.min, c.first);
        EXPECT_EQ(chart.labels, c.labels) << std::hex << c.first << ' ' << c.second;
    }
}

TEST(SdScale, AuxRuleOfRkt70F1IsThePrimaryRule) {
    Chart chart{0x8001, 0x7FFE, {}};
    std::int32_t max = kAuxStartMax;
    std::int32_t min = auxStartMin("RKT70F1");
    const SdScaleUpdate u = auxScaleRule("RKT70F1", 0x801234, max, min);
    EXPECT_FALSE(u.fromExtremes);
    chart.apply(u);
    EXPECT_EQ(chart.max, 0x801240);
    EXPECT_EQ(chart.min, 0x801220);
    EXPECT_EQ(chart.labels, (Labels{"801240", "801230", "801220"}));
    EXPECT_EQ(max, 0x801234);
    EXPECT_EQ(min, 0x801234);
}

} // namespace
