#pragma once

#include "sim/BoardMode.h"
#include "sim/Options.h"

#include <cstdint>
#include <vector>

/// The chip's serial download mode: identify, erase, write and run.
///
/// The code memory is flash: the erase sets every byte to FF, and a write can
/// only clear bits, so a byte written twice since the erase holds the AND of
/// both values ("programmed twice at AAAA" in the event log).
///
/// Identify is the fixed message 21 5A 00 A6. The other commands are packets
/// 07 0E N command data.. CS, where N counts the command and data bytes and
/// N + command + data + CS is 0 modulo 256. Good packets are answered 06, bad
/// ones 07. Bytes outside any command are ignored, and a packet whose bytes
/// stop coming for 100 ms is dropped, as a real line would never pause inside one.
class Bootloader : public BoardMode {
public:
    static constexpr size_t kImageSize = 8192;

    explicit Bootloader(const Options& options);

    std::optional<FirmwareKind> receive(std::uint8_t byte, Nanos at, BoardIo& io) override;
    /// The bootloader's UART runs at 9600 baud.
    long uartBaud() const override { return 9600; }

    const std::vector<std::uint8_t>& image() const { return image_; }

private:
    enum class State { Idle, Identify, Start2, Length, Body };

    std::optional<FirmwareKind> take(std::uint8_t byte, BoardIo& io);
    void identify(BoardIo& io);
    std::optional<FirmwareKind> packet(BoardIo& io);
    void answer(BoardIo& io, bool done);
    void program(std::size_t address, const std::uint8_t* data, std::size_t count, BoardIo& io);
    void dumpCode(BoardIo& io) const;

    const Options& options_;
    std::vector<std::uint8_t> image_;
    // Bytes written since the last erase.
    std::vector<bool> programmed_;
    State state_ = State::Idle;
    size_t identifyMatched_ = 0;
    std::uint8_t length_ = 0;
    std::vector<std::uint8_t> body_; // command, data and checksum
    Nanos lastByteAt_ = 0;
    long writePackets_ = 0;
};
