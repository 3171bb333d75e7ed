#pragma once

#include <cstdint>
#include <functional>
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
/// checksum(2), hexadecimal digits in either letter case. The line ":00000001FF"
/// is the end record; every other line is taken as a data record whatever its
/// type says (the type only enters the checksum). There are no extended address
/// records: addresses are 16 bits.
///
/// Blanks at the end of the file (spaces, tabs, empty lines and the DOS
/// end-of-file character 1A that some tools write) lie after the end record,
/// where neither pass looks.
namespace HexFile {

/// The one record that both passes skip.
inline constexpr std::string_view kEndRecord = ":00000001FF";

/// Whether the line is the end record: kEndRecord in either letter case,
/// followed by nothing but blanks (spaces, tabs, 1A).
bool isEndRecord(std::string_view line);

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
std::optional<HexFault> CheckHexFile(std::string_view text, std::int16_t sizeLimit);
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
HexDownload downloadRecords(std::string_view text);
HexDownload downloadRecords(const std::vector<std::string>& lines);

/// The download pass without holding the file's records: lineCount as above,
/// then handle called for each handled line in file order.
int downloadLineCount(std::string_view text);
void forEachDownloadLine(std::string_view text,
                         const std::function<void(const std::optional<HexRecord>&)>& handle);

/// The byte of the two characters at 0-based position pos, read leniently: a
/// character that is no hexadecimal digit (or the end of the line) ends the
/// number, so "1G" reads 0x01, "G1" and a pair past the end read 0.
std::uint8_t hexByteAt(std::string_view line, std::size_t pos);

} // namespace HexFile
