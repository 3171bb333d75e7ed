// Two programs and one board: moth-cli processes that reach one device by two names, a device
// another program has locked, and a second user kept out while the first runs.
#include "support/BoardSim.h"
#include "support/CliProcess.h"
#include "support/QStringPrint.h"
#include "support/WaitUntil.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <unistd.h>

namespace {

// Where the serial facility puts a device's lock on this system: /dev/ left off, every / _.
QString lockOf(const QString& device) {
    QString name = device.startsWith("/dev/") ? device.mid(5) : device;
    return "/run/lock/LCK.." + name.replace('/', '_');
}

// A SAR board with a link to its device, and a long acquisition of a first moth-cli on it.
class TwoPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        link = dir.filePath("ttyBoard");
        board = std::make_unique<BoardSim>(QStringList{"--start", "firmware", "--link", link});
        ASSERT_TRUE(board->ok());
    }
    // 20 blocks of 500 characters at 57600 baud: some two seconds on the line.
    void startFirstRun(const QString& port) {
        first.start(cli(), {"acquire", "--port", port, "--model", "RKT70C2", "--samples", "2000",
                            "--output", dir.filePath("run.csv")});
        ASSERT_TRUE(first.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return board->events().contains("57600 block 1"); }, 10000));
    }
    // The first run had the board to itself: every block it asked for, and nothing else.
    void expectFirstRunWhole() {
        const CliResult r = finishProcess(first, "first acquire");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(board->events().contains("57600 block 20"));
        EXPECT_TRUE(board->events().filter("identify").isEmpty());
    }
    QString heldBy() const {
        return QString("is in use by moth-cli (process %1)").arg(first.processId());
    }

    QTemporaryDir dir;
    QString link;
    std::unique_ptr<BoardSim> board;
    QProcess first;
};

struct NamesCase {
    const char* name;
    bool firstThroughLink;
};

void PrintTo(const NamesCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoNames : public TwoPrograms, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(TwoNames, TheSecondIsRefusedAndNamesTheFirst) {
    const bool firstByLink = GetParam().firstThroughLink;
    const QString device = board->devicePath();
    startFirstRun(firstByLink ? link : device);
    const CliResult second = runCli({"identify", "--port", firstByLink ? device : link});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.startsWith("Com Port Already Open by another host"))
        << second.err.toStdString();
    EXPECT_TRUE(second.err.contains(heldBy() + ", says its lock file " + lockOf(device)))
        << second.err.toStdString();
    expectFirstRunWhole();
}

INSTANTIATE_TEST_SUITE_P(Names, TwoNames,
                         ::testing::Values(NamesCase{"FirstByLinkSecondByDevice", true},
                                           NamesCase{"FirstByDeviceSecondByLink", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusal names the holder also for a user who is not root (and who may not use the
// device either: a pseudo-terminal belongs to the user who made it).
TEST_F(TwoPrograms, AnOrdinaryUserIsToldWhoHoldsTheDevice) {
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "running a program as another user needs root and setpriv";
    startFirstRun(link);
    const CliResult second =
        runProcess(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", cli(), "identify",
                             "--port", board->devicePath()});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains(heldBy())) << second.err.toStdString();
    expectFirstRunWhole();
}

// A lock in the PID-alone form of other serial programs, of a process that runs: left as it is,
// and the device refused, naming that process. Once it has ended, the device opens.
TEST(AnotherProgramsLock, ALiveTenCharacterLockIsLeftAloneAndRefused) {
    BoardSim board;
    ASSERT_TRUE(board.ok());
    QProcess holder;
    holder.start("sleep", {"60"});
    ASSERT_TRUE(holder.waitForStarted());
    const QString lock = lockOf(board.devicePath());
    const QByteArray contents = QString("%1\n").arg(holder.processId(), 10).toLatin1();
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    const CliResult refused = runCli({"identify", "--port", board.devicePath()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, QString("Com Port Already Open by another host\r\n%1 is in use by sleep "
                                   "(process %2), says its lock file %3.\n")
                               .arg(board.devicePath())
                               .arg(holder.processId())
                               .arg(lock))
        << refused.err.toStdString();
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), contents);
    }
    EXPECT_TRUE(board.received().isEmpty());

    holder.kill();
    holder.waitForFinished();
    const CliResult opened = runCli({"identify", "--port", board.devicePath()});
    EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    EXPECT_TRUE(opened.out.startsWith("RKT70C2")) << opened.out.toStdString();
    EXPECT_FALSE(QFile::exists(lock));
}

} // namespace
