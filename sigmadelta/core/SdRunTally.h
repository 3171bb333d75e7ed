#pragma once

#include <string>

/// What became of the packet waits of one sigma-delta run, for the message the
/// run ends with.
struct SdRunTally {
    /// Samples the run was asked for (the sample count, at most 2000).
    long long asked = 0;
    /// Loop passes made: one packet wait each.
    long long passes = 0;
    /// Passes whose packet came whole and readable.
    long long received = 0;
    /// Passes whose wait of a second ran out.
    long long timedOut = 0;
    /// Passes whose packet came whole with other characters than hex digits.
    long long refused = 0;
    /// The run ended because the board had sent nothing for two passes.
    bool silent = false;
    bool operator==(const SdRunTally&) const = default;
};

/// Passes in a row without a single character from the board that end a run:
/// two waits of a second, so a board that has gone quiet costs 2 s, not one
/// second for each sample still to come.
inline constexpr int kSilentPassesToStop = 2;

/// The message a run ends with, or an empty text when every pass brought its
/// packet. It says how many of how many came and why the others did not:
/// - silent: "The board sent nothing for 2 s. The acquisition stopped after R
///   of N samples." (N the samples asked for);
/// - otherwise "T of P packets did not come within 1 s and were skipped.",
///   "F of P packets held characters that are no hex digits and were
///   skipped." or, both together, "T of P packets did not come within 1 s and
///   F held characters that are no hex digits; they were skipped." (P the
///   passes made, fewer than N when Stop ended the run).
std::string sdRunEndText(const SdRunTally& tally);
