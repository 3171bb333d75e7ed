/*
 * Checks how typed hex text is corrected for 16-bit, 8-bit and 1-bit register fields, and how it
 * reads as a number. One table drives the first two tests, so a new row is checked both as typed
 * and with its expected texts fed back. The last test stands apart from the table.
 */
#include "evaluation/core/RegisterValidators.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct Case {
    const char* entry;
    const char* as16;
    const char* as8;
    // 1 for a nonzero reading, even one too large for the wider fields: 10000 gives 0 at 16 bits
    // but 1 here.
    const char* as1;
};

// Too large a value becomes 0, neither clamped nor cut to its low digits. Reading passes over a
// space but ends at another non-hex character: 1G2 gives 1.
const Case cases[] = {
    {"ff", "FF", "FF", "1"},
    // Typing 1, 2, 3 into an 8-bit field: 1, 12, then 0 (123 is above FF).
    {"1", "1", "1", "1"},
    {"12", "12", "12", "1"},
    {"123", "123", "0", "1"},
    {"100", "100", "0", "1"},
    {"00FF", "FF", "FF", "1"},
    {"FFFF", "FFFF", "0", "1"},
    {"8000", "8000", "0", "1"},
    {"10000", "0", "0", "1"},
    {"1FFFF", "0", "0", "1"},
    {"FFFFFFFF", "0", "0", "1"},
    {"FFFFFFFFFFFFFFFFFFFF", "0", "0", "1"},
    {"2", "2", "2", "1"},
    {"10", "10", "10", "1"},
    {"0", "0", "0", "0"},
    {"0000", "0", "0", "0"},
    {"", "0", "0", "0"},
    {"1 F", "1F", "1F", "1"},
    {"1G2", "1", "1", "1"},
    {"G1", "0", "0", "0"},
    {"&HFF", "0", "0", "0"},
    {"-5", "0", "0", "0"},
};

TEST(RegisterValidators, NormaliseEveryEntry) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("entry \"") + c.entry + '"');
        EXPECT_EQ(Verify16bitSFR(c.entry), c.as16);
        EXPECT_EQ(Verify8bitSFR(c.entry), c.as8);
        EXPECT_EQ(Verify1bitSFR(c.entry), c.as1);
    }
}

// A field's change event feeds the validated text back through the validator;
// the second pass must leave it alone or the field would never settle.
TEST(RegisterValidators, NormalisedTextIsAFixedPoint) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("entry \"") + c.entry + '"');
        EXPECT_EQ(Verify16bitSFR(c.as16), c.as16);
        EXPECT_EQ(Verify8bitSFR(c.as8), c.as8);
        EXPECT_EQ(Verify1bitSFR(c.as1), c.as1);
    }
}

TEST(RegisterValidators, RegisterValueIsTheUnsignedReading) {
    EXPECT_EQ(registerValue("00FF"), 0xFFu);
    EXPECT_EQ(registerValue("1 f"), 0x1Fu);
    EXPECT_EQ(registerValue("FFFF"), 0xFFFFu);
    EXPECT_EQ(registerValue("0000"), 0u);
    EXPECT_EQ(registerValue("x"), 0u);
    // Nine hex digits overflow 32 bits; the result saturates instead of wrapping to 23456789.
    EXPECT_EQ(registerValue("123456789"), UINT_MAX);
}

} // namespace
