#include "platform/StripChart.h"
#include "platform/StripEnvelope.h"
#include "support/core/CaseName.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

// Rectangles in failure messages as corners, not bytes.
void PrintTo(const QRect& r, std::ostream* os) {
    if (r.isEmpty())
        *os << "(empty)";
    else
        *os << "(" << r.left() << "," << r.top() << ")-(" << r.right() << "," << r.bottom() << ")";
}

namespace {

// ---- Envelope of the pixel columns ----------------------------------------------------------

// Column c holds the points i with c <= i * width / span < c + 1, found by looking at every
// point for every column.
std::vector<EnvelopeColumn> bruteEnvelope(const std::vector<double>& points, int span, int width) {
    std::vector<EnvelopeColumn> columns(static_cast<std::size_t>(width));
    for (int c = 0; c < width; ++c) {
        for (int i = 0; i < int(points.size()) && i < span; ++i) {
            const long long scaled = (long long)i * width;
            if (scaled < (long long)c * span || scaled >= (long long)(c + 1) * span)
                continue;
            EnvelopeColumn& col = columns[std::size_t(c)];
            const double v = points[std::size_t(i)];
            if (col.count == 0)
                col.min = col.max = col.first = v;
            col.min = std::min(col.min, v);
            col.max = std::max(col.max, v);
            col.last = v;
            ++col.count;
        }
    }
    return columns;
}

struct EnvelopeCase {
    int points, span, width;
};

void PrintTo(const EnvelopeCase& c, std::ostream* os) {
    *os << c.points << "_points_span_" << c.span << "_width_" << c.width;
}

class EnvelopeAgainstBruteForce : public testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeAgainstBruteForce, SameColumns) {
    const auto [n, span, width] = GetParam();
    std::mt19937 rng(unsigned(n * 7919 + span * 31 + width));
    std::uniform_int_distribution<int> code(0, 4095);
    std::vector<double> points(static_cast<std::size_t>(n));
    for (auto& p : points)
        p = code(rng);

    const auto got = stripEnvelope(points, span, width);
    const auto want = bruteEnvelope(points, span, width);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t c = 0; c < want.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "column " << c);
        ASSERT_EQ(got[c].count, want[c].count);
        if (want[c].count == 0)
            continue;
        EXPECT_EQ(got[c].min, want[c].min);
        EXPECT_EQ(got[c].max, want[c].max);
        EXPECT_EQ(got[c].first, want[c].first);
        EXPECT_EQ(got[c].last, want[c].last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spans, EnvelopeAgainstBruteForce,
    testing::Values(EnvelopeCase{10000, 10000, 700}, // a full SAR run on the live chart
                    EnvelopeCase{10000, 10000, 701}, // width not dividing the points
                    EnvelopeCase{9999, 10000, 700},  // run not yet filling the span
                    EnvelopeCase{100, 100, 700},     // fewer points than pixels
                    EnvelopeCase{37, 100, 700},      // sparse and short of the span
                    EnvelopeCase{500, 200, 700},     // more points than the span
                    EnvelopeCase{2000, 2000, 3},     // very narrow chart
                    EnvelopeCase{1, 1, 700}),        // a single point
    PrintedCaseName());

TEST(StripEnvelope, KnownColumns) {
    // Ten points over five columns: two a column, in time order.
    const auto dense = stripEnvelope(std::vector<double>{5, 1, 2, 8, 3, 3, 9, 0, 4, 6}, 10, 5);
    ASSERT_EQ(dense.size(), 5u);
    EXPECT_EQ(dense[0].count, 2);
    EXPECT_EQ(dense[0].min, 1);
    EXPECT_EQ(dense[0].max, 5);
    EXPECT_EQ(dense[0].first, 5);
    EXPECT_EQ(dense[0].last, 1);
    EXPECT_EQ(dense[3].min, 0);
    EXPECT_EQ(dense[3].max, 9);

    // Four points spanning eight columns land on every other column.
    const auto sparse = stripEnvelope(std::vector<double>{1, 2, 3, 4}, 4, 8);
    ASSERT_EQ(sparse.size(), 8u);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(sparse[std::size_t(c)].count, c % 2 == 0 ? 1 : 0) << "column " << c;
    EXPECT_EQ(sparse[6].max, 4);

    // Points past the span are off the chart; NaN is a gap.
    const auto cut = stripEnvelope(std::vector<double>{1, NAN, 3, 4, 99, 99}, 4, 4);
    EXPECT_EQ(cut[1].count, 0);
    EXPECT_EQ(cut[3].max, 4);

    EXPECT_TRUE(stripEnvelope(std::vector<double>{1, 2}, 2, 0).empty());
    EXPECT_TRUE(stripEnvelope(std::vector<double>{1, 2}, 0, 10).empty());
}

