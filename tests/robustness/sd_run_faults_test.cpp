// The sigma-delta run against firmware that garbles, pads, delays or babbles
// its packets, or goes away part way. Every case ends the run with Run back in
// place of Stop, the analysis window shown, the port closed, the message the
// case calls for (none where the run could go on: the packets carry no
// checksum), and a good board answering the next run at once.
#include "platform/ComboBox.h"
#include "platform/SerialControl.h"
#include "platform/Timer.h"
#include "robustness/CaseEnd.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const std::int32_t kSentinel = 0x5A5A5A;
const std::int32_t kLevel = 0x800400;
// RKT70D2 (D/E layout, a 24-bit primary) at 57600 baud, primary only.
const QStringList kBoard = {"--start",    "firmware-sd", "--model",    "D2",
                            "--sd-level", "0x800400",    "--sd-noise", "0"};
// The window tells the firmware its clock divider as it opens: 'D' '0'.
constexpr int kLoadBytes = 2;

struct RunCase {
    std::string name;
    QStringList faults;
    int samples;     // asked for; the run ends with this many passes
    int sampleCount; // or fewer once the board went away
    // Per sample: S the board's level, K as before the run, ? either or garbage.
    std::string values;
    QList<QRegularExpression> boxes;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<RunCase> cases() {
    std::vector<RunCase> c = {
        {"GarbledPacket", {"--garble-reply", "3"}, 6, 6, "SS????", {}},
        {"GarbageInAPacket", {"--garbage-in-reply", "3:40"}, 6, 6, "SS????", {}},
        // Garbage with the odd carriage return: some passes decode noise, the
        // rest wait out their second.
        {"EveryPacketGarbled", {"--garble-reply", "1+"}, 3, 3, "???", {}},
        // Sample 3 waits out its second; the late packet and those held
        // behind it serve the next samples.
        {"LatePacket", {"--late-reply", "3:1200"}, 6, 6, "SSKSSS", {}},
        {"BabbleFromTheStart", {"--babble-after", "0"}, 10, 10, "??????????", {}},
        // A configuration byte lost on its way: the firmware takes the run
        // command for the configuration's last byte and never starts, a
        // silent board whose every pass waits out its second.
        {"ConfigurationByteLost",
         {"--drop-received", QString::number(kLoadBytes + 10)},
         2,
         2,
         "KK",
         {}},
        // The board goes away once it has taken the configuration: in the
        // 100 ms pause, before the run command.
        {"HangUpAtTheConfiguration",
         {"--hangup-after", QString::number(kLoadBytes + 27)},
         20,
         0,
         "K",
         {lostConnectionBox(0)}},
    };
    // The board goes away after sending so many bytes (13 a packet): the wait
    // then in progress runs out, and the run ends with that pass.
    for (const int k : {1, 13, 14, 40}) {
        const int whole = k / 13;
        c.push_back({"HangUpAfterSentByte" + std::to_string(k),
                     {"--hangup-after-sent", QString::number(k)},
                     20,
                     whole + 1,
                     std::string(size_t(whole), 'S') + "KK",
                     {lostConnectionBox(whole + 1)}});
    }
    return c;
}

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
    }
    void expectRunEnded(bool analysed) {
        SdWindow& w = window();
        EXPECT_FALSE(Windows::MOTH().MSComm1().PortOpen());
        EXPECT_FALSE(Windows::MOTH().Timer1().running());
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

TEST_P(FaultySdRun, EndsWithItsMessageAndAGoodBoardRunsNext) {
    const RunCase& c = GetParam();
    BoardSim board(kBoard + c.faults);
    SdWindow& w = open(board);
    // Made beforehand, so that the case's CPU time is the run's.
    Windows::get(Windows::Id::SD_MOTH_Analysis);
    const CaseClock clock;
    run(w, c.samples);
    EXPECT_TRUE(sleptWhileWaiting(clock));

    EXPECT_TRUE(boxesMatch(shownBoxes(), c.boxes));
    EXPECT_EQ(global::SampleCount, c.sampleCount);
    for (size_t i = 0; i < c.values.size(); ++i) {
        if (c.values[i] == '?')
            continue;
        EXPECT_EQ(global::PrimarySamples[i], c.values[i] == 'S' ? kLevel : kSentinel)
            << "sample " << i;
    }
    EXPECT_EQ(global::PrimarySamples[size_t(c.samples)], kSentinel);
    // A board that is still there is told to stop.
    if (!c.faults.join(' ').contains("hangup")) {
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
    EXPECT_TRUE(
        boxesMatch(shownBoxes(), {exactly("Warning: Com Port Already Open by another host")}));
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
    // could come before the run has begun (a slow machine) and be lost.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!w.StopButton().isHidden()) {
            user.stop();
            w.StopButton().click();
        }
    });
    user.start(20);
    run(w, 2000);
    EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
    EXPECT_GT(global::SampleCount, 0);
    EXPECT_LT(global::SampleCount, 2000);
    EXPECT_TRUE(waitUntil([&] { return board.received().endsWith('S'); }, 2000));
    expectRunEnded(true);
}

} // namespace
