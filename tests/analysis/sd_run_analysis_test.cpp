// A sigma-delta run through the simulated board ends in the analysis window; what it shows must
// agree with the codes the board actually sent.
#include "analysis/SdAnalysisWindow.h"
#include "analysis/core/RunFile.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/SessionDriver.h"
#include "platform/StripChart.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/SdRunWait.h"
#include "support/WaitUntil.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Sent {
    std::vector<int> primary;
    std::vector<int> aux;
};

// RKT70F1 packets: CR, then six hex digits of the primary code and six of the auxiliary code.
Sent codesSent(const QByteArray& sent) {
    Sent s;
    for (qsizetype i = sent.indexOf('\r'); i >= 0 && i + 12 < sent.size(); i += 13) {
        EXPECT_EQ(sent[i], '\r');
        s.primary.push_back(sent.mid(i + 1, 6).toInt(nullptr, 16));
        s.aux.push_back(sent.mid(i + 7, 6).toInt(nullptr, 16));
    }
    return s;
}

QString hex(int v) {
    return QString::number(v, 16).toUpper();
}

double rms(const std::vector<int>& codes) {
    double mean = 0;
    for (int c : codes)
        mean += c;
    mean /= double(codes.size());
    double sum = 0;
    for (int c : codes)
        sum += (c - mean) * (c - mean);
    return std::sqrt(sum / double(codes.size()));
}

class SdRunAnalysis : public ProgramFixture {
protected:
    // RKT70F1 on a board with both inputs set, its window open; the characters the board sent
    // for the window's start-up (its clock-divider commands) are not part of a run.
    SdWindow& openF1(BoardSim& board, qsizetype& startUp) {
        EXPECT_TRUE(board.ok());
        board.attachAsCom(1);
        global::ModelName = "RKT70F1";
        global::FxxModel = true;
        auto& sd = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
        sd.show();
        EXPECT_TRUE(waitUntil([&] { return board.received().size() >= 4; }, 2000));
        startUp = board.sent().size();
        return sd;
    }
    const QStringList kF1Board = {"--start",        "firmware-fxx", "--model",   "F1",
                                  "--sd-level",     "0x7FFFA0",     "--sd-aux-level",
                                  "0x401234",       "--sd-noise",   "4",         "--seed",
                                  "11"};
};

// Both 24-bit converters of RKT70F1 on, internal reference, bipolar: FS 2.56 V (range 7) for the
// primary, 2.5 V for the auxiliary, both over 2^24 codes.
TEST_F(SdRunAnalysis, F1BothConvertersAgreeWithThePackets) {
    BoardSim board(kF1Board);
    qsizetype startUp = 0;
    SdWindow& sd = openF1(board, startUp);

    sd.PrimaryADCButton().setChecked(true);
    sd.PrimaryReference().setListIndex(0);
    sd.PrimaryMode().setListIndex(0);
    sd.PrimaryInputRange().setListIndex(7);
    sd.AuxillaryADCButton().setChecked(true);
    sd.AuxReference().setListIndex(0);
    sd.AuxMode().setListIndex(0);
    sd.NumSamples().setText("120");
    EXPECT_TRUE(clickRunAndWait(sd));
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());

    const Sent sent = codesSent(board.sent().mid(startUp));
    ASSERT_EQ(sent.primary.size(), 120u);
    auto& a = dynamic_cast<SdAnalysisWindow&>(Windows::get(Windows::Id::SD_MOTH_Analysis));
    ASSERT_TRUE(a.isVisible());

    struct Channel {
        const char* name;
        const std::vector<int>& codes;
        double fs;
        QLineEdit& maxCode;
        QLineEdit& minCode;
        QLineEdit& ppCodes;
        QLineEdit& rmsUv;
        BarChart& histogram;
        StripChart& graph;
    };
    const Channel channels[] = {
        {"primary", sent.primary, 2.56, a.MaxCodeTextBox(), a.MinCodeTextbox(),
         a.PPNoiseCodesTextbox(), a.RMSNoiseuVTextbox(), a.Histogram(), a.Graph()},
        {"auxiliary", sent.aux, 2.5, a.AuxMaxCodeTextbox(), a.AuxMinCodeTextbox(),
         a.AuxPPNoiseCodesTextbox(), a.AuxRMSNoiseuVTextbox(), a.AuxHistogram(), a.AuxGraph()},
    };
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.name);
        const auto [lo, hi] = std::minmax_element(c.codes.begin(), c.codes.end());
        ASSERT_GT(*hi, *lo) << "the noise should spread the codes";
        EXPECT_EQ(c.maxCode.text(), hex(*hi));
        EXPECT_EQ(c.minCode.text(), hex(*lo));
        EXPECT_EQ(c.ppCodes.text(), QString::number(*hi - *lo));
        // Microvolts: 3 decimals on the primary, 1 on the auxiliary.
        const double rmsUv = rms(c.codes) * c.fs / 16777216.0 * 1e6;
        EXPECT_NEAR(c.rmsUv.text().toDouble(), rmsUv, 0.051);
        EXPECT_GT(c.rmsUv.text().toDouble(), 0);

        double total = 0;
        for (int k = 1; k <= c.histogram.ColumnCount(); ++k)
            total += c.histogram.value(k);
        ASSERT_LT(*hi - *lo, 50) << "the noise should keep this run in one bar per code";
        EXPECT_EQ(c.histogram.ColumnCount(), *hi - *lo + 1);
        EXPECT_EQ(total, 120);
        ASSERT_EQ(c.graph.pointCount(0), 120);
        for (int i = 0; i < 120; ++i)
            ASSERT_EQ(c.graph.point(0, i), c.codes[std::size_t(i)]) << i;
    }
    // 24 bits less log2 of a spread of a few tens of codes: no marker.
    EXPECT_TRUE(a.Star1().isHidden());
    EXPECT_TRUE(a.limitation().isHidden());
}

