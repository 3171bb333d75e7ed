#include "sim/Simulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <poll.h>

namespace {

// Outgoing bytes are written at most once a millisecond, a few bytes at a
// time at 57600 baud, rather than waking for every byte.
constexpr Nanos kChunkInterval = kNanosPerMs;

// Closing the master throws away what the program has not read yet. Before a
// planned hang-up the loop lets the program read its last block: at least
// 20 ms (the terminal hands written bytes on to the reading side a little
// later, so an empty queue right after a write proves nothing), then until
// the queue is empty, checking every 2 ms, for at most 300 ms.
constexpr Nanos kDrainCheck = 2 * kNanosPerMs;
constexpr Nanos kDrainMinimum = 20 * kNanosPerMs;
constexpr Nanos kDrainLimit = 300 * kNanosPerMs;

// A babbling board's bytes are queued a few at a time, so that a reply it
// gives meanwhile goes out between them within a few byte times.
constexpr std::size_t kBabbleChunk = 4;

std::string hexByte(std::uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

} // namespace

Simulator::Simulator(const Options& options, Pty& pty, EventLog& log)
    : options_(options), pty_(pty), log_(log), board_(options), faults_(options) {
    if (options_.usbLatencyMs)
        adapter_.emplace(*options_.usbLatencyMs * kNanosPerMs);
}

int Simulator::run(const volatile std::sig_atomic_t& stop, const sigset_t& waitMask) {
    if (options_.hangupAfter && *options_.hangupAfter == 0)
        hangUp(monotonicNow());

    while (!hungUp_ && !stop) {
        const Nanos now = monotonicNow();
        deliverArrived(now);
        if (hungUp_)
            break;
        wakeBoard(now);
        releaseHeld(now);
        releaseDue(now);
        keepBabbling(now);
        std::optional<Nanos> wake = line_.nextArrival();
        if (!held_.empty())
            wake = wake ? std::min(*wake, held_.front().at) : held_.front().at;
        if (const auto boardWake = board_.nextWake(); boardWake && !hangUpPending_)
            wake = wake ? std::min(*wake, *boardWake) : *boardWake;
        if (hangUpPending_ && !line_.sending() && held_.empty() &&
            !(adapter_ && adapter_->holding())) {
            if (allSentAt_ == 0)
                allSentAt_ = now;
            const Nanos waited = now - allSentAt_;
            if ((waited >= kDrainMinimum && pty_.unread() == 0) || waited >= kDrainLimit) {
                hangUp(now);
                break;
            }
            wake = wake ? std::min(*wake, now + kDrainCheck) : now + kDrainCheck;
        }
        if (const auto due = line_.nextDue()) {
            const Nanos txWake = std::max(*due, lastChunkAt_ + kChunkInterval);
            wake = wake ? std::min(*wake, txWake) : txWake;
        }
        if (const auto piece = adapter_ ? adapter_->nextDue() : std::nullopt)
            wake = wake ? std::min(*wake, *piece) : *piece;
        timespec timeout{};
        if (wake) {
            const Nanos wait = std::max<Nanos>(*wake - now, 0);
            timeout.tv_sec = wait / kNanosPerSecond;
            timeout.tv_nsec = wait % kNanosPerSecond;
        }
        pollfd pfd{pty_.masterFd(), POLLIN, 0};
        const int ready = ppoll(&pfd, 1, wake ? &timeout : nullptr, &waitMask);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "moth-board: poll: %s\n", std::strerror(errno));
            return 1;
        }
        if (ready > 0 && (pfd.revents & POLLIN))
            readIncoming();
        else if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR))) {
            // The held slave descriptor should make this impossible; stop rather
            // than spin on a broken terminal.
            std::fprintf(stderr, "moth-board: the terminal hung up\n");
            return 1;
        }
    }
    if (!hungUp_)
        pty_.close();
    return 0;
}

void Simulator::readIncoming() {
    std::uint8_t buffer[4096];
    const long baud = pty_.baud();
    while (const size_t n = pty_.read(buffer, sizeof buffer))
        line_.bytesRead(buffer, n, monotonicNow(), baud);
}

