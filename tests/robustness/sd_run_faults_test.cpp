// The sigma-delta run against firmware that garbles, pads, delays, trickles,
// babbles or fills its packets with what no hex digit is, falls silent or goes
// away part way. Every case ends the run with Run back in place of Stop, the
// analysis window shown, the port closed, and a good board answering the next
// run at once. The samples stored and analysed are exactly the good packets the
// board sent: a pass whose packet did not come or was refused keeps the earlier
// run's code in its elements and stays out of the figures, the histogram and
// the replay; the run ends with one message that counts them.
#include "analysis/SdAnalysisWindow.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/SerialControl.h"
#include "platform/StripChart.h"
#include "platform/Timer.h"
#include "robustness/CaseEnd.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdAcquisition.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"
#include "support/ProgramFixture.h"
#include "support/WaitUntil.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::int32_t kSentinel = 0x5A5A5A;
const std::int32_t kLevel = 0x800400;
// RKT70D2 (D/E layout, a 24-bit primary) at 57600 baud, primary only.
const QStringList kBoard = {"--start",    "firmware-sd", "--model",    "D2",
                            "--sd-level", "0x800400",    "--sd-noise", "0"};
// The window tells the firmware its clock divider as it opens: 'D' '0'.
constexpr int kLoadBytes = 2;

// How the run ends.
enum class End {
    // Every pass made: no message, or one that counts the skipped packets.
    Passes,
    // The board sent nothing for two waits.
    Silent,
    // The device went away.
    Lost,
};

