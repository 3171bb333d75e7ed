// The SAR run from end to end, against the simulated board's SAR firmware
// through the real serial control.
#include "analysis/core/RunRecordFault.h"
#include "app/ProgramWiring.h"
#include "platform/ComboBox.h"
#include "platform/Program.h"
#include "platform/SerialControl.h"
#include "platform/StripChart.h"
#include "sar/SarWindow.h"
#include "shell/AnalysisWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "run/zone_fixture.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/RecordingAnalysis.h"
#include "support/UserPick.h"
#include "support/SarRunWait.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

RecordingAnalysis* analysis = nullptr;

const std::int16_t kSentinel = 0x7ABC;

class SarRun : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        analysis = nullptr;
        Windows::setFactory(Windows::Id::SAR_MOTH_Analysis, [] {
            analysis = new RecordingAnalysis;
            return analysis;
        });
        global::SarSamples.fill(kSentinel);
    }

    SarWindow& open(BoardSim& board, const char* model = "RKT70C2") {
        EXPECT_TRUE(board.ok());
        board.attachAsCom(1);
        global::ModelName = model;
        SarWindow& w = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
        w.show();
        return w;
    }
    void setSamples(SarWindow& w, const QString& n) { w.NumSamples().setText(n); }
    // What the board received after the configuration message, once the stop
    // command has come through (it takes a moment to cross the line).
    QByteArray commandsAfterConfig(const BoardSim& board) {
        QElapsedTimer t;
        t.start();
        while (!board.received().endsWith('S') && t.elapsed() < 2000)
            QTest::qWait(5);
        return board.received().mid(26);
    }

    void expectIdleAfterRun(SarWindow& w) {
        // The port closes from the event loop once the stop command has left.
        EXPECT_TRUE(waitUntil([] { return !line().MSComm1().PortOpen(); }, 1000));
        EXPECT_FALSE(w.RunButton().isHidden());
        EXPECT_TRUE(w.StopButton().isHidden());
        ASSERT_NE(analysis, nullptr);
        EXPECT_EQ(analysis->calls, 1);
        EXPECT_TRUE(analysis->visibleAtCall);
        EXPECT_TRUE(analysis->portOpenAtCall);
        EXPECT_EQ(analysis->sampleCountAtCall, global::SampleCount);
    }
};

TEST_F(SarRun, StartUpMessageOfRKT70C2ThenBlocksThenStop) {
    BoardSim board({"--start", "firmware", "--model", "C2", "--level", "0=1000", "--noise", "0"});
    SarWindow& w = open(board);
    setSamples(w, "4000");
    // The first answer can only come after the 100 ms pause that follows the
    // configuration message, since only then is the first block requested.
    QElapsedTimer sinceRun;
    qint64 firstAnswerAfter = -1;
    QObject::connect(&line().MSComm1(), &SerialControl::bytesArrived, [&] {
        if (firstAnswerAfter < 0)
            firstAnswerAfter = sinceRun.elapsed();
    });
    sinceRun.start();
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());

    const QByteArray config = QByteArray::fromHex(
        "43 90 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 FF 01 01 FF FF");
    EXPECT_EQ(board.received().left(26).toHex(' '), config.toHex(' '));
    EXPECT_EQ(commandsAfterConfig(board), QByteArray(40, 'R') + 'S');
    EXPECT_GE(firstAnswerAfter, 100);
    // The run talks at the firmware's speed. (The stop command is left out:
    // the simulator may read it only after the port has closed and the line
    // has gone back to its old speed.)
    const QStringList events = board.events();
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.at(0), "57600 config " + QString::fromLatin1(config.toHex().toUpper()));
    EXPECT_EQ(events.at(1), "57600 block 1");
    EXPECT_EQ(global::SampleCount, 4000);
    for (int i = 1; i <= 4000; ++i)
        ASSERT_EQ(global::SarSamples[size_t(i)], 1000) << i;
    EXPECT_EQ(global::SarSamples[0], kSentinel);
    EXPECT_EQ(global::SarSamples[4001], kSentinel);
    EXPECT_EQ(global::SarMaxCode, 1000);
    EXPECT_EQ(global::SarMinCode, 1000);
    EXPECT_EQ(w.Graph().pointCount(0), 4000);
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
    expectIdleAfterRun(w);
}

