#pragma once

#include "link/core/BootPackets.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The two passes over an Intel HEX firmware file: the check before the download
/// and the reading side of the download. Both work on the file's lines (see
/// HexLines) and read them the same way, so what the check passed is what is
/// sent. The passes take the file's text as read once, or its lines.
///
/// A record line: ':' count(2) address-high(2) address-low(2) type(2) data(2 x count)
/// checksum(2), hexadecimal digits in either letter case and nothing else. The
/// line ":00000001FF" is the end record. The record types, as the tools that
/// write 8051 images use them (i8hex, i16hex, i32hex):
///
/// | type | record | what the download does with it |
/// |---|---|---|
/// | 00 | data | writes its bytes at base + address |
/// | 01 | end | nothing; only ":00000001FF" itself |
/// | 02 | extended segment address (2 bytes) | base := value x 16 |
/// | 03 | start segment address (4 bytes) | nothing: it is no code |
/// | 04 | extended linear address (2 bytes) | base := value x 65536 |
/// | 05 | start linear address (4 bytes) | nothing: it is no code |
///
/// The base is 0 at the start of the file. Any other type refuses the file.
///
/// Blanks at the end of the file (spaces, tabs, empty lines and the DOS
/// end-of-file character 1A that some tools write) lie after the end record,
/// where neither pass looks.
namespace HexFile {

/// The end record.
inline constexpr std::string_view kEndRecord = ":00000001FF";

/// Whether the line is the end record: kEndRecord in either letter case,
/// followed by nothing but blanks (spaces, tabs, 1A).
bool isEndRecord(std::string_view line);

/// Why a file was refused: the message box's text and title, and on a line of
/// its own what is wrong and on which line of the file.
struct HexFault {
    std::string text;
    std::string title;
    std::string cause;
    bool operator==(const HexFault&) const = default;
};

/// What the check found: the first fault, or the code the file puts into
/// memory.
struct HexCheck {
    std::optional<HexFault> fault;
    /// The code memory as the file leaves it after an erase: sizeLimit bytes
    /// from address 0, FF where the file has no byte. Empty when refused.
    std::vector<std::uint8_t> code;
};

/// Checks a firmware file against the code space of sizeLimit bytes: every
/// byte it writes must lie at an address below sizeLimit, and none may be
/// written twice (flash takes one write of a byte after the erase). Stops at
/// the first fault: "Invalid Hex File" / "Warning" for a line that is no
/// record, has a bad checksum, a type the download does not know or a byte
/// written before; "Hex File too big" / "Warning Hex File" for code beyond the
/// code space, whose cause names the limit and the highest address the whole
/// file uses. The last line that is not blank must be the end record.
HexCheck checkHexFile(std::string_view text, std::int16_t sizeLimit);
HexCheck checkHexFile(const std::vector<std::string>& lines, std::int16_t sizeLimit);

/// The fault alone (std::nullopt when the file may be downloaded).
std::optional<HexFault> CheckHexFile(std::string_view text, std::int16_t sizeLimit);
std::optional<HexFault> CheckHexFile(const std::vector<std::string>& lines, std::int16_t sizeLimit);

/// One write packet's address and data.
struct HexRecord {
    std::uint16_t address = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const HexRecord&) const = default;
};

/// The writes of one line: none for the end record, an address record or a
/// start address record; one for a data record of up to
/// BootPackets::kMaxWriteBytes (251) bytes, and for a longer one (up to 255)
/// consecutive writes of at most that many bytes at their addresses.
using HexWrites = std::vector<HexRecord>;

/// What the download pass reads from a file.
struct HexDownload {
    /// Lines of the file, the end record and the last line included, blank lines
    /// after the last record not counted. The progress bar runs from 0 to
    /// lineCount - 1, one step per handled line.
    int lineCount = 0;
    /// The handled lines in file order: every line but the last, which is never
    /// handled (in a checked file it is the end record). std::nullopt for a
    /// line that cannot be sent (one that the check refuses: no record, an
    /// unknown type, code beyond 16-bit addresses).
    std::vector<std::optional<HexWrites>> lines;
};

/// Reads the writes for the download, with the base of the address records.
/// The checksums are not looked at here (the write packet has a checksum of
/// its own). Meant for a file that the check passed.
HexDownload downloadRecords(std::string_view text);
HexDownload downloadRecords(const std::vector<std::string>& lines);

} // namespace HexFile