void Simulator::deliverArrived(Nanos now) {
    while (const auto b = line_.popArrived(now)) {
        log_.received(&b->value, 1);
        ++received_;
        if (options_.hangupAfter && received_ >= *options_.hangupAfter) {
            hangUp(b->at);
            return;
        }
        // The board is about to go away: what arrives now is never answered.
        // A byte lost on the line never reaches the board.
        if (hangUpPending_ || options_.dropReceived.count(received_))
            continue;
        // Conversions that ended before this byte came act first.
        wakeBoard(b->at);
        ioTime_ = b->at;
        // The chip's UART clocks the byte in at its own speed: a byte sent at
        // another one, or one whose speed changed while it was on the wire
        // (read as it began, and now that its stop bit has come), is garbage
        // or a framing error to it, never this byte.
        const long lineBaud = pty_.baud();
        const long chipBaud = board_.uartBaud();
        if (chipBaud != 0 && (b->baud != chipBaud || lineBaud != chipBaud)) {
            std::string what = "garbled " + hexByte(b->value);
            if (b->baud != lineBaud)
                what += " began at " + std::to_string(b->baud);
            log_.event(b->at, lineBaud, what);
            continue;
        }
        rxBaud_ = lineBaud;
        board_.receive(b->value, b->at, *this);
        rxBaud_ = 0;
    }
}

void Simulator::wakeBoard(Nanos until) {
    if (hangUpPending_)
        return;
    while (const auto at = board_.nextWake()) {
        if (*at > until)
            break;
        ioTime_ = *at;
        board_.wake(*at, *this);
    }
}

void Simulator::releaseDue(Nanos now) {
    std::vector<std::uint8_t> due;
    std::vector<Nanos> arrivals;
    if (line_.sending())
        due = line_.takeDue(now, pty_.baud(), adapter_ ? &arrivals : nullptr);
    if (!due.empty()) {
        if (options_.hangupAfterSent) {
            // The last byte allowed goes out; nothing after it ever does, and the
            // line goes once the program has read what it got.
            const auto left = std::size_t(*options_.hangupAfterSent - sentTotal_);
            if (due.size() >= left) {
                due.resize(left);
                line_.dropOutgoing();
                held_.clear();
                hangUpPending_ = true;
            }
        }
        sentTotal_ += long(due.size());
        lastChunkAt_ = now;
    }
    if (adapter_) {
        // Off the wire into the adapter, at each byte's own arrival; what the
        // adapter has passed on by now goes to the program.
        for (std::size_t i = 0; i < due.size(); ++i)
            adapter_->arrived(due[i], arrivals[i]);
        due = adapter_->takeDue(now);
    }
    if (due.empty())
        return;
    // What the terminal cannot take (nobody has read for a long while) is
    // lost, as it would be on a wire with no listener.
    const size_t written = pty_.write(due.data(), due.size());
    log_.sent(due.data(), written);
}

void Simulator::send(const std::vector<std::uint8_t>& bytes) {
    hand(bytes, false);
}

void Simulator::sendBurst(const std::vector<std::uint8_t>& bytes) {
    hand(bytes, true);
}

void Simulator::hand(const std::vector<std::uint8_t>& bytes, bool burst) {
    ReplyFaults::Reply reply = faults_.shape(bytes, burst);
    if (reply.delay == 0 && reply.pieceSize == 0 && held_.empty()) {
        line_.queue(reply.bytes, ioTime_, pty_.baud(), reply.burst);
        return;
    }
    Nanos at = ioTime_ + reply.delay;
    if (!held_.empty())
        at = std::max(at, held_.back().at);
    if (reply.pieceSize == 0) {
        held_.push_back({at, std::move(reply.bytes), reply.burst});
        return;
    }
    // Each piece reaches the other end whole, pieceGap after the one before.
    for (std::size_t from = 0; from < reply.bytes.size(); from += reply.pieceSize) {
        const auto first = reply.bytes.begin() + long(from);
        const auto last =
            reply.bytes.begin() + long(std::min(from + reply.pieceSize, reply.bytes.size()));
        held_.push_back({at, std::vector<std::uint8_t>(first, last), true});
        at += reply.pieceGap;
    }
}

void Simulator::releaseHeld(Nanos now) {
    while (!held_.empty() && held_.front().at <= now) {
        Held& h = held_.front();
        line_.queue(h.bytes, h.at, pty_.baud(), h.burst);
        held_.pop_front();
    }
}

void Simulator::keepBabbling(Nanos now) {
    if (!faults_.babbling() || hangUpPending_ || line_.sending())
        return;
    line_.queue(faults_.babble(kBabbleChunk), now, pty_.baud());
}

void Simulator::event(const std::string& what) {
    // A command is logged with the speed its bytes came at.
    log_.event(ioTime_, rxBaud_ != 0 ? rxBaud_ : pty_.baud(), what);
}

void Simulator::hangUpWhenSent() {
    hangUpPending_ = true;
}

long Simulator::baud() const {
    return pty_.baud();
}

void Simulator::hangUp(Nanos now) {
    log_.event(now, pty_.baud(), "hangup");
    pty_.close();
    hungUp_ = true;
}
