// moth-cli acquire run as a process against the board simulator: the bytes the board receives
// are those the evaluation window sends for the same settings, the run file holds the samples
// the board sent, and Ctrl+C, a silent board and two boards at once behave as a script needs.
#include "analysis/core/RunFile.h"
#include "platform/ComboBox.h"
#include "run/zone_fixture.h"
#include "sar/SarWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/RawPort.h"
#include "support/RecordingAnalysis.h"
#include "support/SarRunWait.h"
#include "support/SdRunWait.h"
#include "support/UserPick.h"
#include "support/WaitUntil.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

const QString kCli = QStringLiteral(MOTH_BIN_DIR "/moth-cli");

struct Result {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Result finish(QProcess& p) {
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

Result acquire(const QStringList& args) {
    QProcess p;
    p.start(kCli, QStringList{"acquire"} + args);
    return finish(p);
}

// The board's events without the every-hundredth packet lines (their count depends on how many
// packets left before the stop).
QStringList commands(const BoardSim& board) {
    QStringList out;
    for (const QString& e : board.events())
        if (!e.contains(QLatin1String(" packet ")))
            out << e;
    return out;
}

bool endsWithStop(const BoardSim& board) {
    return waitUntil(
        [&] {
            const QStringList e = commands(board);
            return !e.isEmpty() && e.last().endsWith(QLatin1String("stop"));
        },
        5000);
}

// Codes the board sent, in order: SAR records are CR and four hex digits; sigma-delta (F layout)
// packets CR and twelve, the primary in the first six and the auxiliary in the last six.
struct Sent {
    std::vector<int> primary;
    std::vector<int> aux;
};

Sent sentCodes(const BoardSim& board, bool sar) {
    Sent s;
    const QString text = QString::fromLatin1(board.sent());
    static const QRegularExpression record(QStringLiteral("\r([0-9A-F]{4})(?=\r|$)"));
    static const QRegularExpression packet(QStringLiteral("\r([0-9A-F]{6})([0-9A-F]{6})"));
    auto it = (sar ? record : packet).globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (sar) {
            s.primary.push_back(std::int16_t(m.captured(1).toUShort(nullptr, 16)));
        } else {
            s.primary.push_back(m.captured(1).toInt(nullptr, 16));
            s.aux.push_back(m.captured(2).toInt(nullptr, 16));
        }
    }
    return s;
}

RunRecord readRun(const QByteArray& text) {
    const RunFileRead read = readRunFileText(text.toStdString());
    EXPECT_TRUE(read.ok()) << read.error.text();
    return read.ok() ? *read.record : RunRecord{};
}

// Every sample of the run file is the one the board sent at its place, none missing.
void expectSamplesAsSent(const RunRecord& run, const Sent& sent, bool aux) {
    ASSERT_LE(run.samples.size(), sent.primary.size());
    for (std::size_t i = 0; i < run.samples.size(); ++i) {
        const RunSample& s = run.samples[i];
        ASSERT_EQ(s.index, int(i));
        EXPECT_EQ(s.primary24, sent.primary[i]) << "sample " << i;
        if (aux)
            EXPECT_EQ(s.aux, sent.aux[i]) << "sample " << i;
    }
}

class Acquire : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Windows::setFactory(Windows::Id::SAR_MOTH_Analysis, [] { return new RecordingAnalysis; });
        Windows::setFactory(Windows::Id::SD_MOTH_Analysis, [] { return new RecordingAnalysis; });
    }
    // The SAR window of RKT70C2, open on the board as COM 1.
    SarWindow& openSar(BoardSim& board) {
        EXPECT_TRUE(board.ok());
        board.attachAsCom(1);
        global::ModelName = "RKT70C2";
        auto& w = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
        w.show();
        return w;
    }
};

