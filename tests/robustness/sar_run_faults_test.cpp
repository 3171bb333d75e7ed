// The SAR run against firmware that garbles, pads, cuts, spoils, delays or
// babbles its blocks, or goes away part way. Every case ends the run with the
// stop command sent (where the board is still there), Run back in place of
// Stop, the analysis window shown with exactly the samples this run stored,
// the port closed, the one message the case calls for (none where every sample
// came), and a good board answering the next run at once.
#include "analysis/SarAnalysisWindow.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/SerialControl.h"
#include "platform/StripChart.h"
#include "platform/Timer.h"
#include "robustness/CaseEnd.h"
#include "sar/SarWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/ProgramFixture.h"
#include "support/SarRunWait.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A code no block of the board below carries: what a sample keeps when its
// record or block was not stored.
const std::int16_t kSentinel = 0x0ABC;
const std::int16_t kLevel = 300;
const QStringList kBoard = {"--start", "firmware", "--level", "0=300", "--noise", "0"};

// How a run may end: its sample count and the boxes shown. Where the board
// goes away inside a block, the line may go quiet before the device is seen
// gone (the block then counts as incomplete) or not: a case then lists both.
struct Outcome {
    int sampleCount;
    QList<QRegularExpression> boxes;
};

struct RunCase {
    std::string name;
    QStringList faults;
    int samples; // asked for
    // Per block of 100 samples: S stored (every code the board's level), K
    // kept (every element as before the run), ? either or garbage.
    std::string blocks;
    std::vector<Outcome> outcomes;
    // Samples (1-based) of S blocks that are kept all the same.
    std::vector<int> keptInStoredBlocks = {};
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

const QString kSilent = "Warning: The board sent no samples for 2 s. The acquisition stopped "
                        "after %1 samples.";

QRegularExpression silentBox(int samples) {
    return exactly(kSilent.arg(samples));
}

// The message of a run that lost samples and went on to its end.
QRegularExpression lossBox(const QString& text) {
    return exactly("Warning: " + text);
}

// Why the run stopped, then on a second line what it lost.
// An empty loss stands for any line saying how many of how many came.
QRegularExpression stoppedWithLoss(const QRegularExpression& stopped, const QString& loss) {
    QString first = stopped.pattern();
    first.chop(1); // its closing $
    const QString second =
        loss.isEmpty()
            ? QString("(Only \\d+ of \\d+ samples came and were analysed|None of the \\d+ "
                      "samples came): [^\\n]+\\.")
            : QRegularExpression::escape(loss);
    return QRegularExpression(first + "\n" + second + "$");
}

// The board never fell quiet for long enough to ask for a block in step.
QRegularExpression babbleBox(int samples) {
    return exactly(QString("Warning: The board kept sending for 2 s without the pause that ends "
                           "a block. The acquisition stopped after %1 samples.")
                       .arg(samples));
}

// Some of the run's samples came, others not, for reasons that depend on
// random bytes.
QRegularExpression someLost(int samples) {
    return QRegularExpression(
        QString("^Warning: (Only \\d+ of %1 samples came and were analysed|None of the %1 "
                "samples came): [^\\n]+\\.$")
            .arg(samples));
}

std::vector<RunCase> cases() {
    std::vector<RunCase> c = {
        {"GarbledBlock", {"--garble-reply", "2"}, 300, "S?S", {{300, {someLost(300)}}}},
        // 1100 bytes in one piece, more than the 1024-byte receive buffer.
        {"BlockLongerThanTheReceiveBuffer",
         {"--garbage-in-reply", "2:600"},
         300,
         "SKS",
         {{300,
           {lossBox("Only 200 of 300 samples came and were analysed: 1 of 3 blocks came too long "
                    "and was skipped.")}}}},
        {"LongBlock",
         {"--long-block", "2"},
         300,
         "SKS",
         {{300,
           {lossBox("Only 200 of 300 samples came and were analysed: 1 of 3 blocks came too long "
                    "and was skipped.")}}}},
        // The line goes quiet 250 and 499 characters into a block: the run
        // skips it and goes on.
        {"ShortBlock",
         {"--short-block", "2:250"},
         300,
         "SKS",
         {{300,
           {lossBox("Only 200 of 300 samples came and were analysed: 1 of 3 blocks came "
                    "incomplete and was skipped.")}}}},
        {"BlocksShortByOneCharacter",
         {"--short-block", "1:499", "--short-block", "3:499"},
         300,
         "KSK",
         {{300,
           {lossBox("Only 100 of 300 samples came and were analysed: 2 of 3 blocks came "
                    "incomplete and were skipped.")}}}},
        // A block cut short, then a board gone silent: one message, why the
        // run stopped and, below, what it lost before.
        {"ShortBlockThenSilence",
         {"--short-block", "2:250", "--silent-after", "2"},
         300,
         "SKK",
         {{200,
           {stoppedWithLoss(silentBox(200), "Only 100 of 200 samples came and were analysed: 1 of "
                                            "2 blocks came incomplete and was skipped.")}}}},
        // Records whose digits are NUL, FF or letters beyond F, and one
        // without its start mark.
        {"NulRecords",
         {"--record-digits", "2:*:00000000"},
         300,
         "SKS",
         {{300,
           {lossBox("Only 200 of 300 samples came and were analysed: 100 records held "
                    "characters other than hexadecimal digits.")}}}},
        {"FfAndLetterRecords",
         {"--record-digits", "1:7:FFFFFFFF", "--record-digits", "3:99:30474730"},
         300,
         "SSS",
         {{300,
           {lossBox("Only 298 of 300 samples came and were analysed: 2 records held "
                    "characters other than hexadecimal digits.")}}},
         {8, 300}},
        {"RecordWithoutItsStartMark",
         {"--missing-mark", "2:4"},
         300,
         "SSS",
         {{300,
           {lossBox("Only 299 of 300 samples came and were analysed: 1 record lacked the start "
                    "mark.")}}},
         {105}},
        {"EveryBlockGarbled", {"--garble-reply", "1+"}, 300, "???", {{300, {someLost(300)}}}},
        {"LateBlockWithinTheTimeOut", {"--late-reply", "2:1500"}, 300, "SSS", {{300, {}}}},
        {"LateBlockAfterTheTimeOut",
         {"--late-reply", "2:2300"},
         300,
         "SKK",
         {{100, {silentBox(100)}}}},
        // Blocks handed on in the 62-byte pieces of a USB serial adapter,
        // 20 ms apart, and one that trickles in a byte every 3 ms: slow, but
        // never quiet for long, so nothing is cut.
        {"BlocksInPieces", {"--split-reply", "1+:20"}, 300, "SSS", {{300, {}}}},
        {"TrickledBlock", {"--trickle-reply", "2:3"}, 300, "SSS", {{300, {}}}},
        // A byte every 600 ms: every wait from the second block on ends with
        // a byte and a quiet line.
        {"TrickleSlowerThanTheQuietGap",
         {"--trickle-reply", "2:600"},
         300,
         "SKK",
         {{300,
           {lossBox("Only 100 of 300 samples came and were analysed: 2 of 3 blocks came "
                    "incomplete and were skipped.")}}}},
        // A board that babbles from the start sends characters during the
        // configuration pause: no block can be asked for in step, and after
        // 2 s the run ends with none.
        {"BabbleFromTheStart",
         {"--babble-after", "0"},
         1000,
         "KKKKKKKKKK",
         {{0, {babbleBox(0)}}}},
        // Block 1 whole, then the babble follows block 2 (in the same read
        // as its end, or after it) and never stops.
        {"BabbleFromTheSecondBlock",
         {"--babble-after", "2"},
         500,
         "S??KK",
         {{200, {stoppedWithLoss(babbleBox(200), "")}},
          {300, {stoppedWithLoss(babbleBox(300), "")}}}},
        // A byte lost on its way to the board: a configuration byte (the
        // firmware then takes the first request for the configuration's last
        // byte), or the second request.
        {"ConfigurationByteLost", {"--drop-received", "10"}, 300, "KKK", {{0, {silentBox(0)}}}},
        {"SecondRequestLost", {"--drop-received", "28"}, 300, "SKK", {{100, {silentBox(100)}}}},
        // The board goes away once it has taken the configuration (in the
        // 100 ms pause), the first request, the second request.
        {"HangUpAtTheConfiguration",
         {"--hangup-after", "26"},
         300,
         "KKK",
         {{0, {lostConnectionBox(0)}}}},
        {"HangUpAtTheFirstRequest",
         {"--hangup-after", "27"},
         300,
         "KKK",
         {{0, {lostConnectionBox(0)}}}},
        {"HangUpAtTheSecondRequest",
         {"--hangup-after", "28"},
         300,
         "SKK",
         {{100, {lostConnectionBox(100)}}}},
    };
    // The board goes away after sending so many bytes: inside a block, at its
    // end, just after, and once the last block is out (the run is complete).
    for (const int k : {1, 499, 500, 501, 2750}) {
        const int whole = k / 500 * 100;
        std::string blocks(10, 'K');
        for (int b = 0; b < k / 500; ++b)
            blocks[size_t(b)] = 'S';
        std::vector<Outcome> outcomes = {{whole, {lostConnectionBox(whole)}}};
        if (k % 500 != 0) {
            const int blocksFetched = whole / 100 + 1;
            const QString loss =
                whole == 0 ? QString("None of the 100 samples came: 1 of 1 block came incomplete "
                                     "and was skipped.")
                           : QString("Only %1 of %2 samples came and were analysed: 1 of %3 "
                                     "blocks came incomplete and was skipped.")
                                 .arg(whole)
                                 .arg(whole + 100)
                                 .arg(blocksFetched);
            outcomes.push_back(
                {whole + 100, {stoppedWithLoss(lostConnectionBox(whole + 100), loss)}});
        }
        c.push_back({"HangUpAfterSentByte" + std::to_string(k),
                     {"--hangup-after-sent", QString::number(k)},
                     1000,
                     blocks,
                     outcomes});
    }
    c.push_back({"HangUpAfterTheLastBlock",
                 {"--hangup-after-sent", "5000"},
                 1000,
                 "SSSSSSSSSS",
                 {{1000, {}}}});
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
    SarAnalysisWindow& analysis() {
        return dynamic_cast<SarAnalysisWindow&>(Windows::get(Windows::Id::SAR_MOTH_Analysis));
    }
    void run(BoardSim& board, int samples) {
        ASSERT_TRUE(board.ok());
        board.attachAsCom(1);
        SarWindow& w = window();
        w.show();
        // Made beforehand, so that the case's CPU time is the run's.
        analysis();
        w.NumSamples().setText(QString::number(samples));
        runAgain();
    }
    void runAgain() {
        MessageRecorder::clear();
        window().RunButton().click();
        ASSERT_TRUE(waitForSarRun());
    }
    void expectRunEnded() {
        SarWindow& w = window();
        // The port closes from the event loop once the stop command has left.
        EXPECT_TRUE(waitUntil([] { return !line().MSComm1().PortOpen(); }, 1000));
        EXPECT_FALSE(line().Timer1().running());
        EXPECT_FALSE(global::TimerExpired);
        EXPECT_FALSE(w.RunButton().isHidden());
        EXPECT_TRUE(w.RunButton().isEnabled());
        EXPECT_TRUE(w.StopButton().isHidden());
        EXPECT_TRUE(analysis().isVisible());
        EXPECT_TRUE(stillResponsive());
    }
    // The elements of the run that hold a code of the board, not the code
    // the test left there: these, and no others, are the run's samples, and
    // the analysis shows them in order (replay, extremes, histogram).
    std::vector<std::int16_t> expectAnalysisOfStoredSamplesOnly() {
        std::vector<std::int16_t> stored;
        for (int i = 1; i <= global::SampleCount; ++i)
            if (global::SarSamples[size_t(i)] != kSentinel)
                stored.push_back(global::SarSamples[size_t(i)]);
        SarAnalysisWindow& a = analysis();
        EXPECT_EQ(a.Graph().pointCount(0), int(stored.size()));
        for (int i = 0; i < std::min(a.Graph().pointCount(0), int(stored.size())); ++i)
            if (a.Graph().point(0, i) != stored[size_t(i)]) {
                ADD_FAILURE() << "replayed sample " << i << " is " << a.Graph().point(0, i)
                              << ", the run stored " << stored[size_t(i)];
                break;
            }
        if (stored.empty()) {
            EXPECT_EQ(a.MaxCodeTextBox().text(), "");
            EXPECT_EQ(a.Histogram().ColumnCount(), 0);
        } else {
            const auto [lo, hi] = std::minmax_element(stored.begin(), stored.end());
            EXPECT_EQ(global::SarMaxCode, *hi);
            EXPECT_EQ(global::SarMinCode, *lo);
            if (*lo == *hi) {
                EXPECT_EQ(a.Histogram().ColumnCount(), 1);
                EXPECT_EQ(a.Histogram().value(1), int(stored.size()));
                EXPECT_EQ(a.NumberMidCode().text(), QString::number(stored.size()));
            }
        }
        return stored;
    }
};

class FaultySarRun : public SarFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(FaultySarRun, EndsWithItsMessageAndAGoodBoardRunsNext) {
    const RunCase& c = GetParam();
    BoardSim board(kBoard + c.faults);
    const CaseClock clock;
    run(board, c.samples);
    EXPECT_TRUE(sleptWhileWaiting(clock));

