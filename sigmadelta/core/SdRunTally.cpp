/*
 * Turns the counters of a finished run into the text shown at its end. An early end is reported by
 * itself, otherwise the shortfall is broken down by cause, and a run that brought no packet gets a
 * line about the clock divider after either. The text depends only on the tally and the line
 * speed.
 */
#include "sigmadelta/core/SdRunTally.h"

#include "run/core/RunRecord.h"

#include <vector>

namespace {

// The count picks the verb only in the skipped ending, so a cause that is not skipped brings its
// own singular or plural in what, as junk does below.
std::string ofPackets(long long n, long long passes, const char* what, bool skipped) {
    std::string text =
        std::to_string(n) + " of " + std::to_string(passes) + " packets " + what;
    if (skipped)
        text += n == 1 ? " and was skipped" : " and were skipped";
    return text;
}

} // namespace

std::string sdRunEndText(const SdRunTally& t, int baud) {
    std::vector<std::string> lines;
    if (t.silent || t.noPacket)
        lines.push_back(acquisitionStoppedText(
            std::string(t.silent ? "The board sent nothing" : "The board sent no packet") +
                " for " + std::to_string(kNoPacketMs / 1000) + " s.",
            t.received, t.asked));
    else if (t.received < t.passes) {
        // Each counter above zero adds one cause. If none is, the line is just its first sentence:
        // with 3 received of 5 passes, "Only 3 of 5 samples came and were analysed."
        std::vector<std::string> causes;
        if (t.timedOut > 0)
            causes.push_back(ofPackets(t.timedOut, t.passes, "did not come within 1 s", true));
        if (t.refused > 0)
            causes.push_back(
                ofPackets(t.refused, t.passes, "held characters that are no hex digits", true));
        if (t.junk > 0)
            causes.push_back(ofPackets(t.junk, t.passes,
                                       t.junk == 1 ? "was lost in characters that make no packet"
                                                   : "were lost in characters that make no packet",
                                       false));
        std::string text = t.received == 0
                               ? "None of the " + std::to_string(t.passes) + " samples came"
                               : "Only " + std::to_string(t.received) + " of " +
                                     std::to_string(t.passes) + " samples came and were analysed";
        for (std::size_t i = 0; i < causes.size(); ++i)
            text += (i == 0 ? ": " : "; ") + causes[i];
        lines.push_back(text + ".");
    }
    // The test on passes keeps this hint out of a run that ended before its first wait. It stands
    // apart from the branches above, so a silent run gets it as a second line.
    if (t.received == 0 && t.passes > 0) {
        // CD 3 runs the firmware's UART at 9600 baud, every other divider at 57600.
        lines.push_back(baud == 9600
                            ? "No packet came at 9600 baud: the board may run at another clock "
                              "divider (CD 0, 1 or 2, 57600 baud); choose it in the clock-divider "
                              "box."
                            : "No packet came at " + std::to_string(baud) +
                                  " baud: the board may run at the other clock divider (CD 3, "
                                  "9600 baud); choose it in the clock-divider box.");
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\n") + lines[i];
    return text;
}
