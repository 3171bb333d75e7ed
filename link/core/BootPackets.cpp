#include "link/core/BootPackets.h"

#include "link/core/SimulatorMarks.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace BootPackets {

namespace {

constexpr std::uint8_t kStart1 = 0x07;
constexpr std::uint8_t kStart2 = 0x0E;
constexpr std::uint8_t kEraseCommand = 'C';
constexpr std::uint8_t kRunCommand = 'U';
constexpr std::uint8_t kWriteCommand = 'W';
constexpr std::uint8_t kAcknowledge = 0x06;
constexpr std::size_t kMaxPacketData = 254;

// Characters of a text from a 1-based position, cut at its end.
std::string mid(std::string_view text, std::size_t from, std::size_t length) {
    // from must be at least 1, since 0 would wrap in from - 1 and make substr throw; a start past
    // the end gives an empty text.
    if (from > text.size())
        return {};
    return std::string(text.substr(from - 1, length));
}

} // namespace

std::vector<std::uint8_t> identifyMessage() {
    return {0x21, 0x5A, 0x00, 0xA6};
}

std::vector<std::uint8_t> packet(std::uint8_t command, const std::vector<std::uint8_t>& data) {
    if (data.size() > kMaxPacketData)
        throw std::length_error("bootloader packet of more than 254 data bytes");
    // The count includes the command byte, so 254 data bytes give 255, the largest value one byte
    // holds.
    const auto n = static_cast<std::uint8_t>(data.size() + 1);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(data.size() + 5);
    bytes.push_back(kStart1);
    bytes.push_back(kStart2);
    bytes.push_back(n);
    bytes.push_back(command);
    unsigned sum = n + command;
    for (std::uint8_t b : data) {
        bytes.push_back(b);
        sum += b;
    }
    // For erase the sum is 01 + 43 = 44 hex, so the checksum is BC and the packet is 07 0E 01 43
    // BC. The outer modulo turns 256 into 0 when the sum is already a multiple of 256.
    bytes.push_back(static_cast<std::uint8_t>((256 - sum % 256) % 256));
    return bytes;
}

std::vector<std::uint8_t> erasePacket() {
    return packet(kEraseCommand, {});
}

std::vector<std::uint8_t> runPacket() {
    return packet(kRunCommand, {0x00, 0x00, 0x00});
}

std::vector<std::uint8_t> writePacket(std::uint16_t address,
                                      const std::vector<std::uint8_t>& data) {
    if (data.size() > kMaxWriteBytes)
        throw std::length_error("write packet of more than " + std::to_string(kMaxWriteBytes) +
                                " data bytes");
    // The address field is three bytes; code addresses are 16 bits, so the first is 0.
    std::vector<std::uint8_t> payload;
    payload.reserve(data.size() + 3);
    payload.push_back(0x00);
    payload.push_back(static_cast<std::uint8_t>(address >> 8));
    payload.push_back(static_cast<std::uint8_t>(address & 0xFF));
    payload.insert(payload.end(), data.begin(), data.end());
    return packet(kWriteCommand, payload);
}

bool isAcknowledge(std::uint8_t reply) {
    return reply == kAcknowledge;
}

bool isIdentification(std::string_view reply) {
    std::size_t end = reply.size();
    while (end > 0 && (reply[end - 1] == '\r' || reply[end - 1] == '\n'))
        --end;
    if (end < kDeviceIdLength)
        return false;
    return std::all_of(reply.begin(), reply.begin() + long(end), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte <= 0x7E;
    });
}

IdentifyReply parseIdentifyReply(std::string_view reply) {
    IdentifyReply parsed;
    parsed.deviceId = mid(reply, 1, kDeviceIdLength);
    parsed.modelCode = mid(parsed.deviceId, 6, 2);
    parsed.version = mid(parsed.deviceId, 12, 1) + "." + mid(parsed.deviceId, 13, 1);
    parsed.catalogueName = "RKT70" + parsed.modelCode;
    parsed.simulator = SimulatorMarks::isSimulatorReply(reply);
    return parsed;
}

} // namespace BootPackets