// The same settings made in the window and named with --set reach the board as the same
// commands at the same speeds: configuration message, blocks, stop.
TEST_F(Acquire, SarRunSendsWhatTheWindowSendsAndWritesTheSamplesSent) {
    const QStringList boardArgs{"--start", "firmware", "--model", "C2", "--level", "1=1500"};
    BoardSim windowBoard(boardArgs);
    SarWindow& w = openSar(windowBoard);
    userPick(w.ADCChan(), 1);
    userPick(w.ConvTime(), 2);
    userPick(w.AcqTime(), 3);
    w.NumSamples().setText("250");
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    ASSERT_TRUE(endsWithStop(windowBoard));

    BoardSim board(boardArgs);
    ASSERT_TRUE(board.ok());
    const Result r =
        acquire({"--port", board.devicePath(), "--model", "RKT70C2", "--samples", "250", "--set",
                 "ADCChan=1", "--set", "ConvTime=2", "--set", "AcqTime=3", "--output", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    ASSERT_TRUE(endsWithStop(board));
    EXPECT_EQ(commands(board), commands(windowBoard));
    EXPECT_EQ(board.received(), windowBoard.received());

    const RunRecord run = readRun(r.out);
    EXPECT_EQ(run.model, "RKT70C2");
    EXPECT_EQ(run.sar.channel, "ADC1");
    // The settings the run file keeps are those the window's run left for its analysis, but for
    // the live chart's scale, which only the window has.
    const auto& shown =
        dynamic_cast<RecordingAnalysis&>(Windows::get(Windows::Id::SAR_MOTH_Analysis));
    ASSERT_TRUE(shown.run);
    SarRunSettings windowSettings = shown.run->sar;
    windowSettings.chart.reset();
    EXPECT_EQ(run.sar, windowSettings);
    EXPECT_EQ(run.samplesAsked, shown.run->samplesAsked);
    EXPECT_EQ(run.samplePasses, shown.run->samplePasses);
    EXPECT_EQ(run.samples.size(), 300u); // whole blocks
    const Sent sent = sentCodes(board, true);
    EXPECT_EQ(sent.primary.size(), 300u);
    expectSamplesAsSent(run, sent, false);
}

// RKT70F1: the window's start-up dividers (44 30, 44 33), the one for CDBits at the speed of the
// divider before it, then the configuration, the run and the stop at the new divider's speed.
TEST_F(Acquire, SigmaDeltaRunSendsWhatTheWindowSendsAndWritesTheSamplesSent) {
    // The window here and moth-cli (which inherits the zone) stamp local time with its offset.
    const TimeZoneAs zone("CET-1");
    const QStringList boardArgs{"--start", "firmware-fxx", "--model", "F1"};
    BoardSim windowBoard(boardArgs);
    ASSERT_TRUE(windowBoard.ok());
    windowBoard.attachAsCom(1);
    global::ModelName = "RKT70F1";
    global::FxxModel = true;
    auto& w = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
    w.show();
    userPick(w.CDBits(), 3); // "1": CD 1
    userPick(w.PrimaryMode(), 1);
    w.chopEnChkBox().click();
    w.AuxillaryADCButton().click();
    w.NumSamples().setText("40");
    ASSERT_TRUE(clickRunAndWait(w));
    ASSERT_TRUE(endsWithStop(windowBoard));

    BoardSim board(boardArgs);
    ASSERT_TRUE(board.ok());
    QTemporaryDir dir;
    const QString file = dir.filePath("run.csv");
    const Result r =
        acquire({"--port", board.devicePath(), "--model", "RKT70F1", "--samples", "40", "--set",
                 "CDBits=1", "--set", "PrimaryMode=1", "--set", "chopEnChkBox=1", "--set",
                 "AuxillaryADCButton=1", "--output", file, "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // The window leaves the board at CD 1; moth-cli puts it back to CD 0 after the stop, so that
    // the next run finds it at the speed its firmware starts with.
    ASSERT_TRUE(waitUntil(
        [&] { return commands(board).size() == commands(windowBoard).size() + 1; }, 5000));
    EXPECT_EQ(commands(board).mid(0, commands(windowBoard).size()), commands(windowBoard));
    EXPECT_EQ(commands(board).last(), QStringLiteral("57600 clock-divider 0"));
    EXPECT_EQ(
        commands(board).mid(0, 3),
        QStringList({"57600 clock-divider 0", "57600 clock-divider 3", "9600 clock-divider 1"}));
    EXPECT_EQ(board.received(), windowBoard.received() + "D0");

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const RunRecord run = readRun(f.readAll());
    EXPECT_EQ(run.baud, 57600);
    EXPECT_EQ(run.sd.clockDivider, 1);
    EXPECT_TRUE(run.sd.chopDisabled);
    EXPECT_EQ(run.sd.primary.modeIndex, 1);
    // The settings the run file keeps are those the window's run left for its analysis.
    const auto& shown =
        dynamic_cast<RecordingAnalysis&>(Windows::get(Windows::Id::SD_MOTH_Analysis));
    ASSERT_TRUE(shown.run);
    EXPECT_EQ(run.sd, shown.run->sd);
    EXPECT_EQ(run.baud, shown.run->baud);
    EXPECT_EQ(run.samplesAsked, shown.run->samplesAsked);
    EXPECT_TRUE(run.dateTime.ends_with("+01:00")) << run.dateTime;
    EXPECT_TRUE(shown.run->dateTime.ends_with("+01:00")) << shown.run->dateTime;
    EXPECT_EQ(run.samples.size(), 40u);
    expectSamplesAsSent(run, sentCodes(board, false), true);

    // The report printed with the run is the one analyse finds in its file.
    QProcess analyse;
    analyse.start(kCli, {"analyse", "--json", file});
    const Result a = finish(analyse);
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    const QJsonArray reports = QJsonDocument::fromJson(a.out).array();
    ASSERT_EQ(reports.size(), 1);
    const QJsonObject report = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(report.value("samples_received").toInt(), 40);
    EXPECT_EQ(report.value("channels").toArray().size(), 2);
    EXPECT_EQ(report, reports.at(0).toObject());
}

// Ctrl+C during the run: the board gets the stop after the block in hand, the process ends with
// 130 as a shell expects, says how many of how many came, and its file holds every sample that
// came and says the run was interrupted.
TEST(AcquireProcess, CtrlCStopsTheRunAndKeepsWhatCame) {
    BoardSim board({"--start", "firmware", "--model", "C2"});
    ASSERT_TRUE(board.ok());
    QProcess p;
    p.start(kCli, {"acquire", "--port", board.devicePath(), "--model", "RKT70C2", "--samples",
                   "10000", "--output", "-"});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return board.events().contains("57600 block 3"); }, 10000));
    ::kill(pid_t(p.processId()), SIGINT);
    const Result r = finish(p);
    EXPECT_EQ(r.exitCode, 130) << r.err.toStdString();
    ASSERT_TRUE(endsWithStop(board));
    const RunRecord run = readRun(r.out);
    EXPECT_EQ(run.interruptedBy, "SIGINT");
    EXPECT_TRUE(r.out.contains("\n# interrupted_by: SIGINT\n"));
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("stopped by SIGINT: %1 of 10000 samples came").arg(run.samples.size())))
        << r.err.toStdString();
    const Sent sent = sentCodes(board, true);
    EXPECT_GE(run.samples.size(), 300u);
    EXPECT_LT(run.samples.size(), 10000u);
    EXPECT_EQ(run.samples.size(), sent.primary.size());
    EXPECT_EQ(run.samplesAsked, 10000);
    expectSamplesAsSent(run, sent, false);
}

