#include "sar/core/SarBlockDecoder.h"
#include "sar/core/SarRunResults.h"
#include "sar/core/ScaleLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

// Readable outcomes in failure messages.
void PrintTo(SarRecordOutcome o, std::ostream* os) {
    switch (o) {
    case SarRecordOutcome::Stored:
        *os << "Stored";
        return;
    case SarRecordOutcome::NoStartMark:
        *os << "NoStartMark";
        return;
    case SarRecordOutcome::CodeTooLarge:
        *os << "CodeTooLarge";
        return;
    case SarRecordOutcome::Abandoned:
        *os << "Abandoned";
        return;
    }
}

namespace {

// One record as the firmware sends it: carriage return, four hex digits.
std::string record(int code) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\r%04X", code);
    return buf;
}

// A well-formed block whose record k carries the code base + k.
std::string block(int base) {
    std::string s;
    for (int k = 0; k < 100; ++k)
        s += record(base + k);
    return s;
}

TEST(SarBlockDecoder, WellFormedBlock) {
    std::string s = block(0x7A0);
    s.replace(5 * 7, 5, "\r0a1f"); // lower-case digits read the same
    ASSERT_EQ(s.size(), 500u);
    const auto records = decodeSarBlock(s, 300);
    ASSERT_EQ(records.size(), 100u);
    for (int k = 0; k < 100; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(records[k].outcome, SarRecordOutcome::Stored);
        EXPECT_EQ(records[k].index, 300 + k + 1);
        EXPECT_EQ(records[k].code, k == 7 ? 0xA1F : 0x7A0 + k);
    }
}

TEST(SarBlockDecoder, DigitPairsReadOnTheirOwn) {
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"\r07FF", 0x7FF}, {"\r0FFF", 0xFFF},
        {"\r0000", 0},     {"\r0G7F", 0x07F}, // a bad high pair reads as its leading digits
        {"\r0 7F", 0x07F},                    // a blank is dropped from the pair
        {"\rG0 1", 0x001}, {"\r7F0G", 0x7F00},
    };
    for (const Case& c : cases) {
        const auto records = decodeSarBlock(std::string(c.text) + block(0).substr(5), 0);
        EXPECT_EQ(records[0].outcome, SarRecordOutcome::Stored) << c.code;
        EXPECT_EQ(records[0].code, c.code);
    }
}

class SarRun : public ::testing::Test {
protected:
    void SetUp() override {
        samples.fill(-7); // what an earlier run left
        results.startRun();
    }
    // Decodes a block and stores its records as the window does.
    std::vector<SarRecord> run(const std::string& text, int sampleCount) {
        auto records = decodeSarBlock(text, sampleCount);
        for (const SarRecord& r : records)
            results.apply(r);
        return records;
    }
    std::array<std::int16_t, 10001> samples{};
    std::int16_t maxCode = 0;
    std::int16_t minCode = 0;
    SarRunResults results{samples, maxCode, minCode};
};

TEST_F(SarRun, RecordWithoutStartMarkKeepsTheOldElement) {
    std::string s = block(0x800);
    s[5 * 4] = 'X';
    const auto records = run(s, 0);
    EXPECT_EQ(records[4].outcome, SarRecordOutcome::NoStartMark);
    EXPECT_EQ(samples[5], -7);
    for (int k = 0; k < 100; ++k) {
        if (k == 4)
            continue;
        EXPECT_EQ(samples[k + 1], 0x800 + k) << k;
    }
    EXPECT_EQ(samples[0], -7); // index 0 is never written
    EXPECT_EQ(results.maxCode(), 0x800 + 99);
    EXPECT_EQ(results.minCode(), 0x800);
}

TEST_F(SarRun, LostCharactersAtTheStartResynchronise) {
    // Two stray characters, then the records shifted by two: after record 0
    // is rejected the text restarts at its first carriage return, so record k
    // is the k-th record there. The cut text ends inside the last record
    // (CR 0 8 of CR 0 8 6 3): it has its start mark, so it is stored, its
    // high pair read as 08 and its missing low pair as 0.
    const std::string s = "AB" + block(0x800).substr(0, 498);
    ASSERT_EQ(s.size(), 500u);
    const auto records = run(s, 100);
    EXPECT_EQ(records[0].outcome, SarRecordOutcome::NoStartMark);
    for (int k = 1; k < 99; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(records[k].outcome, SarRecordOutcome::Stored);
        EXPECT_EQ(samples[100 + k + 1], 0x800 + k);
    }
    EXPECT_EQ(samples[101], -7);
    EXPECT_EQ(records[99].outcome, SarRecordOutcome::Stored);
    EXPECT_EQ(samples[200], 0x800);
}

TEST_F(SarRun, NoCarriageReturnAtAllStoresNothing) {
    const auto records = run(std::string(500, '0'), 0);
    EXPECT_EQ(records[0].outcome, SarRecordOutcome::NoStartMark);
    for (int k = 1; k < 100; ++k)
        EXPECT_EQ(records[k].outcome, SarRecordOutcome::Abandoned) << k;
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(samples[i], -7) << i;
    EXPECT_EQ(results.maxCode(), 0);
    EXPECT_EQ(results.minCode(), 4096);
}

