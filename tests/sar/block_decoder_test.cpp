#include "evaluation/core/ScaleLabels.h"
#include "sar/core/SarBlockDecoder.h"
#include "sar/core/SarRunResults.h"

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
    case SarRecordOutcome::NotHexDigits:
        *os << "NotHexDigits";
        return;
    case SarRecordOutcome::CodeTooLarge:
        *os << "CodeTooLarge";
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

// A record is stored only when all four digit positions hold hexadecimal
// digits: a line that delivers NUL or FF bytes, or letters past F, would
// otherwise read as codes the converter never produced (CR 00 00 00 00 as 0).
TEST(SarBlockDecoder, DigitsOtherThanHexAreRefused) {
    struct Case {
        std::string digits;
        SarRecordOutcome outcome;
        int code;
    };
    const Case cases[] = {
        {"07FF", SarRecordOutcome::Stored, 0x7FF},
        {"0fff", SarRecordOutcome::Stored, 0xFFF},
        {"0000", SarRecordOutcome::Stored, 0},
        {std::string(4, '\0'), SarRecordOutcome::NotHexDigits, 0},
        {std::string(4, '\xFF'), SarRecordOutcome::NotHexDigits, 0},
        {std::string("07F") + '\0', SarRecordOutcome::NotHexDigits, 0},
        {"0G7F", SarRecordOutcome::NotHexDigits, 0},
        {"0 7F", SarRecordOutcome::NotHexDigits, 0},
        {"+7FF", SarRecordOutcome::NotHexDigits, 0},
        {"07F\r", SarRecordOutcome::NotHexDigits, 0},
        {"1000", SarRecordOutcome::CodeTooLarge, 0x1000},
        {"8000", SarRecordOutcome::CodeTooLarge, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.digits));
        const auto records = decodeSarBlock("\r" + c.digits + block(0x300).substr(5), 0);
        EXPECT_EQ(records[0].outcome, c.outcome);
        EXPECT_EQ(records[0].code, c.code);
        // The next record is read at its own place.
        EXPECT_EQ(records[1].outcome, SarRecordOutcome::Stored);
        EXPECT_EQ(records[1].code, 0x301);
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
    std::array<bool, 10001> received{};
    std::int16_t maxCode = 0;
    std::int16_t minCode = 0;
    SarRunResults results{samples, received, maxCode, minCode};
};

// Every record has its fixed place in the 500 characters: one without its
// start mark is skipped alone, whether it is the first, one inside or the
// last, and every other record keeps its own index.
TEST_F(SarRun, RecordWithoutStartMarkIsSkippedAndTheOthersKeepTheirIndices) {
    for (const int missing : {0, 4, 99}) {
        SCOPED_TRACE(missing);
        samples.fill(-7);
        results.startRun();
        std::string s = block(0x800);
        s[5 * std::size_t(missing)] = 'X';
        const auto records = run(s, 200);
        for (int k = 0; k < 100; ++k) {
            EXPECT_EQ(records[k].outcome,
                      k == missing ? SarRecordOutcome::NoStartMark : SarRecordOutcome::Stored)
                << k;
            EXPECT_EQ(samples[200 + k + 1], k == missing ? -7 : 0x800 + k) << k;
        }
        EXPECT_EQ(samples[200], -7);
        EXPECT_EQ(samples[301], -7);
        EXPECT_EQ(results.tally().stored, 99);
        EXPECT_EQ(results.tally().noStartMark, 1);
        EXPECT_EQ(results.maxCode(), missing == 99 ? 0x800 + 98 : 0x800 + 99);
        EXPECT_EQ(results.minCode(), missing == 0 ? 0x801 : 0x800);
    }
}

// 500 characters read out of step (two characters lost before them, or the
// next block's first two after them) hold no record at its place: nothing is
// stored, rather than the codes of the neighbouring indices. Shifted by whole
// records, they would look well formed: the run itself must keep in step.
TEST_F(SarRun, TextOutOfStepStoresNothing) {
    for (const std::string& s : {"AB" + block(0x800).substr(0, 498),
                                 block(0x800).substr(2) + "\r0"}) {
        samples.fill(-7);
        results.startRun();
        const auto records = run(s, 100);
        for (int k = 0; k < 100; ++k)
            EXPECT_EQ(records[k].outcome, SarRecordOutcome::NoStartMark) << k;
        for (int i = 101; i <= 200; ++i)
            ASSERT_EQ(samples[i], -7) << i;
        EXPECT_EQ(results.tally().noStartMark, 100);
        EXPECT_EQ(results.maxCode(), 0);
        EXPECT_EQ(results.minCode(), 4096);
    }
}

