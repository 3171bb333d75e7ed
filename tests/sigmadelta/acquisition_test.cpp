// The sigma-delta run from end to end, against the simulated board's
// sigma-delta firmware through the real serial control.
#include "analysis/core/RunRecordFault.h"
#include "base/core/Catalogue.h"
#include "platform/ComboBox.h"
#include "platform/SerialControl.h"
#include "platform/StripChart.h"
#include "shell/AnalysisWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "sigmadelta/core/SdConfig.h"
#include "run/zone_fixture.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/RawPort.h"
#include "support/RecordingAnalysis.h"
#include "support/SdRunWait.h"
#include "support/WaitUntil.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

RecordingAnalysis* analysis = nullptr;
const std::int32_t kSentinel = 0x5A5A5A;

class SdRun : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        analysis = nullptr;
        Windows::setFactory(Windows::Id::SD_MOTH_Analysis, [] {
            analysis = new RecordingAnalysis;
            return analysis;
        });
        global::PrimarySamples.fill(kSentinel);
        global::PrimarySamples24.fill(kSentinel);
        global::AuxSamples.fill(kSentinel);
    }

    SdWindow& open(BoardSim& board, const char* model, bool fxx) {
        EXPECT_TRUE(board.ok());
        board.attachAsCom(1);
        global::ModelName = model;
        global::FxxModel = fxx;
        auto& w = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
        w.show();
        EXPECT_TRUE(MessageRecorder::shown().isEmpty());
        // What the window's start-up sent (the clock-divider commands) is not
        // part of the run.
        waitUntil([&] { return board.received().size() >= (fxx ? 4 : 2); }, 2000);
        loadBytes_ = board.received().size();
        return w;
    }
    // What the board received from the run, once the stop command is through.
    QByteArray runBytes(const BoardSim& board) {
        waitUntil([&] { return board.received().endsWith('S'); }, 2000);
        return board.received().mid(loadBytes_);
    }
    void expectIdleAfterRun(SdWindow& w) {
        // The port closes from the event loop once the stop command has left.
        EXPECT_TRUE(waitUntil([] { return !line().MSComm1().PortOpen(); }, 1000));
        EXPECT_FALSE(w.RunButton().isHidden());
        EXPECT_TRUE(w.StopButton().isHidden());
        ASSERT_NE(analysis, nullptr);
        EXPECT_EQ(analysis->calls, 1);
        EXPECT_TRUE(analysis->visibleAtCall);
        EXPECT_TRUE(analysis->portOpenAtCall);
    }
    qsizetype loadBytes_ = 0;
};

TEST_F(SdRun, D2StartUpSettingsGiveTheDELayoutAndPackets) {
    BoardSim board(
        {"--start", "firmware-sd", "--model", "D2", "--sd-level", "0x812345", "--sd-noise", "0"});
    SdWindow& w = open(board, "RKT70D2", false);
    w.NumSamples().setText("8");
    EXPECT_TRUE(clickRunAndWait(w));

    const QByteArray run = runBytes(board);
    const QByteArray config = QByteArray::fromHex(
        "43 67 20 20 45 08 12 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF 01 01 FF FF 00");
    ASSERT_GE(run.size(), 27);
    EXPECT_EQ(run.left(27).toHex(' '), config.toHex(' '));
    EXPECT_EQ(run.mid(27), "RS");
    EXPECT_EQ(global::SampleCount, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(global::PrimarySamples[size_t(i)], 0x812345) << i;
        EXPECT_EQ(global::PrimarySamples24[size_t(i)], 0x812345) << i;
    }
    EXPECT_EQ(global::PrimarySamples[8], kSentinel);
    // The auxiliary converter was off: nothing of it was recorded.
    EXPECT_EQ(global::AuxSamples[0], kSentinel);
    EXPECT_EQ(global::PrimaryMaxCode, 0x812345);
    EXPECT_EQ(global::PrimaryMinCode, 0x812345);
    // Scale: the code with its low four bits cleared, 16 either side.
    EXPECT_DOUBLE_EQ(w.Graph().Max(), 0x812340 + 16);
    EXPECT_DOUBLE_EQ(w.Graph().Min(), 0x812340 - 16);
    EXPECT_EQ(w.GraphMaxLabel().text(), "812350");
    EXPECT_EQ(w.GraphMidLabel().text(), "812340");
    EXPECT_EQ(w.GraphMinLabel().text(), "812330");
    EXPECT_EQ(w.Graph().pointCount(0), 8);
    // The live charts scroll over the last 100 samples.
    EXPECT_EQ(w.Graph().pointsPerTrace(), 100);
    EXPECT_EQ(w.AuxGraph().pointsPerTrace(), 100);
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
    expectIdleAfterRun(w);
}

