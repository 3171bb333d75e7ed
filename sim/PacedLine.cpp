#include "sim/PacedLine.h"

#include <algorithm>

Nanos PacedLine::byteTime(long baud) {
    // Start bit, eight data bits, stop bit.
    return 10 * kNanosPerSecond / std::max(baud, 1L);
}

void PacedLine::bytesRead(const std::uint8_t* data, size_t count, Nanos now, long baud) {
    const Nanos step = byteTime(baud);
    for (size_t i = 0; i < count; ++i) {
        rxLineFree_ = std::max(now, rxLineFree_) + step;
        incoming_.push_back({data[i], rxLineFree_});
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

void PacedLine::queue(const std::vector<std::uint8_t>& data, Nanos now, long baud) {
    if (data.empty())
        return;
    if (outgoing_.empty())
        txNextDue_ = std::max(now, txLineFree_) + byteTime(baud);
    outgoing_.insert(outgoing_.end(), data.begin(), data.end());
}

std::optional<Nanos> PacedLine::nextDue() const {
    if (outgoing_.empty())
        return std::nullopt;
    return txNextDue_;
}

std::vector<std::uint8_t> PacedLine::takeDue(Nanos now, long baud) {
    std::vector<std::uint8_t> due;
    const Nanos step = byteTime(baud);
    while (!outgoing_.empty() && txNextDue_ <= now) {
        due.push_back(outgoing_.front());
        outgoing_.pop_front();
        txLineFree_ = txNextDue_;
        txNextDue_ += step;
    }
    return due;
}
