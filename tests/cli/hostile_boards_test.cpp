// moth-cli acquire against boards that misbehave, as processes: the exit code tells a script
// the truth (0 every sample asked for came, 3 some are missing, 1 none came or the line failed),
// the run file holds what came whenever anything did, and the message says how many of how many.
#include "analysis/core/RunFile.h"
#include "support/BoardSim.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct HostileCase {
    const char* name;
    const char* model;
    std::vector<const char*> board; // the simulator's fault options
    int samples;
    int exitCode;
    int came; // samples of the count asked for in the run file; 0: no run file
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileBoard : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileBoard, ExitCodeFileAndMessageTellWhatCame) {
    const HostileCase& c = GetParam();
    const bool sar = QLatin1String(c.model) == QLatin1String("C2");
    QStringList args{"--start", sar ? "firmware" : "firmware-fxx", "--model", c.model};
    for (const char* a : c.board)
        args << a;
    BoardSim board(args);
    ASSERT_TRUE(board.ok());
    QTemporaryDir dir;
    const QString file = dir.filePath("run.csv");
    QStringList cli{"acquire", "-p", board.devicePath(),         "-m",
                    c.model,   "-n", QString::number(c.samples), "-o",
                    file};
    // Sigma-delta at 57600 baud and without chopping: a conversion every 17 ms.
    if (!sar)
        cli << "--set"
            << "CDBits=0"
            << "--set"
            << "chopEnChkBox=1";
    QProcess p;
    p.start(QStringLiteral(MOTH_BIN_DIR "/moth-cli"), cli);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), c.exitCode) << err.toStdString();
    if (c.came == 0) {
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_FALSE(err.isEmpty());
        return;
    }
    const RunFileRead read = openRunFile(file.toStdString());
    ASSERT_TRUE(read.ok()) << read.error.text();
    int came = 0;
    for (const RunSample& s : read.record->samples)
        came += s.index < c.samples ? 1 : 0;
    EXPECT_EQ(came, c.came);
    EXPECT_EQ(read.record->samplesAsked, c.samples);
    if (c.exitCode != 0)
        EXPECT_TRUE(err.contains(QStringLiteral("%1 of %2 samples came; %3 holds them")
                                     .arg(c.came)
                                     .arg(c.samples)
                                     .arg(file)))
            << err.toStdString();
    else
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Boards, HostileBoard,
    ::testing::Values(
        HostileCase{"sar_healthy", "C2", {}, 200, 0, 200},
        HostileCase{"sar_missing_start_mark", "C2", {"--missing-mark", "1:4"}, 100, 3, 99},
        HostileCase{"sar_short_block", "C2", {"--short-block", "2:250"}, 200, 3, 100},
        HostileCase{"sar_long_block", "C2", {"--long-block", "1"}, 200, 3, 100},
        HostileCase{"sar_no_hex_digits", "C2", {"--record-digits", "1:*:47474747"}, 100, 1, 0},
        HostileCase{"sar_silent", "C2", {"--silent-after", "0"}, 100, 1, 0},
        HostileCase{"sar_silent_after_a_block", "C2", {"--silent-after", "1"}, 300, 1, 100},
        HostileCase{"sar_hangup_after_a_block", "C2", {"--hangup-after-block", "1"}, 300, 1, 100},
        HostileCase{"sd_healthy", "F1", {}, 20, 0, 20},
        HostileCase{"sd_filled_packet", "F1", {"--sd-filled-packet", "3:0x47"}, 20, 3, 19},
        HostileCase{"sd_filled_from_packet_4", "F1", {"--sd-filled-packet", "4+:0"}, 20, 3, 3},
        HostileCase{"sd_silent", "F1", {"--sd-silent-after", "0"}, 20, 1, 0},
        HostileCase{"sd_silent_after_5", "F1", {"--sd-silent-after", "5"}, 20, 1, 5},
        HostileCase{"sd_hangup", "F1", {"--hangup-after-sent", "300"}, 100, 1, 23}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
