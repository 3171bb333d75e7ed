#pragma once

#include "sim/Clock.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

/// Timing of a real 8N1 line (10 bits a byte) in both directions.
///
/// Incoming: the pty hands over a whole message at once, but on a wire its
/// last byte arrives only n x 10/baud seconds after the first was sent; each
/// byte is stamped with that arrival time and given to the board only then,
/// together with the line's speed when the message was read, so that the
/// board can check the speed at both ends of the byte's time on the wire.
///
/// Outgoing: bytes queued by the board are released one byte time apart, at
/// the baud rate the line has when each chunk goes out. A burst is released
/// whole, at the time its last byte would have arrived, so the other end finds
/// all of it waiting at once.
class PacedLine {
public:
    struct Byte {
        std::uint8_t value;
        Nanos at;  // when its stop bit has arrived
        long baud; // the line's speed when it was read, as it began to arrive
    };

    /// 10 bits at the baud rate; 0 when pacing is off.
    static Nanos byteTime(long baud);
    /// Pacing for the whole process (on unless the command line turns it off).
    static void setPaced(bool paced);
    static bool paced();

    void bytesRead(const std::uint8_t* data, size_t count, Nanos now, long baud);
    /// Arrival time of the next incoming byte, if any is on its way.
    std::optional<Nanos> nextArrival() const;
    /// The next incoming byte whose arrival time has come.
    std::optional<Byte> popArrived(Nanos now);

    void queue(const std::vector<std::uint8_t>& data, Nanos now, long baud, bool burst = false);
    /// Time at which the next outgoing byte is due, if any is queued.
    std::optional<Nanos> nextDue() const;
    /// The outgoing bytes that are due by now; with `arrivals`, also when each
    /// one's stop bit arrived at the other end (a burst's bytes all at once).
    std::vector<std::uint8_t> takeDue(Nanos now, long baud, std::vector<Nanos>* arrivals = nullptr);
    bool sending() const { return !outgoing_.empty(); }
    /// Forgets every outgoing byte not yet taken.
    void dropOutgoing() { outgoing_.clear(); }

private:
    std::deque<Byte> incoming_;
    Nanos rxLineFree_ = 0;

    struct Segment {
        std::vector<std::uint8_t> bytes;
        size_t sent;
        bool burst;
    };
    std::deque<Segment> outgoing_;
    Nanos txNextDue_ = 0; // when the first unsent byte has fully arrived
    Nanos txLineFree_ = 0;
    Nanos burstStep_ = byteTime(9600); // byte time at the last release
};
