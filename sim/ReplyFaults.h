#pragma once

#include "sim/Clock.h"
#include "sim/Options.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

/// The line faults that change what the board says, whatever mode it runs: a
/// reply garbled, garbage inside a reply, a reply held back, and the endless
/// babble of a board that never stops sending. The random bytes come from a
/// generator of their own, seeded from --seed, so a run repeats and the
/// signal's noise is the same with and without these faults.
class ReplyFaults {
public:
    explicit ReplyFaults(const Options& options);

    struct Reply {
        std::vector<std::uint8_t> bytes;
        bool burst = false;
        Nanos delay = 0; // beyond the time the reply would have left
        // Handed to the line in pieces of this many bytes, pieceGap apart, each
        // reaching the other end whole (0: in one go).
        std::size_t pieceSize = 0;
        Nanos pieceGap = 0;
        // The line falls quiet for `pause` once the first pauseAt bytes are out
        // (0: no pause), then the rest leaves at the line's pace.
        std::size_t pauseAt = 0;
        Nanos pause = 0;
    };
    /// Counts one reply and applies the faults named for it: garbled (each
    /// byte replaced by a random one that differs from it, so a garbled
    /// acknowledge is never 06), random bytes put into its middle (before a
    /// one-byte reply; the reply then goes out in one piece, so the other end
    /// cannot catch the right count on its way past), held back, trickled one
    /// byte at a time or split into the 62-byte pieces of a USB serial adapter,
    /// or paused once part of it is out.
    Reply shape(std::vector<std::uint8_t> bytes, bool burst);

    /// Whether the board babbles by now: enough replies have gone out.
    bool babbling() const;
    /// The next random bytes of the babble; also the garbage put into a reply.
    /// None of them is 06, so noise is never taken for an acknowledge.
    std::vector<std::uint8_t> babble(std::size_t count);

private:
    std::uint8_t randomByte();
    static const ReplyRule* ruleFor(const std::vector<ReplyRule>& rules, long reply);

    const Options& options_;
    std::mt19937 generator_;
    long replies_ = 0;
};