// The run value the analysis is given: the model and line, the settings of the window at Run,
// every sample with its pass and the live charts as the run left them, agreeing with the
// program-wide results written at the end.
TEST_F(SdRun, TheRunValueHoldsWhatTheRunDid) {
    // Stamped in local time with its offset, as the SAR window and moth-cli stamp theirs.
    const TimeZoneAs zone("CET-1");
    BoardSim board(
        {"--start", "firmware-sd", "--model", "D2", "--sd-level", "0x812345", "--sd-noise", "0"});
    SdWindow& w = open(board, "RKT70D2", false);
    w.AuxillaryADCButton().setChecked(true);
    w.NumSamples().setText("5");
    EXPECT_TRUE(clickRunAndWait(w));
    ASSERT_NE(analysis, nullptr);
    ASSERT_TRUE(analysis->run);
    const RunRecord& r = *analysis->run;
    EXPECT_EQ(r.model, "RKT70D2");
    EXPECT_EQ(r.family, RunFamily::SigmaDelta);
    EXPECT_EQ(r.baud, 57600);
    EXPECT_TRUE(isRunDateTime(r.dateTime) && r.dateTime.ends_with("+01:00")) << r.dateTime;
    EXPECT_EQ(r.samplesAsked, 5);
    EXPECT_EQ(r.samplePasses, 5);
    EXPECT_TRUE(r.sd.primary.on);
    EXPECT_TRUE(r.sd.aux.on);
    EXPECT_EQ(r.sd.sf, w.SF().Text().toStdString());
    EXPECT_EQ(r.sd.primary.inputRange, w.PrimaryInputRange().Text().toStdString());
    ASSERT_EQ(r.samples.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.samples[size_t(i)].index, i);
        EXPECT_EQ(r.samples[size_t(i)].primary, global::PrimarySamples[size_t(i)]);
        EXPECT_EQ(r.samples[size_t(i)].primary24, global::PrimarySamples24[size_t(i)]);
        EXPECT_EQ(r.samples[size_t(i)].aux, global::AuxSamples[size_t(i)]);
        EXPECT_TRUE(global::SdReceived[size_t(i)]);
    }
    EXPECT_EQ(runRecordFault(r), std::nullopt);
    ASSERT_TRUE(r.livePrimary && r.liveAux);
    EXPECT_EQ(r.livePrimary->maxCode, global::PrimaryMaxCode);
    EXPECT_EQ(r.liveAux->minCode, global::AuxMinCode);
    EXPECT_DOUBLE_EQ(r.livePrimary->scaleMax, w.Graph().Max());
    EXPECT_EQ(r.livePrimary->midLabel, w.GraphMidLabel().text().toStdString());
    EXPECT_EQ(r.liveAux->maxLabel, w.AuxGraphMaxLabel().text().toStdString());
}

// A Run straight after the start-up sends the start-up settings of the
// model's entry in the model table: the window sets itself up from them, so
// the message the configuration tests check is the one a fresh window sends.
class SdRunAfterStartUp : public SdRun, public testing::WithParamInterface<const char*> {};

TEST_P(SdRunAfterStartUp, SendsTheModelsStartUpSettings) {
    const std::string model = GetParam();
    const Catalogue::ModelEntry* entry = Catalogue::lookup(model);
    ASSERT_NE(entry, nullptr);
    BoardSim board({"--start", entry->fFamily ? "firmware-fxx" : "firmware-sd", "--model",
                    QString::fromStdString(entry->code)});
    SdWindow& w = open(board, model.c_str(), entry->fFamily);
    w.NumSamples().setText("1");
    EXPECT_TRUE(clickRunAndWait(w));

    const SdConfigMessage expected = sdConfigMessage(sdStartupSettings(model), entry->fFamily);
    const QByteArray run = runBytes(board);
    ASSERT_GE(run.size(), 27);
    EXPECT_EQ(run.left(27).toHex(' '),
              QByteArray(reinterpret_cast<const char*>(expected.data()), 27).toHex(' '));
    EXPECT_EQ(run.mid(27), "RS");
    expectIdleAfterRun(w);
}

