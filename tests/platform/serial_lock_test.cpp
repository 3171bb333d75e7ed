// The lock files of serial devices, as text: their names and what they say of the holder.
#include "platform/core/SerialLock.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(SerialLockName, FollowsThePathAsWritten) {
    // Restated from the serial facility's files: /dev/ left off, every / made _.
    EXPECT_EQ(SerialLock::lockFileName("/dev/pts/0"), "LCK..pts_0");
    EXPECT_EQ(SerialLock::lockFileName("/dev/ttyUSB0"), "LCK..ttyUSB0");
    EXPECT_EQ(SerialLock::lockFileName("/dev/serial/by-id/usb-FTDI_A5-if00-port0"),
              "LCK..serial_by-id_usb-FTDI_A5-if00-port0");
    EXPECT_EQ(SerialLock::lockFileName("/tmp/x/ttyA"), "LCK.._tmp_x_ttyA");
    EXPECT_EQ(SerialLock::lockFileName("ttyS0"), "LCK..ttyS0");
}

struct LockCase {
    const char* name;
    std::string contents;
    bool parsed;
    long long pid;
    const char* program;
    const char* host;
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(ParseLock, ReadsThePidAndWhatFollows) {
    const LockCase& c = GetParam();
    const auto holder = SerialLock::parseLockFile(c.contents);
    ASSERT_EQ(holder.has_value(), c.parsed);
    if (!holder)
        return;
    EXPECT_EQ(holder->pid, c.pid);
    EXPECT_EQ(holder->program, c.program);
    EXPECT_EQ(holder->host, c.host);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseLock,
    ::testing::Values(
        LockCase{"TenCharacters", "      4242\n", true, 4242, "", ""},
        LockCase{"TenCharactersWithoutNewline", "      4242", true, 4242, "", ""},
        LockCase{"TenCharactersCrLf", "      4242\r\n", true, 4242, "", ""},
        LockCase{"QtForm", "4242\nmoth-cli\nbench-pc\n", true, 4242, "moth-cli", "bench-pc"},
        // Qt 5.10 and later add a fourth line.
        LockCase{"QtFormWithBootId", "77\nmoth\nbench-pc\nf3a9c1\n", true, 77, "moth", "bench-pc"},
        LockCase{"QtFormWithoutHost", "77\nminicom\n", true, 77, "minicom", ""},
        LockCase{"Empty", "", false, 0, "", ""},
        LockCase{"Blank", "          \n", false, 0, "", ""},
        LockCase{"Zero", "         0\n", false, 0, "", ""},
        LockCase{"Negative", "       -12\n", false, 0, "", ""},
        LockCase{"NotANumber", "moth\n42\n", false, 0, "", ""},
        LockCase{"TrailingJunk", "      42x\n", false, 0, "", ""},
        LockCase{"TooLarge", "99999999999999999999\n", false, 0, "", ""},
        // The old binary form: four bytes of an int, no text.
        LockCase{"Binary", std::string("\x2a\x10\x00\x00", 4), false, 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
