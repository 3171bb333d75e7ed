#pragma once

#include "sar/core/SarBlockDecoder.h"

#include <cstdint>
#include <span>
#include <string>

/// What came of the blocks and records of one SAR run: how many samples it
/// covers (100 per block fetched), how many were stored, and why the others
/// were not.
struct SarRunTally {
    int blocks = 0;           // blocks fetched (decoded or skipped), 100 samples each
    int blocksIncomplete = 0; // fewer than 500 characters before the line went quiet
    int blocksTooLong = 0;    // more than 500 characters waiting
    int stored = 0;           // records stored, each one sample of this run
    int noStartMark = 0;      // records rejected for their start mark
    int notHexDigits = 0;     // records whose digit positions held something else
    int codeTooLarge = 0;     // records with a code above FFF

    int samples() const { return blocks * kSarBlockRecords; }
    bool complete() const { return stored == samples(); }
};

/// The one text a run ends with when some of its samples did not come: how
/// many of how many came, and why the rest are missing, e.g. "Only 3700 of
/// 4000 samples came and were analysed: 3 of 40 blocks came incomplete and
/// were skipped." Empty when every sample came.
std::string sarLossText(const SarRunTally& tally);

// The results of a SAR run as its samples arrive: the sample array (indices
// 1 to 10000, index 0 unused), which of its elements this run wrote, and the
// largest and smallest code so far, all held by the caller (the run keeps
// them in the program-wide state).
class SarRunResults {
public:
    // Extremes at the start of a run: any 12-bit code moves both.
    static constexpr std::int16_t kStartMax = 0;
    static constexpr std::int16_t kStartMin = 4096;

    struct Update {
        bool stored = false;
        bool maxMoved = false; // chart scale maximum := code + 1
        bool minMoved = false; // chart scale minimum := code - 1
    };

    /// Works on the caller's sample array, its marks of the elements this run
    /// received (same size) and extremes; elements not written by a run keep
    /// what they held, and only their marks say they are not of this run.
    SarRunResults(std::span<std::int16_t> samples, std::span<bool> received, std::int16_t& maxCode,
                  std::int16_t& minCode)
        : samples_(samples), received_(received), max_(maxCode), min_(minCode) {}

    /// Resets the extremes, the marks and the tally for a new run; the samples
    /// are left alone.
    void startRun();

    /// Stores an accepted record at its index, marks it received and moves the
    /// extremes. A rejected record, or one whose index lies outside the array,
    /// changes nothing but the tally.
    Update apply(const SarRecord& record);

    /// A block that was fetched: decoded (its records then go through apply),
    /// or skipped whole for being incomplete or too long.
    enum class Block { Decoded, Incomplete, TooLong };
    void countBlock(Block block);

    std::int16_t maxCode() const { return max_; }
    std::int16_t minCode() const { return min_; }
    const SarRunTally& tally() const { return tally_; }

private:
    std::span<std::int16_t> samples_;
    std::span<bool> received_;
    std::int16_t& max_;
    std::int16_t& min_;
    SarRunTally tally_;
};
