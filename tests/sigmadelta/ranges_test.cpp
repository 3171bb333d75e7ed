#include "sigmadelta/core/SdRanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> entries(int reference, const char* vref, int mode, char point = '.') {
    const PrimaryRangeTexts t = primaryRangeTexts(reference, vref, mode, point);
    return {t.begin(), t.end()};
}

TEST(SdRanges, PrimaryEntries) {
    struct Case {
        int reference;
        const char* vref;
        int mode;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // The internal 1.25 V ignores the Vref text.
        {0,
         "2.5V",
         0,
         {"+/- 10mV", "+/- 20mV", "+/- 40mV", "+/- 80mV", "+/- 160mV", "+/- 320mV", "+/- 640mV",
          "+/- 1.28V"}},
        {1,
         "2.5V",
         0,
         {"+/- 20mV", "+/- 40mV", "+/- 80mV", "+/- 160mV", "+/- 320mV", "+/- 640mV", "+/- 1.28V",
          "+/- 2.56V"}},
        {2,
         "2.4",
         1,
         {"0 to 19.2mV", "0 to 38.4mV", "0 to 76.8mV", "0 to 153.6mV", "0 to 307.2mV",
          "0 to 614.4mV", "0 to 1.2288V", "0 to 2.4576V"}},
        {1,
         "3",
         0,
         {"+/- 24mV", "+/- 48mV", "+/- 96mV", "+/- 192mV", "+/- 384mV", "+/- 768mV", "+/- 1.536V",
          "+/- 3.072V"}},
        // 125 V gives exactly 1 V as the smallest range: the unit switches at 1000 mV.
        {1,
         "124.875",
         1,
         {"0 to 999mV", "0 to 1.998V", "0 to 3.996V", "0 to 7.992V", "0 to 15.984V", "0 to 31.968V",
          "0 to 63.936V", "0 to 127.872V"}},
        {1,
         "125",
         0,
         {"+/- 1V", "+/- 2V", "+/- 4V", "+/- 8V", "+/- 16V", "+/- 32V", "+/- 64V", "+/- 128V"}},
        {1,
         "V2.5",
         0,
         {"+/- 0mV", "+/- 0mV", "+/- 0mV", "+/- 0mV", "+/- 0mV", "+/- 0mV", "+/- 0mV", "+/- 0mV"}},
        {1,
         "",
         1,
         {"0 to 0mV", "0 to 0mV", "0 to 0mV", "0 to 0mV", "0 to 0mV", "0 to 0mV", "0 to 0mV",
          "0 to 0mV"}},
        // A negative reference stays below 1000 mV, so the unit stays mV.
        {1,
         "-2.5V",
         0,
         {"+/- -20mV", "+/- -40mV", "+/- -80mV", "+/- -160mV", "+/- -320mV", "+/- -640mV",
          "+/- -1280mV", "+/- -2560mV"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entries(c.reference, c.vref, c.mode), c.expected)
            << "reference " << c.reference << ", Vref \"" << c.vref << "\", mode " << c.mode;
}

TEST(SdRanges, PrimaryVref) {
    EXPECT_EQ(primaryVref(0, "3V"), 1.25);
    EXPECT_EQ(primaryVref(1, "3V"), 3.0);
    EXPECT_EQ(primaryVref(2, " 2 . 5"), 2.5); // blanks are ignored, as in every typed number
    EXPECT_EQ(primaryVref(1, "x"), 0.0);
}

TEST(SdRanges, DecimalSeparatorOfTheEntries) {
    // The entries carry the platform's separator; the typed Vref is read with
    // it or with '.', the separator of the design text.
    for (const char* vref : {"2.4", "2,4V"}) {
        const std::vector<std::string> e = entries(1, vref, 0, ',');
        EXPECT_EQ(e[0], "+/- 19,2mV") << vref;
        EXPECT_EQ(e[7], "+/- 2,4576V") << vref;
    }
    // Where '.' is the separator a comma ends the number.
    EXPECT_EQ(entries(1, "2,4V", 0, '.')[7], "+/- 2.048V");
    EXPECT_EQ(primaryVref(1, "2,5V", ','), 2.5);
    EXPECT_EQ(primaryVref(1, "2,5V"), 2.0);
}

TEST(SdRanges, AuxText) {
    struct Case {
        int mode;
        int reference;
        const char* vref;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, "2.5V", "+/- 1.25V"},
        {1, 0, "2.5V", "0 to 1.25V"},
        // An external reference is shown as typed, without conversion.
        {0, 1, "2.5V", "+/- 2.5V"},
        {1, 1, "3", "0 to 3"},
        {0, 1, "abc", "+/- abc"},
        {1, 1, "", "0 to "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(auxRangeText(c.mode, c.reference, c.vref), c.expected)
            << "mode " << c.mode << ", reference " << c.reference << ", Vref \"" << c.vref << '"';
}

} // namespace
