// The SAR run against firmware that garbles, pads, delays or babbles its
// blocks, or goes away part way. Every case ends the run with the stop
// command sent (where the board is still there), Run back in place of Stop, the analysis window
// shown, the port closed, the message the case calls for (none where the run could go on), and a
// good board answering the next run at once.
#include "platform/ComboBox.h"
#include "platform/SerialControl.h"
#include "platform/Timer.h"
#include "robustness/CaseEnd.h"
#include "sar/SarWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/ProgramFixture.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A code no block of the board below carries: what a sample keeps when its
// block was not stored.
const std::int16_t kSentinel = 0x0ABC;
const std::int16_t kLevel = 300;
const QStringList kBoard = {"--start", "firmware", "--level", "0=300", "--noise", "0"};

struct RunCase {
    std::string name;
    QStringList faults;
    int samples;     // asked for
    int sampleCount; // the run ends with
    // Per block of 100 samples: S stored (every code the board's level), K
    // kept (every element as before the run), ? either or garbage.
    std::string blocks;
    QList<QRegularExpression> boxes;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

QRegularExpression silentBox(int samples) {
    return exactly(QString("Warning: The board sent no samples for 2 s. The acquisition stopped "
                           "after %1 samples.")
                       .arg(samples));
}

std::vector<RunCase> cases() {
    std::vector<RunCase> c = {
        {"GarbledBlock", {"--garble-reply", "2"}, 300, 300, "S?S", {}},
        // 1100 bytes in one piece, more than the 1024-byte receive buffer.
        {"BlockLongerThanTheReceiveBuffer", {"--garbage-in-reply", "2:600"}, 300, 300, "SKS", {}},
        {"EveryBlockGarbled", {"--garble-reply", "1+"}, 300, 300, "???", {}},
        {"LateBlockWithinTheTimeOut", {"--late-reply", "2:1500"}, 300, 300, "SSS", {}},
        {"LateBlockAfterTheTimeOut", {"--late-reply", "2:2300"}, 300, 100, "SKK", {silentBox(100)}},
        {"BabbleFromTheStart", {"--babble-after", "0"}, 1000, 1000, "??????????", {}},
        {"BabbleFromTheSecondBlock", {"--babble-after", "2"}, 500, 500, "S????", {}},
        // A byte lost on its way to the board: a configuration byte (the
        // firmware then takes the first request for the configuration's last
        // byte), or the second request.
        {"ConfigurationByteLost", {"--drop-received", "10"}, 300, 0, "KKK", {silentBox(0)}},
        {"SecondRequestLost", {"--drop-received", "28"}, 300, 100, "SKK", {silentBox(100)}},
        // The board goes away once it has taken the configuration (in the
        // 100 ms pause), the first request, the second request.
        {"HangUpAtTheConfiguration",
         {"--hangup-after", "26"},
         300,
         0,
         "KKK",
         {lostConnectionBox(0)}},
        {"HangUpAtTheFirstRequest",
         {"--hangup-after", "27"},
         300,
         0,
         "KKK",
         {lostConnectionBox(0)}},
        {"HangUpAtTheSecondRequest",
         {"--hangup-after", "28"},
         300,
         100,
         "SKK",
         {lostConnectionBox(100)}},
    };
    // The board goes away after sending so many bytes: inside a block, at its
    // end, just after, and once the last block is out (the run is complete).
    for (const int k : {1, 499, 500, 501, 2750}) {
        const int whole = k / 500 * 100;
        std::string blocks(10, 'K');
        for (int b = 0; b < k / 500; ++b)
            blocks[size_t(b)] = 'S';
        c.push_back({"HangUpAfterSentByte" + std::to_string(k),
                     {"--hangup-after-sent", QString::number(k)},
                     1000,
                     whole,
                     blocks,
                     {lostConnectionBox(whole)}});
    }
    c.push_back(
        {"HangUpAfterTheLastBlock", {"--hangup-after-sent", "5000"}, 1000, 1000, "SSSSSSSSSS", {}});
    return c;
}

class SarFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        global::ModelName = "RKT70C2";
        global::SarSamples.fill(kSentinel);
    }
    SarWindow& window() { return dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH)); }
    void run(BoardSim& board, int samples) {
        ASSERT_TRUE(board.ok());
        board.attachAsCom(1);
        SarWindow& w = window();
        w.show();
        // Made beforehand, so that the case's CPU time is the run's.
        Windows::get(Windows::Id::SAR_MOTH_Analysis);
        w.NumSamples().setText(QString::number(samples));
        runAgain();
    }
    void runAgain() {
        MessageRecorder::clear();
        window().RunButton().click();
    }
    void expectRunEnded() {
        SarWindow& w = window();
        EXPECT_FALSE(Windows::MOTH().MSComm1().PortOpen());
        EXPECT_FALSE(Windows::MOTH().Timer1().running());
        EXPECT_FALSE(global::TimerExpired);
        EXPECT_FALSE(w.RunButton().isHidden());
        EXPECT_TRUE(w.RunButton().isEnabled());
        EXPECT_TRUE(w.StopButton().isHidden());
        EXPECT_TRUE(Windows::get(Windows::Id::SAR_MOTH_Analysis).isVisible());
        EXPECT_TRUE(stillResponsive());
    }
};