// Ctrl+C, SIGTERM and SIGHUP between packets of a sigma-delta run: the stop goes out at the run's
// speed (the board would go on streaming otherwise), the file holds the packets read, those the
// board sent first, and the exit code is 128 + the signal's number.
TEST(AcquireProcess, EndingSignalsStopASigmaDeltaRunBetweenPackets) {
    struct Case {
        int signal;
        const char* name;
        int exitCode;
    };
    const Case cases[] = {
        {SIGINT, "SIGINT", 130}, {SIGTERM, "SIGTERM", 143}, {SIGHUP, "SIGHUP", 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardSim board({"--start", "firmware-fxx", "--model", "F1"});
        ASSERT_TRUE(board.ok());
        QTemporaryDir dir;
        const QString file = dir.filePath("run.csv");
        QProcess p;
        p.start(kCli, {"acquire", "--port", board.devicePath(), "--model", "RKT70F1", "--samples",
                       "2000", "--set", "CDBits=0", "--output", file});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return sentCodes(board, false).primary.size() >= 20; }, 20000));
        ::kill(pid_t(p.processId()), c.signal);
        const Result r = finish(p);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        ASSERT_TRUE(endsWithStop(board));
        EXPECT_EQ(commands(board).last(), QStringLiteral("57600 sd-stop"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const RunRecord run = readRun(f.readAll());
        EXPECT_EQ(run.interruptedBy, c.name);
        EXPECT_GE(run.samples.size(), 20u);
        EXPECT_LT(run.samples.size(), 2000u);
        EXPECT_EQ(run.samplePasses, int(run.samples.size()));
        expectSamplesAsSent(run, sentCodes(board, false), false);
        EXPECT_TRUE(
            r.err.contains(QStringLiteral("stopped by %1: %2 of 2000 samples came; %3 holds")
                               .arg(c.name)
                               .arg(run.samples.size())
                               .arg(file)))
            << r.err.toStdString();
    }
}

