/*
 * Models serial line timing with two queues and no clock of its own: the caller passes in the time
 * and the baud rate. Incoming bytes are stamped when read and held until popArrived finds their
 * time has come; outgoing segments wait until takeDue releases them. nextArrival and nextDue tell
 * the caller when either is worth asking again. The pacing switch is shared by all lines in the
 * process.
 */
#include "sim/PacedLine.h"

#include <algorithm>

namespace {
bool pacing = true;
} // namespace

void PacedLine::setPaced(bool paced) {
    pacing = paced;
}

bool PacedLine::paced() {
    return pacing;
}

Nanos PacedLine::byteTime(long baud) {
    // Start bit, eight data bits, stop bit.
    return pacing ? 10 * kNanosPerSecond / std::max(baud, 1L) : 0;
}

void PacedLine::bytesRead(const std::uint8_t* data, size_t count, Nanos now, long baud) {
    const Nanos step = byteTime(baud);
    for (size_t i = 0; i < count; ++i) {
        // A byte starts once the one before it has ended, even across calls: three bytes read at 0
        // with 9600 baud arrive at about 1.04, 2.08 and 3.13 ms.
        rxLineFree_ = std::max(now, rxLineFree_) + step;
        incoming_.push_back({data[i], rxLineFree_, baud});
    }
}

std::optional<Nanos> PacedLine::nextArrival() const {
    if (incoming_.empty())
        return std::nullopt;
    return incoming_.front().at;
}

std::optional<PacedLine::Byte> PacedLine::popArrived(Nanos now) {
    if (incoming_.empty() || incoming_.front().at > now)
        return std::nullopt;
    const Byte b = incoming_.front();
    incoming_.pop_front();
    return b;
}

void PacedLine::queue(const std::vector<std::uint8_t>& data, Nanos now, long baud, bool burst) {
    // nextDue and takeDue count on every queued segment holding at least one unsent byte.
    if (data.empty())
        return;
    // With bytes still queued the due time is already running and must not be reset.
    if (outgoing_.empty())
        txNextDue_ = std::max(now, txLineFree_) + byteTime(baud);
    outgoing_.push_back({data, 0, burst});
}

std::optional<Nanos> PacedLine::nextDue() const {
    if (outgoing_.empty())
        return std::nullopt;
    const Segment& s = outgoing_.front();
    if (!s.burst)
        return txNextDue_;
    // Byte times are counted at the baud rate of the moment; a change of speed
    // before the burst goes out is picked up by takeDue.
    return txNextDue_ + Nanos(s.bytes.size() - s.sent - 1) * burstStep_;
}

std::vector<std::uint8_t> PacedLine::takeDue(Nanos now, long baud, std::vector<Nanos>* arrivals) {
    std::vector<std::uint8_t> due;
    const Nanos step = byteTime(baud);
    // Kept for nextDue, which is not told the baud rate.
    burstStep_ = step;
    while (!outgoing_.empty()) {
        Segment& s = outgoing_.front();
        const size_t left = s.bytes.size() - s.sent;
        const size_t take = s.burst ? left : 1;
        // A burst waits for its last byte: three bytes are due two steps after txNextDue_.
        const Nanos lastDue = txNextDue_ + Nanos(take - 1) * step;
        if (lastDue > now)
            break;
        due.insert(due.end(), s.bytes.begin() + long(s.sent),
                   s.bytes.begin() + long(s.sent + take));
        if (arrivals)
            arrivals->insert(arrivals->end(), take, lastDue);
        s.sent += take;
        // Counting on from the due time, not from now, lets a late call catch up without
        // stretching the line's pace.
        txLineFree_ = lastDue;
        txNextDue_ = lastDue + step;
        if (s.sent == s.bytes.size())
            outgoing_.pop_front();
    }
    return due;
}