    const auto outcome = std::find_if(c.outcomes.begin(), c.outcomes.end(), [](const Outcome& o) {
        return o.sampleCount == global::SampleCount;
    });
    ASSERT_NE(outcome, c.outcomes.end())
        << "the run ended with " << global::SampleCount
        << " samples; boxes: " << shownBoxes().join(" | ").toStdString();
    EXPECT_TRUE(boxesMatch(shownBoxes(), outcome->boxes));
    for (size_t b = 0; b < c.blocks.size(); ++b) {
        if (c.blocks[b] == '?')
            continue;
        for (size_t i = b * 100 + 1; i <= b * 100 + 100; ++i) {
            const bool kept =
                c.blocks[b] == 'K' ||
                std::count(c.keptInStoredBlocks.begin(), c.keptInStoredBlocks.end(), int(i)) > 0;
            ASSERT_EQ(global::SarSamples[i], kept ? kSentinel : kLevel) << "sample " << i;
        }
    }
    // Nothing beyond the samples the run covers is touched.
    EXPECT_EQ(global::SarSamples[size_t(c.samples) + 1], kSentinel);
    const std::vector<std::int16_t> stored = expectAnalysisOfStoredSamplesOnly();
    if (c.blocks.find('?') == std::string::npos) {
        const auto good =
            std::count(c.blocks.begin(), c.blocks.begin() + global::SampleCount / 100, 'S') * 100 -
            std::ptrdiff_t(c.keptInStoredBlocks.size());
        EXPECT_EQ(std::ptrdiff_t(stored.size()), good);
    }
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
    EXPECT_EQ(analysis().Graph().pointCount(0), 100);
    expectRunEnded();
}

INSTANTIATE_TEST_SUITE_P(Boards, FaultySarRun, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// A good run leaves its codes in the array; a later run that a flood of junk
// spoils from its second block on must not show them as its own. The flood
// never stops, so that run ends 2 s into it.
TEST_F(SarFixture, AFloodOfJunkLeavesNoOlderSampleInTheAnalysis) {
    {
        BoardSim earlier({"--start", "firmware", "--level", "0=1000", "--noise", "0"});
        run(earlier, 3000);
        ASSERT_EQ(global::SarSamples[3000], 1000);
    }
    BoardSim board(kBoard + QStringList{"--babble-after", "1"});
    run(board, 3000);
    // The babble follows block 1 in the same read as its end (block 1 is too long), or after it.
    const int n = global::SampleCount;
    ASSERT_TRUE(n == 100 || n == 200) << n;
    EXPECT_TRUE(boxesMatch(shownBoxes(), {stoppedWithLoss(babbleBox(n), "")}));
    // The skipped block keeps the earlier run's codes in the array ...
    const auto first = global::SarSamples.begin() + 1;
    const auto stale = std::count(first, first + n, std::int16_t(1000));
    EXPECT_GT(stale, 90);
    EXPECT_EQ(global::SarSamples[size_t(n)], 1000);
    // ... and the analysis shows none of them, only the codes of this run.
    const StripChart& replay = analysis().Graph();
    EXPECT_EQ(replay.pointCount(0), n - stale);
    for (int i = 0; i < replay.pointCount(0); ++i)
        ASSERT_NE(replay.point(0, i), 1000) << i;
    EXPECT_NE(analysis().MaxCodeTextBox().text(), "3E8");
    expectRunEnded();
}

// A slow block keeps the window painted while it comes, and a Stop made while
// block 2 trickles in acts after the request of block 3, as for a block of
// normal speed.
TEST_F(SarFixture, ASlowBlockIsPaintedWhileItComesAndStopWaitsForTheNextRequest) {
    BoardSim board(kBoard + QStringList{"--trickle-reply", "2:3"});
    SarWindow& w = window();
    struct PaintWatch : QObject {
        QList<int> waitingAtPaint;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && global::SampleCount == 100)
                waitingAtPaint << SarAcquisition::blockCharsIn();
            return false;
        }
    } watch;
    w.Graph().installEventFilter(&watch);
    bool clicked = false;
    QObject::connect(&line().MSComm1(), &SerialControl::bytesArrived, &watch, [&] {
        if (!clicked && global::SampleCount == 100 && w.StopButton().isVisible()) {
            clicked = true;
            QMetaObject::invokeMethod(&w.StopButton(), "click", Qt::QueuedConnection);
        }
    });
    run(board, 1000);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(global::SampleCount, 300);
    EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
    // Painted with part of block 2 in (the chart shows block 1 by then).
    EXPECT_TRUE(std::any_of(watch.waitingAtPaint.begin(), watch.waitingAtPaint.end(),
                            [](int n) { return n > 0 && n < 500; }))
        << "bytes waiting at each paint: " << watch.waitingAtPaint.size();
    EXPECT_TRUE(waitUntil([&] { return board.received().endsWith('S'); }, 2000));
    expectRunEnded();
}

