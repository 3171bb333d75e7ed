/*
 * Turns the counts of one finished run into the sentence it ends with. Silence outranks the
 * counts, the combined case outranks the single ones, and a run with none of them gives an empty
 * text.
 */
#include "sigmadelta/core/SdRunTally.h"

std::string sdRunEndText(const SdRunTally& t) {
    const std::string passes = std::to_string(t.passes);
    // Returning here keeps a silent run from also listing its timed-out or refused packets.
    if (t.silent)
        return "The board sent nothing for " + std::to_string(kSilentPassesToStop) +
               " s. The acquisition stopped after " + std::to_string(t.received) + " of " +
               std::to_string(t.asked) + " samples.";
    const std::string late = " did not come within 1 s";
    const std::string garbled = " held characters that are no hex digits";
    // Has to stand before the two single tests, since either would name only one cause. With 10
    // passes, 3 late and 2 garbled, the text starts "3 of 10 packets".
    if (t.timedOut > 0 && t.refused > 0)
        return std::to_string(t.timedOut) + " of " + passes + " packets" + late + " and " +
               std::to_string(t.refused) + garbled + "; they were skipped.";
    if (t.timedOut > 0)
        return std::to_string(t.timedOut) + " of " + passes + " packets" + late +
               " and were skipped.";
    if (t.refused > 0)
        return std::to_string(t.refused) + " of " + passes + " packets" + garbled +
               " and were skipped.";
    return {};
}
