#include "platform/BarChart.h"
#include "platform/CountAxis.h"
#include "support/core/CaseName.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QImage>
#include <QLegend>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QBarSeries* seriesOf(const BarChart& chart) {
    const auto all = chart.chart()->series();
    return all.size() == 1 ? qobject_cast<QBarSeries*>(all.first()) : nullptr;
}

QValueAxis* valueAxisOf(const BarChart& chart) {
    const auto axes = chart.chart()->axes(Qt::Vertical);
    return axes.size() == 1 ? qobject_cast<QValueAxis*>(axes.first()) : nullptr;
}

// Bins of a histogram: column k holds 10 * k, so every column has a value of its own.
std::array<int16_t, 50> rampBins() {
    std::array<int16_t, 50> bins{};
    for (int k = 0; k < 50; ++k)
        bins[std::size_t(k)] = int16_t(10 * (k + 1));
    return bins;
}

struct ColumnCase {
    int requested;
    int shown;
};

void PrintTo(const ColumnCase& c, std::ostream* os) {
    *os << (c.requested < 0 ? "minus" : "") << std::abs(c.requested) << "_asked_" << c.shown
        << "_shown";
}

class BarChartColumns : public testing::TestWithParam<ColumnCase> {};

// What the chart draws: one bar set a column, holding that column's value and colour, and a value
// axis reaching the largest value shown.
TEST_P(BarChartColumns, DrawsTheLeadingColumns) {
    const auto [requested, shown] = GetParam();
    BarChart chart;
    chart.setRowData(rampBins());
    for (int c = 1; c <= 50; ++c)
        chart.setColumnColour(c, QColor(255, 0, 0));
    chart.setColumnCount(requested);

    EXPECT_EQ(chart.ColumnCount(), shown);
    QBarSeries* series = seriesOf(chart);
    ASSERT_NE(series, nullptr);
    const auto sets = series->barSets();
    ASSERT_EQ(sets.size(), shown);
    for (int c = 0; c < shown; ++c) {
        ASSERT_EQ(sets[c]->count(), 1) << "column " << c + 1;
        EXPECT_EQ(sets[c]->at(0), 10.0 * (c + 1)) << "column " << c + 1;
        EXPECT_EQ(sets[c]->color(), QColor(255, 0, 0)) << "column " << c + 1;
    }
    // Hidden columns keep their values for a later, wider count.
    EXPECT_EQ(chart.value(50), 500.0);

    QValueAxis* axis = valueAxisOf(chart);
    ASSERT_NE(axis, nullptr);
    const double largest = 10.0 * shown;
    EXPECT_GE(axis->max(), largest);
    EXPECT_LE(axis->max(), std::max(2 * largest, 1.0));
    EXPECT_EQ(axis->min(), 0.0);

    const QImage image = [&] {
        chart.resize(600, 300);
        return chart.grab().toImage();
    }();
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = image.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_EQ(red, shown > 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, BarChartColumns,
                         testing::Values(ColumnCase{50, 50}, ColumnCase{5, 5}, ColumnCase{1, 1},
                                         ColumnCase{49, 49},
                                         // An empty run gives a count of 0 or below.
                                         ColumnCase{0, 0}, ColumnCase{-3, 0}, ColumnCase{51, 50}),
                         PrintedCaseName());

TEST(BarChart, StartsWithFiftyColumnsAndNoLegend) {
    BarChart chart;
    EXPECT_EQ(chart.ColumnCount(), 50);
    ASSERT_NE(seriesOf(chart), nullptr);
    EXPECT_EQ(seriesOf(chart)->count(), 50);
    EXPECT_FALSE(chart.chart()->legend()->isVisible());
    for (int c = 1; c <= 50; ++c)
        EXPECT_EQ(chart.value(c), 0.0);
}

TEST(BarChart, ColoursStayWithTheirColumns) {
    BarChart chart;
    chart.setColumnCount(3);
    // Colours set while a column is hidden, and while it is shown, both reach its bars.
    chart.setColumnColour(2, QColor(0, 0, 255));
    chart.setColumnColour(10, QColor(0, 255, 0));
    chart.setColumnColour(0, QColor(1, 1, 1));
    chart.setColumnColour(51, QColor(1, 1, 1));
    EXPECT_EQ(chart.columnColour(2), QColor(0, 0, 255));
    EXPECT_EQ(chart.columnColour(10), QColor(0, 255, 0));
    EXPECT_FALSE(chart.columnColour(0).isValid());
    EXPECT_FALSE(chart.columnColour(51).isValid());

    chart.setColumnCount(10);
    const auto sets = seriesOf(chart)->barSets();
    ASSERT_EQ(sets.size(), 10);
    EXPECT_EQ(sets[1]->color(), QColor(0, 0, 255));
    EXPECT_EQ(sets[9]->color(), QColor(0, 255, 0));
    EXPECT_NE(sets[0]->color(), QColor(0, 0, 255));

    // New data reaches the shown bars and keeps their colours.
    chart.setRowData(rampBins());
    EXPECT_EQ(seriesOf(chart)->barSets()[9]->at(0), 100.0);
    EXPECT_EQ(seriesOf(chart)->barSets()[1]->color(), QColor(0, 0, 255));
}

// Qt Charts keeps memory for every bar set ever appended to a series, so a chart that made
// new sets at each change of its column count grew with every analysis. The columns keep
// their sets: hidden and shown again, a column is the same set, with the value of the row.
TEST(BarChart, ColumnsKeepTheirSetsWhenHiddenAndShownAgain) {
    BarChart chart;
    const auto first = seriesOf(chart)->barSets();
    ASSERT_EQ(first.size(), 50);
    chart.setColumnCount(7);
    chart.setRowData(rampBins());
    chart.setColumnCount(50);
    const auto again = seriesOf(chart)->barSets();
    ASSERT_EQ(again.size(), 50);
    for (int c = 0; c < 50; ++c) {
        EXPECT_EQ(again[c], first[c]) << c;
        EXPECT_EQ(again[c]->label(), QString::number(c + 1)) << c;
        EXPECT_EQ(again[c]->at(0), 10.0 * (c + 1)) << c;
    }
}

TEST(BarChart, AxisFollowsTheShownColumnsOnly) {
    BarChart chart;
    std::array<int16_t, 50> bins{};
    bins[0] = 4;
    bins[49] = 10000; // a column the per-code mode hides
    chart.setRowData(bins);
    chart.setColumnCount(5);
    EXPECT_GE(valueAxisOf(chart)->max(), 4.0);
    EXPECT_LE(valueAxisOf(chart)->max(), 8.0);

    // A histogram of all zeros (a switched-off channel) still has a usable axis.
    chart.setRowData(std::array<int16_t, 50>{});
    EXPECT_GT(valueAxisOf(chart)->max(), valueAxisOf(chart)->min());
}

// The value axis counts: its ticks fall on whole numbers, so no two labels
// read the same, however small the largest count.
class BarChartTicks : public testing::TestWithParam<int> {};

TEST_P(BarChartTicks, FallOnWholeCounts) {
    BarChart chart;
    std::array<int16_t, 50> bins{};
    bins[0] = int16_t(GetParam());
    chart.setRowData(bins);
    chart.setColumnCount(1);
    const QValueAxis* axis = valueAxisOf(chart);
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    EXPECT_GE(step, 1.0);
    EXPECT_DOUBLE_EQ(step, std::round(step));
    EXPECT_DOUBLE_EQ(axis->min(), std::round(axis->min()));
    EXPECT_GE(axis->max(), double(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Counts, BarChartTicks, testing::Values(0, 1, 2, 3, 7, 500, 10000),
                         PrintedCaseName());

bool isRoundStep(double step) {
    // 1, 2 or 5 times a power of ten, 1 at least.
    for (double decade = 1.0; decade <= step; decade *= 10.0)
        for (const double factor : {1.0, 2.0, 5.0})
            if (step == factor * decade)
                return true;
    return false;
}

struct PeakCase {
    int peak;
    double top;
    int ticks;
};

void PrintTo(const PeakCase& c, std::ostream* os) {
    *os << "peak_" << c.peak;
}

class BarChartCountAxis : public testing::TestWithParam<PeakCase> {};

// The axis of a histogram whose tallest bar is `peak`, shown after an empty run on the same chart
// (the empty chart's two ticks used to stay, so 2332 got an axis to 5000 with two ticks).
TEST_P(BarChartCountAxis, EndsOneRoundStepAboveThePeak) {
    const auto [peak, top, ticks] = GetParam();
    BarChart chart;
    chart.setRowData(std::array<int16_t, 50>{});
    chart.setColumnCount(0);
    std::array<int16_t, 50> bins{};
    bins[3] = int16_t(peak);
    bins[4] = int16_t(peak / 3);
    chart.setRowData(bins);
    chart.setColumnCount(50);

    const QValueAxis* axis = valueAxisOf(chart);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->min(), 0.0);
    EXPECT_EQ(axis->max(), top);
    EXPECT_EQ(axis->tickCount(), ticks);
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    EXPECT_TRUE(isRoundStep(step)) << step;
    EXPECT_GT(axis->max(), peak);
    EXPECT_LE(axis->max(), peak + step);
}

INSTANTIATE_TEST_SUITE_P(Peaks, BarChartCountAxis,
                         testing::Values(PeakCase{1, 2, 3}, PeakCase{7, 8, 9}, PeakCase{50, 60, 7},
                                         PeakCase{2332, 2500, 6}, PeakCase{10000, 12000, 7}),
                         PrintedCaseName());

// Every peak a histogram can hold: round steps, the top within one step above the peak, four
// to ten ticks once the peak is 2 or more (a peak of 1 has 0, 1 and 2).
TEST(CountAxis, EveryPeakGetsRoundTicksJustAboveIt) {
    for (int peak = 1; peak <= 32767; ++peak) {
        const CountAxis a = countAxis(0, peak);
        ASSERT_TRUE(isRoundStep(a.step)) << peak;
        ASSERT_EQ(a.min, 0.0) << peak;
        ASSERT_GT(a.max, peak) << peak;
        ASSERT_LE(a.max, peak + a.step) << peak;
        ASSERT_LE(a.tickCount(), 10) << peak;
        ASSERT_GE(a.tickCount(), peak >= 2 ? 4 : 3) << peak;
    }
    // Nothing to show: 0 to 1. A negative value gets a round step below it, from the same ticks.
    const CountAxis empty = countAxis(0, 0);
    EXPECT_EQ(empty.min, 0.0);
    EXPECT_EQ(empty.max, 1.0);
    const CountAxis signedAxis = countAxis(-30, 70);
    EXPECT_EQ(signedAxis.step, 20.0);
    EXPECT_EQ(signedAxis.min, -40.0);
    EXPECT_EQ(signedAxis.max, 80.0);
}

TEST(BarChart, RealRowFillsMissingColumnsWithZero) {
    BarChart chart;
    chart.setRowData(rampBins());
    chart.setRowData(QVector<double>{2.5, 7.0, 1.0});
    EXPECT_EQ(chart.value(1), 2.5);
    EXPECT_EQ(chart.value(3), 1.0);
    EXPECT_EQ(chart.value(4), 0.0);
    EXPECT_EQ(chart.value(50), 0.0);
    EXPECT_EQ(seriesOf(chart)->barSets()[1]->at(0), 7.0);

    QVector<double> longRow(60, 3.0);
    longRow[49] = 9.0;
    chart.setRowData(longRow);
    EXPECT_EQ(chart.value(50), 9.0);
    EXPECT_EQ(chart.value(51), 0.0);
}

TEST(BarChart, RowLabelAndTitle) {
    BarChart chart;
    chart.setTitle("ADC Codes Histogram");
    EXPECT_EQ(chart.title(), "ADC Codes Histogram");
    EXPECT_EQ(chart.chart()->title(), "ADC Codes Histogram");

    auto* categories =
        qobject_cast<QBarCategoryAxis*>(chart.chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(categories, nullptr);
    chart.setRowLabel("R1");
    EXPECT_EQ(categories->categories(), QStringList{"R1"});
    // The histograms clear it, so no text shows under the bars; the column count does not bring
    // the old label back.
    chart.setRowLabel("");
    chart.setColumnCount(7);
    EXPECT_EQ(chart.rowLabel(), "");
    EXPECT_EQ(categories->categories(), QStringList{""});
    // A null text too keeps the one category the bars stand in.
    chart.setRowLabel(QString());
    EXPECT_EQ(categories->count(), 1);
}

} // namespace
