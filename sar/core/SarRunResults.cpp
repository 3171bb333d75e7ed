/*
 * Keeps the score of one run and words its losses. startRun must come first; then countBlock
 * raises the number of samples expected, and apply files each decoded record as stored or under
 * its reason for rejection. sarLossText compares the two sides of that tally afterwards.
 */
#include "sar/core/SarRunResults.h"

#include <algorithm>
#include <vector>

namespace {

std::string counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string sarLossText(const SarRunTally& t) {
    // A run without blocks also counts as complete, since 0 stored equals 0 expected.
    if (t.complete())
        return {};
    std::vector<std::string> causes;
    // The noun follows the total and the verb the skipped count, as in "1 of 40 blocks came
    // incomplete and was skipped".
    const std::string ofBlocks = " of " + std::to_string(t.blocks) + " ";
    if (t.blocksIncomplete > 0)
        causes.push_back(std::to_string(t.blocksIncomplete) + ofBlocks +
                         (t.blocks == 1 ? "block" : "blocks") + " came incomplete and " +
                         (t.blocksIncomplete == 1 ? "was" : "were") + " skipped");
    if (t.blocksTooLong > 0)
        causes.push_back(std::to_string(t.blocksTooLong) + ofBlocks +
                         (t.blocks == 1 ? "block" : "blocks") + " came too long and " +
                         (t.blocksTooLong == 1 ? "was" : "were") + " skipped");
    if (t.noStartMark > 0)
        causes.push_back(counted(t.noStartMark, "record", "records") + " lacked the start mark");
    if (t.notHexDigits > 0)
        causes.push_back(counted(t.notHexDigits, "record", "records") +
                         " held characters other than hexadecimal digits");
    if (t.codeTooLarge > 0)
        causes.push_back(counted(t.codeTooLarge, "record", "records") + " held a code above FFF");

    std::string text = t.stored == 0
                           ? "None of the " + std::to_string(t.samples()) + " samples came"
                           : "Only " + std::to_string(t.stored) + " of " +
                                 std::to_string(t.samples()) + " samples came and were analysed";
    for (std::size_t i = 0; i < causes.size(); ++i)
        text += (i == 0 ? ": " : "; ") + causes[i];
    return text + ".";
}

void SarRunResults::startRun() {
    // Both extremes are references, so this resets the caller's own variables.
    max_ = kStartMax;
    min_ = kStartMin;
    std::fill(received_.begin(), received_.end(), false);
    tally_ = {};
}

SarRunResults::Update SarRunResults::apply(const SarRecord& record) {
    Update u;
    switch (record.outcome) {
    case SarRecordOutcome::Stored:
        break;
    case SarRecordOutcome::NoStartMark:
        ++tally_.noStartMark;
        return u;
    case SarRecordOutcome::NotHexDigits:
        ++tally_.notHexDigits;
        return u;
    case SarRecordOutcome::CodeTooLarge:
        ++tally_.codeTooLarge;
        return u;
    }
    // Element 0 is unused, so an array of 10001 elements takes indices 1 to 10000.
    if (record.index < 1 || static_cast<std::size_t>(record.index) >= samples_.size())
        return u;
    const auto i = static_cast<std::size_t>(record.index);
    const auto code = static_cast<std::int16_t>(record.code);
    samples_[i] = code;
    if (i < received_.size())
        received_[i] = true;
    // Counts writes, not distinct elements: an index applied twice would count twice and could
    // hide a missing sample from complete().
    ++tally_.stored;
    u.stored = true;
    // The comparisons are strict, so a code equal to the current extreme reports no move. A first
    // code of 5 moves both.
    if (code > max_) {
        max_ = code;
        u.maxMoved = true;
    }
    if (code < min_) {
        min_ = code;
        u.minMoved = true;
    }
    return u;
}

void SarRunResults::countBlock(Block block) {
    // Skipped blocks count here too, so their 100 samples show up as missing: 40 blocks with 3
    // skipped leave at most 3700 of 4000.
    ++tally_.blocks;
    if (block == Block::Incomplete)
        ++tally_.blocksIncomplete;
    else if (block == Block::TooLong)
        ++tally_.blocksTooLong;
}
