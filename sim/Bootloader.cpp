/*
 * Plays the chip's download protocol, one byte at a time, against an in-memory copy of the flash.
 * receive() applies the pause limit, then take() moves the state machine on; a complete identify
 * message goes to identify(), a complete packet body to packet(), which checks the sum, carries
 * the command out and answers. Only an accepted run command yields a firmware kind for the caller
 * to start. A command's events are logged before its answer is queued.
 */
#include "sim/Bootloader.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

constexpr std::uint8_t kIdentify[] = {0x21, 0x5A, 0x00, 0xA6};
constexpr std::uint8_t kStart1 = 0x07;
constexpr std::uint8_t kStart2 = 0x0E;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kRefuse = 0x07;
constexpr std::uint8_t kErase = 'C';
constexpr std::uint8_t kWrite = 'W';
constexpr std::uint8_t kRun = 'U';
constexpr Nanos kPacketGap = 100 * kNanosPerMs;
// All bits set, so the AND in program() stores the first value written unchanged.
constexpr std::uint8_t kErased = 0xFF;

} // namespace

// Keeps a reference to the options instead of a copy, so they must outlive the bootloader.
Bootloader::Bootloader(const Options& options)
    : options_(options), image_(kImageSize, kErased), programmed_(kImageSize, false) {}

std::optional<FirmwareKind> Bootloader::receive(std::uint8_t byte, Nanos at, BoardIo& io) {
    // A pause of exactly 100 ms still passes. After a longer one the byte is judged afresh and may
    // itself begin a command.
    if (state_ != State::Idle && at - lastByteAt_ > kPacketGap)
        state_ = State::Idle;
    lastByteAt_ = at;
    return take(byte, io);
}

std::optional<FirmwareKind> Bootloader::take(std::uint8_t byte, BoardIo& io) {
    switch (state_) {
    case State::Idle:
        if (byte == kIdentify[0]) {
            identifyMatched_ = 1;
            state_ = State::Identify;
        } else if (byte == kStart1) {
            state_ = State::Start2;
        }
        return std::nullopt;

    case State::Identify:
        // The byte that breaks the match may begin a command itself: 21 5A 07 0E still opens a
        // packet. The state must be Idle before the nested call, which then goes no deeper.
        if (byte != kIdentify[identifyMatched_]) {
            state_ = State::Idle;
            return take(byte, io);
        }
        if (++identifyMatched_ == sizeof kIdentify) {
            state_ = State::Idle;
            identify(io);
        }
        return std::nullopt;

    case State::Start2:
        // A repeated 07 keeps waiting here, so 07 07 0E opens a packet too.
        if (byte == kStart2) {
            state_ = State::Length;
        } else if (byte != kStart1) {
            state_ = State::Idle;
            return take(byte, io);
        }
        return std::nullopt;

    case State::Length:
        if (byte == 0) {
            // No command byte: nothing to carry out.
            state_ = State::Idle;
            answer(io, false);
            return std::nullopt;
        }
        length_ = byte;
        body_.clear();
        state_ = State::Body;
        return std::nullopt;

    case State::Body:
        body_.push_back(byte);
        if (body_.size() < size_t(length_) + 1)
            return std::nullopt;
        state_ = State::Idle;
        return packet(io);
    }
    return std::nullopt;
}

void Bootloader::identify(BoardIo& io) {
    io.event("identify");
    if (options_.noIdentify)
        return;
    // Characters 1-5 the family, 6-7 the model code, 12-13 the version digits;
    // 15-23 the mark no chip sends, which tells the program that this board
    // may be given the simulator's images; the rest is filler.
    std::string text = "RKT70" + options_.model + " BLV" + options_.version +
                       (options_.unmarked ? "          " : " [MOTHSIM]") + "\r\n";
    const std::vector<std::uint8_t> reply(text.begin(), text.end());
    if (!options_.identifyLength) {
        io.send(reply);
        return;
    }
    // A reply of the wrong length comes in one piece, so the program cannot
    // catch the right count on its way past.
    std::vector<std::uint8_t> wrong(size_t(*options_.identifyLength), ' ');
    std::copy_n(reply.begin(), std::min(reply.size(), wrong.size()), wrong.begin());
    io.sendBurst(wrong);
}

std::optional<FirmwareKind> Bootloader::packet(BoardIo& io) {
    unsigned sum = length_;
    for (std::uint8_t b : body_)
        sum += b;
    // For an erase N is 01, the command 43 and the checksum BC, which add up to 100 hex, 0 modulo
    // 256.
    if (sum % 256 != 0) {
        answer(io, false);
        return std::nullopt;
    }
    const std::uint8_t command = body_[0];
    const std::vector<std::uint8_t> data(body_.begin() + 1, body_.end() - 1);

    if (command == kErase && data.empty()) {
        io.event("erase");
        if (!options_.refuseErase) {
            std::fill(image_.begin(), image_.end(), kErased);
            std::fill(programmed_.begin(), programmed_.end(), false);
        }
        answer(io, !options_.refuseErase);
        return std::nullopt;
    }

    if (command == kWrite && data.size() >= 3 && data[0] == 0x00) {
        const size_t address = size_t(data[1]) << 8 | data[2];
        const size_t count = data.size() - 3;
        // 16 bytes at 1FF0 end exactly at 2000 and pass; 17 are refused, neither logged nor
        // counted. program() relies on this test, having none of its own.
        if (address + count > kImageSize) {
            answer(io, false);
            return std::nullopt;
        }
        ++writePackets_;
        char text[32];
        std::snprintf(text, sizeof text, "write %04zX %zu", address, count);
        io.event(text);
        // The count starts at 1 and runs on across erases. A write refused here is in the event
        // log but leaves the memory alone.
        const bool refused = options_.refuseRecord && *options_.refuseRecord == writePackets_;
        if (!refused)
            program(address, data.data() + 3, count, io);
        answer(io, !refused);
        return std::nullopt;
    }

    if (command == kRun && data == std::vector<std::uint8_t>{0x00, 0x00, 0x00}) {
        io.event("run");
        // Before the answer, so that the file is whole once the program has it.
        dumpCode(io);
        answer(io, !options_.refuseRun);
        if (options_.refuseRun)
            return std::nullopt;
        // Even FirmwareKind::None is a value to start; only nullopt means staying in the
        // bootloader.
        return findFirmwareKind(image_);
    }

    answer(io, false);
    return std::nullopt;
}

void Bootloader::answer(BoardIo& io, bool done) {
    io.send({done ? kAck : kRefuse});
}

void Bootloader::program(std::size_t address, const std::uint8_t* data, std::size_t count,
                         BoardIo& io) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = address + i;
        // Kept apart from the image, because a written FF looks just like an erased byte.
        if (programmed_[at]) {
            char text[40];
            std::snprintf(text, sizeof text, "programmed twice at %04zX", at);
            io.event(text);
        }
        // Programming flash clears bits; only the erase sets them again.
        image_[at] &= data[i];
        programmed_[at] = true;
    }
}

void Bootloader::dumpCode(BoardIo& io) const {
    if (options_.codeDump.empty())
        return;
    std::ofstream out(options_.codeDump, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image_.data()), std::streamsize(image_.size()));
    // Closing flushes the file, so the test below catches a failed open, write or flush alike.
    out.close();
    if (!out)
        io.event("code-dump failed");
}