INSTANTIATE_TEST_SUITE_P(Models, SdRunAfterStartUp,
                         testing::Values("RKT70D1", "RKT70D2", "RKT70E1", "RKT70E2", "RKT70F1",
                                         "RKT70F2", "RKT70F3"),
                         [](const auto& info) { return std::string(info.param); });

// Both converters on, as each family reads a packet: RKT70F1 has two 24-bit
// converters in b1-b3 and b4-b6 and talks at 9600 baud (CD 3); RKT70D1 reads
// a 16-bit primary from b1 b2 (keeping b1-b3 beside it) and a 16-bit
// auxiliary from b1 b3. The auxiliary chart of RKT70F1 follows the primary
// rule (16-code steps, labels from the chart); that of a 16-bit auxiliary
// takes the code itself and its labels show the run's extremes.
struct BothOnCase {
    const char* name;
    const char* model;
    const char* start;
    bool fxx;
    const char* level;
    const char* auxLevel;
    const char* configHead; // bytes 0 to 5
    const char* runEvent;   // the line's speed when 'R' came
    std::int32_t p, p24, a;
    const char* primaryLabels[3]; // max, mid, min
    double auxMax, auxMin;
    const char* auxLabels[3];
};

void PrintTo(const BothOnCase& c, std::ostream* os) {
    *os << c.name;
}

class SdRunBothOn : public SdRun, public testing::WithParamInterface<BothOnCase> {};

TEST_P(SdRunBothOn, RecordsAndPlotsBothConverters) {
    const BothOnCase& c = GetParam();
    BoardSim board({"--start", c.start, "--model", QString(c.model).right(2), "--sd-level", c.level,
                    "--sd-aux-level", c.auxLevel, "--sd-noise", "0"});
    SdWindow& w = open(board, c.model, c.fxx);
    w.AuxillaryADCButton().setChecked(true);
    w.NumSamples().setText("5");
    EXPECT_TRUE(clickRunAndWait(w));

    const QByteArray run = runBytes(board);
    ASSERT_GE(run.size(), 27);
    EXPECT_EQ(run.left(6).toHex(' '), QByteArray::fromHex(c.configHead).toHex(' '));
    EXPECT_EQ(run.mid(27), "RS");
    EXPECT_TRUE(board.events().contains(c.runEvent)) << board.events().join("\n").toStdString();
    EXPECT_EQ(global::SampleCount, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(global::PrimarySamples[size_t(i)], c.p) << i;
        EXPECT_EQ(global::PrimarySamples24[size_t(i)], c.p24) << i;
        EXPECT_EQ(global::AuxSamples[size_t(i)], c.a) << i;
    }
    EXPECT_EQ(global::AuxMaxCode, c.a);
    EXPECT_EQ(global::AuxMinCode, c.a);
    EXPECT_EQ(w.GraphMaxLabel().text(), c.primaryLabels[0]);
    EXPECT_EQ(w.GraphMidLabel().text(), c.primaryLabels[1]);
    EXPECT_EQ(w.GraphMinLabel().text(), c.primaryLabels[2]);
    EXPECT_DOUBLE_EQ(w.AuxGraph().Max(), c.auxMax);
    EXPECT_DOUBLE_EQ(w.AuxGraph().Min(), c.auxMin);
    EXPECT_EQ(w.AuxGraphMaxLabel().text(), c.auxLabels[0]);
    EXPECT_EQ(w.AuxGraphMidLabel().text(), c.auxLabels[1]);
    EXPECT_EQ(w.AuxGraphMinLabel().text(), c.auxLabels[2]);
    EXPECT_EQ(w.AuxGraph().pointCount(0), 5);
    EXPECT_EQ(w.AuxGraph().point(0, 4), c.a);
    expectIdleAfterRun(w);
}

