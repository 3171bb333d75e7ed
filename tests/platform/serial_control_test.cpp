// The serial control's opening and its end against the simulated board: which lock a device
// gets whatever name it is opened by, the locks of other programs it leaves alone, and the
// cause it gives when the line goes away.
#include "platform/SerialControl.h"
#include "support/BoardSim.h"
#include "support/QStringPrint.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where the serial facility puts a device's lock on this system, named as it names it:
// /dev/ left off, every / made _.
QString lockOf(const QString& device) {
    QString name = device.startsWith("/dev/") ? device.mid(5) : device;
    return "/run/lock/LCK.." + name.replace('/', '_');
}

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A board on a pseudo-terminal with a link to it in a folder of the test's own.
class LinkedBoard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        link = dir.filePath("ttyBoard");
        board = std::make_unique<BoardSim>(QStringList{"--link", link});
        ASSERT_TRUE(board->ok());
        device = board->devicePath();
    }
    QString nameOf(bool throughLink) const { return throughLink ? link : device; }
    // The device as the messages name it when opened by that name.
    QString namedAs(bool throughLink) const {
        return throughLink ? link + " (" + device + ")" : device;
    }

    QTemporaryDir dir;
    QString link;
    QString device;
    std::unique_ptr<BoardSim> board;
};

struct TwoNamesCase {
    const char* name;
    bool firstThroughLink;
    bool secondThroughLink;
};

void PrintTo(const TwoNamesCase& c, std::ostream* os) {
    *os << c.name;
}

class OneLockPerDevice : public LinkedBoard, public ::testing::WithParamInterface<TwoNamesCase> {};

