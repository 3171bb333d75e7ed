#pragma once

#include <string>

/// What became of the packet waits of one sigma-delta run, for the message the
/// run ends with.
struct SdRunTally {
    /// Samples the run was asked for (the sample count, at most kSdMaxSamples).
    long long asked = 0;
    /// Loop passes made: one packet wait each.
    long long passes = 0;
    /// Passes whose packet came whole and readable.
    long long received = 0;
    /// Passes whose wait of a second ran out.
    long long timedOut = 0;
    /// Passes whose packet came whole with other characters than hex digits.
    long long refused = 0;
    /// The run ended because the board had sent nothing for 2 s.
    bool silent = false;
    /// Passes whose packet the line turned into characters that make no packet:
    /// twelve of them in a row (a garbled packet, or one whose carriage return was
    /// lost) take the place of one.
    long long junk = 0;
    /// The run ended because 2 s passed without a packet although characters came
    /// (a board at another speed, babble without carriage returns).
    bool noPacket = false;
    bool operator==(const SdRunTally&) const = default;
};

/// The time without a packet that ends a run: the board's slowest filter word
/// gives a packet every 190 ms, so 2 s without one is a board that has gone
/// quiet, lost its power or talks at another speed.
inline constexpr int kNoPacketMs = 2000;

/// The message a run ends with, or an empty text when every pass brought its
/// packet. It says why the run stopped early, how many of how many came and why
/// the others did not, one line each:
/// - silent: "The board sent nothing for 2 s. The acquisition stopped after R
///   of N samples." (N the samples asked for); for characters without a
///   packet "The board sent no packet for 2 s. ...";
/// - otherwise "Only R of P samples came and were analysed: T of P packets did
///   not come within 1 s and were skipped; F of P packets held characters that
///   are no hex digits and were skipped; J of P packets were lost in characters
///   that make no packet." ("None of the P samples came: ..." when R is 0; P
///   the passes made, fewer than N when Stop ended the run);
/// - when no packet came at all, a last line naming the other clock divider,
///   since a board left at it by an earlier session sends nothing readable at
///   this speed (`baud`, the run's line speed).
std::string sdRunEndText(const SdRunTally& tally, int baud);