TEST_F(SarRun, ShortTextReadsWhatItHoldsAndRejectsTheMissingRecords) {
    // Characters that are not there read like a bad digit pair: the digits
    // left, or 0. A record whose start mark lies past the end is rejected.
    struct Case {
        const char* tail;
        int code;
    };
    const Case cases[] = {{"\r0", 0x000}, {"\r07", 0x700}, {"\r07F", 0x70F}, {"\r", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        samples.fill(-7);
        results.startRun();
        const auto records = run(record(0x123) + record(0x456) + c.tail, 0);
        EXPECT_EQ(samples[1], 0x123);
        EXPECT_EQ(samples[2], 0x456);
        EXPECT_EQ(records[2].outcome, SarRecordOutcome::Stored);
        EXPECT_EQ(samples[3], c.code);
        for (int k = 3; k < 100; ++k)
            EXPECT_EQ(records[k].outcome, SarRecordOutcome::NoStartMark) << k;
        EXPECT_EQ(samples[4], -7);
        EXPECT_EQ(results.minCode(), std::min(c.code, 0x123));
    }
}

TEST_F(SarRun, CodeAboveSigned16BitsIsSkipped) {
    std::string s = block(0x100);
    s.replace(5 * 3, 5, "\r8000");
    s.replace(5 * 6, 5, "\rFFFF");
    const auto records = run(s, 0);
    EXPECT_EQ(records[3].outcome, SarRecordOutcome::CodeTooLarge);
    EXPECT_EQ(records[3].code, 0x8000);
    EXPECT_EQ(samples[4], -7);
    EXPECT_EQ(samples[7], -7);
    EXPECT_EQ(samples[5], 0x104); // decoding goes on after it
    EXPECT_EQ(results.maxCode(), 0x100 + 99);

    // 7FFF is the largest code a sample holds.
    s.replace(0, 5, "\r7FFF");
    run(s, 0);
    EXPECT_EQ(samples[1], 0x7FFF);
    EXPECT_EQ(results.maxCode(), 0x7FFF);
}

TEST_F(SarRun, IndicesBeyondTheArrayAreNotStored) {
    const auto records = run(block(0x10), 9950);
    EXPECT_EQ(samples[10000], 0x10 + 49);
    EXPECT_EQ(records[50].index, 10001);
    EXPECT_EQ(results.maxCode(), 0x10 + 49);
}

TEST_F(SarRun, FirstRecordMovesBothExtremes) {
    const SarRecord r = decodeSarBlock("\r07FF" + block(0).substr(5), 0)[0];
    const SarRunResults::Update u = results.apply(r);
    EXPECT_TRUE(u.stored);
    EXPECT_TRUE(u.maxMoved);
    EXPECT_TRUE(u.minMoved);
    EXPECT_EQ(samples[1], 2047);
    EXPECT_EQ(results.maxCode(), 2047);
    EXPECT_EQ(results.minCode(), 2047);

    // The chart scale becomes code + 1 and code - 1.
    const ScaleLabelTexts t = scaleLabelTexts(results.maxCode() + 1, results.minCode() - 1);
    EXPECT_EQ(t.max, "800");
    EXPECT_EQ(t.mid, "7FF");
    EXPECT_EQ(t.min, "7FE");
}

TEST_F(SarRun, EqualCodesMoveTheExtremesOnce) {
    const auto records = decodeSarBlock(std::string(block(0)).replace(0, 10, "\r0800\r0800"), 0);
    const auto first = results.apply(records[0]);
    const auto second = results.apply(records[1]);
    EXPECT_TRUE(first.maxMoved && first.minMoved);
    EXPECT_TRUE(second.stored);
    EXPECT_FALSE(second.maxMoved || second.minMoved);
    EXPECT_EQ(results.maxCode(), 2048);
    EXPECT_EQ(results.minCode(), 2048);

    // A new run starts the extremes afresh.
    results.startRun();
    EXPECT_EQ(results.maxCode(), 0);
    EXPECT_EQ(results.minCode(), 4096);
}

TEST(ScaleLabels, Texts) {
    struct Case {
        double max, min;
        const char* maxText;
        const char* midText;
        const char* minText;
    };
    const Case cases[] = {
        {2049, 2047, "801", "800", "7FF"},
        {2048, 2046, "800", "7FF", "7FE"},
        // A code 0 puts the minimum at -1.
        {1, -1, "1", "0", "FFFFFFFF"},
        // Midpoints at a half go to the even neighbour.
        {2048, -1, "800", "400", "FFFFFFFF"}, // 1023.5
        {2049, 2046, "801", "800", "7FE"},    // 2047.5
        {2050, 2047, "802", "800", "7FF"},    // 2048.5
    };
    for (const Case& c : cases) {
        const ScaleLabelTexts t = scaleLabelTexts(c.max, c.min);
        EXPECT_EQ(t.max, c.maxText) << c.max << ".." << c.min;
        EXPECT_EQ(t.mid, c.midText) << c.max << ".." << c.min;
        EXPECT_EQ(t.min, c.minText) << c.max << ".." << c.min;
    }
}

} // namespace