// A board that never answers: exit 1 with the reason, no run file, within the run's time-outs
// (2 s for a block, two packet waits of 1 s), the port closed so a second run can open it.
TEST(AcquireProcess, ASilentBoardAMissingDeviceAndSharedOutputEndWithTheirReason) {
    struct Case {
        QStringList board;
        const char* model;
        const char* said;
    };
    const Case cases[] = {
        {{"--start", "firmware", "--silent-after", "0"}, "RKT70C2", "sent no samples for 2 s"},
        {{"--start", "firmware-fxx", "--model", "F1", "--sd-silent-after", "0"},
         "RKT70F1",
         "sent nothing for 2 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        BoardSim board(c.board);
        ASSERT_TRUE(board.ok());
        QTemporaryDir dir;
        const QString file = dir.filePath("run.csv");
        for (int attempt = 0; attempt < 2; ++attempt) {
            QElapsedTimer clock;
            clock.start();
            const Result r = acquire({"--port", board.devicePath(), "--model", c.model, "--samples",
                                      "50", "--output", file});
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << r.err.toStdString();
            EXPECT_FALSE(QFile::exists(file));
            EXPECT_LT(clock.elapsed(), 30000);
        }
    }
    const Result gone = acquire(
        {"--port", "/dev/moth-no-such-device", "--model", "RKT70C2", "--samples", "5", "--json"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.err.contains(QLatin1String("/dev/moth-no-such-device")))
        << gone.err.toStdString();
}

// Two boards with different inputs, acquired at once by two processes: each file holds its own
// board's samples.
TEST(AcquireProcess, TwoBoardsAtOnceGiveEachItsOwnRun) {
    BoardSim sar({"--start", "firmware", "--model", "C2", "--level", "0=700"});
    BoardSim sd({"--start", "firmware-fxx", "--model", "F1", "--sd-level", "0x400000"});
    ASSERT_TRUE(sar.ok());
    ASSERT_TRUE(sd.ok());
    QProcess a;
    QProcess b;
    a.start(kCli, {"acquire", "--port", sar.devicePath(), "--model", "RKT70C2", "--samples", "1000",
                   "--output", "-"});
    b.start(kCli, {"acquire", "--port", sd.devicePath(), "--model", "RKT70F1", "--samples", "30",
                   "--output", "-"});
    const Result ra = finish(a);
    const Result rb = finish(b);
    ASSERT_EQ(ra.exitCode, 0) << ra.err.toStdString();
    ASSERT_EQ(rb.exitCode, 0) << rb.err.toStdString();
    const RunRecord runA = readRun(ra.out);
    const RunRecord runB = readRun(rb.out);
    EXPECT_EQ(runA.samples.size(), 1000u);
    EXPECT_EQ(runB.samples.size(), 30u);
    expectSamplesAsSent(runA, sentCodes(sar, true), false);
    expectSamplesAsSent(runB, sentCodes(sd, false), false);
    EXPECT_NEAR(runA.samples.front().primary, 700, 10);
    EXPECT_NEAR(runB.samples.front().primary24, 0x400000, 100);
}

} // namespace

namespace {

// A SAR board whose blocks pause on the way, run through moth-cli and through the window: a
// pause up to the run's limits loses nothing, a stall costs at most the blocks around it, and no
// sample is ever stored at another's index.
struct PausedCase {
    const char* name;
    QStringList faults;
    // The blocks (from 1) the run may lose; none for a run that keeps every sample.
    std::vector<int> mayLose;
};

void PrintTo(const PausedCase& c, std::ostream* os) {
    *os << c.name;
}

// The code the board sent for each sample: its blocks go out whole and in the order asked for,
// 500 characters each, so sample i is record i % 100 of block i / 100.
std::vector<int> codesByIndex(const QByteArray& sent) {
    std::vector<int> codes;
    for (qsizetype at = 0; at + 5 <= sent.size(); at += 5) {
        EXPECT_EQ(sent[at], '\r') << "the board's record " << at / 5;
        codes.push_back(sent.mid(at + 1, 4).toInt(nullptr, 16));
    }
    return codes;
}

// Every sample stored is the code the board sent for its index; a lost block is lost whole;
// only the blocks the case allows are lost.
void expectInStep(const RunRecord& run, const BoardSim& board, const PausedCase& c) {
    const std::vector<int> sent = codesByIndex(board.sent());
    std::vector<bool> stored(2000, false);
    for (const RunSample& s : run.samples) {
        ASSERT_LT(std::size_t(s.index), sent.size());
        ASSERT_EQ(s.primary, sent[std::size_t(s.index)]) << "sample " << s.index;
        stored[std::size_t(s.index)] = true;
    }
    int lost = 0;
    for (int block = 0; block < 20; ++block) {
        const auto first = stored.begin() + block * 100;
        const auto kept = std::count(first, first + 100, true);
        if (kept == 100)
            continue;
        EXPECT_EQ(kept, 0) << "block " << block + 1 << " lost in part";
        ++lost;
        EXPECT_NE(std::find(c.mayLose.begin(), c.mayLose.end(), block + 1), c.mayLose.end())
            << "block " << block + 1 << " lost";
    }
    EXPECT_LE(lost, 3);
    if (!c.mayLose.empty())
        EXPECT_GT(lost, 0);
}

class PausedBlocks : public Acquire, public testing::WithParamInterface<PausedCase> {};

TEST_P(PausedBlocks, EverySampleAtItsIndexThroughTheCliAndTheWindow) {
    const PausedCase& c = GetParam();
    const QStringList boardArgs = QStringList{"--start", "firmware", "--model", "C2"} + c.faults;
    const bool complete = c.mayLose.empty();

    BoardSim board(boardArgs);
    ASSERT_TRUE(board.ok());
    QTemporaryDir dir;
    const QString file = dir.filePath("run.csv");
    const Result r = acquire({"--port", board.devicePath(), "--model", "RKT70C2", "--samples",
                              "2000", "--output", file});
    ASSERT_TRUE(endsWithStop(board));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray fileText = f.readAll();
    const RunRecord cli = readRun(fileText);
    EXPECT_EQ(cli.samplePasses, 2000);
    expectInStep(cli, board, c);
    if (complete) {
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_EQ(cli.samples.size(), 2000u);
    } else {
        // The run went through to its end and says what it lost.
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        const QString said = QString("Only %1 of 2000 samples came and were analysed: ")
                                 .arg(cli.samples.size());
        EXPECT_TRUE(r.err.contains(said)) << r.err.toStdString();
        EXPECT_TRUE(fileText.contains(
            QString("# samples_received: %1\n# samples_missing: %2\n")
                .arg(cli.samples.size())
                .arg(2000 - cli.samples.size())
                .toUtf8()));
    }

    BoardSim windowBoard(boardArgs);
    SarWindow& w = openSar(windowBoard);
    w.NumSamples().setText("2000");
    MessageRecorder::clear();
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun(30000));
    const auto& shown =
        dynamic_cast<RecordingAnalysis&>(Windows::get(Windows::Id::SAR_MOTH_Analysis));
    ASSERT_TRUE(shown.run);
    expectInStep(*shown.run, windowBoard, c);
    // The same board, the same seed: the window stores the run moth-cli wrote.
    EXPECT_EQ(shown.run->samples, cli.samples);
    EXPECT_EQ(shown.run->samplePasses, cli.samplePasses);
    QStringList boxes;
    for (const MessageBox::Shown& s : MessageRecorder::shown())
        boxes << s.text;
    if (complete)
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    else {
        // The window's one message is the one moth-cli printed.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(r.err.contains("moth-cli acquire: " + boxes[0] + "\n"))
            << boxes[0].toStdString() << " | " << r.err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, PausedBlocks,
    testing::Values(
        PausedCase{"Pause60msInsideARecord", {"--pause-reply", "5:248:60"}, {}},
        PausedCase{"Pause60msAtARecordBoundary", {"--pause-reply", "5:250:60"}, {}},
        PausedCase{"Pause200msAtARecordBoundary", {"--pause-reply", "5:250:200"}, {}},
        PausedCase{"Pauses200msInSeveralBlocks",
                   {"--pause-reply", "3:100:200", "--pause-reply", "9:250:200", "--pause-reply",
                    "15:403:200", "--pause-reply", "20:5:200"},
                   {}},
        PausedCase{"BlockInPieces60msApart", {"--split-reply", "5:60"}, {}},
        PausedCase{"EveryBlockInPieces", {"--split-reply", "1+:20"}, {}},
        PausedCase{"TrickledBlock", {"--trickle-reply", "5:2"}, {}},
        // The block is given up after the quiet gap; its rest then comes in front of block 6,
        // which is too long; block 7 may still meet the end of block 6.
        PausedCase{"StallOf1sMidBlock", {"--pause-reply", "5:250:1000"}, {5, 6, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a run file or a report the samples would go nowhere: refused before the port is
// opened, so the board hears nothing.
TEST(AcquireProcess, WithoutOutputNothingIsSentToTheBoard) {
    BoardSim board({"--start", "firmware", "--model", "C2"});
    ASSERT_TRUE(board.ok());
    const Result r = acquire({"-p", board.devicePath(), "-m", "C2", "-n", "100"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("--output FILE (or -) or --json is required")))
        << r.err.toStdString();
    // Whatever had been sent would have reached the board within a few milliseconds.
    QThread::msleep(300);
    EXPECT_TRUE(board.received().isEmpty()) << board.received().toHex(' ').toStdString();
    EXPECT_TRUE(board.events().isEmpty());
}

// The short options, the model's code, --set names in any case and hexadecimal values with 0x
// make the run the long spelling makes; a run file name that is not UTF-8 is the file written.
TEST(AcquireProcess, ShortOptionsModelCodesAndLooseSpellingsMakeTheSameRun) {
    BoardSim sar({"--start", "firmware", "--model", "C2", "--level", "1=1500", "--noise", "0"});
    ASSERT_TRUE(sar.ok());
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.path()) + "/run-\xe9t\xe9.csv";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MOTH_CLI", kCli);
    env.insert("RUN_DIR", dir.path());
    env.insert("PORT", sar.devicePath());
    QProcess p;
    p.setProcessEnvironment(env);
    // printf's octal hands the shell the bytes E9 ("é" in Latin-1) as they are.
    p.start("/bin/sh",
            {"-c", "exec \"$MOTH_CLI\" acquire -p \"$PORT\" -m c2 -n 100 -q "
                   "--set adcchan=1 -o \"$(printf '%s/run-\\351t\\351.csv' \"$RUN_DIR\")\""});
    const Result r = finish(p);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const RunFileRead read = openRunFile(std::filesystem::path(name.toStdString()));
    ASSERT_TRUE(read.ok()) << read.error.text();
    EXPECT_EQ(read.record->model, "RKT70C2");
    EXPECT_EQ(read.record->sar.channel, "ADC1");
    ASSERT_EQ(read.record->samples.size(), 100u);
    EXPECT_EQ(read.record->samples.front().primary, 1500);

    // SF=0x60 is the filter word 60: byte 5 of the F layout's configuration.
    BoardSim sd({"--start", "firmware-fxx", "--model", "F1"});
    ASSERT_TRUE(sd.ok());
    const Result j = acquire({"-p", sd.devicePath(), "-m", "F1", "-n", "5", "--set", "sf=0x60",
                              "--set", "CDBITS=0", "--json"});
    EXPECT_EQ(j.exitCode, 0) << j.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(j.out).object().value("samples_received").toInt(), 5);
    const QStringList configs = commands(sd).filter(QStringLiteral("sd-config"));
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs.front().section(' ', 2).mid(10, 2), QStringLiteral("60"))
        << configs.front().toStdString();
}

// A run that changed the clock divider leaves the board at CD 0 again, so the next run (which
// starts at 57600 baud, where the firmware starts) finds it listening; a board left at another
// divider by someone else is named with --board-divider.
TEST(AcquireProcess, TheBoardIsLeftAtDividerZeroAndBoardDividerNamesAnother) {
    BoardSim board({"--start", "firmware-sd", "--model", "D1"});
    ASSERT_TRUE(board.ok());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const QStringList sets = run == 0 ? QStringList{"--set", "CDBits=3"} : QStringList{};
        const Result r =
            acquire(QStringList{"-p", board.devicePath(), "-m", "D1", "-n", "5", "--json"} + sets);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value("samples_received").toInt(), 5);
    }
    // Each run: the start-up's CD 0, then its own commands; the first ends with CD 0 again.
    const QStringList expected{"57600 clock-divider 0", "57600 clock-divider 3",
                               "9600 sd-config",        "9600 sd-run",
                               "9600 sd-stop",          "9600 clock-divider 0",
                               "57600 clock-divider 0", "57600 sd-config",
                               "57600 sd-run",          "57600 sd-stop"};
    const auto shortened = [&] {
        QStringList out;
        for (const QString& c : commands(board))
            out << (c.contains(QLatin1String("sd-config")) ? c.section(' ', 0, 1) : c);
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return shortened().size() == expected.size(); }, 5000))
        << commands(board).join(" | ").toStdString();
    EXPECT_EQ(shortened().join(" | ").toStdString(), expected.join(" | ").toStdString());

    // The board told CD 3 by another program: the first command goes out at 9600 baud.
    BoardSim left({"--start", "firmware-sd", "--model", "D1"});
    ASSERT_TRUE(left.ok());
    {
        RawPort port(left.devicePath(), B57600);
        ASSERT_TRUE(port.isOpen());
        port.send("D3");
        ASSERT_TRUE(waitUntil([&] { return commands(left).size() == 1; }, 5000));
    }
    const Result r =
        acquire({"-p", left.devicePath(), "-m", "D1", "-n", "5", "--board-divider", "3", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(waitUntil([&] { return commands(left).size() >= 5; }, 5000));
    EXPECT_EQ(commands(left).mid(0, 2),
              QStringList({"57600 clock-divider 3", "9600 clock-divider 0"}));
    EXPECT_TRUE(commands(left).at(2).startsWith("57600 sd-config"));
}

} // namespace

