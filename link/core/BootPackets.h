#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The messages of the chip's serial bootloader (9600 baud, 8N1) and the reading
/// of its identification reply. Only bytes here; sending and waiting belong to
/// the download procedures.
///
/// Every command but identify is a packet 07 0E N command data.. checksum, where
/// N counts the command and data bytes and the checksum makes N, command, data
/// and checksum sum to 0 modulo 256 (the two start bytes are outside the sum).
namespace BootPackets {

/// The bootloader's line: 9600 baud, no parity, 8 data bits, 1 stop bit, as
/// the serial control's settings text.
inline constexpr const char* kLineSettings = "9600,N,8,1";

/// The reply to identify is exactly this many bytes.
inline constexpr int kIdentifyReplyLength = 25;
/// Characters of the identification reply kept as the device identification.
inline constexpr std::size_t kDeviceIdLength = 14;
/// Every other command is answered by one byte.
inline constexpr int kAcknowledgeReplyLength = 1;
/// How long the bootloader may take to answer any command, in milliseconds.
inline constexpr int kReplyTimeoutMs = 500;
/// Most data bytes one write packet carries (N = data + 4 fits one byte).
inline constexpr std::size_t kMaxWriteBytes = 251;

/// Reset/identify: '!' 'Z' 00 A6.
std::vector<std::uint8_t> identifyMessage();

/// A packet 07 0E N command data.. checksum with N = 1 + data size. Throws
/// std::length_error for more than 254 data bytes (N would not fit its byte).
std::vector<std::uint8_t> packet(std::uint8_t command, const std::vector<std::uint8_t>& data);

/// Erase the code memory: command 'C' without data.
std::vector<std::uint8_t> erasePacket();

/// Start the downloaded program: command 'U' with data 00 00 00.
std::vector<std::uint8_t> runPacket();

/// Write data at a 16-bit code address: command 'W', data 00, address high,
/// address low, then the bytes. Throws std::length_error for more than 251
/// bytes; the download pass splits a longer record into writes that fit.
std::vector<std::uint8_t> writePacket(std::uint16_t address, const std::vector<std::uint8_t>& data);

/// True for the bootloader's "done" byte 06; any other byte is a refusal.
bool isAcknowledge(std::uint8_t reply);

/// Whether a reply of 25 bytes is an identification: printable ASCII (20 to
/// 7E) up to its line end, a run of CR and LF bytes that lasts to the end of
/// the reply and begins after the device identification. Babble on the line,
/// or a reply that a fault of the line garbled, holds control or non-ASCII
/// bytes and is none.
bool isIdentification(std::string_view reply);

/// What the identification reply tells about the chip (characters counted from 1).
struct IdentifyReply {
    std::string deviceId;      ///< characters 1-14
    std::string modelCode;     ///< characters 6-7, e.g. "B1"
    std::string version;       ///< characters 12 and 13 as "major.minor", e.g. "3.2"
    std::string catalogueName; ///< "RKT70" followed by the model code
    /// The reply marks the board simulator (see SimulatorMarks).
    bool simulator = false;
};

/// Reads an identification reply, one character per byte. A reply shorter than
/// expected gives shorter fields (a missing character is left out), never an error.
IdentifyReply parseIdentifyReply(std::string_view reply);

} // namespace BootPackets