// ---- Chart state ----------------------------------------------------------------------------

TEST(StripChart, ScaleAndSettingsReadBack) {
    StripChart chart;
    // A 24-bit run puts the scale at (code AND FFFFF0) +/- 16, which can go below 0.
    chart.setMax(8388656.0);
    chart.setMin(-16.0);
    EXPECT_EQ(chart.Max(), 8388656.0);
    EXPECT_EQ(chart.Min(), -16.0);
    chart.setMax(2048.5);
    EXPECT_EQ(chart.Max(), 2048.5);

    chart.setPointsPerTrace(10000);
    chart.setPointsPerScreen(300);
    EXPECT_EQ(chart.pointsPerTrace(), 10000);
    EXPECT_EQ(chart.pointsPerScreen(), 300);
    // An empty run sets both to 0; the chart keeps a span of one point.
    chart.setPointsPerScreen(0);
    chart.setPointsPerTrace(-5);
    EXPECT_EQ(chart.pointsPerScreen(), 1);
    EXPECT_EQ(chart.pointsPerTrace(), 1);
}

TEST(StripChart, KeepsEveryPointUntilCleared) {
    StripChart chart;
    chart.setPointsPerTrace(100);
    chart.setPointsPerScreen(100);
    chart.setMax(2049);
    chart.setMin(2047);
    chart.setTraceColour(0, QColor(1, 2, 3));
    // All 10000 samples stay readable, however few the chart shows.
    for (int i = 0; i < 10000; ++i)
        chart.AddPoint(0, i % 4096);
    chart.AddPoint(1, -1.5);
    EXPECT_EQ(chart.pointCount(0), 10000);
    EXPECT_EQ(chart.pointCount(1), 1);
    EXPECT_EQ(chart.point(0, 0), 0.0);
    EXPECT_EQ(chart.point(0, 4097), 1.0);
    EXPECT_EQ(chart.point(0, 9999), 9999 % 4096);
    EXPECT_EQ(chart.point(1, 0), -1.5);
    EXPECT_TRUE(std::isnan(chart.point(0, 10000)));
    EXPECT_TRUE(std::isnan(chart.point(0, -1)));

    // Traces out of range are ignored, not created.
    chart.AddPoint(-1, 5);
    chart.AddPoint(StripChart::kMaxTraces, 5);
    EXPECT_EQ(chart.pointCount(-1), 0);
    EXPECT_EQ(chart.pointCount(StripChart::kMaxTraces), 0);

    chart.Clear();
    EXPECT_EQ(chart.pointCount(0), 0);
    EXPECT_EQ(chart.pointCount(1), 0);
    EXPECT_TRUE(std::isnan(chart.point(0, 0)));
    // Clear takes the points only.
    EXPECT_EQ(chart.Max(), 2049);
    EXPECT_EQ(chart.Min(), 2047);
    EXPECT_EQ(chart.pointsPerScreen(), 100);
    EXPECT_EQ(chart.traceColour(0), QColor(1, 2, 3));

    chart.AddPoint(0, 7);
    EXPECT_EQ(chart.pointCount(0), 1);
    EXPECT_EQ(chart.point(0, 0), 7.0);
}

// ---- What is drawn --------------------------------------------------------------------------

// The smallest rectangle holding every pixel of the given colour; empty when there is none.
QRect colourBounds(const QImage& image, QColor colour) {
    QRect bounds;
    const QRgb want = colour.rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == want)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

struct Segment {
    int count;
    double value;
};

struct DrawCase {
    friend void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

    const char* name;
    int perTrace, perScreen;
    double max, min;
    std::vector<Segment> points;
    QRect expected; // where the trace's colour appears, on a 700 x 280 chart
};

