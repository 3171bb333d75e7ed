#pragma once

#include "sim/Clock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

/// The receive side of a USB serial adapter between the board's UART and the
/// program: it gathers the bytes that come off the wire in pieces of at most
/// 62 (a 64-byte USB packet less its two status bytes) and passes a piece on
/// when it is full, or when the adapter's latency timer has run out, counted
/// from the piece's first byte. A byte that comes after its piece's timer ran
/// out starts the next piece.
class UsbAdapter {
public:
    static constexpr std::size_t kPieceBytes = 62;

    /// latency: the latency timer, in nanoseconds.
    explicit UsbAdapter(Nanos latency) : latency_(latency) {}

    /// A byte whose stop bit came at `at`; times never go back.
    void arrived(std::uint8_t byte, Nanos at);
    /// When the first piece held is passed on: the arrival of its last byte
    /// when full, else its timer's end. None while nothing is held.
    std::optional<Nanos> nextDue() const;
    /// The bytes of every piece passed on by `now`, in order.
    std::vector<std::uint8_t> takeDue(Nanos now);
    bool holding() const { return !pieces_.empty(); }

private:
    struct Piece {
        std::vector<std::uint8_t> bytes;
        Nanos firstAt;
        Nanos lastAt;
    };
    Nanos dueOf(const Piece& p) const;

    Nanos latency_;
    std::deque<Piece> pieces_;
};