// Two controls reaching one device by two names: the second is refused, and named the holder.
TEST_P(OneLockPerDevice, TheSecondNameIsRefused) {
    const TwoNamesCase& c = GetParam();
    SerialControl first;
    first.setDevice(nameOf(c.firstThroughLink));
    ASSERT_TRUE(first.setPortOpen(true).isEmpty());
    EXPECT_TRUE(QFile::exists(lockOf(device)));
    // Opened through the link, the link's own name is locked too, for programs that lock by
    // the name they were given.
    EXPECT_EQ(QFile::exists(lockOf(link)), c.firstThroughLink);

    SerialControl second;
    second.setDevice(nameOf(c.secondThroughLink));
    EXPECT_FALSE(second.setPortOpen(true).isEmpty());
    EXPECT_FALSE(second.PortOpen());
    EXPECT_EQ(second.lastOpenFailure(), SerialControl::OpenFailure::HeldByOther);
    EXPECT_EQ(second.lastOpenHint(),
              QString("%1 is in use by %2 (process %3), says its lock file %4.")
                  .arg(namedAs(c.secondThroughLink), QCoreApplication::applicationName())
                  .arg(QCoreApplication::applicationPid())
                  .arg(lockOf(device)));

    first.setPortOpen(false);
    EXPECT_FALSE(QFile::exists(lockOf(device)));
    EXPECT_FALSE(QFile::exists(lockOf(link)));
    EXPECT_TRUE(second.setPortOpen(true).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Names, OneLockPerDevice,
                         ::testing::Values(TwoNamesCase{"LinkThenDevice", true, false},
                                           TwoNamesCase{"DeviceThenLink", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LiveLockCase {
    const char* name;
    bool qtForm;        // else the PID alone in ten characters
    bool underLink;     // the lock is under the link's name, else the device's
    bool openedByLink;  // the control opens the link, else the device
    const char* holder; // the program the message names
};

void PrintTo(const LiveLockCase& c, std::ostream* os) {
    *os << c.name;
}

class AnotherProgramsLock : public LinkedBoard,
                            public ::testing::WithParamInterface<LiveLockCase> {};

// A lock of a process that runs is never taken over, whatever program it names (the serial
// facility alone would take both forms here for stale); once that process has ended, it is.
TEST_P(AnotherProgramsLock, IsLeftAloneWhileItsProcessRuns) {
    const LiveLockCase& c = GetParam();
    QProcess holder;
    holder.start("sleep", {"60"});
    ASSERT_TRUE(holder.waitForStarted());
    const qint64 pid = holder.processId();
    const QString lock = lockOf(c.underLink ? link : device);
    const QByteArray contents = c.qtForm ? QByteArray::number(pid) + "\nminicom\n" +
                                               QSysInfo::machineHostName().toUtf8() + "\n"
                                         : QString("%1\n").arg(pid, 10).toLatin1();
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }

    SerialControl port;
    port.setDevice(nameOf(c.openedByLink));
    EXPECT_FALSE(port.setPortOpen(true).isEmpty());
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(port.lastOpenFailure(), SerialControl::OpenFailure::HeldByOther);
    EXPECT_EQ(port.lastOpenHint(),
              QString("%1 is in use by %2 (process %3), says its lock file %4.")
                  .arg(namedAs(c.openedByLink), c.holder)
                  .arg(pid)
                  .arg(lock));
    EXPECT_EQ(contentsOf(lock), contents);
    EXPECT_EQ(port.openFailureMessage(),
              "Com Port Already Open by another host\r\n" + port.lastOpenHint());

    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(port.setPortOpen(true).isEmpty());
    EXPECT_NE(contentsOf(lock), contents);
    port.setPortOpen(false);
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_TRUE(board->received().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AnotherProgramsLock,
    ::testing::Values(
        // The PID-alone form names no program: the system knows the one that runs.
        LiveLockCase{"TenCharactersUnderTheDevice", false, false, false, "sleep"},
        LiveLockCase{"TenCharactersUnderTheDeviceOpenedByLink", false, false, true, "sleep"},
        LiveLockCase{"TenCharactersUnderTheLink", false, true, true, "sleep"},
        // A program name that is not the one running under the PID.
        LiveLockCase{"QtFormOfAnotherName", true, false, false, "minicom"}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that is not there is no device, whatever lock its name has: a program that tried
// the same missing path a moment before leaves its lock there while its opening fails.
TEST(MissingDevice, IsToldAsMissingWhateverLockItsNameHas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath("ttyGone");
    QProcess holder;
    holder.start("sleep", {"60"});
    ASSERT_TRUE(holder.waitForStarted());
    const QString lock = lockOf(missing);
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("%1\n").arg(holder.processId(), 10).toLatin1());
    }
    SerialControl port;
    port.setDevice(missing);
    EXPECT_FALSE(port.setPortOpen(true).isEmpty());
    EXPECT_EQ(port.lastOpenFailure(), SerialControl::OpenFailure::NoDevice);
    holder.kill();
    holder.waitForFinished();
    QFile::remove(lock);
}

// How the line ended, as the system tells it, and on which device: never the error of
// another call that happened to come last.
TEST_F(LinkedBoard, ABoardThatGoesAwayIsToldAsGone) {
    SerialControl port;
    port.setDevice(device);
    ASSERT_TRUE(port.setPortOpen(true).isEmpty());
    board->stop();
    ASSERT_TRUE(waitUntil([&] { return !port.PortOpen(); }));
    EXPECT_EQ(port.lostReason(),
              "the device " + device + " has gone; was the board's cable or adapter unplugged?");
}

// A hang-up while the device stays (what a USB adapter's driver does as it goes, before its
// device file is removed): the line is hung up from a child process that makes the terminal its
// own and hangs it up, which only root may.
TEST_F(LinkedBoard, ALineThatHangsUpIsToldAsHungUp) {
    if (geteuid() != 0)
        GTEST_SKIP() << "hanging up a terminal needs root";
    SerialControl port;
    port.setDevice(link);
    ASSERT_TRUE(port.setPortOpen(true).isEmpty());
    const QByteArray path = QFile::encodeName(device);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGHUP, SIG_IGN);
        setsid();
        const int fd = open(path.constData(), O_RDWR);
        const bool hungUp = fd >= 0 && ioctl(fd, TIOCSCTTY, 1) == 0 && vhangup() == 0;
        _exit(hungUp ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(waitUntil([&] { return !port.PortOpen(); }));
    EXPECT_TRUE(QFile::exists(device));
    EXPECT_EQ(port.lostReason(),
              link + " (" + device +
                  ") hung up: the other end closed the line, or the device was unplugged");
}

} // namespace
