#include "base/core/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Val, ReadsTheLeadingDecimalNumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1e3", 1000},
        {"12abc", 12},
        {"0042", 42},
        {"", 0},
        {"-5", -5},
        {"+7", 7},
        {"abc", 0},
        {"--5", 0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5},
        {".", 0},
        {"1.2.3", 1.2},
        {"2E-2", 0.02},
        {"1e+2x", 100},
        {"0x1A", 0},
        // A decimal number only: no &H prefix for hexadecimal.
        {"&H10", 0},
        {"  -1.5e3x", -1500},
        {"+", 0},
        {"-", 0},
        {"1.e5", 100000},
        {"1e2e3", 100},
        // An E without digits is not an exponent: the number ends before it.
        {"1e", 1},
        {"1e+", 1},
        {"3E-x", 3},
        // Blanks, tabs and line feeds are ignored anywhere; a carriage return is not.
        {" 1 2 . 5 ", 12.5},
        {"\t-\n3", -3},
        {"1 e 3", 1000},
        {"\r5", 0},
        {"12345678901234567890", 12345678901234567890.0},
        {"1e309", inf},
        {"-1e309", -inf},
        {"1e-400", 0},
        {"0.0e99999999999999", 0},
        {"0.001e-400", 0},
        {"123456e-310", 123456e-310},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Val(c.text), c.value) << '"' << c.text << '"';
}

// The platform's separator reads as the decimal point, and so does '.', in which
// the design texts and the catalogue are written whatever the platform.
TEST(Val, DecimalPointIsTheCallersSeparatorOrAPoint) {
    struct Case {
        const char* text;
        char decimalPoint;
        double value;
    };
    const Case cases[] = {
        {"1,5", '.', 1},
        {"2,5V", '.', 2},
        {"1,5", ',', 1.5},
        {"2,5V", ',', 2.5},
        {"2.5V", ',', 2.5},
        {"-6,149E1", ',', -61.49},
        {" 2 , 5 ", ',', 2.5},
        // Only the first separator starts the decimal part.
        {"1.5,5", ',', 1.5},
        {"1,5.5", ',', 1.5},
        {"1,,5", ',', 1},
        {",5", ',', 0.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Val(c.text, c.decimalPoint), c.value)
            << '"' << c.text << "\" with '" << c.decimalPoint << "'";
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbourOnTheDecimalText) {
    struct Case {
        double x;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {0.5, 0, 0},
        {1.5, 0, 2},
        {2.5, 0, 2},
        {-2.5, 0, -2},
        {-3.5, 0, -4},
        {0.4999999999999999, 0, 0},
        // Decimal halves that are no halves in binary, and whose product with
        // 1000 is no half either: scaling and rounding gets these wrong.
        {0.5015, 3, 0.502},
        {2.0005, 3, 2.0},
        {2.0045, 3, 2.004},
        // Decimal halves stored just below or above the half.
        {6.1475, 3, 6.148},
        {2.675, 2, 2.68},
        {1.0015, 3, 1.002},
        {6.1485, 3, 6.148},
        {1.0005, 3, 1.0},
        {0.0005, 3, 0},
        {0.0015, 3, 0.002},
        {0.0004, 3, 0},
        {9.9995, 3, 10},
        {-9.9995, 3, -10},
        {0.1 + 0.2, 1, 0.3},
        // Conversion times of the SAR timing display.
        {6.148726851851851, 3, 6.149},
        {24.594907407407405, 3, 24.595},
        {49.18981481481481, 3, 49.19},
        {1.808449074074074, 3, 1.808},
        {4.053168027656911, 3, 4.053},
        {2.0265840138284554, 3, 2.027},
        {38.147463789712106, 3, 38.147},
        // Nothing to round, and rounding to tens and hundreds.
        {123.456, 5, 123.456},
        {1e20, 0, 1e20},
        {1250, -2, 1200},
        {1350, -2, 1400},
        {0.0, 3, 0.0},
        {-0.5, 0, 0},
        {-1.5, 0, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfEven(c.x, c.decimals), c.expected)
            << c.x << " to " << c.decimals << " decimals";
    EXPECT_TRUE(std::isnan(roundHalfEven(std::nan(""), 2)));
    EXPECT_EQ(roundHalfEven(inf, 2), inf);
}

TEST(RoundHalfEvenToInteger, RoundsAndSaturates) {
    struct Case {
        double x;
        long long expected;
    };
    const Case cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {4095.5, 4096},
        {2047.5, 2048},
        {2048.5, 2048},
        {2.4999999999999996, 2},
        {3.5000000000000004, 4},
        {-7.0, -7},
        {1e300, LLONG_MAX},
        {-1e300, LLONG_MIN},
        {inf, LLONG_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfEvenToInteger(c.x), c.expected) << c.x;
    EXPECT_EQ(roundHalfEvenToInteger(std::nan("")), 0);
}

TEST(GeneralNumber, FifteenSignificantDigitsWithoutTrailingZeros) {
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {1000.0 / 6.149, "162.628069604814"},
        // Shortest text 26.21438120953155, exact value ...5315489...: the
        // digits are rounded from the exact value.
        {1000.0 / 38.147, "26.2143812095315"},
        {1000.0 / 49.19, "20.329335230738"},
        {49.19, "49.19"},
        {1000.0, "1000"},
        {-5.0, "-5"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {-2.5, "-2.5"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1e-20, "-1E-20"},
        {0.000123456789012345678, "0.000123456789012346"},
        {1e16, "1E+16"},
        {-1e15, "-1E+15"},
        {123456789012345.6, "123456789012346"},
        // Rounding to 15 digits carries into a sixteenth place: the exponent form.
        {999999999999999.9, "1E+15"},
        // An exact half in the sixteenth digit goes to the even neighbour.
        {123456789012344.5, "123456789012344"},
        {123456789012345.5, "123456789012346"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generalNumber(c.x), c.text);
    EXPECT_EQ(generalNumber(6.149, ','), "6,149");
    EXPECT_EQ(generalNumber(1000.0, ','), "1000");
}

TEST(HexText, UpperCaseNoLeadingZerosNegativesAsTwosComplement) {
    struct Case {
        long long v;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {255, "FF"},
        {2047, "7FF"},
        {0xABCDEF, "ABCDEF"},
        {0x100000000LL, "100000000"},
        {-1, "FFFFFFFF"},
        {-2, "FFFFFFFE"},
        {INT32_MIN, "80000000"},
        // A scale minimum of (code AND FFFFF0) - 16 below code 10 hex.
        {-16, "FFFFFFF0"},
        // Below -2^31 the 32-bit form cannot hold it: 64-bit two's complement.
        {static_cast<long long>(INT32_MIN) - 1, "FFFFFFFF7FFFFFFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexText(c.v), c.text) << c.v;
}

TEST(UnsignedHexReading, LeadingHexDigitsWithBlanksRemoved) {
    struct Case {
        const char* text;
        unsigned long long value;
    };
    constexpr unsigned long long maxValue = std::numeric_limits<unsigned long long>::max();
    const Case cases[] = {
        {"ff", 0xFF},
        {"1 F", 0x1F},
        {"\t1\n2 ", 0x12},
        {"1G2", 1},
        {"G1", 0},
        {"&HFF", 0},
        {"-5", 0},
        {"", 0},
        {"\r5", 0},
        {"1FFFF", 0x1FFFF},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"FFFFFFFFFFFFFFFF", maxValue},
        // One digit more than 64 bits hold: saturates instead of wrapping to 0.
        {"10000000000000000", maxValue},
        {"123456789ABCDEF0123456789ABCDEF", maxValue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unsignedHexReading(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