// On a 700 x 280 chart with the scale 0 to 100, value v is drawn on row
// round((100 - v) / 100 * 279): 90 -> 28, 75 -> 70, 50 -> 140, 25 -> 209, 10 -> 251.
const DrawCase kDrawCases[] = {
    {"FullRunSpansWidth",
     10000,
     10000,
     100,
     0,
     {{5000, 25}, {5000, 75}},
     QRect(QPoint(0, 70), QPoint(699, 209))},
    // A single high sample among 10000 must survive the reduction to 700 columns.
    {"SpikeKept",
     10000,
     10000,
     100,
     0,
     {{5003, 50}, {1, 90}, {4996, 50}},
     QRect(QPoint(0, 28), QPoint(699, 140))},
    {"AboveMaxOnTopEdge", 100, 100, 100, 0, {{100, 150}}, QRect(QPoint(0, 0), QPoint(693, 0))},
    {"BelowMinOnBottomEdge",
     100,
     100,
     100,
     0,
     {{100, -3}},
     QRect(QPoint(0, 279), QPoint(693, 279))},
    // 100 points of a span of 200 fill the left half: the last at column 99 * 700 / 200.
    {"HalfSpan", 200, 200, 100, 0, {{100, 50}}, QRect(QPoint(0, 140), QPoint(346, 140))},
    // More points than the span: the older ones scroll off.
    {"Scrolls", 100, 100, 100, 0, {{50, 90}, {100, 10}}, QRect(QPoint(0, 251), QPoint(693, 251))},
    // A trace shorter than the screen shows its last 50 points on the left half.
    {"TraceShorterThanScreen",
     50,
     100,
     100,
     0,
     {{50, 90}, {50, 10}},
     QRect(QPoint(0, 251), QPoint(343, 251))},
    {"SinglePoint", 100, 100, 100, 0, {{1, 50}}, QRect(QPoint(0, 140), QPoint(0, 140))},
    // No span between the scale ends: the trace runs along the middle.
    {"FlatScale", 100, 100, 2048, 2048, {{100, 2048}}, QRect(QPoint(0, 140), QPoint(693, 140))},
};

class StripChartDraws : public testing::TestWithParam<DrawCase> {};

TEST_P(StripChartDraws, TraceWhereExpected) {
    const DrawCase& c = GetParam();
    StripChart chart;
    chart.resize(700, 280);
    chart.setPointsPerTrace(c.perTrace);
    chart.setPointsPerScreen(c.perScreen);
    chart.setMax(c.max);
    chart.setMin(c.min);
    for (const Segment& s : c.points)
        for (int i = 0; i < s.count; ++i)
            chart.AddPoint(0, s.value);

    const QImage image = chart.grab().toImage();
    ASSERT_EQ(image.size(), QSize(700, 280));
    EXPECT_EQ(colourBounds(image, chart.traceColour(0)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StripChartDraws, testing::ValuesIn(kDrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StripChart, LiveRunFillsEveryColumn) {
    // A noisy 12-bit run of 10000 samples around 800 hex: every pixel column shows the trace.
    StripChart chart;
    chart.resize(700, 280);
    chart.setMax(2058);
    chart.setMin(2038);
    chart.setPointsPerTrace(10000);
    chart.setPointsPerScreen(10000);
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(2048.0, 3.0);
    for (int i = 0; i < 10000; ++i)
        chart.AddPoint(0, std::round(noise(rng)));

    const QImage image = chart.grab().toImage();
    const QRgb trace = chart.traceColour(0).rgb();
    int columnsWithTrace = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == trace) {
                ++columnsWithTrace;
                break;
            }
        }
    }
    EXPECT_EQ(columnsWithTrace, 700);
    // The background is not the trace's colour, and the trace leaves most of it alone.
    EXPECT_NE(image.pixel(350, 5), trace);
}

TEST(StripChart, TraceColourChangesDrawing) {
    StripChart chart;
    chart.resize(200, 100);
    for (int i = 0; i < 100; ++i)
        chart.AddPoint(0, 50);
    const QColor orange(255, 128, 0);
    chart.setTraceColour(0, orange);
    const QImage image = chart.grab().toImage();
    EXPECT_FALSE(colourBounds(image, orange).isEmpty());
}