TEST_F(SarRun, SampleCountRoundsUpToWholeBlocks) {
    BoardSim board({"--start", "firmware", "--noise", "0"});
    SarWindow& w = open(board);
    setSamples(w, "150");
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_EQ(commandsAfterConfig(board), QByteArray(2, 'R') + 'S');
    EXPECT_EQ(global::SampleCount, 200);
    expectIdleAfterRun(w);
}

// The chart counts the samples of the run as its blocks come in, up to the whole blocks the
// count asks for.
TEST_F(SarRun, ChartCountsTheSamplesAsBlocksCome) {
    BoardSim board({"--start", "firmware", "--noise", "0"});
    SarWindow& w = open(board);
    setSamples(w, "250");
    QStringList seen;
    QObject::connect(&line().MSComm1(), &SerialControl::bytesArrived, [&] {
        if (seen.isEmpty() || seen.last() != w.Graph().progressText())
            seen << w.Graph().progressText();
    });
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_EQ(seen, QStringList({"", "100 / 300", "200 / 300"}));
    EXPECT_EQ(w.Graph().progressText(), "300 / 300");
    expectIdleAfterRun(w);
}

TEST_F(SarRun, ConstantCodesSetTheScaleAndLabels) {
    BoardSim board({"--start", "firmware", "--level", "0=2048", "--noise", "0"});
    SarWindow& w = open(board);
    setSamples(w, "1000");
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_EQ(global::SarMaxCode, 2048);
    EXPECT_EQ(global::SarMinCode, 2048);
    EXPECT_DOUBLE_EQ(w.Graph().Max(), 2049);
    EXPECT_DOUBLE_EQ(w.Graph().Min(), 2047);
    EXPECT_EQ(w.GraphMaxLabel().text(), "801");
    EXPECT_EQ(w.GraphMidLabel().text(), "800");
    EXPECT_EQ(w.GraphMinLabel().text(), "7FF");
}

TEST_F(SarRun, StopWhileBlockThreeIsAwaitedEndsAfterBlockFour) {
    BoardSim board({"--start", "firmware", "--noise", "0"});
    SarWindow& w = open(board);
    setSamples(w, "4000");
    bool clicked = false;
    // Bytes arriving while block 3 is awaited: the user clicks Stop then. The
    // click waits in the queue until the run next lets events run.
    QObject::connect(&line().MSComm1(), &SerialControl::bytesArrived, [&] {
        if (!clicked && global::SampleCount == 200 && w.StopButton().isVisible()) {
            clicked = true;
            QMetaObject::invokeMethod(&w.StopButton(), "click", Qt::QueuedConnection);
        }
    });
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_TRUE(clicked);
    EXPECT_EQ(global::SampleCount, 400);
    EXPECT_EQ(commandsAfterConfig(board), QByteArray(4, 'R') + 'S');
    EXPECT_NE(global::SarSamples[400], kSentinel);
    EXPECT_EQ(global::SarSamples[401], kSentinel);
    expectIdleAfterRun(w);
}

TEST_F(SarRun, ARecordWithoutItsStartMarkKeepsTheOldElement) {
    BoardSim board(
        {"--start", "firmware", "--level", "0=300", "--noise", "0", "--missing-mark", "1:4"});
    SarWindow& w = open(board);
    setSamples(w, "100");
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_EQ(global::SampleCount, 100);
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(global::SarSamples[size_t(i)], i == 5 ? kSentinel : 300) << i;
}

TEST_F(SarRun, ABlockOf501BytesIsCountedButNotStored) {
    BoardSim board(
        {"--start", "firmware", "--level", "0=300", "--noise", "0", "--long-block", "2"});
    SarWindow& w = open(board);
    setSamples(w, "300");
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_EQ(global::SampleCount, 300);
    EXPECT_EQ(commandsAfterConfig(board), QByteArray(3, 'R') + 'S');
    for (int i = 1; i <= 300; ++i)
        ASSERT_EQ(global::SarSamples[size_t(i)], (i > 100 && i <= 200) ? kSentinel : 300) << i;
}

