// The USB serial adapter behind the port: the latency timer read from a sysfs
// folder of the test's own, the low-latency request that a pseudo-terminal
// refuses, and the note about a slow adapter, once per device.

#include "platform/AdapterNote.h"
#include "platform/SerialControl.h"
#include "platform/core/AdapterLatency.h"

#include "support/BoardSim.h"
#include "support/SysfsFolder.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>

namespace {

struct TimerCase {
    const char* name;
    std::optional<QByteArray> content; // none: no file
    std::optional<int> ms;
};

void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << c.name;
}

class LatencyTimer : public testing::TestWithParam<TimerCase> {};

// A device reached through a link (a udev alias) is looked up by its own name.
TEST_P(LatencyTimer, IsReadFromTheDevicesOwnFolder) {
    QTemporaryDir dev;
    QFile device(dev.filePath("ttyUSB3"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.close();
    QDir(dev.path()).mkdir("by-id");
    const QString alias = dev.filePath("by-id/usb-Maker_Cable-if00-port0");
    ASSERT_TRUE(QFile::link(dev.filePath("ttyUSB3"), alias));

    SysfsFolder sys;
    if (GetParam().content)
        ASSERT_TRUE(sys.setTimer("ttyUSB3", *GetParam().content));
    // Another adapter's timer is not this one's.
    ASSERT_TRUE(sys.setTimer("ttyUSB4", "7\n"));
    for (const QString& path : {dev.filePath("ttyUSB3"), alias}) {
        EXPECT_EQ(adapterLatencyMs(path.toStdString(), sys.root().toStdString()), GetParam().ms)
            << path.toStdString();
        EXPECT_EQ(
            QString::fromStdString(latencyTimerPath(path.toStdString(), sys.root().toStdString())),
            sys.timerFile("ttyUSB3"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Adapter, LatencyTimer,
    testing::Values(TimerCase{"default_16", QByteArray("16\n"), 16},
                    TimerCase{"low_latency_1", QByteArray("1\n"), 1},
                    TimerCase{"no_newline", QByteArray("255"), 255},
                    TimerCase{"no_file", std::nullopt, std::nullopt},
                    TimerCase{"empty_file", QByteArray(""), std::nullopt},
                    TimerCase{"not_a_number", QByteArray("sixteen\n"), std::nullopt},
                    TimerCase{"number_and_more", QByteArray("16 ms\n"), std::nullopt},
                    TimerCase{"negative", QByteArray("-1\n"), std::nullopt}),
    [](const testing::TestParamInfo<TimerCase>& i) { return std::string(i.param.name); });

TEST(Adapter, NoteSaysWhatItCostsAndWhereToLowerIt) {
    const std::string note = slowAdapterNote("/dev/ttyUSB0", 16, "/sys");
    EXPECT_EQ(note, "The USB serial adapter of /dev/ttyUSB0 adds up to 16 ms to every exchange "
                    "with the board: to lower it, write 1 to "
                    "/sys/bus/usb-serial/devices/ttyUSB0/latency_timer as root, or add the udev "
                    "rule of the user guide's section on USB serial adapters.");
}

// A pseudo-terminal has no serial flags: the request fails, nothing is said,
// and the port carries the bootloader's identify exchange as before.
TEST(Adapter, LowLatencyRequestOnAPseudoTerminalFailsQuietly) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    EXPECT_FALSE(requestLowLatency(slave));
    ::close(slave);
    ::close(master);

    BoardSim board;
    ASSERT_TRUE(board.ok());
    SysfsFolder sys; // no adapter in it
    SerialControl port;
    port.adapter().setSysfsRoot(sys.root());
    port.setDevice(board.devicePath());
    QSignalSpy slow(&port, &SerialControl::slowAdapter);
    ASSERT_EQ(port.setPortOpen(true), QString());
    ASSERT_TRUE(port.setOutput(QByteArray::fromHex("215A00A6")));
    ASSERT_TRUE(port.waitForAtLeast(25, 2000));
    EXPECT_TRUE(port.Input().startsWith("RKT70C2 BLV21"));
    port.setPortOpen(false);
    EXPECT_EQ(port.adapter().latencyMs(), std::nullopt);
    EXPECT_EQ(slow.count(), 0);
    EXPECT_EQ(port.adapter().takeNote(), QString());
}

struct NoteCase {
    const char* name;
    std::optional<QByteArray> timer;
    bool noted;
};

void PrintTo(const NoteCase& c, std::ostream* os) {
    *os << c.name;
}

class SlowAdapterNote : public testing::TestWithParam<NoteCase> {};

// Above 2 ms the first opening of a device notes it, and no later opening
// does; at 2 ms and below, or without a timer, nothing is noted.
TEST_P(SlowAdapterNote, ComesOncePerDevice) {
    BoardSim board;
    ASSERT_TRUE(board.ok());
    SysfsFolder sys;
    const QString name = SysfsFolder::nameOf(board.devicePath());
    if (GetParam().timer)
        ASSERT_TRUE(sys.setTimer(name, *GetParam().timer));
    SerialControl port;
    port.adapter().setSysfsRoot(sys.root());
    port.setDevice(board.devicePath());
    QSignalSpy slow(&port, &SerialControl::slowAdapter);

    QStringList notes;
    for (int opening = 0; opening < 3; ++opening) {
        ASSERT_EQ(port.setPortOpen(true), QString());
        if (const QString note = port.adapter().takeNote(); !note.isEmpty())
            notes << note;
        port.setPortOpen(false);
    }
    if (GetParam().timer) {
        EXPECT_EQ(port.adapter().latencyMs(), GetParam().timer->trimmed().toInt());
    }
    if (!GetParam().noted) {
        EXPECT_TRUE(notes.isEmpty()) << notes.join('|').toStdString();
        EXPECT_EQ(slow.count(), 0);
        return;
    }
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(slow.count(), 1);
    EXPECT_EQ(notes[0], QString::fromStdString(slowAdapterNote(board.devicePath().toStdString(),
                                                               GetParam().timer->trimmed().toInt(),
                                                               sys.root().toStdString())));
}

INSTANTIATE_TEST_SUITE_P(Adapter, SlowAdapterNote,
                         testing::Values(NoteCase{"timer_16", QByteArray("16\n"), true},
                                         NoteCase{"timer_3", QByteArray("3\n"), true},
                                         NoteCase{"timer_2", QByteArray("2\n"), false},
                                         NoteCase{"timer_1", QByteArray("1\n"), false},
                                         NoteCase{"no_timer", std::nullopt, false}),
                         [](const testing::TestParamInfo<NoteCase>& i) {
                             return std::string(i.param.name);
                         });

// The window's status line: a note from an opening before the window was
// made, a later one while it is shown; a hidden window leaves the note waiting.
TEST(Adapter, WindowShowsTheNoteOnItsStatusLine) {
    BoardSim first;
    BoardSim second;
    ASSERT_TRUE(first.ok() && second.ok());
    SysfsFolder sys;
    ASSERT_TRUE(sys.setTimer(SysfsFolder::nameOf(first.devicePath()), "16\n"));
    ASSERT_TRUE(sys.setTimer(SysfsFolder::nameOf(second.devicePath()), "8\n"));
    SerialControl port;
    port.adapter().setSysfsRoot(sys.root());

    port.setDevice(first.devicePath());
    ASSERT_EQ(port.setPortOpen(true), QString());
    port.setPortOpen(false);
    QMainWindow window;
    const auto note = [&] {
        auto* label = window.findChild<QLabel*>("adapterNote");
        return label ? label->text() : QString();
    };
    EXPECT_EQ(window.findChild<QStatusBar*>(), nullptr);
    showAdapterNotes(window, port);
    EXPECT_TRUE(note().contains(first.devicePath() + " adds up to 16 ms")) << note().toStdString();

    // Hidden: the note about the second adapter waits.
    port.setDevice(second.devicePath());
    ASSERT_EQ(port.setPortOpen(true), QString());
    port.setPortOpen(false);
    EXPECT_TRUE(note().contains("16 ms"));
    const QString waiting = port.adapter().takeNote();
    EXPECT_TRUE(waiting.contains(second.devicePath() + " adds up to 8 ms"))
        << waiting.toStdString();

    // Shown: a new device's note replaces the old one on the line.
    BoardSim third;
    ASSERT_TRUE(third.ok());
    ASSERT_TRUE(sys.setTimer(SysfsFolder::nameOf(third.devicePath()), "32\n"));
    window.show();
    port.setDevice(third.devicePath());
    ASSERT_EQ(port.setPortOpen(true), QString());
    port.setPortOpen(false);
    EXPECT_TRUE(note().contains(third.devicePath() + " adds up to 32 ms")) << note().toStdString();
    EXPECT_EQ(window.findChildren<QLabel*>("adapterNote").size(), 1);
    EXPECT_EQ(port.adapter().takeNote(), QString());
}

} // namespace
