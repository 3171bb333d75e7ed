// moth-cli acquire run as a process against the board simulator: the bytes the board receives
// are those the evaluation window sends for the same settings, the run file holds the samples
// the board sent, and Ctrl+C, a silent board and two boards at once behave as a script needs.
#include "analysis/core/RunFile.h"
#include "platform/ComboBox.h"
#include "sar/SarWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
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

#include <gtest/gtest.h>

#include <csignal>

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
    ASSERT_TRUE(endsWithStop(board));
    EXPECT_EQ(commands(board), commands(windowBoard));
    EXPECT_EQ(
        commands(board).mid(0, 3),
        QStringList({"57600 clock-divider 0", "57600 clock-divider 3", "9600 clock-divider 1"}));
    EXPECT_EQ(board.received(), windowBoard.received());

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

// Ctrl+C during the run: the board gets the stop after the block in hand, the process ends as
// done and its file holds every sample that came.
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
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(endsWithStop(board));
    const RunRecord run = readRun(r.out);
    const Sent sent = sentCodes(board, true);
    EXPECT_GE(run.samples.size(), 300u);
    EXPECT_LT(run.samples.size(), 10000u);
    EXPECT_EQ(run.samples.size(), sent.primary.size());
    EXPECT_EQ(run.samplesAsked, 10000);
    expectSamplesAsSent(run, sent, false);
}

// Ctrl+C between packets of a sigma-delta run: the stop goes out at the run's speed, and the
// file holds the packets read, those the board sent first.
TEST(AcquireProcess, CtrlCStopsASigmaDeltaRunBetweenPackets) {
    BoardSim board({"--start", "firmware-fxx", "--model", "F1"});
    ASSERT_TRUE(board.ok());
    QProcess p;
    p.start(kCli, {"acquire", "--port", board.devicePath(), "--model", "RKT70F1", "--samples",
                   "2000", "--set", "CDBits=0", "--output", "-"});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return sentCodes(board, false).primary.size() >= 20; }, 20000));
    ::kill(pid_t(p.processId()), SIGINT);
    const Result r = finish(p);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(endsWithStop(board));
    EXPECT_EQ(commands(board).last(), QStringLiteral("57600 sd-stop"));
    const RunRecord run = readRun(r.out);
    EXPECT_GE(run.samples.size(), 20u);
    EXPECT_LT(run.samples.size(), 2000u);
    EXPECT_EQ(run.samplePasses, int(run.samples.size()));
    expectSamplesAsSent(run, sentCodes(board, false), false);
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
    const Result gone =
        acquire({"--port", "/dev/moth-no-such-device", "--model", "RKT70C2", "--samples", "5"});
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
        // The run went through to its end and says what it lost; it did not fail.
        EXPECT_NE(r.exitCode, 1) << r.err.toStdString();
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
    else
        EXPECT_EQ(boxes, QStringList{r.err.trimmed().remove(0, QString("moth-cli acquire: ").size())});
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

} // namespace