TEST_F(SarRun, ANegativeCountSendsTheConfigurationAndStopOnly) {
    BoardSim board({"--start", "firmware"});
    SarWindow& w = open(board);
    setSamples(w, "-5");
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_EQ(commandsAfterConfig(board), "S");
    EXPECT_EQ(board.received().at(0), 'C');
    EXPECT_EQ(board.received().at(26), 'S');
    EXPECT_EQ(global::SampleCount, 0);
    expectIdleAfterRun(w);
}

// A negative count below the range of a double: once the box has been left (twice) it still
// shows a negative number, and the run asks for no block, as for -5.
TEST_F(SarRun, ANegativeCountBeyondADoubleStaysNegativeInTheBoxAndTheRun) {
    BoardSim board({"--start", "firmware"});
    SarWindow& w = open(board);
    setSamples(w, "-1e400");
    w.NumSamples_LostFocus();
    const QString shown = w.NumSamples().Text();
    EXPECT_TRUE(shown.startsWith('-')) << shown.toStdString();
    w.NumSamples_LostFocus();
    EXPECT_EQ(w.NumSamples().Text(), shown);
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_EQ(commandsAfterConfig(board), "S");
    EXPECT_EQ(global::SampleCount, 0);
    expectIdleAfterRun(w);
}

TEST_F(SarRun, ASilentBoardEndsTheRunWithAMessage) {
    BoardSim board({"--start", "firmware", "--silent-after", "2"});
    SarWindow& w = open(board);
    setSamples(w, "1000");
    QElapsedTimer t;
    t.start();
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(global::SampleCount, 200);
    EXPECT_EQ(commandsAfterConfig(board), QByteArray(3, 'R') + 'S');
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_TRUE(MessageRecorder::shown()[0].text.contains("200 samples"));
    expectIdleAfterRun(w);
}

TEST_F(SarRun, AHangUpMidRunEndsTheRunWithAMessage) {
    BoardSim board({"--start", "firmware", "--hangup-after-block", "3"});
    SarWindow& w = open(board);
    setSamples(w, "1000");
    QElapsedTimer t;
    t.start();
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(global::SampleCount, 300);
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_TRUE(MessageRecorder::shown()[0].text.contains("lost"));
    // The port closes from the event loop once the stop command has left.
    EXPECT_TRUE(waitUntil([] { return !line().MSComm1().PortOpen(); }, 1000));
    EXPECT_FALSE(w.RunButton().isHidden());
}

TEST_F(SarRun, APortThatCannotBeOpenedSendsNothing) {
    BoardSim board({"--start", "firmware"});
    SarWindow& w = open(board);
    SerialControl other;
    ASSERT_TRUE(other.setPortOpen(true).isEmpty());
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    // The second line names the device and the program that holds it.
    const QStringList lines = MessageRecorder::shown()[0].text.split("\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Com Port Already Open by another host");
    EXPECT_TRUE(lines[1].startsWith(board.devicePath() + " is in use by "))
        << lines[1].toStdString();
    EXPECT_EQ(MessageRecorder::shown()[0].title, "Warning");
    EXPECT_TRUE(board.received().isEmpty());
    EXPECT_EQ(analysis, nullptr);
    EXPECT_FALSE(w.RunButton().isHidden());
}

TEST_F(SarRun, ALaterShorterRunLeavesTheOlderSamplesBehind) {
    BoardSim board({"--start", "firmware", "--level", "0=500", "--noise", "0"});
    SarWindow& w = open(board);
    setSamples(w, "400");
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    ASSERT_EQ(global::SampleCount, 400);
    for (int i = 1; i <= 400; ++i)
        global::SarSamples[size_t(i)] = 1;
    setSamples(w, "200");
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_EQ(global::SampleCount, 200);
    EXPECT_EQ(global::SarSamples[200], 500);
    EXPECT_EQ(global::SarSamples[201], 1);
    EXPECT_EQ(global::SarSamples[400], 1);
}

} // namespace

