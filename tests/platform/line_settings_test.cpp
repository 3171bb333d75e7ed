#include "platform/core/LineSettings.h"

#include <gtest/gtest.h>

#include <string>

// The baud a run records comes from the port's settings text, whatever its spacing; a text
// that does not start with a speed gives 0, never a wrapped or partial number.
TEST(LineSettings, BaudOfTheSettingsText) {
    const struct {
        const char* text;
        int baud;
    } cases[] = {
        {"57600,N,8,1", 57600}, {"9600,N,8,1", 9600}, {" 9600 ,N,8,1", 9600},
        {"57600", 57600},       {"", 0},              {",N,8,1", 0},
        {"96OO,N,8,1", 0},      {"-9600,N,8,1", 0},   {"99999999999,N,8,1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineSettingsBaud(c.text), c.baud) << '"' << c.text << '"';
}
