// A sigma-delta run through the simulated board ends in the analysis window; what it shows must
// agree with the codes the board actually sent.
#include "analysis/SdAnalysisWindow.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/StripChart.h"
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

class SdRunAnalysis : public ProgramFixture {};

// Both 24-bit converters of RKT70F1 on, internal reference, bipolar: FS 2.56 V (range 7) for the
// primary, 2.5 V for the auxiliary, both over 2^24 codes.
TEST_F(SdRunAnalysis, F1BothConvertersAgreeWithThePackets) {
    BoardSim board({"--start", "firmware-fxx", "--model", "F1", "--sd-level", "0x7FFFA0",
                    "--sd-aux-level", "0x401234", "--sd-noise", "4", "--seed", "11"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    global::ModelName = "RKT70F1";
    global::FxxModel = true;
    auto& sd = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
    sd.show();
    // The start-up's clock-divider commands are not part of the run.
    ASSERT_TRUE(waitUntil([&] { return board.received().size() >= 4; }, 2000));
    const qsizetype startUp = board.sent().size();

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

} // namespace