namespace {

// Alt+R with the caret still in the sample-count box: the box is normalised
// before the run reads it, as when the mouse clicks Run.
TEST_F(SarRun, AltRNormalisesTheTypedCountFirst) {
    BoardSim board({"--start", "firmware", "--model", "C2", "--level", "0=1000", "--noise", "0"});
    SarWindow& w = open(board);
    QApplication::setActiveWindow(&w);
    ComboBox& box = w.NumSamples();
    box.setFocus();
    ASSERT_TRUE(waitUntil([&] { return box.hasFocus(); }));
    typingField(box)->selectAll();
    QTest::keyClick(typingField(box), Qt::Key_Delete);
    QTest::keyClicks(typingField(box), "0");
    QTest::keyClick(&w, Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(waitForSarRun());
    // Typed "0" becomes "1": one block request (of 100 samples); left as typed,
    // the run would request no block at all.
    EXPECT_EQ(commandsAfterConfig(board), QByteArray("RS"));
    EXPECT_EQ(box.Text(), "1");
    EXPECT_EQ(global::SampleCount, 100);
}

// Closing the window in the middle of a run ends the program there and then,
// in a child process with the real end of the program.
TEST(SarRunClose, ClosingTheWindowDuringARunEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ProgramFixture::startProgram();
            Program::setEndHook({});
            auto* board = new BoardSim({"--start", "firmware"});
            board->attachAsCom(1);
            Program::setCleanup([board] {
                ProgramFixture::line().MSComm1().setPortOpen(false);
                board->stop();
            });
            global::ModelName = "RKT70C2";
            auto& w = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
            w.show();
            w.NumSamples().setText("10000");
            QTimer::singleShot(300, &w, [&w] { w.close(); });
            w.RunButton_Click();
            // The program's own loop: closing the window leaves it, with the
            // run far from its 10000 samples (about 1.7 s at 57600 baud).
            QTimer::singleShot(5000, [] { std::_Exit(3); });
            const int code = qApp->exec();
            const bool cutShort = global::SampleCount < 10000;
            Windows::destroyAll();
            std::_Exit(code == 0 && cutShort ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// The analysis gets the run as a value that holds what the program-wide results hold: the
// samples that came at their positions (not the one whose record lost its start mark), the
// passes, the line speed, the settings of the window and the live chart as the run left it.
TEST_F(SarRun, TheRunValueHoldsTheSamplesSettingsAndChartOfTheRun) {
    // Stamped in local time with its offset.
    const TimeZoneAs zone("CET-1");
    BoardSim board(
        {"--start", "firmware", "--level", "0=300", "--noise", "0", "--missing-mark", "1:4"});
    SarWindow& w = open(board);
    setSamples(w, "150");
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    ASSERT_NE(analysis, nullptr);
    ASSERT_TRUE(analysis->run);
    const RunRecord& run = *analysis->run;
    EXPECT_EQ(run.model, "RKT70C2");
    EXPECT_EQ(run.family, RunFamily::Sar);
    EXPECT_EQ(run.baud, 57600);
    EXPECT_EQ(run.samplesAsked, 150);
    EXPECT_EQ(run.samplePasses, global::SampleCount);
    EXPECT_TRUE(isRunDateTime(run.dateTime) && run.dateTime.ends_with("+01:00")) << run.dateTime;
    EXPECT_EQ(runRecordFault(run), std::nullopt);
    ASSERT_EQ(run.samples.size(), 199u);
    for (const RunSample& s : run.samples) {
        ASSERT_NE(s.index, 4);
        ASSERT_TRUE(global::SarReceived[std::size_t(s.index) + 1]) << s.index;
        ASSERT_EQ(s.primary, global::SarSamples[std::size_t(s.index) + 1]) << s.index;
    }
    EXPECT_FALSE(global::SarReceived[5]);
    SarRunSettings settings = run.sar;
    settings.chart.reset();
    EXPECT_EQ(settings, SarAcquisition::runSettingsOf(w));
    EXPECT_EQ(settings.channel, w.ADCChan().Text().toStdString());
    ASSERT_TRUE(run.sar.chart);
    EXPECT_EQ(run.sar.chart->max, w.Graph().Max());
    EXPECT_EQ(run.sar.chart->min, w.Graph().Min());
    EXPECT_EQ(run.sar.chart->midLabel, w.GraphMidLabel().text().toStdString());
}

} // namespace
