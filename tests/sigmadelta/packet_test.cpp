#include "sigmadelta/core/SdPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::int32_t> values(const SdPacketBytes& b) {
    return {b.begin() + 1, b.end()};
}

TEST(SdPacket, WellFormedPacket) {
    SdPacket p;
    const auto b = p.feed("\r7FFFA0801234");
    ASSERT_TRUE(b);
    EXPECT_EQ(values(*b), (std::vector<std::int32_t>{0x7F, 0xFF, 0xA0, 0x80, 0x12, 0x34}));
    EXPECT_EQ((*b)[0], 0);
    EXPECT_EQ(p.buffer(), "");
}

TEST(SdPacket, StartOfTheNextPacketIsDropped) {
    SdPacket p;
    const auto b = p.feed("\r0102030405060D\r0A0B");
    ASSERT_TRUE(b);
    EXPECT_EQ(values(*b), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(p.buffer(), "");
}

TEST(SdPacket, LeadingGarbageWaitsForTheNextRead) {
    // Two stray characters: the first read only cuts the buffer to the packet
    // start; the packet is decoded when the next read comes in, and that
    // read's characters go with the buffer.
    SdPacket p;
    EXPECT_FALSE(p.feed("xy\r7FFFA0801234"));
    EXPECT_EQ(p.buffer(), "\r7FFFA0801234");
    const auto b = p.feed("\r11111111111");
    ASSERT_TRUE(b);
    EXPECT_EQ(values(*b), (std::vector<std::int32_t>{0x7F, 0xFF, 0xA0, 0x80, 0x12, 0x34}));
    EXPECT_EQ(p.buffer(), "");
}

TEST(SdPacket, ReadWithoutAnyCarriageReturnIsDropped) {
    SdPacket p;
    EXPECT_FALSE(p.feed("7FFFA0801234"));
    EXPECT_EQ(p.buffer(), "");
    EXPECT_FALSE(p.feed(""));
    // A packet split across reads: the start stays, the rest completes it.
    EXPECT_FALSE(p.feed("34\r7FFF"));
    EXPECT_EQ(p.buffer(), "\r7FFF");
    const auto b = p.feed("A0801234");
    ASSERT_TRUE(b);
    EXPECT_EQ(values(*b), (std::vector<std::int32_t>{0x7F, 0xFF, 0xA0, 0x80, 0x12, 0x34}));
}

TEST(SdPacket, LenientHexReading) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        // Short texts: a lone last digit gives its value, missing bytes 0.
        {"\r0102030405F", {1, 2, 3, 4, 5, 0xF}},
        {"\r01020304", {1, 2, 3, 4, 0, 0}},
        {"\r", {0, 0, 0, 0, 0, 0}},
        // A character that is no hex digit ends that byte's number.
        {"\r7GG7 7ff\r1A", {7, 0, 0, 0xFF, 0, 0xA}},
        {"\rabcdefABCDEF", {0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF}},
        {"\r-1+1\n\r0x12", {0, 0, 0, 0, 0x12, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(values(decodePacketBytes(c.text)), c.expected) << c.text;
}

TEST(SdPacket, APacketIsDecodedOnlyWhenWhole) {
    // Eleven characters are enough to read the port, not to decode: the
    // thirteenth holds the last digit of the sixth byte.
    SdPacket p;
    EXPECT_FALSE(p.feed("\r7FFFA08012"));
    EXPECT_TRUE(p.waitsForRest());
    EXPECT_FALSE(p.feed("3"));
    const auto b = p.feed("4\r00");
    ASSERT_TRUE(b);
    EXPECT_EQ(values(*b), (std::vector<std::int32_t>{0x7F, 0xFF, 0xA0, 0x80, 0x12, 0x34}));
    EXPECT_FALSE(p.waitsForRest());
    EXPECT_FALSE(p.refused());
}

// A whole packet carries a code only when all twelve digit positions hold hex
// digits; otherwise it is dropped, refused, and the next read starts afresh.
TEST(SdPacket, PacketsWithOtherThanHexDigitsAreRefused) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"NULs of a line that dropped out", std::string("\r") + std::string(12, '\0')},
        {"FFs of a line held low", std::string("\r") + std::string(12, '\xFF')},
        {"letters beyond F", "\r7FFFA08012G4"},
        {"a blank", "\r7FFFA080 234"},
        {"a packet cut short by the next", "\r7FFFA\r7FFFA0"},
        {"a line feed at the end", "\r7FFFA080123\n"},
        {"one NUL in the last position", std::string("\r7FFFA080123") + '\0'},
    };
    for (const Case& c : cases) {
        SdPacket p;
        EXPECT_FALSE(p.feed(c.text)) << c.name;
        EXPECT_TRUE(p.refused()) << c.name;
        EXPECT_EQ(p.buffer(), "") << c.name;
        // The refusal is the verdict of that read only.
        const auto next = p.feed("\r0102030405ab");
        ASSERT_TRUE(next) << c.name;
        EXPECT_FALSE(p.refused()) << c.name;
        EXPECT_EQ(values(*next), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 0xAB})) << c.name;
    }
    // Nothing is refused before the packet is whole, nor a read without a
    // packet start.
    SdPacket q;
    EXPECT_FALSE(q.feed(std::string("\r") + std::string(5, '\0')));
    EXPECT_FALSE(q.refused());
    SdPacket r;
    EXPECT_FALSE(r.feed(std::string(13, '\xFF')));
    EXPECT_FALSE(r.refused());
    EXPECT_FALSE(hasHexDigits("\r7FFFA080123"));
    EXPECT_TRUE(hasHexDigits("\r7fffa0801234"));
}

TEST(SdPacket, SamplesPerModel) {
    // 0D and 7FFFA0801234: b1..b6 = 7F FF A0 80 12 34.
    const SdPacketBytes b{0, 0x7F, 0xFF, 0xA0, 0x80, 0x12, 0x34};
    struct Case {
        const char* model;
        std::int32_t primary;
        std::int32_t aux;
    };
    const Case cases[] = {
        {"RKT70D1", 0x7FFF, 0x7FA0},     {"RKT70E2", 0x7FFF, 0x7FA0},
        {"RKT70D2", 0x7FFFA0, 0x7FA0},   {"RKT70E1", 0x7FFFA0, 0x7FA0},
        {"RKT70F1", 0x7FFFA0, 0x801234}, {"RKT70F2", 0x7FFFA0, 0x7FA0},
        {"RKT70F3", 0x7FFFA0, 0x7FA0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(primarySample(c.model, b), c.primary) << c.model;
        EXPECT_EQ(auxSample(c.model, b), c.aux) << c.model;
        EXPECT_EQ(primarySample24(b), 0x7FFFA0) << c.model;
    }
    // The largest codes fit the 32-bit samples without sign trouble.
    const SdPacketBytes top{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(primarySample("RKT70F1", top), 0xFFFFFF);
    EXPECT_EQ(auxSample("RKT70F1", top), 0xFFFFFF);
    EXPECT_EQ(primarySample("RKT70D1", top), 0xFFFF);
}

} // namespace
