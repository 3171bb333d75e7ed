// moth-cli sweep as a process against the board simulator: RKT70F1 over three filter words and
// two ranges, its six run files and the noise table whose RMS noise follows the simulator's
// noise model; Ctrl+C during a run lets it finish and starts no other. And the plan of a sweep:
// its combinations, their order and file names, and the refusals.
#include "analysis/core/RunFile.h"
#include "cli/core/SweepPlan.h"
#include "support/BoardSim.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <map>

namespace {

const QString kCli = QStringLiteral(MOTH_BIN_DIR "/moth-cli");

// RKT70F1 with chopping off and the UART at 57600 baud (CD 0), so that every conversion comes:
// 500 samples take 1.6 s at SF 0D and 6.3 s at SF 34.
QStringList sweepArgs(const BoardSim& board, const QString& folder) {
    return {"sweep",       "-p",     board.devicePath(),      "-m",    "F1",       "-n",
            "500",         "--set",  "chopEnChkBox=1",        "--set", "CDBits=0", "--vary",
            "SF=0D,1A,34", "--vary", "PrimaryInputRange=0,7", "-o",    folder,     "-q"};
}

QStringList lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The simulator's noise model in microvolts (sim/README.md): 3 codes of modulator noise and
// 250 nV of input noise at SF 69, the square root of 69 / SF, sqrt(3) with chopping off; range k
// spans 2^k x 2 x 2.5 V / 125.
double modelRmsMicrovolts(int sf, int range) {
    const double lsb24 = std::ldexp(2.0 * 2.5 / 125.0, range) / double(1 << 24);
    const double codes = std::hypot(3.0, 250e-9 / lsb24) * std::sqrt(69.0 / sf) * std::sqrt(3.0);
    return codes * lsb24 * 1e6;
}

struct Row {
    std::map<QString, QString> cells;
};

std::vector<Row> table(const QString& folder) {
    const QStringList text = lines(QDir(folder).filePath("noise-table.csv"));
    std::vector<Row> rows;
    if (text.isEmpty())
        return rows;
    const QStringList header = text.front().split(',');
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QStringList cells = text[i].split(',');
        EXPECT_EQ(cells.size(), header.size());
        Row row;
        for (qsizetype c = 0; c < std::min(cells.size(), header.size()); ++c)
            row.cells[header[c]] = cells[c];
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(Sweep, SixRunsAndATableWhoseNoiseFollowsTheFilterWordAndTheRange) {
    BoardSim board({"--start", "firmware-fxx", "--model", "F1"});
    ASSERT_TRUE(board.ok());
    QTemporaryDir dir;
    const QString folder = dir.filePath("sweep"); // made by the sweep
    QProcess p;
    p.start(kCli, sweepArgs(board, folder));
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    EXPECT_EQ(lines(QDir(folder).filePath("noise-table.csv")).value(0),
              "SF,PrimaryInputRange,file,samples,update_rate_hz,primary_rms_uv,primary_pp_uv,"
              "primary_effective_bits,primary_noise_free_bits");
    const std::vector<Row> rows = table(folder);
    ASSERT_EQ(rows.size(), 6u);
    struct Expected {
        const char* sf;
        int sfValue;
        int range;
        const char* rate;
    };
    const Expected expected[] = {
        {"0D", 13, 0, "315.076923076923"}, {"0D", 13, 7, "315.076923076923"},
        {"1A", 26, 0, "157.538461538462"}, {"1A", 26, 7, "157.538461538462"},
        {"34", 52, 0, "78.7692307692308"}, {"34", 52, 7, "78.7692307692308"}};
    for (std::size_t i = 0; i < 6; ++i) {
        const Row& row = rows[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(row.cells.at("file").toStdString());
        EXPECT_EQ(row.cells.at("SF"), e.sf);
        EXPECT_EQ(row.cells.at("PrimaryInputRange"), QString::number(e.range));
        EXPECT_EQ(row.cells.at("samples"), "500");
        EXPECT_EQ(row.cells.at("update_rate_hz"), e.rate);
        const double model = modelRmsMicrovolts(e.sfValue, e.range);
        EXPECT_NEAR(row.cells.at("primary_rms_uv").toDouble(), model, 0.1 * model);

        // Each run file is there, of the settings of its row.
        const RunFileRead run =
            openRunFile(QDir(folder).filePath(row.cells.at("file")).toStdString());
        ASSERT_TRUE(run.ok()) << run.error.text();
        EXPECT_EQ(std::stoi(run.record->sd.sf, nullptr, 16), e.sfValue);
        EXPECT_EQ(run.record->sd.primary.rangeIndex, e.range);
        EXPECT_TRUE(run.record->sd.chopDisabled);
        EXPECT_EQ(run.record->samples.size(), 500u);
    }
    EXPECT_EQ(QDir(folder).entryList({"run-*.csv"}, QDir::Files).size(), 6);
    // The datasheet form in the page: rows SF, columns the range.
    QFile html(QDir(folder).filePath("noise-table.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.contains("<tr><th>SF \\ PrimaryInputRange</th><th>0</th><th>7</th></tr>"))
        << page.toStdString();
    EXPECT_TRUE(page.contains("<tr><th>1A</th><td>" + rows[2].cells.at("primary_rms_uv") +
                              "</td><td>" + rows[3].cells.at("primary_rms_uv") + "</td></tr>"));
}

// Ctrl+C once during the second run: it runs to its end, no third starts, the table holds two
// rows. Twice: the second one stops that run as acquire stops it, and its row holds what came.
TEST(Sweep, CtrlCDuringTheSecondRunKeepsTheTableOfWhatWasDone) {
    for (const int interrupts : {1, 2}) {
        SCOPED_TRACE(interrupts);
        BoardSim board({"--start", "firmware-fxx", "--model", "F1"});
        ASSERT_TRUE(board.ok());
        QTemporaryDir dir;
        QProcess p;
        p.start(kCli, sweepArgs(board, dir.path()));
        ASSERT_TRUE(waitUntil([&] { return table(dir.path()).size() == 1; }, 30000));
        // Into the second run's 1.6 s of samples.
        QThread::msleep(500);
        for (int i = 0; i < interrupts; ++i) {
            ::kill(pid_t(p.processId()), SIGINT);
            QThread::msleep(100);
        }
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 130);
        EXPECT_TRUE(p.readAllStandardError().contains("stopped by SIGINT after 2 of 6 runs"));
        const std::vector<Row> rows = table(dir.path());
        ASSERT_EQ(rows.size(), 2u);
        const int second = rows[1].cells.at("samples").toInt();
        if (interrupts == 1) {
            EXPECT_EQ(second, 500);
        } else {
            EXPECT_GT(second, 0);
            EXPECT_LT(second, 500);
            const RunFileRead run =
                openRunFile(dir.filePath(rows[1].cells.at("file")).toStdString());
            ASSERT_TRUE(run.ok());
            EXPECT_EQ(run.record->interruptedBy, "SIGINT");
        }
        EXPECT_EQ(QDir(dir.path()).entryList({"run-*.csv"}, QDir::Files).size(), 2);
    }
}

TEST(SweepPlan, CombinationsRunWithTheFirstSettingSlowest) {
    const SweepPlanResult r =
        sweepPlan("C2", {"ADCChan=1"}, {"ConvTime=0,1", "ADCRef=Internal,1,0"}, "100");
    ASSERT_TRUE(r.plan) << r.error;
    EXPECT_EQ(r.plan->names, (std::vector<std::string>{"ConvTime", "ADCRef"}));
    std::vector<std::string> files;
    for (const SweepRun& run : r.plan->runs) {
        files.push_back(run.fileName);
        EXPECT_EQ(run.settings.sar.adcChan, 1);
        EXPECT_EQ(run.settings.samples, 100);
    }
    EXPECT_EQ(files, (std::vector<std::string>{
                         "run-01-ConvTime-0-ADCRef-Internal.csv", "run-02-ConvTime-0-ADCRef-1.csv",
                         "run-03-ConvTime-0-ADCRef-0.csv", "run-04-ConvTime-1-ADCRef-Internal.csv",
                         "run-05-ConvTime-1-ADCRef-1.csv", "run-06-ConvTime-1-ADCRef-0.csv"}));
    EXPECT_EQ(r.plan->runs[3].settings.sar.convTime, 1);
    EXPECT_EQ(r.plan->runs[4].settings.sar.adcRef, 1);
    // A value that is no word of a file name is kept out of it.
    const SweepPlanResult texts = sweepPlan("F1", {}, {"PrimaryInputRange=+/- 2.56V"}, "10");
    ASSERT_TRUE(texts.plan) << texts.error;
    EXPECT_EQ(texts.plan->runs[0].fileName, "run-01-PrimaryInputRange-+_-_2.56V.csv");
}

TEST(SweepPlan, RefusesWhatWouldNotRun) {
    struct Case {
        std::vector<std::string> varies;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{
             {{}, "--vary NAME=V1,V2,... is required"},
             {{"SF"}, "--vary takes NAME=V1,V2,..."},
             {{"SF=0D,,34"}, "no empty value"},
             {{"SF=0D,0D"}, "lists 0D twice"},
             {{"SF=0D", "sf=34"}, "names sf twice"},
             {{"SF=0D,300"}, "300"},
             {{"NoSuchControl=1"}, "NoSuchControl"},
             {{"SF=0D,0E,0F,10,11,12,13,14,15,16", "PrimaryInputRange=0,1,2,3,4,5,6,7",
               "SF2=1,2,3,4,5,6,7,8,9,10,11,12,13"},
              "more than 1000 runs"},
         }) {
        const SweepPlanResult r = sweepPlan("F1", {}, c.varies, "10");
        EXPECT_FALSE(r.plan);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
}

TEST(Sweep, UsageErrorsExitWith2BeforeTheLineIsOpened) {
    QTemporaryDir dir;
    for (const QStringList& args : {
             QStringList{"-m", "F1", "-n", "10", "--vary", "SF=0D", "-o", dir.path()},
             QStringList{"-p", "/dev/null", "-n", "10", "--vary", "SF=0D", "-o", dir.path()},
             QStringList{"-p", "/dev/null", "-m", "F1", "-n", "10", "--vary", "SF=0D"},
             QStringList{"-p", "/dev/null", "-m", "F1", "-n", "10", "-o", dir.path()},
             QStringList{"-p", "/dev/null", "-m", "F1", "-n", "10", "--vary", "SF=XY", "-o",
                         dir.path()},
             QStringList{"-p", "/dev/null", "-m", "C2", "-n", "10", "--vary", "ADCChan=0",
                         "--board-divider", "3", "-o", dir.path()},
         }) {
        QProcess p;
        p.start(kCli, QStringList{"sweep"} + args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(p.readAllStandardError().contains("usage: moth-cli sweep"));
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}
