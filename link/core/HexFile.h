#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The two passes over an Intel HEX firmware file: the check before the download
/// and the reading side of the download. Both work on the file's lines (see
/// HexLines) and read it the same way, so what the check passed is what is sent.
///
/// A record line: ':' count(2) address-high(2) address-low(2) type(2) data(2 x count)
/// checksum(2). The line ":00000001FF" (exactly) is the end record; every other
/// line is taken as a data record whatever its type says (the type only enters
/// the checksum). There are no extended address records: addresses are 16 bits.
namespace HexFile {

/// The one record that both passes skip.
inline constexpr std::string_view kEndRecord = ":00000001FF";

/// The most data bytes one bootloader write packet carries: its length byte
/// counts the command, three address bytes and the data, and is one byte.
inline constexpr int kMaxRecordBytes = 251;

/// Why a file was refused, as the message box shows it.
struct HexFault {
    std::string text;
    std::string title;
    bool operator==(const HexFault&) const = default;
};

/// Checks the records of a firmware file against the code space: a record passes
/// when count + address <= sizeLimit. Returns std::nullopt when the file may be
/// downloaded, otherwise the first fault found ("Invalid Hex File" / "Warning" or
/// "Hex File too big" / "Warning Hex File"); the check stops at that fault.
std::optional<HexFault> CheckHexFile(const std::vector<std::string>& lines, std::int16_t sizeLimit);

/// One data record as the download sends it.
struct HexRecord {
    std::uint16_t address = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const HexRecord&) const = default;
};

/// What the download pass reads from a file.
struct HexDownload {
    /// Lines of the file, the end record and the last line included, blank lines
    /// after the last record not counted. The progress bar runs from 0 to
    /// lineCount - 1, one step per handled line.
    int lineCount = 0;
    /// The handled lines in file order: every line but the last, which is never
    /// handled (in a checked file it is the end record). std::nullopt marks an
    /// end record, which is skipped (no packet, but a progress step).
    std::vector<std::optional<HexRecord>> lines;
};

/// Reads the records for the download. The address is characters 4-7; the data
/// are the characters from 10 up to the last two of the line, (length - 11) / 2
/// bytes; the count field and the file's checksum are not used here (the write
/// packet has its own checksum). Meant for a file that CheckHexFile passed.
HexDownload downloadRecords(const std::vector<std::string>& lines);

/// The byte of the two characters at 0-based position pos, read leniently: a
/// character that is no hexadecimal digit (or the end of the line) ends the
/// number, so "1G" reads 0x01, "G1" and a pair past the end read 0.
std::uint8_t hexByteAt(std::string_view line, std::size_t pos);

} // namespace HexFile
