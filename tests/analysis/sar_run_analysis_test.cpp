// A SAR run through the simulated board ends in the analysis window; what it
// shows must agree with the codes the board actually sent.
#include "analysis/SarAnalysisWindow.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/StripChart.h"
#include "sar/SarWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/SarRunWait.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// The codes in the blocks the board sent: CR and four hex digits each.
std::vector<int> codesSent(const QByteArray& sent) {
    std::vector<int> codes;
    // A record is five bytes, so 10000 bytes give 2000 codes. The bound i + 4 keeps mid() inside
    // the data and leaves a cut-off record at the end unread.
    for (qsizetype i = 0; i + 4 < sent.size(); i += 5) {
        EXPECT_EQ(sent[i], '\r');
        codes.push_back(sent.mid(i + 1, 4).toInt(nullptr, 16));
    }
    return codes;
}

// Upper case without leading zeros, the form the code fields use: 2500 becomes "9C4".
QString hex(int v) {
    return QString::number(v, 16).toUpper();
}

class SarRunAnalysis : public ProgramFixture {
protected:
    // The caller owns the board, so its log of sent bytes can still be read after the run. The
    // checks are EXPECT because ASSERT needs a function that returns void.
    SarAnalysisWindow& runThroughBoard(BoardSim& board, const char* samples) {
        EXPECT_TRUE(board.ok());
        board.attachAsCom(1);
        global::ModelName = "RKT70B1";
        auto& w = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
        w.show();
        w.ADCChan().setListIndex(3);
        w.NumSamples().setText(samples);
        w.RunButton_Click();
        EXPECT_TRUE(waitForSarRun());
        EXPECT_TRUE(MessageRecorder::shown().isEmpty());
        return dynamic_cast<SarAnalysisWindow&>(Windows::get(Windows::Id::SAR_MOTH_Analysis));
    }
};

