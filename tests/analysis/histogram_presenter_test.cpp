#include "analysis/HistogramPresenter.h"
#include "analysis/core/CodeHistogram.h"
#include "analysis/core/RunSamples.h"
#include "platform/BarChart.h"
#include "platform/StripChart.h"
#include "support/core/CaseName.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// The controls of one converter channel of an analysis window, and the live chart of the
// acquisition window that a replay copies from.
struct Channel {
    BarChart histogram;
    QLineEdit minCode, midCode, maxCode;
    StripChart graph;
    QLabel graphMax, graphMid, graphMin;
    HistogramPresenter presenter{histogram, minCode,  midCode,  maxCode,
                                 graph,     graphMax, graphMid, graphMin};

    StripChart live;
    QLabel liveMax, liveMid, liveMin;
    ReplaySource source() const { return {live, liveMax, liveMid, liveMin}; }
};

CodeHistogram sigmaDeltaHistogram(HistogramUse use, const std::vector<std::int32_t>& samples,
                                  std::int32_t minCode, std::int32_t maxCode) {
    return CodeHistogram::build(use, std::span<const std::int32_t>(samples), minCode, maxCode);
}

struct UseCase {
    const char* name;
    HistogramUse use;
    QColor colour;
};

void PrintTo(const UseCase& c, std::ostream* os) {
    *os << c.name;
}

class SigmaDeltaChannel : public testing::TestWithParam<UseCase> {};

// Max - Min = 49 on a sigma-delta channel is still one bin per code: 50 columns, each in the
// channel's colour, each carrying its code's count, with no category text and the 24-bit codes
// under the chart.
TEST_P(SigmaDeltaChannel, FiftyCodesOneColumnEachInTheChannelColour) {
    const UseCase& p = GetParam();
    constexpr std::int32_t lo = 0x7FFFF0;
    std::vector<std::int32_t> samples;
    for (int k = 0; k < 50; ++k)
        samples.insert(samples.end(), std::size_t(k % 7 + 1), lo + k);

    Channel ch;
    ch.histogram.setRowLabel("stale");
    ch.presenter.showHistogram(sigmaDeltaHistogram(p.use, samples, lo, lo + 49));

    EXPECT_EQ(ch.histogram.ColumnCount(), 50);
    for (int column = 1; column <= 50; ++column) {
        EXPECT_EQ(ch.histogram.columnColour(column), p.colour) << column;
        EXPECT_EQ(ch.histogram.value(column), (column - 1) % 7 + 1) << column;
    }
    EXPECT_EQ(ch.histogram.rowLabel(), "");
    // The bars stand side by side in one category with the empty label; a category dropped
    // from the axis spreads them over twice the plot width.
    const auto axes = ch.histogram.chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    const auto* categories = qobject_cast<QBarCategoryAxis*>(axes.first());
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->count(), 1);
    EXPECT_EQ(ch.minCode.text(), "7FFFF0");
    // (0x7FFFF0 + 0x800021) / 2 = 8388616.5, the half going to the even 8388616.
    EXPECT_EQ(ch.midCode.text(), "800008");
    EXPECT_EQ(ch.maxCode.text(), "800021");
}

INSTANTIATE_TEST_SUITE_P(Uses, SigmaDeltaChannel,
                         testing::Values(UseCase{"Primary", HistogramUse::SigmaDeltaPrimary, kRed},
                                         UseCase{"Auxiliary", HistogramUse::SigmaDeltaAuxiliary,
                                                 kBlue}),
                         PrintedCaseName());

// A chart keeps its column count between analyses: a binned run after a run of five codes must
// bring back all 50 columns, every one of them coloured, and a run without samples shows none.
TEST(HistogramPresenter, ColumnCountFollowsEachRun) {
    Channel ch;
    ch.presenter.showHistogram(sigmaDeltaHistogram(HistogramUse::SigmaDeltaAuxiliary,
                                                   {100, 101, 102, 103, 104}, 100, 104));
    ASSERT_EQ(ch.histogram.ColumnCount(), 5);

    std::vector<std::int32_t> wide;
    for (int c = 0; c <= 1000; ++c)
        wide.push_back(c);
    ch.presenter.showHistogram(
        sigmaDeltaHistogram(HistogramUse::SigmaDeltaAuxiliary, wide, 0, 1000));
    EXPECT_EQ(ch.histogram.ColumnCount(), 50);
    for (int column = 1; column <= 50; ++column)
        EXPECT_EQ(ch.histogram.columnColour(column), kBlue) << column;
    // BinWidth 20, CodesPerBin 21: window 1 spans codes 0 .. 21, 22 x 20 / 21 = 20.95 shows 21;
    // window 50 starts at 980 and meets the end of the run at 1000, 21 x 20 / 21 = 20.
    EXPECT_EQ(ch.histogram.value(1), 21);
    EXPECT_EQ(ch.histogram.value(50), 20);

    // No samples: Min stays above Max, as the acquisition starts a run.
    ch.presenter.showHistogram(
        sigmaDeltaHistogram(HistogramUse::SigmaDeltaPrimary, {}, 0x7FFFFFFF, -0x7FFFFFFF - 1));
    EXPECT_EQ(ch.histogram.ColumnCount(), 0);
    for (int column = 1; column <= 50; ++column)
        EXPECT_EQ(ch.histogram.value(column), 0) << column;
    EXPECT_EQ(ch.minCode.text(), "");
    EXPECT_EQ(ch.midCode.text(), "");
    EXPECT_EQ(ch.maxCode.text(), "");
}

