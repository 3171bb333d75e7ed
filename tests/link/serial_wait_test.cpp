// Waits for replies against the simulated board, through the real serial
// control and the session driver.
#include "link/MiscFunctions_Module.h"
#include "link/core/BootSessions.h"
#include "platform/SessionDriver.h"
#include "platform/SerialControl.h"
#include "platform/Timer.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/ProgramFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace MiscFunctions_Module;

const QByteArray kIdentify("\x21\x5A\x00\xA6", 4);
const QByteArray kErase("\x07\x0E\x01\x43\xBC", 5);

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class SerialWait : public ProgramFixture {
protected:
    void open(BoardSim& board) {
        ASSERT_TRUE(board.ok());
        board.attachAsCom(1);
        ASSERT_TRUE(moth().OpenCommPort());
    }
    void expectIdle() {
        EXPECT_FALSE(line().Timer1().Enabled());
        EXPECT_FALSE(global::TimerExpired);
    }
};

// Runs a session on the main window's driver and lets events run, sleeping,
// until it ends (or 3 s pass).
bool runToEnd(session::Session& s) {
    SessionDriver& driver = ProgramFixture::line().driver();
    QEventLoop loop;
    QObject::connect(&driver, &SessionDriver::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    if (!driver.start(s))
        return false;
    if (!s.finished())
        loop.exec();
    return s.finished();
}

struct ReplyCase {
    int replyLength;
    bool expected;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << "a reply of " << c.replyLength << " bytes";
}

class IdentifyReplyLength : public SerialWait, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(IdentifyReplyLength, OnlyExactlyTheAwaitedCountSucceeds) {
    const ReplyCase c = GetParam();
    BoardSim board({"--identify-length", QString::number(c.replyLength)});
    open(board);
    BootSessions::ResetDevice identify;
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSeconds();
    ASSERT_TRUE(runToEnd(identify));
    const qint64 elapsed = t.elapsed();
    const double cpu = cpuSeconds() - cpu0;
    EXPECT_EQ(bool(identify.result()), c.expected);
    if (c.expected) {
        // 29 bytes at 9600 baud take about 30 ms on the wire.
        EXPECT_LT(elapsed, 500);
        EXPECT_EQ(identify.DeviceID().size(), 14u);
    } else {
        // The full time-out passes, and the wait slept through it.
        EXPECT_GE(elapsed, 495);
        EXPECT_LT(cpu, 0.5 * elapsed / 1000.0);
        EXPECT_EQ(identify.result().received, std::size_t(c.replyLength));
    }
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(Lengths, IdentifyReplyLength,
                         ::testing::Values(ReplyCase{25, true}, ReplyCase{24, false},
                                           ReplyCase{26, false}),
                         [](const auto& info) {
                             return "Reply" + std::to_string(info.param.replyLength);
                         });

// Bytes that came in while no window event ran are input waiting all the same:
// the discard before a command drops them, so they cannot pass for its reply.
TEST_F(SerialWait, DiscardDropsBytesThatCameWhileNoEventsRan) {
    BoardSim board;
    open(board);
    SendBytes(line().MSComm1(), kErase);
    // Wait for the simulator to have sent its acknowledge, without running
    // events (which would read it).
    QElapsedTimer t;
    t.start();
    while (board.sent().isEmpty() && t.elapsed() < 2000)
        QThread::msleep(5);
    ASSERT_EQ(board.sent(), QByteArray("\x06", 1));
    DiscardInput(line().MSComm1());
    EXPECT_EQ(line().MSComm1().InBufferCount(), 0);
    // The erase that follows is judged by its own acknowledge alone.
    BootSessions::EraseCode erase;
    ASSERT_TRUE(runToEnd(erase));
    EXPECT_TRUE(bool(erase.result()));
    expectIdle();
}

TEST_F(SerialWait, OpeningFailsForAMissingDeviceAPortInUseAndAPortAlreadyOpen) {
    qputenv("MOTH_COM2", "/dev/moth-no-such-device");
    line().MSComm1().setCommPort(2);
    EXPECT_FALSE(moth().OpenCommPort());
    EXPECT_FALSE(line().MSComm1().PortOpen());

    BoardSim board;
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    line().MSComm1().setCommPort(1);
    {
        // Another holder of the device (its lock file names a live process).
        SerialControl other;
        ASSERT_TRUE(other.setPortOpen(true).isEmpty());
        EXPECT_FALSE(moth().OpenCommPort());
        EXPECT_FALSE(OpenPort(line().MSComm1()));
    }
    EXPECT_TRUE(moth().OpenCommPort());
    EXPECT_EQ(line().MSComm1().Settings(), "9600,N,8,1");
    EXPECT_FALSE(moth().OpenCommPort());
    EXPECT_TRUE(line().MSComm1().PortOpen());
    ClosePort(line().MSComm1());
    EXPECT_FALSE(line().MSComm1().PortOpen());
}

TEST_F(SerialWait, ADeviceThatGoesAwayClosesThePortOnce) {
    BoardSim board({"--hangup-after", "4"});
    open(board);
    int lost = 0;
    QObject::connect(&line().MSComm1(), &SerialControl::lostDevice, [&] { ++lost; });
    const double cpu0 = cpuSeconds();
    BootSessions::ResetDevice identify;
    ASSERT_TRUE(runToEnd(identify));
    EXPECT_FALSE(bool(identify.result()));
    EXPECT_FALSE(line().MSComm1().PortOpen());
    EXPECT_EQ(lost, 1);
    // A port left open after the hang-up would fire errors in a tight loop.
    EXPECT_LT(cpuSeconds() - cpu0, 0.2);
    expectIdle();
}

// The board answers in full and goes away: the reply it sent is still there
// to read once the error has closed the port, and the reason is kept.
TEST_F(SerialWait, AReplyThatCameBeforeTheDeviceWentAwayIsStillRead) {
    BoardSim board({"--hangup-after-sent", "25"});
    open(board);
    SerialControl& port = line().MSComm1();
    DiscardInput(line().MSComm1());
    SendBytes(port, kIdentify);
    // Asks for more than the reply, so the wait lasts until the line goes.
    EXPECT_FALSE(port.waitForAtLeast(26, 3000));
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(port.lostReason().isEmpty());
    EXPECT_EQ(port.InBufferCount(), 25);
    const QByteArray reply = port.Input();
    EXPECT_TRUE(reply.startsWith("RKT70C2 BLV21")) << reply.toStdString();
    EXPECT_EQ(port.InBufferCount(), 0);
    // A new opening starts afresh.
    BoardSim next;
    ASSERT_TRUE(next.ok());
    next.attachAsCom(1);
    ASSERT_TRUE(port.setPortOpen(true).isEmpty());
    EXPECT_TRUE(port.lostReason().isEmpty());
    EXPECT_EQ(port.InBufferCount(), 0);
    port.setPortOpen(false);
}

TEST_F(SerialWait, SettingsTextIsParsed) {
    SerialControl& port = line().MSComm1();
    EXPECT_TRUE(port.setSettings("57600,N,8,1"));
    EXPECT_EQ(port.Settings(), "57600,N,8,1");
    for (const char* bad : {"", "9600", "9600,X,8,1", "fast,N,8,1", "9600,N,9,1", "9600,N,8,3"})
        EXPECT_FALSE(port.setSettings(bad)) << bad;
    EXPECT_EQ(port.Settings(), "57600,N,8,1");
}

} // namespace

// A device the user may not use: the open fails, and the reason the user can act
// on (access rights, not another host) comes with it. Run as an unprivileged
// user in a child process; only root can switch to one.
TEST(SerialPermission, ARefusedDeviceSaysWhy) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the check as an unprivileged user";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.path() + "/ttyRefused";
    {
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(device, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ExeOther));
    qputenv("MOTH_COM2", device.toLocal8Bit());
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            SerialControl port;
            port.setCommPort(2);
            const bool refused = !port.setPortOpen(true).isEmpty();
            const bool said =
                port.lastOpenHint().contains("permission") && port.lastOpenHint().contains(device);
            _exit(refused && said ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    qunsetenv("MOTH_COM2");
}