TEST_F(SarRunAnalysis, FewCodesShowTheirOccurrences) {
    BoardSim board({"--start", "firmware", "--model", "B1", "--level", "3=2500", "--noise", "0.9",
                    "--seed", "7"});
    SarAnalysisWindow& a = runThroughBoard(board, "2000");
    ASSERT_TRUE(a.isVisible());

    const std::vector<int> codes = codesSent(board.sent());
    ASSERT_EQ(codes.size(), 2000u);
    // The map is sorted by code, so its first and last keys are the extremes of the run.
    std::map<int, int> count;
    for (int c : codes)
        ++count[c];
    const int min = count.begin()->first;
    const int max = count.rbegin()->first;
    // The largest count of any one code; NumberMidCode is compared with this, not with the count
    // of the middle code.
    int peak = 0;
    for (auto [code, n] : count)
        peak = std::max(peak, n);
    // From 50 codes on the bars stop being raw counts of single codes, and the count checks below
    // would not hold.
    ASSERT_LT(max - min + 1, 50) << "the noise should keep this run in one bar per code";
    EXPECT_NEAR((min + max) / 2.0, 2500, 3);

    EXPECT_EQ(a.MaxCodeTextBox().text(), hex(max));
    EXPECT_EQ(a.MinCodeTextbox().text(), hex(min));
    EXPECT_EQ(a.CodeDistributionTextbox().text(), QString::number(max - min));
    EXPECT_EQ(a.NumberMaxCode().text(), QString::number(count[max]));
    EXPECT_EQ(a.NumberMinCode().text(), QString::number(count[min]));
    EXPECT_EQ(a.NumberMidCode().text(), QString::number(peak));
    EXPECT_EQ(a.ADCChan().text(), "ADC3");
    ASSERT_EQ(a.Histogram().ColumnCount(), max - min + 1);
    // Column 1 is the lowest code. A code inside the range that never came is created by count[]
    // with 0, so its bar must be empty.
    for (int k = 1; k <= max - min + 1; ++k)
        EXPECT_EQ(a.Histogram().value(k), count[min + k - 1]) << "column " << k;
    EXPECT_EQ(a.Graph().pointCount(0), 2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(a.Graph().point(0, i), codes[size_t(i)]) << i;
}

TEST_F(SarRunAnalysis, AWideSpreadShowsItsExtremes) {
    BoardSim board({"--start", "firmware", "--model", "B1", "--level", "3=1200", "--noise", "25"});
    SarAnalysisWindow& a = runThroughBoard(board, "1000");
    const std::vector<int> codes = codesSent(board.sent());
    ASSERT_EQ(codes.size(), 1000u);
    const auto [lo, hi] = std::minmax_element(codes.begin(), codes.end());
    // The spread must reach the binned case, the opposite of the limit in the test above.
    // Occurrence counts are left out here because binned bars are scaled.
    ASSERT_GE(*hi - *lo + 1, 50);
    EXPECT_EQ(a.MaxCodeTextBox().text(), hex(*hi));
    EXPECT_EQ(a.MinCodeTextbox().text(), hex(*lo));
    EXPECT_EQ(a.CodeDistributionTextbox().text(), QString::number(*hi - *lo));
    EXPECT_EQ(a.Histogram().ColumnCount(), 50);
    EXPECT_EQ(a.MinCodeHistogramTextbox().text(), hex(*lo));
    EXPECT_EQ(a.MaxCodeHistogramTextbox().text(), hex(*hi));
}

// A board that spoils some of its records and cuts a block short: the analysis shows exactly
// the well-formed records of the whole blocks in the board's own log of what it sent, in order,
// and the run says how many came and why the others did not.
TEST_F(SarRunAnalysis, ShowsExactlyTheGoodRecordsTheBoardSent) {
    BoardSim board({"--start", "firmware", "--model", "B1", "--level", "3=1800", "--noise", "4",
                    "--record-digits", "1:5:00000000", "--missing-mark", "2:10", "--record-digits",
                    "3:*:FFFFFFFF", "--short-block", "4:300"});
    // The run is started by hand because runThroughBoard expects no message, and this run must end
    // with one.
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    global::ModelName = "RKT70B1";
    auto& w = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
    w.show();
    w.ADCChan().setListIndex(3);
    w.NumSamples().setText("600");
    w.RunButton_Click();
    EXPECT_TRUE(waitForSarRun());

    const QByteArray sent = board.sent();
    // 600 samples are six blocks of 100 records, 500 bytes each; the fourth is cut to 300.
    const qsizetype sizes[] = {500, 500, 500, 300, 500, 500};
    std::vector<int> good;
    qsizetype at = 0;
    for (const qsizetype size : sizes) {
        const QByteArray block = sent.mid(at, size);
        // Advanced before the skip, so that the block after the short one is still read from its
        // own start.
        at += size;
        if (size != 500)
            continue;
        for (qsizetype r = 0; r < 500; r += 5) {
            // This local flag hides the function hex() inside the loop. The cast below is needed
            // because isxdigit is undefined for negative char values.
            bool hex = block[r] == '\r';
            for (qsizetype d = 1; d <= 4; ++d)
                hex = hex && std::isxdigit(static_cast<unsigned char>(block[r + d]));
            if (hex)
                good.push_back(block.mid(r + 1, 4).toInt(nullptr, 16));
        }
    }
    ASSERT_EQ(at, sent.size());
    // Five whole blocks hold 500 records; less 1 without its mark and 101 with bad digits, 398
    // remain.
    ASSERT_EQ(good.size(), 398u);

    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_EQ(MessageRecorder::shown()[0].text,
              "Only 398 of 600 samples came and were analysed: 1 of 6 blocks came incomplete and "
              "was skipped; 1 record lacked the start mark; 101 records held characters other than "
              "hexadecimal digits.");
    auto& a = dynamic_cast<SarAnalysisWindow&>(Windows::get(Windows::Id::SAR_MOTH_Analysis));
    // Dropped records leave no gap: point i is the i-th good record, not the i-th position of the
    // run.
    ASSERT_EQ(a.Graph().pointCount(0), 398);
    for (int i = 0; i < 398; ++i)
        ASSERT_EQ(a.Graph().point(0, i), good[size_t(i)]) << i;
    const auto [lo, hi] = std::minmax_element(good.begin(), good.end());
    EXPECT_EQ(a.MaxCodeTextBox().text(), hex(*hi));
    EXPECT_EQ(a.MinCodeTextbox().text(), hex(*lo));
    std::map<int, int> count;
    for (int c : good)
        ++count[c];
    // One bar per code again, which holds only while the good codes span fewer than 50.
    ASSERT_EQ(a.Histogram().ColumnCount(), *hi - *lo + 1);
    for (int k = 1; k <= *hi - *lo + 1; ++k)
        EXPECT_EQ(a.Histogram().value(k), count[*lo + k - 1]) << "column " << k;
}

} // namespace