struct RunCase {
    std::string name;
    QStringList faults;
    int samples;     // asked for
    int sampleCount; // passes made
    // Per pass: S the packet came (the board's level), K it did not (the
    // earlier run's code stays), ? either, as the line's noise decides.
    std::string passes;
    End end = End::Passes;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<RunCase> cases() {
    std::vector<RunCase> c = {
        // A packet garbled on the line: its pass is lost, and the packets after
        // it keep their own passes.
        {"GarbledPacket", {"--garble-reply", "3"}, 6, 6, "SSKSSS"},
        {"GarbageInAPacket", {"--garbage-in-reply", "3:40"}, 6, 6, "SS????"},
        // Random bytes in place of every packet: none reads as one.
        {"EveryPacketGarbled", {"--garble-reply", "1+"}, 3, 3, "KKK"},
        // Junk before a packet is dropped with the read; the packet behind
        // it still counts.
        {"JunkBeforeEveryOtherPacket", {"--sd-garbage-every", "2"}, 6, 6, "SSSSSS"},
        // Sample 3 waits out its second; the late packet and those held
        // behind it serve the next samples.
        {"LatePacket", {"--late-reply", "3:1200"}, 6, 6, "SSKSSS"},
        {"BabbleFromTheStart", {"--babble-after", "0"}, 10, 10, "??????????"},
        // Whole packets whose digit positions hold no hex digits.
        {"NulPacket", {"--sd-filled-packet", "3:0"}, 6, 6, "SSKSSS"},
        {"FfPacketsFromTheSecond", {"--sd-filled-packet", "2+:0xFF"}, 4, 4, "SKKK"},
        {"LettersBeyondF", {"--sd-filled-packet", "4:0x47"}, 6, 6, "SSSKSS"},
        // A character every 100 ms: a packet takes 1.3 s, longer than a wait.
        // Packets that a wait sees whole count; the rest are skipped, and the
        // board is never taken for silent.
        {"Trickle", {"--sd-trickle", "100"}, 5, 5, "?????"},
        // A configuration byte lost on its way: the firmware takes the run
        // command for the configuration's last byte and never starts. Two
        // silent seconds end the run.
        {"ConfigurationByteLost",
         {"--drop-received", QString::number(kLoadBytes + 10)},
         2000,
         2,
         "KK",
         End::Silent},
        // Three packets, then nothing: 2 s more, not 1997.
        {"SilentAfterThreePackets", {"--sd-silent-after", "3"}, 2000, 5, "SSSKK", End::Silent},
        // The board goes away once it has taken the configuration: in the
        // 100 ms pause, before the run command.
        {"HangUpAtTheConfiguration",
         {"--hangup-after", QString::number(kLoadBytes + 27)},
         20,
         0,
         "",
         End::Lost},
    };
    // The board goes away after sending so many bytes (13 a packet): a
    // complete packet counts, the wait then in progress ends with the port.
    for (const int k : {1, 13, 14, 40}) {
        const int whole = k / 13;
        c.push_back({"HangUpAfterSentByte" + std::to_string(k),
                     {"--hangup-after-sent", QString::number(k)},
                     20,
                     whole + 1,
                     std::string(size_t(whole), 'S') + "K",
                     End::Lost});
    }
    return c;
}

// The number of samples a message says did not come, or -1 when it is not the
// message of a run whose passes were all made (P of them): "Only R of P samples
// came and were analysed: <causes>." or "None of the P samples came: <causes>.",
// each cause "N of P packets ...", and, when none came, the line naming the
// other clock divider.
int skippedIn(const QString& box, int passes) {
    const QString n = QString::number(passes);
    const QRegularExpression form(
        "^Warning: (?:Only (\\d+) of " + n + " samples came and were analysed|None of the " + n +
        " samples came): ((?:\\d+ of " + n + " packets [^;\\n]+)(?:; \\d+ of " + n +
        " packets [^;\\n]+)*)\\.(\\nNo packet came at 57600 baud: [^\\n]+)?$");
    const auto m = form.match(box);
    if (!m.hasMatch())
        return -1;
    const int received = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
    // The causes add up to what is missing.
    int counted = 0;
    static const QRegularExpression cause("(\\d+) of \\d+ packets");
    for (auto it = cause.globalMatch(m.captured(2)); it.hasNext();)
        counted += it.next().captured(1).toInt();
    if (counted != passes - received)
        return -1;
    if (m.captured(3).isEmpty() == (received == 0))
        return -1;
    return passes - received;
}

const QString kOtherDivider = "\nNo packet came at 57600 baud: the board may run at the other "
                              "clock divider (CD 3, 9600 baud); choose it in the clock-divider "
                              "box.";

class SdFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        global::ModelName = "RKT70D2";
        global::FxxModel = false;
        global::PrimarySamples.fill(kSentinel);
    }
    SdWindow& window() { return dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH)); }
    // Attaches the board and opens the window, which sends the clock divider.
    SdWindow& open(BoardSim& board) {
        EXPECT_TRUE(board.ok());
        board.attachAsCom(1);
        SdWindow& w = window();
        w.show();
        EXPECT_TRUE(waitUntil([&] { return board.received().size() >= kLoadBytes; }, 2000));
        return w;
    }
    void run(SdWindow& w, int samples) {
        w.NumSamples().setText(QString::number(samples));
        MessageRecorder::clear();
        w.RunButton().click();
        // The run goes on from the event loop until its analysis is shown.
        EXPECT_TRUE(waitUntil([] { return !SdAcquisition::running(); }, 60000));
    }
    void expectRunEnded(bool analysed) {
        SdWindow& w = window();
        // The port closes from the event loop once the stop command has left.
        EXPECT_TRUE(waitUntil([] { return !line().MSComm1().PortOpen(); }, 1000));
        EXPECT_FALSE(line().Timer1().running());
        EXPECT_FALSE(global::TimerExpired);
        EXPECT_FALSE(w.RunButton().isHidden());
        EXPECT_TRUE(w.RunButton().isEnabled());
        EXPECT_TRUE(w.StopButton().isHidden());
        EXPECT_TRUE(w.CDBits().isEnabled());
        EXPECT_EQ(Windows::exists(Windows::Id::SD_MOTH_Analysis) &&
                      Windows::get(Windows::Id::SD_MOTH_Analysis).isVisible(),
                  analysed);
        EXPECT_TRUE(stillResponsive());
    }
    void expectAGoodBoardRuns() {
        BoardSim good(kBoard);
        ASSERT_TRUE(good.ok());
        good.attachAsCom(1);
        run(window(), 3);
        EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
        EXPECT_EQ(global::SampleCount, 3);
        EXPECT_EQ(global::PrimarySamples[2], kLevel);
        expectRunEnded(true);
    }
};

class FaultySdRun : public SdFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(FaultySdRun, StoresAndAnalysesOnlyTheGoodPacketsAndSaysWhatHappened) {
    const RunCase& c = GetParam();
    BoardSim board(kBoard + c.faults);
    SdWindow& w = open(board);
    // Made beforehand, so that the case's CPU time is the run's.
    auto& analysis = dynamic_cast<SdAnalysisWindow&>(Windows::get(Windows::Id::SD_MOTH_Analysis));
    const CaseClock clock;
    run(w, c.samples);
    EXPECT_TRUE(sleptWhileWaiting(clock));

    ASSERT_EQ(global::SampleCount, c.sampleCount);
    ASSERT_EQ(c.passes.size(), size_t(c.sampleCount));
    int received = 0;
    for (size_t i = 0; i < c.passes.size(); ++i) {
        const bool came = global::SdReceived[i];
        if (c.passes[i] != '?')
            EXPECT_EQ(came, c.passes[i] == 'S') << "pass " << i;
        // Nothing but the board's level is ever stored.
        EXPECT_EQ(global::PrimarySamples[i], came ? kLevel : kSentinel) << "pass " << i;
        received += came;
    }
    EXPECT_EQ(global::PrimarySamples[size_t(c.samples)], kSentinel);
    if (c.name == "Trickle")
        EXPECT_GT(received, 0);