// A block that comes after the run gave up on it waits on the line. The next
// run, at once on the same board, meets it and the board's later blocks run
// together: where the discard before a request falls inside a block, what is
// read is too long, or starts in the middle of a record. It goes through to
// its end, and any sample it could not take is named. Once the board has sent
// all it was asked for, a run after that finds the line clean.
TEST_F(SarFixture, ALateBlockLeftOnTheLineDoesNotSpoilTheNextRuns) {
    BoardSim board(kBoard + QStringList{"--late-reply", "2:2300"});
    run(board, 300);
    EXPECT_TRUE(boxesMatch(shownBoxes(), {silentBox(100)}));
    EXPECT_EQ(global::SampleCount, 100);
    expectRunEnded();

    global::SarSamples.fill(kSentinel);
    runAgain();
    const QStringList boxes = shownBoxes();
    EXPECT_TRUE(boxes.isEmpty() || boxesMatch(boxes, {someLost(300)}));
    EXPECT_EQ(global::SampleCount, 300);
    expectAnalysisOfStoredSamplesOnly();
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

// A board that never stops sending leaves the run waiting for a quiet line;
// Stop ends it there, before the 2 s that would end it otherwise, with at
// most the message of what the babble spoilt.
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
    EXPECT_LT(global::SampleCount, 10000);
    // Not the message of a run that waited out the babble.
    const QStringList boxes = shownBoxes();
    EXPECT_TRUE(boxes.isEmpty() || boxesMatch(boxes, {someLost(global::SampleCount)}))
        << boxes.join(" | ").toStdString();
    expectAnalysisOfStoredSamplesOnly();
    EXPECT_TRUE(waitUntil([&] { return board.received().endsWith('S'); }, 2000));
    expectRunEnded();
}

} // namespace