// ---- Repaints -------------------------------------------------------------------------------

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(StripChart, RepaintsAtMostTwentyFiveTimesASecond) {
    StripChart chart;
    chart.resize(700, 280);
    chart.setPointsPerTrace(10000);
    chart.setPointsPerScreen(10000);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    QTest::qWait(100);
    PaintCounter counter;
    chart.installEventFilter(&counter);

    // Points arrive as fast as the loop can add them, with the event loop
    // running after each. However fast or slow the machine, repaints stay at
    // least one repaint interval apart.
    QElapsedTimer clock;
    clock.start();
    for (int added = 0; added < 3000; ++added) {
        chart.AddPoint(0, added % 100);
        QCoreApplication::processEvents();
    }
    // The last change is drawn once its timer runs out.
    QTest::qWait(3 * StripChart::kRepaintIntervalMs);
    const qint64 elapsed = clock.elapsed();

    EXPECT_EQ(chart.pointCount(0), 3000);
    EXPECT_GE(counter.paints, 1);
    EXPECT_LE(counter.paints, elapsed / StripChart::kRepaintIntervalMs + 1)
        << "3000 points in " << elapsed << " ms";
}

// ---- Progress text ---------------------------------------------------------------------------

struct ProgressCase {
    int perScreen;
    int points;
    bool boxOnTheRight;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.points << "_of_" << c.perScreen << "_per_screen";
}

class StripChartProgress : public testing::TestWithParam<ProgressCase> {};

// A run along the top edge, where the text stands: the text goes to the corner away from the
// newest point, the newest point stays in sight, and the text changes nothing outside its box.
TEST_P(StripChartProgress, StandsInTheCornerAwayFromTheNewestPoint) {
    const auto [perScreen, points, boxOnTheRight] = GetParam();
    StripChart chart;
    chart.resize(700, 280);
    chart.setPointsPerTrace(perScreen);
    chart.setPointsPerScreen(perScreen);
    for (int i = 0; i < points; ++i)
        chart.AddPoint(0, 99.0);
    const QImage bare = chart.grab().toImage();

    chart.setProgressText("1234 / 2000, 5 min 52 s left");
    const QRect box = chart.progressRect();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(chart.rect().contains(box)) << testing::PrintToString(box);
    EXPECT_EQ(box.center().x() > 350, boxOnTheRight) << testing::PrintToString(box);

    const int shown = std::min(points, perScreen);
    const int newestX = (shown - 1) * 700 / perScreen;
    EXPECT_TRUE(newestX < box.left() || newestX > box.right())
        << newestX << " in " << testing::PrintToString(box);

    const QImage marked = chart.grab().toImage();
    const QRgb trace = chart.traceColour(0).rgb();
    bool newestSeen = false;
    for (int y = 0; y < 280; ++y)
        newestSeen = newestSeen || marked.pixel(newestX, y) == trace;
    EXPECT_TRUE(newestSeen);
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 700; ++x)
            if (marked.pixel(x, y) != bare.pixel(x, y))
                ++(box.contains(x, y) ? changedInside : changedOutside);
    EXPECT_GT(changedInside, 50);
    EXPECT_EQ(changedOutside, 0);
}

INSTANTIATE_TEST_SUITE_P(Fill, StripChartProgress,
                         testing::Values(ProgressCase{2000, 1, true}, ProgressCase{2000, 999, true},
                                         ProgressCase{2000, 1001, false},
                                         ProgressCase{2000, 2000, false},
                                         ProgressCase{100, 40, true},  // scrolling, not yet full
                                         ProgressCase{100, 300, false} // scrolling
                                         ),
                         PrintedCaseName());

TEST(StripChart, ClearTakesTheProgressTextAway) {
    StripChart chart;
    chart.resize(700, 280);
    EXPECT_TRUE(chart.progressRect().isEmpty());
    chart.setProgressText("5 / 10");
    EXPECT_EQ(chart.progressText(), "5 / 10");
    chart.Clear();
    EXPECT_EQ(chart.progressText(), "");
    EXPECT_TRUE(chart.progressRect().isEmpty());
}

} // namespace
