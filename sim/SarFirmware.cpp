/*
 * Plays the firmware's side of a one-letter command protocol, one received byte at a time. A
 * configuration is gathered across calls to receive and then decoded into the channel and DAC
 * state, which sendBlock passes to the signal model for each record. Requested blocks go out
 * through BoardIo, altered by the faults set in the options. The block counter ties those faults
 * to particular blocks.
 */
#include "sim/SarFirmware.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::uint8_t kConfigure = 'C';
constexpr std::uint8_t kRequest = 'R';
constexpr std::uint8_t kStop = 'S';
constexpr std::uint8_t kMark = 0x0D;
// Stands in for a record mark lost on the line: neither CR nor a hex digit.
constexpr std::uint8_t kBrokenMark = 'X';

} // namespace

SarFirmware::SarFirmware(const Options& options) : options_(options), signal_(options) {}

std::optional<FirmwareKind> SarFirmware::receive(std::uint8_t byte, Nanos, BoardIo& io) {
    // While a configuration is being gathered each byte is data, so an 'R' or 'S' inside it
    // triggers nothing.
    if (configFill_ > 0) {
        config_[configFill_++] = byte;
        if (configFill_ == kConfigSize) {
            configFill_ = 0;
            configure(io);
        }
        return std::nullopt;
    }
    if (byte == kConfigure) {
        config_[0] = byte;
        configFill_ = 1;
    } else if (byte == kRequest) {
        sendBlock(io);
    } else if (byte == kStop) {
        io.event("stop");
    }
    return std::nullopt;
}

void SarFirmware::configure(BoardIo& io) {
    std::string text = "config ";
    // Two digits and the terminator.
    char hex[3];
    for (std::uint8_t b : config_) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
    }
    io.event(text);

    channel_ = config_[2];
    const std::uint8_t dacControl = config_[4];
    dacs_.dac0On = dacControl & 0x01;
    dacs_.dac1On = dacControl & 0x02;
    // High byte first: 0x08 and 0x00 give 0x0800, or 2048.
    dacs_.dac0Data = config_[5] << 8 | config_[6];
    dacs_.dac1Data = config_[7] << 8 | config_[8];
}

void SarFirmware::sendBlock(BoardIo& io) {
    // Checked before counting: with a limit of 3, blocks 1 to 3 are sent and later requests get
    // neither a reply nor an event.
    if (options_.silentAfter && blocks_ >= *options_.silentAfter)
        return;
    const long block = ++blocks_;

    std::vector<std::uint8_t> bytes;
    // 100 records of 5 characters, plus the extra mark of a long block.
    bytes.reserve(5 * kRecordsPerBlock + 1);
    char digits[5];
    for (int r = 0; r < kRecordsPerBlock; ++r) {
        // Sampled before the faults are looked up, so a record with replaced digits still uses up
        // a sample.
        const int code = signal_.sample(channel_, dacs_);
        const bool broken = options_.missingMarks.count({block, r}) > 0;
        bytes.push_back(broken ? kBrokenMark : kMark);
        auto spoilt = options_.recordDigits.find({block, r});
        // A rule for this very record wins over the one for the whole block.
        if (spoilt == options_.recordDigits.end())
            spoilt = options_.recordDigits.find({block, -1});
        if (spoilt != options_.recordDigits.end()) {
            bytes.insert(bytes.end(), spoilt->second.begin(), spoilt->second.end());
            continue;
        }
        // Code 2748 is 0x0ABC and becomes "0ABC"; the fifth place holds the terminator.
        std::snprintf(digits, sizeof digits, "%02X%02X", code >> 8, code & 0xFF);
        bytes.insert(bytes.end(), digits, digits + 4);
    }
    io.event("block " + std::to_string(block));
    if (const auto cut = options_.shortBlocks.find(block); cut != options_.shortBlocks.end())
        bytes.resize(std::size_t(cut->second));
    if (options_.longBlocks.count(block)) {
        // 501 bytes waiting at once: the last record's final digit and one
        // stray byte arrive together, so the program never sees exactly 500.
        bytes.push_back(kMark);
        // Of a full block's 501 bytes, 499 go out normally and the last 2 as the burst.
        const std::vector<std::uint8_t> tail(bytes.end() - 2, bytes.end());
        bytes.resize(bytes.size() - 2);
        io.send(bytes);
        io.sendBurst(tail);
    } else {
        io.send(bytes);
    }
    // Asked for only after the block has been handed over, so the block comes before the hang-up.
    if (options_.hangupAfterBlock && *options_.hangupAfterBlock == block)
        io.hangUpWhenSent();
}
