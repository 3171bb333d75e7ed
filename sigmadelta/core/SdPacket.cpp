#include "sigmadelta/core/SdPacket.h"

#include "base/core/NumberText.h"
#include "sigmadelta/core/SdModels.h"

namespace {

// Up to two characters as a hexadecimal number, ending at the first
// character that is no hex digit (a blank ends it too).
std::int32_t hexPair(std::string_view text) {
    std::int32_t value = 0;
    for (std::size_t i = 0; i < text.size() && i < 2; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

std::optional<SdPacketBytes> SdPacket::feed(std::string_view input) {
    refused_ = false;
    buffer_.append(input);
    if (!buffer_.empty() && buffer_.front() == kStart) {
        // The port is read as soon as 11 characters wait, but a packet has 13:
        // decoding then would take the last byte (the auxiliary converter's
        // low byte on the F-family) as 0. Keep a packet start until the
        // packet is whole.
        if (buffer_.size() < kPacketLength)
            return std::nullopt;
        const bool whole = hasHexDigits(buffer_);
        const SdPacketBytes bytes = decodePacketBytes(buffer_);
        buffer_.clear();
        refused_ = !whole;
        if (!whole)
            return std::nullopt;
        return bytes;
    }
    const std::size_t start = buffer_.find(kStart);
    if (start == std::string::npos)
        buffer_.clear();
    else
        buffer_.erase(0, start);
    return std::nullopt;
}

bool hasHexDigits(std::string_view packet) {
    if (packet.size() < SdPacket::kPacketLength)
        return false;
    for (std::size_t i = 1; i < SdPacket::kPacketLength; ++i)
        if (hexDigitValue(packet[i]) < 0)
            return false;
    return true;
}

SdPacketBytes decodePacketBytes(std::string_view packet) {
    SdPacketBytes bytes{};
    for (std::size_t k = 1; k <= 6; ++k) {
        // Characters 2k and 2k + 1 counting from 1 sit at 2k - 1 and 2k.
        const std::size_t at = 2 * k - 1;
        bytes[k] = at < packet.size() ? hexPair(packet.substr(at, 2)) : 0;
    }
    return bytes;
}

std::int32_t primarySample(std::string_view modelName, const SdPacketBytes& b) {
    if (sdModel(modelName).widths.primaryCodeBits == 16)
        return b[1] * 256 + b[2];
    return primarySample24(b);
}

std::int32_t primarySample24(const SdPacketBytes& b) {
    return b[1] * 65536 + b[2] * 256 + b[3];
}

std::int32_t auxSample(std::string_view modelName, const SdPacketBytes& b) {
    if (sdModel(modelName).widths.auxBits == 24)
        return b[4] * 65536 + b[5] * 256 + b[6];
    return b[1] * 256 + b[3];
}
