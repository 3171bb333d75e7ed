#include "sim/UsbAdapter.h"

Nanos UsbAdapter::dueOf(const Piece& p) const {
    return p.bytes.size() == kPieceBytes ? p.lastAt : p.firstAt + latency_;
}

void UsbAdapter::arrived(std::uint8_t byte, Nanos at) {
    // A full piece, or one whose timer ran out before this byte came, has
    // been passed on already (whether or not it has been taken yet).
    if (pieces_.empty() || pieces_.back().bytes.size() == kPieceBytes ||
        dueOf(pieces_.back()) < at) {
        pieces_.push_back({{byte}, at, at});
        return;
    }
    pieces_.back().bytes.push_back(byte);
    pieces_.back().lastAt = at;
}

std::optional<Nanos> UsbAdapter::nextDue() const {
    if (pieces_.empty())
        return std::nullopt;
    return dueOf(pieces_.front());
}

std::vector<std::uint8_t> UsbAdapter::takeDue(Nanos now) {
    std::vector<std::uint8_t> due;
    while (!pieces_.empty() && dueOf(pieces_.front()) <= now) {
        const Piece& p = pieces_.front();
        due.insert(due.end(), p.bytes.begin(), p.bytes.end());
        pieces_.pop_front();
    }
    return due;
}
