#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Data packets of the sigma-delta firmware: one per conversion, a carriage
// return followed by twelve hexadecimal characters, two per byte, forming the
// six values b1 to b6. There is no checksum. What the bytes mean depends on
// the model.

/// The six byte values at indices 1 to 6, as the program-wide PacketBytes
/// holds them; index 0 is unused and stays 0.
using SdPacketBytes = std::array<std::int32_t, 7>;

/// The receive buffer of one packet wait. The wait reads the port each time
/// at least kReadThreshold characters are waiting and feeds the whole text it
/// read; a fresh SdPacket starts every wait.
class SdPacket {
public:
    static constexpr std::size_t kReadThreshold = 11;
    /// The carriage return and twelve hexadecimal characters.
    static constexpr std::size_t kPacketLength = 13;
    static constexpr char kStart = '\r';

    /// Appends one read to the buffer. When the buffer then starts with a
    /// carriage return and holds a whole packet, the buffer is emptied
    /// (characters after the packet that the same read brought in are
    /// dropped) and, when its twelve digit positions all hold hex digits, the
    /// six byte values decoded from them are returned. A whole packet with
    /// anything else there (NULs or FFs of a line that dropped out, a
    /// carriage return of a packet cut short, letters beyond F) carries no
    /// code: nothing is returned and refused() tells so. A packet start
    /// without all its characters stays until a later read completes it.
    /// Otherwise the characters before the first carriage return are dropped,
    /// so that the next read finds the packet start at the front; a buffer
    /// without any carriage return is dropped whole.
    std::optional<SdPacketBytes> feed(std::string_view input);

    const std::string& buffer() const { return buffer_; }
    /// A packet has begun and waits for the rest of its characters.
    bool waitsForRest() const { return !buffer_.empty() && buffer_.front() == kStart; }
    /// The last feed found a whole packet and refused it for its digits.
    bool refused() const { return refused_; }

private:
    std::string buffer_;
    bool refused_ = false;
};

/// Whether the twelve characters after the carriage return of a whole packet
/// are all hexadecimal digits (either letter case).
bool hasHexDigits(std::string_view packet);

/// The byte values of a text that starts with the carriage return: byte k is
/// read from the characters 2k and 2k + 1 (counting from 1) as hexadecimal,
/// stopping at the first character that is no hex digit; a lone digit gives
/// its value, none gives 0. Nothing is checked beyond that.
SdPacketBytes decodePacketBytes(std::string_view packet);

/// The primary sample at the model's code width (SdModels): b1 * 256 + b2 on
/// RKT70D1 and RKT70E2 (16-bit codes), b1 * 65536 + b2 * 256 + b3 on every
/// other model.
std::int32_t primarySample(std::string_view modelName, const SdPacketBytes& b);

/// The full three-byte value b1 * 65536 + b2 * 256 + b3, whatever the model.
std::int32_t primarySample24(const SdPacketBytes& b);

/// The auxiliary sample at the model's width W (SdModels): b4 * 65536 + b5 *
/// 256 + b6 on RKT70F1 (a 24-bit auxiliary converter), b1 * 256 + b3 on
/// every other model.
std::int32_t auxSample(std::string_view modelName, const SdPacketBytes& b);