    // One message at most, counting what did not come.
    const QStringList boxes = shownBoxes();
    const int skipped = c.sampleCount - received;
    switch (c.end) {
    case End::Passes:
        if (skipped == 0) {
            EXPECT_TRUE(boxesMatch(boxes, {}));
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(skippedIn(boxes[0], c.sampleCount), skipped) << boxes[0].toStdString();
        }
        break;
    case End::Silent:
        EXPECT_TRUE(boxesMatch(
            boxes, {exactly(QString("Warning: The board sent nothing for 2 s. The acquisition "
                                    "stopped after %1 of %2 samples.%3")
                                .arg(received)
                                .arg(c.samples)
                                .arg(received > 0 ? QString() : kOtherDivider))}));
        break;
    case End::Lost:
        EXPECT_TRUE(boxesMatch(boxes, {lostConnectionBox(received)}));
        break;
    }

    // The analysis sees a constant input: no noise, one histogram bar and a
    // replay of the packets that came, however many were skipped.
    if (received > 0) {
        EXPECT_EQ(analysis.PPNoiseCodesTextbox().text(), "0");
        EXPECT_EQ(analysis.RMSNoiseuVTextbox().text(), "0");
        EXPECT_EQ(analysis.MaxCodeTextBox().text(), "800400");
        EXPECT_EQ(analysis.MinCodeTextbox().text(), "800400");
        EXPECT_EQ(analysis.Histogram().ColumnCount(), 1);
        EXPECT_EQ(analysis.Histogram().value(1), received);
        EXPECT_EQ(analysis.Graph().pointCount(0), received);
    } else {
        EXPECT_EQ(analysis.PPNoiseCodesTextbox().text(), "");
        EXPECT_EQ(analysis.RMSNoiseuVTextbox().text(), "");
        EXPECT_EQ(analysis.Graph().pointCount(0), 0);
    }

    // A board that is still there is told to stop.
    if (c.end != End::Lost) {
        EXPECT_TRUE(waitUntil([&] { return board.received().endsWith('S'); }, 2000));
    }
    expectRunEnded(true);

    board.stop();
    expectAGoodBoardRuns();
}

INSTANTIATE_TEST_SUITE_P(Boards, FaultySdRun, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// The board went away after the window told it the clock divider: the run
// cannot open the port, says so, and starts nothing. The port is the
// simulator's link, which goes with it; a freed /dev/pts number may be given
// to another test's simulator at once.
TEST_F(SdFixture, ABoardGoneBeforeTheRunIsReportedAndNothingStarts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("ttyBoard");
    BoardSim board(kBoard +
                   QStringList{"--link", link, "--hangup-after", QString::number(kLoadBytes)});
    ASSERT_TRUE(board.ok());
    qputenv("MOTH_COM1", QFile::encodeName(link));
    SdWindow& w = window();
    w.show();
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(link); }, 3000));
    EXPECT_EQ(board.received().size(), kLoadBytes);
    global::SampleCount = 77;
    run(w, 20);
    EXPECT_TRUE(boxesMatch(shownBoxes(), {exactly("Warning: The device " + link +
                                                  " has gone: it was there before and is not "
                                                  "now (was the board's cable or adapter "
                                                  "unplugged?).")}));
    EXPECT_EQ(global::SampleCount, 77);
    expectRunEnded(false);
    expectAGoodBoardRuns();
}

// A board that never stops sending: garbage packets come as fast as the line
// carries them, and Stop still ends the run at its next pass.
TEST_F(SdFixture, StopEndsARunAgainstABabblingBoard) {
    BoardSim board(kBoard + QStringList{"--babble-after", "0"});
    SdWindow& w = open(board);
    // The user clicks Stop once it is there to click: a click at a fixed time
    // could come before the run has begun (a slow machine) and be lost. And
    // once a pass has been skipped (the progress counts a pass the chart has
    // no point for): where the babble happens to leave a packet whole at the
    // start, the first passes decode, and a Stop then would skip nothing.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        const int passes = w.Graph().progressText().section(' ', 0, 0).toInt();
        if (!w.StopButton().isHidden() && passes > w.Graph().pointCount(0)) {
            user.stop();
            w.StopButton().click();
        }
    });
    user.start(20);
    run(w, 2000);
    EXPECT_GT(global::SampleCount, 0);
    EXPECT_LT(global::SampleCount, 2000);
    // The garbage is counted, not stored.
    int received = 0;
    for (int i = 0; i < global::SampleCount; ++i) {
        received += global::SdReceived[size_t(i)];
        EXPECT_EQ(global::PrimarySamples[size_t(i)],
                  global::SdReceived[size_t(i)] ? kLevel : kSentinel)
            << i;
    }
    const QStringList boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(skippedIn(boxes[0], global::SampleCount), global::SampleCount - received)
        << boxes[0].toStdString();
    EXPECT_TRUE(waitUntil([&] { return board.received().endsWith('S'); }, 2000));
    expectRunEnded(true);
}

} // namespace