TEST_F(SarRun, AShortTextStoresOnlyItsWholeRecords) {
    // A record cut inside its digits is refused like one with bad digits; a
    // record whose start mark lies past the end is rejected.
    for (const char* tail : {"", "\r", "\r0", "\r07", "\r07F"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(tail)));
        samples.fill(-7);
        results.startRun();
        const auto records = run(record(0x123) + record(0x456) + tail, 0);
        EXPECT_EQ(samples[1], 0x123);
        EXPECT_EQ(samples[2], 0x456);
        EXPECT_EQ(records[2].outcome,
                  *tail ? SarRecordOutcome::NotHexDigits : SarRecordOutcome::NoStartMark);
        for (int k = 3; k < 100; ++k)
            EXPECT_EQ(records[k].outcome, SarRecordOutcome::NoStartMark) << k;
        EXPECT_EQ(samples[3], -7);
        EXPECT_EQ(results.minCode(), 0x123);
        EXPECT_EQ(results.maxCode(), 0x456);
        EXPECT_EQ(results.tally().stored, 2);
    }
}

// The converter has 12 bits: a code above FFF is a bad record, not stored and
// counted, and decoding goes on with the next record.
TEST_F(SarRun, CodeAboveTwelveBitsIsSkipped) {
    std::string s = block(0x100);
    s.replace(5 * 3, 5, "\r1000");
    s.replace(5 * 6, 5, "\rFFFF");
    const auto records = run(s, 0);
    EXPECT_EQ(records[3].outcome, SarRecordOutcome::CodeTooLarge);
    EXPECT_EQ(records[3].code, 0x1000);
    EXPECT_EQ(records[6].outcome, SarRecordOutcome::CodeTooLarge);
    EXPECT_EQ(samples[4], -7);
    EXPECT_EQ(samples[7], -7);
    EXPECT_EQ(samples[5], 0x104);
    EXPECT_EQ(results.maxCode(), 0x100 + 99);
    EXPECT_EQ(results.tally().codeTooLarge, 2);
    EXPECT_EQ(results.tally().stored, 98);

    // FFF is the largest code stored.
    s.replace(0, 5, "\r0FFF");
    run(s, 0);
    EXPECT_EQ(samples[1], 0xFFF);
    EXPECT_EQ(results.maxCode(), 0xFFF);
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

// The marks say which elements hold this run's codes: a new run clears them
// all, also where an earlier run stored codes that this run does not reach.
TEST_F(SarRun, OnlyStoredRecordsAreMarkedReceived) {
    run(block(0x200), 0);
    run(block(0x200), 100);
    ASSERT_TRUE(received[150]);

    results.startRun();
    std::string s = block(0x400);
    s[5 * 2] = 'X';                              // no start mark
    s.replace(5 * 3 + 1, 4, "\xFF\xFF\xFF\xFF"); // not digits
    run(s, 0);
    for (int i = 0; i <= 200; ++i) {
        const bool stored = i >= 1 && i <= 100 && i != 3 && i != 4;
        EXPECT_EQ(received[i], stored) << i;
    }
    EXPECT_EQ(samples[3], 0x200 + 2); // the element keeps the earlier run's code
    EXPECT_EQ(results.tally().stored, 98);
    EXPECT_EQ(results.tally().noStartMark, 1);
    EXPECT_EQ(results.tally().notHexDigits, 1);
}

// The one text a run ends with when samples did not come: how many of how
// many, then each cause in turn; nothing when every sample came.
TEST(SarLossText, NamesHowManyCameAndWhy) {
    struct Case {
        SarRunTally tally;
        const char* text;
    };
    const Case cases[] = {
        {{.blocks = 40, .stored = 4000}, ""},
        {{}, ""},
        {{.blocks = 40, .blocksIncomplete = 12, .stored = 2800},
         "Only 2800 of 4000 samples came and were analysed: 12 of 40 blocks came incomplete and "
         "were skipped."},
        {{.blocks = 3, .blocksTooLong = 1, .stored = 200},
         "Only 200 of 300 samples came and were analysed: 1 of 3 blocks came too long and was "
         "skipped."},
        {{.blocks = 1, .blocksIncomplete = 1},
         "None of the 100 samples came: 1 of 1 block came incomplete and was skipped."},
        {{.blocks = 30, .blocksIncomplete = 2, .blocksTooLong = 27, .stored = 99, .noStartMark = 1},
         "Only 99 of 3000 samples came and were analysed: 2 of 30 blocks came incomplete and were "
         "skipped; 27 of 30 blocks came too long and were skipped; 1 record lacked the start "
         "mark."},
        {{.blocks = 2, .stored = 100, .notHexDigits = 99, .codeTooLarge = 1},
         "Only 100 of 200 samples came and were analysed: 99 records held characters other than "
         "hexadecimal digits; 1 record held a code above FFF."},
        {{.blocks = 1, .noStartMark = 2, .notHexDigits = 98},
         "None of the 100 samples came: 2 records lacked the start mark; 98 records held "
         "characters other than hexadecimal digits."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sarLossText(c.tally), c.text);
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