INSTANTIATE_TEST_SUITE_P(
    Models, SdRunBothOn,
    testing::Values(BothOnCase{"F1",
                               "RKT70F1",
                               "firmware-fxx",
                               true,
                               "0x7FFFA0",
                               "0x801234",
                               "43 07 4F 0F 30 45",
                               "9600 sd-run",
                               0x7FFFA0,
                               0x7FFFA0,
                               0x801234,
                               {"7FFFB0", "7FFFA0", "7FFF90"},
                               0x801240,
                               0x801220,
                               {"801240", "801230", "801220"}},
                    // Both on, the board carries the auxiliary's low byte in b3.
                    BothOnCase{"D1",
                               "RKT70D1",
                               "firmware-sd",
                               false,
                               "0x812345",
                               "0x81ABCD",
                               "43 67 20 30 45 08",
                               "57600 sd-run",
                               0x8123,
                               0x8123AB,
                               0x81AB,
                               {"8130", "8120", "8110"},
                               0x81AB,
                               0x81AB,
                               {"81AB", "81AB", "81AB"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With both converters off a run still configures, runs and stops the board
// and counts its passes, but records and plots nothing: the charts are
// cleared at the start of every run, the sample arrays keep the last run.
TEST_F(SdRun, BothConvertersOffRecordNothing) {
    BoardSim board(
        {"--start", "firmware-sd", "--model", "D2", "--sd-level", "0x812345", "--sd-noise", "0"});
    SdWindow& w = open(board, "RKT70D2", false);
    w.NumSamples().setText("4");
    EXPECT_TRUE(clickRunAndWait(w));
    runBytes(board);
    ASSERT_EQ(global::PrimarySamples[3], 0x812345);
    ASSERT_EQ(w.Graph().pointCount(0), 4);
    const qsizetype firstRunEnd = board.received().size();

    w.PrimaryADCButton().setChecked(false);
    w.NumSamples().setText("3");
    EXPECT_TRUE(clickRunAndWait(w));
    ASSERT_TRUE(waitUntil(
        [&] {
            return board.received().size() >= firstRunEnd + 29 && board.received().endsWith('S');
        },
        2000));
    const QByteArray run = board.received().mid(firstRunEnd);
    ASSERT_EQ(run.size(), 29);
    EXPECT_EQ(run.left(4).toHex(' '), QByteArray::fromHex("43 67 20 00").toHex(' '));
    EXPECT_EQ(run.mid(27), "RS");
    EXPECT_EQ(global::SampleCount, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(global::PrimarySamples[size_t(i)], 0x812345) << i;
    EXPECT_EQ(global::AuxSamples[0], kSentinel);
    EXPECT_EQ(global::PrimaryMaxCode, 0);
    EXPECT_EQ(global::PrimaryMinCode, 0x1000000);
    EXPECT_EQ(w.Graph().pointCount(0), 0);
    EXPECT_EQ(w.AuxGraph().pointCount(0), 0);
    // Nothing moved the scale, so its labels stay as the first run left them.
    EXPECT_EQ(w.GraphMaxLabel().text(), "812350");
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->calls, 2);
    EXPECT_EQ(analysis->sampleCountAtCall, 3);
    // The port closes from the event loop once the stop command has left.
    EXPECT_TRUE(waitUntil([] { return !line().MSComm1().PortOpen(); }, 1000));
}

// The charts tell how far the run has got while it runs: the count, and once two samples have
// come the time the rest takes at their rate; the switched-off converter's chart says nothing.
TEST_F(SdRun, ChartsShowTheSamplesTakenAndTheTimeLeft) {
    BoardSim board({"--start", "firmware-sd", "--model", "E1"});
    SdWindow& w = open(board, "RKT70E1", false);
    ASSERT_TRUE(w.PrimaryADCButton().isChecked());
    ASSERT_FALSE(w.AuxillaryADCButton().isChecked());
    w.NumSamples().setText("12");
    QStringList seen;
    QObject::connect(&line().MSComm1(), &SerialControl::bytesArrived, [&] {
        if (seen.isEmpty() || seen.last() != w.Graph().progressText())
            seen << w.Graph().progressText();
    });
    EXPECT_TRUE(clickRunAndWait(w));

    EXPECT_EQ(global::SampleCount, 12);
    EXPECT_EQ(w.Graph().progressText(), "12 / 12");
    EXPECT_EQ(w.AuxGraph().progressText(), "");
    // The text in place when the packet of sample k + 1 arrives is that of sample k.
    ASSERT_GE(seen.size(), 10) << seen.join(" | ").toStdString();
    EXPECT_EQ(seen.at(1), "1 / 12");
    const QRegularExpression withTimeLeft("^(\\d+) / 12, (\\d+) s left$");
    int timed = 0;
    for (const QString& text : seen) {
        const QRegularExpressionMatch m = withTimeLeft.match(text);
        if (!m.hasMatch())
            continue;
        ++timed;
        // The simulated converter's update rate is some tens of samples a second: never
        // more than a few seconds for the rest.
        EXPECT_GE(m.captured(1).toInt(), 2) << text.toStdString();
        EXPECT_LE(m.captured(2).toInt(), 5) << text.toStdString();
    }
    EXPECT_GE(timed, 8) << seen.join(" | ").toStdString();
    expectIdleAfterRun(w);

    // A new run starts without the old text.
    w.NumSamples().setText("3");
    EXPECT_TRUE(clickRunAndWait(w));
    EXPECT_EQ(w.Graph().progressText(), "3 / 3");
}

TEST_F(SdRun, StopEndsTheRunAfterTheCurrentPacket) {
    BoardSim board({"--start", "firmware-sd", "--model", "E1"});
    SdWindow& w = open(board, "RKT70E1", false);
    w.NumSamples().setText("2000");
    int packets = 0;
    QObject::connect(&line().MSComm1(), &SerialControl::bytesArrived, [&] {
        if (++packets == 6)
            QMetaObject::invokeMethod(&w.StopButton(), "click", Qt::QueuedConnection);
    });
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(clickRunAndWait(w));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_GE(global::SampleCount, 3);
    EXPECT_LT(global::SampleCount, 20);
    EXPECT_TRUE(runBytes(board).endsWith("RS"));
    expectIdleAfterRun(w);
}

// A firmware that never sends: two waits of a second without a character end
// the run with a message, not one second for each of the 2000 samples.
TEST_F(SdRun, ASilentFirmwareEndsTheRunAfterTwoSeconds) {
    BoardSim board({"--start", "firmware-sd", "--model", "D1", "--sd-silent-after", "0"});
    SdWindow& w = open(board, "RKT70D1", false);
    w.NumSamples().setText("2000");
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(clickRunAndWait(w));
    EXPECT_GE(t.elapsed(), 1800);
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_EQ(global::SampleCount, 2);
    EXPECT_EQ(global::PrimarySamples[0], kSentinel);
    EXPECT_FALSE(global::SdReceived[0]);
    EXPECT_EQ(global::PrimaryMaxCode, 0);
    EXPECT_EQ(global::PrimaryMinCode, 0x1000000);
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_EQ(MessageRecorder::shown()[0].text,
              "The board sent nothing for 2 s. The acquisition stopped after 0 of 2000 "
              "samples.\nNo packet came at 57600 baud: the board may run at the other clock "
              "divider (CD 3, 9600 baud); choose it in the clock-divider box.");
    EXPECT_TRUE(runBytes(board).endsWith("RS"));
    expectIdleAfterRun(w);
}

// A board left at clock divider 3 (9600 baud) by an earlier session misses the window's
// commands at 57600 and sends nothing; one that also babbles sends characters but never a
// packet. Both runs end after 2 s without a packet, not 1 s for each sample, and the message
// names the other divider.
class NoPacketRun : public SdRun, public testing::WithParamInterface<bool> {};

TEST_P(NoPacketRun, EndsAfter2sAndNamesTheOtherDivider) {
    const bool babbling = GetParam();
    BoardSim board({"--start", "firmware-sd", "--model", "D1"});
    BoardSim babbler({"--start", "firmware-sd", "--model", "D1", "--babble-after", "0"});
    BoardSim& b = babbling ? babbler : board;
    ASSERT_TRUE(b.ok());
    {
        RawPort earlier(b.devicePath(), B57600);
        earlier.send("D3");
        ASSERT_TRUE(
            waitUntil([&] { return b.events().join('\n').contains("clock-divider 3"); }, 2000));
    }
    SdWindow& w = open(b, "RKT70D1", false);
    w.NumSamples().setText("2000");
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(clickRunAndWait(w));
    // 100 ms for the configuration, 2 s without a packet.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_LT(global::SampleCount, 2000);
    for (int i = 0; i < global::SampleCount; ++i)
        ASSERT_FALSE(global::SdReceived[size_t(i)]) << i;
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_EQ(MessageRecorder::shown()[0].text,
              QString(babbling ? "The board sent no packet for 2 s." : "The board sent nothing for 2 s.") +
                  " The acquisition stopped after 0 of 2000 samples.\nNo packet came at 57600 "
                  "baud: the board may run at the other clock divider (CD 3, 9600 baud); choose "
                  "it in the clock-divider box.");
    // The board never took the run command.
    EXPECT_FALSE(b.events().join('\n').contains("sd-run"));
    expectIdleAfterRun(w);
}

INSTANTIATE_TEST_SUITE_P(Boards, NoPacketRun, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Babbling" : "Silent");
});

TEST_F(SdRun, AHangUpMidRunEndsTheRunWithAMessage) {
    // The board goes away once it has taken the configuration and the run
    // command: 27 + 1 bytes after the window's clock-divider command.
    BoardSim board({"--start", "firmware-sd", "--model", "E1", "--hangup-after", "30"});
    SdWindow& w = open(board, "RKT70E1", false);
    w.NumSamples().setText("500");
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(clickRunAndWait(w));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_LT(global::SampleCount, 5);
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_TRUE(MessageRecorder::shown()[0].text.contains("lost"));
    EXPECT_EQ(MessageRecorder::shown()[0].title, "Warning");
    // The port closes from the event loop once the stop command has left.
    EXPECT_TRUE(waitUntil([] { return !line().MSComm1().PortOpen(); }, 1000));
    EXPECT_FALSE(w.RunButton().isHidden());
}

TEST_F(SdRun, JunkBeforeAPacketIsSkipped) {
    BoardSim board({"--start", "firmware-sd", "--model", "D2", "--sd-level", "0x800400",
                    "--sd-noise", "0", "--sd-garbage-every", "2"});
    SdWindow& w = open(board, "RKT70D2", false);
    w.NumSamples().setText("6");
    EXPECT_TRUE(clickRunAndWait(w));
    EXPECT_EQ(global::SampleCount, 6);
    int good = 0;
    for (int i = 0; i < 6; ++i)
        good += global::PrimarySamples[size_t(i)] == 0x800400;
    // A packet after junk is decoded at the next read or lost to its time-out;
    // no wrong value is ever stored.
    EXPECT_GE(good, 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(global::PrimarySamples[size_t(i)] == 0x800400 ||
                    global::PrimarySamples[size_t(i)] == kSentinel);
}

TEST_F(SdRun, APortThatCannotBeOpenedSendsNothing) {
    BoardSim board({"--start", "firmware-sd", "--model", "E2"});
    SdWindow& w = open(board, "RKT70E2", false);
    SerialControl other;
    // The window's port closes once its start-up command has left.
    ASSERT_TRUE(waitUntil([] { return !line().MSComm1().PortOpen(); }, 1000));
    ASSERT_TRUE(other.setPortOpen(true).isEmpty());
    // What an earlier run left.
    global::SampleCount = 77;
    global::PrimaryMaxCode = 0x8123;
    global::PrimaryMinCode = 0x8001;
    global::AuxMinCode = 0x7000;
    EXPECT_TRUE(clickRunAndWait(w));
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    const QStringList lines = MessageRecorder::shown()[0].text.split("\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Com Port Already Open by another host");
    EXPECT_TRUE(lines[1].startsWith(board.devicePath() + " is in use by "))
        << lines[1].toStdString();
    EXPECT_EQ(MessageRecorder::shown()[0].title, "Warning");
    EXPECT_EQ(MessageRecorder::shown()[0].icon, MessageBox::Icon::Exclamation);
    EXPECT_EQ(board.received().size(), loadBytes_);
    EXPECT_EQ(analysis, nullptr);
    EXPECT_FALSE(w.RunButton().isHidden());
    EXPECT_EQ(global::SampleCount, 77);
    EXPECT_EQ(global::PrimaryMaxCode, 0x8123);
    EXPECT_EQ(global::PrimaryMinCode, 0x8001);
    EXPECT_EQ(global::AuxMinCode, 0x7000);
}

} // namespace
