#pragma once

#include "sar/core/SarBlockDecoder.h"

#include <cstdint>
#include <span>

// The results of a SAR run as its samples arrive: the sample array (indices
// 1 to 10000, index 0 unused) and the largest and smallest code so far, all
// held by the caller (the run keeps them in the program-wide state).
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

    /// Works on the caller's sample array and extremes; elements not written
    /// by a run keep what they held.
    SarRunResults(std::span<std::int16_t> samples, std::int16_t& maxCode, std::int16_t& minCode)
        : samples_(samples), max_(maxCode), min_(minCode) {}

    /// Resets the extremes for a new run; the samples are left alone.
    void startRun();

    /// Stores an accepted record at its index and moves the extremes. A
    /// rejected record, or one whose index lies outside the array, changes
    /// nothing.
    Update apply(const SarRecord& record);

    std::int16_t maxCode() const { return max_; }
    std::int16_t minCode() const { return min_; }

private:
    std::span<std::int16_t> samples_;
    std::int16_t& max_;
    std::int16_t& min_;
};