class FaultySarRun : public SarFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(FaultySarRun, EndsWithItsMessageAndAGoodBoardRunsNext) {
    const RunCase& c = GetParam();
    BoardSim board(kBoard + c.faults);
    const CaseClock clock;
    run(board, c.samples);
    EXPECT_TRUE(sleptWhileWaiting(clock));

    EXPECT_TRUE(boxesMatch(shownBoxes(), c.boxes));
    EXPECT_EQ(global::SampleCount, c.sampleCount);
    for (size_t b = 0; b < c.blocks.size(); ++b) {
        if (c.blocks[b] == '?')
            continue;
        const std::int16_t expected = c.blocks[b] == 'S' ? kLevel : kSentinel;
        for (size_t i = b * 100 + 1; i <= b * 100 + 100; ++i)
            ASSERT_EQ(global::SarSamples[i], expected) << "sample " << i;
    }
    // Nothing beyond the samples the run covers is touched.
    EXPECT_EQ(global::SarSamples[size_t(c.samples) + 1], kSentinel);
    // A board that is still there is told to stop.
    if (!c.faults.join(' ').contains("hangup")) {
        EXPECT_TRUE(waitUntil([&] { return board.received().endsWith('S'); }, 2000));
    }
    expectRunEnded();

    board.stop();
    BoardSim good(kBoard);
    run(good, 100);
    EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
    EXPECT_EQ(global::SampleCount, 100);
    EXPECT_EQ(global::SarSamples[100], kLevel);
    expectRunEnded();
}

INSTANTIATE_TEST_SUITE_P(Boards, FaultySarRun, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// A block that comes after the run gave up on it waits on the line. The next
// run, at once on the same board, takes it (and the board's later blocks)
// for its own and goes through without a message. Once the board has sent
// all it was asked for, a run after that finds the line clean.
TEST_F(SarFixture, ALateBlockLeftOnTheLineDoesNotSpoilTheNextRuns) {
    BoardSim board(kBoard + QStringList{"--late-reply", "2:2300"});
    run(board, 300);
    EXPECT_TRUE(boxesMatch(shownBoxes(), {silentBox(100)}));
    EXPECT_EQ(global::SampleCount, 100);
    expectRunEnded();

    // Where the discard before a request falls inside the late block, the
    // 500 characters read start in the middle of a record: the block is cut
    // at its first carriage return and its last record reads short, as the
    // decoding does with any block that lost its start. Codes are not
    // checked here.
    runAgain();
    EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
    EXPECT_EQ(global::SampleCount, 300);
    expectRunEnded();

    const auto blocks = [&] { return board.events().filter(QRegularExpression("block")).size(); };
    ASSERT_TRUE(waitUntil([&] { return board.sent().size() == 500 * blocks(); }, 5000));
    global::SarSamples.fill(kSentinel);
    runAgain();
    EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
    EXPECT_EQ(global::SampleCount, 300);
    for (size_t i = 1; i <= 300; ++i)
        ASSERT_EQ(global::SarSamples[i], kLevel) << i;
    expectRunEnded();
}

// A board that never stops sending fills every wait at once; Stop still
// reaches the run at the next block and ends it as usual.
TEST_F(SarFixture, StopEndsARunAgainstABabblingBoard) {
    BoardSim board(kBoard + QStringList{"--babble-after", "0"});
    // The user clicks Stop once it is there to click: a click at a fixed time
    // could come before the run has begun (a slow machine) and be lost.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!window().StopButton().isHidden()) {
            user.stop();
            window().StopButton().click();
        }
    });
    user.start(20);
    run(board, 10000);
    EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
    EXPECT_GT(global::SampleCount, 0);
    EXPECT_LT(global::SampleCount, 10000);
    EXPECT_TRUE(waitUntil([&] { return board.received().endsWith('S'); }, 2000));
    expectRunEnded();
}

} // namespace
