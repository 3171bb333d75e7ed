// The port list's order and the forms of a Windows COM port's name: plain code, tested in the
// Linux and the Windows build alike.
#include "platform/core/SerialPortNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(SerialDeviceOrder, NumbersGoByTheirValue) {
    const std::vector<std::string> sorted = {
        "/dev/ttyS0",   "/dev/ttyS2",   "/dev/ttyS10",   "/dev/ttyUSB0",
        "/dev/ttyUSB9", "/dev/ttyUSB10", "COM1",         "COM2",
        "COM9",         "COM10",        "COM010x",       "COM255",
    };
    // Every order of the list comes back to the same one.
    std::vector<std::string> names = sorted;
    std::reverse(names.begin(), names.end());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return serialDeviceBefore(a, b); });
    EXPECT_EQ(names, sorted);
}

TEST(SerialDeviceOrder, IsAStrictOrder) {
    struct Pair {
        const char* a;
        const char* b;
        bool before;
    };
    const Pair pairs[] = {
        {"COM2", "COM10", true},   {"COM10", "COM2", false}, {"COM3", "COM3", false},
        // A leading zero makes no larger number; the names still differ, and one goes first.
        {"COM02", "COM10", true},  {"COM2", "COM02", false}, {"COM02", "COM2", true},
        // Different stems go by their characters.
        {"COM10", "LPT1", true},   {"COMX", "COM1", false},  {"", "COM1", true},
        {"/dev/ttyACM10", "/dev/ttyUSB2", true},
        // A number inside a name counts too, and no three names go round in a circle.
        {"A1x", "A2", true},       {"A2", "A10", true},      {"A1x", "A10", true},
        {"A10", "A1x", false},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(serialDeviceBefore(p.a, p.b), p.before) << p.a << " before " << p.b;
}

TEST(WindowsComPortName, TakesEveryFormOfTheName) {
    struct Case {
        const char* text;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"COM1", "COM1"},
        {"com10", "COM10"},
        {"Com3:", "COM3"},
        {"\\\\.\\COM10", "COM10"},
        {"\\\\.\\com255", "COM255"},
        {"COM256", std::nullopt},
        {"COM0", std::nullopt},
        {"COM01", std::nullopt},
        {"COM", std::nullopt},
        {"COM1x", std::nullopt},
        {"COM-1", std::nullopt},
        {"LPT1", std::nullopt},
        {"/dev/ttyS0", std::nullopt},
        {"\\\\.\\", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowsComPortName(c.text), c.name) << '"' << c.text << '"';
}

} // namespace