// A converter switched off part-way through a run: its codes are stored only for the passes
// before the switch (the program-wide arrays keep what was there for the others), the analysis
// shows it greyed out with zeros as it is off at the end, the other converter is analysed over
// every pass, and the run file keeps what was stored, sample by sample.
class SwitchedOffDuringTheRun : public SdRunAnalysis, public testing::WithParamInterface<bool> {};

TEST_P(SwitchedOffDuringTheRun, StoresUntilTheSwitchAndShowsItGreyedOut) {
    const bool primaryOff = GetParam();
    constexpr std::int32_t kSentinel = 0x5A5A5A;
    global::PrimarySamples.fill(kSentinel);
    global::PrimarySamples24.fill(kSentinel);
    global::AuxSamples.fill(kSentinel);
    BoardSim board(kF1Board);
    qsizetype startUp = 0;
    SdWindow& sd = openF1(board, startUp);
    sd.PrimaryADCButton().setChecked(true);
    sd.AuxillaryADCButton().setChecked(true);
    sd.NumSamples().setText("40");

    // The user clicks the switch once 5 samples are on the chart (which follows the run at its
    // repaint rate, so a few more may have come by then).
    QCheckBox& button = primaryOff ? sd.PrimaryADCButton() : sd.AuxillaryADCButton();
    const StripChart& chart = primaryOff ? sd.Graph() : sd.AuxGraph();
    bool clicked = false;
    QObject context;
    QObject::connect(&line().driver(), &SessionDriver::progressed, &context, [&] {
        if (!clicked && chart.pointCount(0) >= 5) {
            clicked = true;
            button.click();
        }
    });
    EXPECT_TRUE(clickRunAndWait(sd));
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
    ASSERT_TRUE(clicked);
    ASSERT_EQ(global::SampleCount, 40);
    auto& a = dynamic_cast<SdAnalysisWindow&>(Windows::get(Windows::Id::SD_MOTH_Analysis));
    ASSERT_TRUE(a.shownRun());
    const RunRecord& run = *a.shownRun();
    ASSERT_EQ(run.samples.size(), 40u);
    // The samples that hold the switched converter's codes: the first ones, up to the click.
    const RunChannel switched = primaryOff ? RunChannel::Primary : RunChannel::Auxiliary;
    int storedBefore = 0;
    while (storedBefore < 40 && holdsChannel(run.samples[std::size_t(storedBefore)], switched))
        ++storedBefore;
    ASSERT_GE(storedBefore, 5);
    ASSERT_LT(storedBefore, 40);
    for (const RunSample& x : run.samples)
        EXPECT_EQ(holdsChannel(x, switched), x.index < storedBefore) << x.index;

    const Sent sent = codesSent(board.sent().mid(startUp));
    ASSERT_GE(sent.primary.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        const auto k = std::size_t(i);
        const bool primaryStored = !primaryOff || i < storedBefore;
        const bool auxStored = primaryOff || i < storedBefore;
        EXPECT_EQ(global::PrimarySamples[k], primaryStored ? sent.primary[k] : kSentinel) << i;
        EXPECT_EQ(global::PrimarySamples24[k], primaryStored ? sent.primary[k] : kSentinel) << i;
        EXPECT_EQ(global::AuxSamples[k], auxStored ? sent.aux[k] : kSentinel) << i;
    }

    const auto& off = primaryOff ? a.primaryFields() : a.auxFields();
    const auto& on = primaryOff ? a.auxFields() : a.primaryFields();
    for (QLineEdit* f : off) {
        EXPECT_EQ(f->text(), "0") << f->objectName().toStdString();
        EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
    }
    EXPECT_EQ((primaryOff ? a.Graph() : a.AuxGraph()).pointCount(0), 0);
    const BarChart& emptied = primaryOff ? a.Histogram() : a.AuxHistogram();
    for (int k = 1; k <= emptied.ColumnCount(); ++k)
        EXPECT_EQ(emptied.value(k), 0) << k;
    EXPECT_EQ((primaryOff ? a.MaxCodeHistogramTextbox() : a.AuxMaxCodeHistogramTextbox()).text(),
              "");
    for (QLineEdit* f : on)
        EXPECT_TRUE(f->isEnabled()) << f->objectName().toStdString();
    // The converter left on is analysed over all 40 packets.
    const std::vector<int>& codes = primaryOff ? sent.aux : sent.primary;
    const auto [lo, hi] = std::minmax_element(codes.begin(), codes.begin() + 40);
    EXPECT_EQ((primaryOff ? a.AuxMaxCodeTextbox() : a.MaxCodeTextBox()).text(), hex(*hi));
    EXPECT_EQ((primaryOff ? a.AuxMinCodeTextbox() : a.MinCodeTextbox()).text(), hex(*lo));
    EXPECT_EQ((primaryOff ? a.AuxGraph() : a.Graph()).pointCount(0), 40);

    // The run value and its file: every sample, the switched converter's codes only before
    // the switch.
    EXPECT_TRUE(run.sd.primary.on && run.sd.aux.on);
    EXPECT_EQ(run.sd.primary.offAtEnd, primaryOff);
    EXPECT_EQ(run.sd.aux.offAtEnd, !primaryOff);
    const std::string text = runFileText(run);
    EXPECT_NE(text.find(primaryOff ? "# primary_off_at_end: 1\n" : "# aux_off_at_end: 1\n"),
              std::string::npos);
    // Sample 39's row: the primary's two fields empty, or the auxiliary's.
    const std::string last = text.substr(text.rfind("\n39,"));
    EXPECT_EQ(last.find(primaryOff ? "\n39,,," : ",,\n"), primaryOff ? 0u : last.size() - 3)
        << last;
    const RunFileRead back = readRunFileText(text);
    ASSERT_TRUE(back.ok()) << back.error.text();
    ASSERT_EQ(back.record->samples.size(), 40u);
    for (const RunSample& x : back.record->samples) {
        const auto k = std::size_t(x.index);
        const bool stored = x.index < storedBefore;
        EXPECT_EQ(primaryOff ? x.primaryOff : x.auxOff, !stored) << x.index;
        EXPECT_FALSE(primaryOff ? x.auxOff : x.primaryOff) << x.index;
        EXPECT_EQ(x.primary, !primaryOff || stored ? sent.primary[k] : 0) << x.index;
        EXPECT_EQ(x.aux, primaryOff || stored ? sent.aux[k] : 0) << x.index;
    }
    EXPECT_EQ(back.record->sd, run.sd);
    // Opened again, the file shows what the run showed.
    a.showOpenedRun(*back.record, "switched-off.csv");
    for (QLineEdit* f : off) {
        EXPECT_EQ(f->text(), "0");
        EXPECT_FALSE(f->isEnabled());
    }
    EXPECT_EQ((primaryOff ? a.AuxGraph() : a.Graph()).pointCount(0), 40);
    button.setChecked(true);
}

INSTANTIATE_TEST_SUITE_P(Converters, SwitchedOffDuringTheRun, testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "Primary" : "Auxiliary");
                         });

} // namespace
