// A SAR run from any bytes the board sends: each block as read goes through
// decodeSarBlock into SarRunResults on a sample array like the program's, the
// loop stepping as SarAcquisition::run steps (a block of exactly 500
// characters is stored, a longer one skipped, a shorter one ends the run as
// a silent board), then the analysis' histogram of the run.
//
// Input: byte 0 picks the samples asked for (0 .. 10000 in hundreds), byte 1
// how the blocks are given, bytes 2-3 what the array held from earlier runs.
// Then, with bit 0 of byte 1 set, 16-bit codes that are sent as well-formed
// records (and must come out exactly); otherwise the raw text of the blocks,
// cut every 500 characters, or with bit 1 set each block after a two-byte
// length.
#include "FuzzCheck.h"

#include "analysis/core/CodeHistogram.h"
#include "analysis/core/RunSamples.h"
#include "sar/core/SarBlockDecoder.h"
#include "sar/core/SarRunResults.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string wellFormedBlock(FuzzReader& in, std::vector<int>& sent) {
    std::string block;
    for (int k = 0; k < kSarBlockRecords; ++k) {
        const int code = static_cast<int>(in.number(2));
        char record[8];
        std::snprintf(record, sizeof record, "\r%04X", code);
        block += record;
        sent.push_back(code);
    }
    return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const int asked = (in.byte() % 101) * 100;
    const std::uint8_t mode = in.byte();
    const auto stale = static_cast<std::int16_t>(in.number(2));
    const bool wellFormed = mode & 1;
    const bool lengthPrefixed = mode & 2;

    static std::array<std::int16_t, 10001> samples;
    samples.fill(stale);
    std::int16_t maxCode = 0x1234;
    std::int16_t minCode = -0x1234;
    static std::array<bool, 10001> received;
    received.fill(true); // marks an earlier run left; the run clears them
    SarRunResults results(samples, received, maxCode, minCode);
    results.startRun();
    FUZZ_REQUIRE(maxCode == SarRunResults::kStartMax && minCode == SarRunResults::kStartMin);

    std::vector<bool> stored(samples.size(), false);
    int trueMax = SarRunResults::kStartMax;
    int trueMin = SarRunResults::kStartMin;
    std::int16_t sampleCount = 0;
    while (sampleCount < asked) {
        std::string block;
        std::vector<int> sent;
        if (wellFormed) {
            if (in.empty())
                break;
            block = wellFormedBlock(in, sent);
        } else {
            const std::size_t length = lengthPrefixed ? in.number(2) % 1024 : kSarBlockChars;
            block = in.text(length);
            if (block.size() < kSarBlockChars)
                break; // the board fell silent
        }
        if (block.size() == kSarBlockChars) {
            const auto records = decodeSarBlock(block, sampleCount);
            FUZZ_REQUIRE(records.size() == kSarBlockRecords);
            for (int k = 0; k < kSarBlockRecords; ++k) {
                const SarRecord& r = records[static_cast<std::size_t>(k)];
                FUZZ_REQUIRE(r.record == k && r.index == sampleCount + k + 1);
                FUZZ_REQUIRE(r.code >= 0 && r.code <= 0xFFFF);
                FUZZ_REQUIRE(r.accepted() == (r.outcome == SarRecordOutcome::Stored));
                if (r.accepted())
                    FUZZ_REQUIRE(r.code <= 0x7FFF);
                if (wellFormed) {
                    // Nothing lost, nothing to resynchronise on: every record
                    // reads as it was sent.
                    FUZZ_REQUIRE(r.code == sent[static_cast<std::size_t>(k)]);
                    FUZZ_REQUIRE(r.outcome == (r.code > 0x7FFF ? SarRecordOutcome::CodeTooLarge
                                                               : SarRecordOutcome::Stored));
                }
                const std::int16_t before = maxCode, beforeMin = minCode;
                const auto u = results.apply(r);
                FUZZ_REQUIRE(u.stored == r.accepted());
                FUZZ_REQUIRE(u.maxMoved == (u.stored && r.code > before));
                FUZZ_REQUIRE(u.minMoved == (u.stored && r.code < beforeMin));
                if (u.stored) {
                    FUZZ_REQUIRE(samples[static_cast<std::size_t>(r.index)] == r.code);
                    stored[static_cast<std::size_t>(r.index)] = true;
                    trueMax = std::max(trueMax, r.code);
                    trueMin = std::min(trueMin, r.code);
                }
            }
        }
        sampleCount = static_cast<std::int16_t>(sampleCount + kSarBlockRecords);
    }
    FUZZ_REQUIRE(maxCode == trueMax && minCode == trueMin);
    // Index 0 and everything a run did not store keep what they held.
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!stored[i])
            FUZZ_REQUIRE(samples[i] == stale);
    FUZZ_REQUIRE(!stored[0]);
    // The marks say exactly which elements this run stored.
    for (std::size_t i = 0; i < samples.size(); ++i)
        FUZZ_REQUIRE(received[i] == stored[i]);

    // The analysis that follows the run takes only what this run stored.
    const auto run = RunSamples::sarReceived(samples, received, sampleCount);
    std::size_t storedInRun = 0;
    for (int i = 1; i <= sampleCount && i < static_cast<int>(samples.size()); ++i)
        storedInRun += stored[static_cast<std::size_t>(i)];
    FUZZ_REQUIRE(run.size() == storedInRun);
    const CodeHistogram h = CodeHistogram::build(HistogramUse::SarChannel, run, minCode, maxCode);
    FUZZ_REQUIRE(h.empty == (minCode > maxCode));
    FUZZ_REQUIRE(h.columnsShown >= 0 && h.columnsShown <= CodeHistogram::BinCount);
    long long inRange = 0;
    for (const std::int16_t c : run)
        inRange += c >= minCode && c <= maxCode;
    if (h.perCode) {
        long long counted = 0;
        for (const auto c : h.rawCounts)
            counted += c;
        FUZZ_REQUIRE(counted == inRange);
        FUZZ_REQUIRE(h.columnsShown == maxCode - minCode + 1);
    }
    for (int k = 1; k <= CodeHistogram::BinCount; ++k)
        FUZZ_REQUIRE(h.bin(k) >= 0);
    return 0;
}