// The replay of a sigma-delta run covers indices 0 .. SampleCount - 1 only, in order, exactly
// (24-bit codes), takes over the live chart's scale and captions as they stand and spans the
// chart with the run. The points of an earlier replay are gone.
TEST(HistogramPresenter, ReplayOfSigmaDeltaRun) {
    Channel ch;
    ch.graph.AddPoint(0, 1.0);
    ch.graph.AddPoint(0, 2.0);
    ch.live.setMax(16777215.0);
    ch.live.setMin(-1.0);
    // Captions that do not follow from the scale: they are copied, not recomputed.
    ch.liveMax.setText("801H");
    ch.liveMid.setText("800H");
    ch.liveMin.setText("7FFH");

    std::array<std::int32_t, 2001> samples{};
    const std::vector<std::int32_t> run = {0xFFFFFF, 0, 0x800001, 0x7FFFFF, 12345};
    std::copy(run.begin(), run.end(), samples.begin());
    samples[run.size()] = 42; // left over from an earlier, longer run

    ch.presenter.replay(ch.source(), RunSamples::sigmaDelta(samples, std::int16_t(run.size())));

    EXPECT_EQ(ch.graph.Max(), 16777215.0);
    EXPECT_EQ(ch.graph.Min(), -1.0);
    EXPECT_EQ(ch.graphMax.text(), "801H");
    EXPECT_EQ(ch.graphMid.text(), "800H");
    EXPECT_EQ(ch.graphMin.text(), "7FFH");
    EXPECT_EQ(ch.graph.pointsPerTrace(), int(run.size()));
    EXPECT_EQ(ch.graph.pointsPerScreen(), int(run.size()));
    ASSERT_EQ(ch.graph.pointCount(0), int(run.size()));
    for (std::size_t i = 0; i < run.size(); ++i)
        EXPECT_EQ(ch.graph.point(0, int(i)), double(run[i])) << i;
    for (int trace = 1; trace < StripChart::kMaxTraces; ++trace)
        EXPECT_EQ(ch.graph.pointCount(trace), 0) << trace;
}

// A channel switched off for the run: the replay and its labels are emptied, the bars drop to
// zero while the columns shown stay as the last run left them, the codes under the chart go.
TEST(HistogramPresenter, SwitchedOffChannel) {
    struct Case {
        std::vector<std::int32_t> samples;
        std::int32_t minCode, maxCode;
        int columns;
    };
    std::vector<std::int32_t> wide;
    for (int c = 0; c <= 100; ++c)
        wide.push_back(c);
    const Case cases[] = {{{7, 7, 8, 9, 9, 9}, 7, 9, 3}, {wide, 0, 100, 50}};
    for (const Case& c : cases) {
        Channel ch;
        ch.live.setMax(10.0);
        ch.liveMax.setText("A");
        ch.liveMid.setText("5");
        ch.liveMin.setText("0");
        ch.presenter.showHistogram(sigmaDeltaHistogram(HistogramUse::SigmaDeltaAuxiliary, c.samples,
                                                       c.minCode, c.maxCode));
        ch.presenter.replay(ch.source(), std::span<const std::int32_t>(c.samples));
        ASSERT_GT(ch.histogram.value(1), 0);

        ch.presenter.showSwitchedOff();

        EXPECT_EQ(ch.histogram.ColumnCount(), c.columns);
        for (int column = 1; column <= 50; ++column)
            EXPECT_EQ(ch.histogram.value(column), 0) << column;
        EXPECT_EQ(ch.graph.pointCount(0), 0);
        EXPECT_EQ(ch.graphMax.text(), "");
        EXPECT_EQ(ch.graphMid.text(), "");
        EXPECT_EQ(ch.graphMin.text(), "");
        EXPECT_EQ(ch.minCode.text(), "");
        EXPECT_EQ(ch.midCode.text(), "");
        EXPECT_EQ(ch.maxCode.text(), "");
    }
}

// The SAR run lies at indices 1 .. SampleCount; index 0 is never written and must stay out.
TEST(RunSamples, RangesOfTheTwoKindsOfRun) {
    std::array<std::int16_t, 10001> sar{};
    sar[0] = 99;
    sar[1] = 10;
    sar[2] = 20;
    sar[3] = 30;
    const auto s = RunSamples::sar(sar, 2);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], 10);
    EXPECT_EQ(s[1], 20);
    EXPECT_EQ(RunSamples::sar(sar, 0).size(), 0u);
    EXPECT_EQ(RunSamples::sar(sar, -100).size(), 0u);
    EXPECT_EQ(RunSamples::sar(sar, 10000).size(), 10000u);
    EXPECT_EQ(RunSamples::sar(sar, 10000).back(), sar[10000]);

    std::array<std::int32_t, 2001> sd{};
    sd[0] = 5;
    sd[1] = 6;
    const auto d = RunSamples::sigmaDelta(sd, 1);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], 5);
    EXPECT_EQ(RunSamples::sigmaDelta(sd, 2500).size(), 2000u);
    EXPECT_EQ(RunSamples::sigmaDelta(sd, -1).size(), 0u);
}

} // namespace