namespace {

// moth-cli with its standard error on a pseudo-terminal, as in a person's shell: what the
// terminal received.
struct TerminalRun {
    int exitCode = -1;
    QByteArray shown;
};

TerminalRun onTerminal(const QStringList& args) {
    TerminalRun out;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return out;
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    // Held open here too, so that the terminal keeps what the program wrote after it ended.
    const int held = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QProcess p;
    p.setStandardErrorFile(slave);
    p.start(kCli, args);
    const auto drain = [&] {
        char bytes[4096];
        ssize_t n = 0;
        while ((n = ::read(master, bytes, sizeof bytes)) > 0)
            out.shown.append(bytes, qsizetype(n));
    };
    QElapsedTimer clock;
    clock.start();
    // Read while it runs: a full terminal would hold the program up.
    while (!p.waitForFinished(20) && clock.elapsed() < 60000)
        drain();
    drain();
    out.exitCode = p.exitCode();
    ::close(held);
    ::close(master);
    return out;
}

// On a terminal the run shows "n / N samples" with the time left, rewritten in place, and takes
// the line away at its end; --quiet shows nothing. (Standard error that is no terminal gets
// none of it: the runs above find it empty.)
TEST(AcquireProcess, ProgressShowsOnATerminalUnlessQuiet) {
    BoardSim board({"--start", "firmware", "--model", "C2"});
    ASSERT_TRUE(board.ok());
    const TerminalRun shown =
        onTerminal({"acquire", "-p", board.devicePath(), "-m", "C2", "-n", "1500", "--json"});
    EXPECT_EQ(shown.exitCode, 0);
    const QString text = QString::fromLatin1(shown.shown);
    EXPECT_TRUE(text.contains(QRegularExpression("\r\\d+ / 1500 samples, \\d+ s left")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith('\r')) << text.toStdString();

    const TerminalRun quiet =
        onTerminal({"acquire", "-p", board.devicePath(), "-m", "C2", "-n", "100", "-q", "--json"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.shown.isEmpty()) << quiet.shown.toStdString();
}

// A download on a terminal names its steps as it goes: identify, the check and the erase, the
// records written, the run.
TEST(AcquireProcess, DownloadShowsItsStepsOnATerminal) {
    BoardSim board({"--model", "C2", "--version", "32"});
    ASSERT_TRUE(board.ok());
    const TerminalRun shown = onTerminal({"download", "-p", board.devicePath()});
    EXPECT_EQ(shown.exitCode, 0);
    const QString text = QString::fromLatin1(shown.shown);
    const QStringList steps{"\rdownload: identify",
                            "RKT70C2 version 3.2",
                            "\rdownload: check the file and erase",
                            "\rdownload: write 1 of ",
                            "\rdownload: write 200 of 224 records",
                            "\rdownload: run",
                            "RKT70C2 written and running"};
    qsizetype at = 0;
    for (const QString& step : steps) {
        const qsizetype found = text.indexOf(step, at);
        EXPECT_GE(found, at) << step.toStdString() << " in " << text.toStdString();
        at = std::max(at, found);
    }
    EXPECT_EQ(text.count(QLatin1String("download: run")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("writing"))) << text.toStdString();
}

} // namespace

namespace {

// A run whose samples cannot be kept is no success: a full standard output or a folder that
// is not there gives exit 1 with the reason.
TEST(AcquireProcess, ARunThatCannotBeWrittenExitsOne) {
    BoardSim board({"--start", "firmware", "--model", "C2"});
    ASSERT_TRUE(board.ok());
    struct Case {
        QStringList output;
        const char* said;
    };
    const Case cases[] = {
        {{"-o", "-"}, "cannot write to standard output: No space left on device"},
        {{"--json"}, "cannot write to standard output: No space left on device"},
        {{"-o", "/tmp/moth-cli-no-such-folder/run.csv"},
         "/tmp/moth-cli-no-such-folder/run.csv: cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(kCli, QStringList{"acquire", "-p", board.devicePath(), "-m", "C2", "-n", "100"} +
                          c.output);
        const Result r = finish(p);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << r.err.toStdString();
    }
}

} // namespace
