#include "link/core/HexFile.h"

#include "base/core/NumberText.h"
#include "link/core/HexLines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace HexFile {

namespace {

constexpr std::string_view kInvalidText = "Invalid Hex File";
constexpr std::string_view kInvalidTitle = "Warning";
constexpr std::string_view kTooBigText = "Hex File too big";
constexpr std::string_view kTooBigTitle = "Warning Hex File";

// ':' count address type checksum, without data.
constexpr std::size_t kBareRecordLength = 11;
constexpr std::size_t kDataPos = 9;

enum RecordType : std::uint8_t {
    kData = 0x00,
    kEnd = 0x01,
    kExtendedSegment = 0x02,
    kStartSegment = 0x03,
    kExtendedLinear = 0x04,
    kStartLinear = 0x05,
};

// Characters that may stand after the end record: blanks, and the DOS
// end-of-file mark 1A.
constexpr std::string_view kTrailing = " \t\r\x1A";
constexpr std::string_view kTrailingLines = " \t\r\x1A\n";

bool isBlank(std::string_view line) {
    return line.find_first_not_of(kTrailing) == std::string_view::npos;
}

std::string hexAddress(std::uint64_t address) {
    char text[24];
    std::snprintf(text, sizeof text, "%04llX", static_cast<unsigned long long>(address));
    return text;
}

std::string lineText(int number) {
    return "Line " + std::to_string(number);
}

// The lines both passes walk: up to and including the last one that is not
// blank. Blank lines at the end of a file (an editor's extra newlines, a DOS
// end-of-file mark) come after the end record, where neither pass looks.
class TextLines {
public:
    explicit TextLines(std::string_view text) : reader_(usedText(text)) {}
    bool next(std::string_view& line) { return reader_.next(line); }

private:
    static std::string_view usedText(std::string_view text) {
        const std::size_t last = text.find_last_not_of(kTrailingLines);
        return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
    }
    HexLines::LineReader reader_;
};

class VectorLines {
public:
    explicit VectorLines(const std::vector<std::string>& lines)
        : lines_(lines), used_(lines.size()) {
        while (used_ > 0 && isBlank(lines_[used_ - 1]))
            --used_;
    }
    bool next(std::string_view& line) {
        if (index_ >= used_)
            return false;
        line = lines_[index_++];
        return true;
    }

private:
    const std::vector<std::string>& lines_;
    std::size_t used_;
    std::size_t index_ = 0;
};

// One record line as its characters say, read strictly: every character after
// the ':' a hexadecimal digit, and the line exactly as long as its count says.
struct Record {
    std::uint8_t count = 0;
    std::uint16_t offset = 0;
    std::uint8_t type = 0;
    std::array<std::uint8_t, 255> data{};
    std::uint8_t checksum = 0;

    unsigned sum() const {
        unsigned s = count + (offset >> 8) + (offset & 0xFF) + type + checksum;
        for (int i = 0; i < count; ++i)
            s += data[std::size_t(i)];
        return s;
    }
    // The value of a two-byte address record.
    unsigned word() const { return unsigned(data[0]) << 8 | data[1]; }
};

std::uint8_t byteAt(std::string_view line, std::size_t pos) {
    return static_cast<std::uint8_t>(hexDigitValue(line[pos]) * 16 + hexDigitValue(line[pos + 1]));
}

// Reads the line into `record`; on a fault, what is wrong (without the line's
// number). The checksum is read, not tested.
std::optional<std::string> readRecord(std::string_view line, Record& record) {
    if (line.empty() || line[0] != ':')
        return std::string("does not begin with \":\"");
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (hexDigitValue(line[i]) < 0) {
            // Control and non-ASCII bytes as \xNN; a blank named as one.
            const auto byte = static_cast<unsigned char>(line[i]);
            char shown[8];
            if (byte == ' ')
                std::snprintf(shown, sizeof shown, "a blank");
            else if (byte > 0x20 && byte < 0x7F)
                std::snprintf(shown, sizeof shown, "\"%c\"", byte);
            else
                std::snprintf(shown, sizeof shown, "\\x%02X", byte);
            return "has " + std::string(shown) + " at character " + std::to_string(i + 1) +
                   ", which is no hexadecimal digit";
        }
    }
    if (line.size() < kBareRecordLength)
        return "has " + std::to_string(line.size()) + " characters, fewer than the " +
               std::to_string(kBareRecordLength) + " of a record without data";
    record.count = byteAt(line, 1);
    const std::size_t expected = kBareRecordLength + 2 * std::size_t(record.count);
    if (line.size() != expected)
        return "has " + std::to_string(line.size()) + " characters where its count of " +
               std::to_string(record.count) + " data bytes makes " + std::to_string(expected);
    record.offset = static_cast<std::uint16_t>(byteAt(line, 3) << 8 | byteAt(line, 5));
    record.type = byteAt(line, 7);
    for (std::size_t i = 0; i < record.count; ++i)
        record.data[i] = byteAt(line, kDataPos + 2 * i);
    record.checksum = byteAt(line, kDataPos + 2 * std::size_t(record.count));
    return std::nullopt;
}

// Whether the record's type and length are one the download knows; what is
// wrong otherwise.
std::optional<std::string> shapeFault(const Record& record) {
    char type[4];
    std::snprintf(type, sizeof type, "%02X", record.type);
    const auto needs = [&](int bytes, const char* what) -> std::optional<std::string> {
        if (record.count == bytes)
            return std::nullopt;
        return std::string("is ") + what + " record (type " + type + ") of " +
               std::to_string(record.count) + " bytes; it has " + std::to_string(bytes);
    };
    switch (record.type) {
    case kData:
        return std::nullopt;
    case kEnd:
        // The end record itself never comes here: it is skipped before.
        return std::string("is an end record (type 01) other than ") + std::string(kEndRecord);
    case kExtendedSegment:
        return needs(2, "an extended segment address");
    case kExtendedLinear:
        return needs(2, "an extended linear address");
    case kStartSegment:
        return needs(4, "a start segment address");
    case kStartLinear:
        return needs(4, "a start linear address");
    default:
        return std::string("has the record type ") + type + ", which is none of 00 to 05";
    }
}

// The base an address record sets (types 02 and 04); the others keep it.
std::uint64_t baseAfter(const Record& record, std::uint64_t base) {
    if (record.type == kExtendedSegment)
        return std::uint64_t(record.word()) << 4;
    if (record.type == kExtendedLinear)
        return std::uint64_t(record.word()) << 16;
    return base;
}

HexFault invalid(int lineNumber, const std::string& what) {
    return {std::string(kInvalidText), std::string(kInvalidTitle),
            lineText(lineNumber) + " " + what + "."};
}

// The end of the examination once a record lies beyond the code space: the
// rest of the file is read for the highest address it uses, so that the
// message says how far beyond the file reaches. Lines that are no record
// count for nothing here.
template <class Lines>
std::uint64_t highestAddress(Lines& lines, std::string_view line, std::uint64_t base,
                             std::uint64_t highest) {
    Record record;
    for (std::string_view following; lines.next(following); line = following) {
        if (isEndRecord(line) || readRecord(line, record) || shapeFault(record) ||
            record.sum() % 256 != 0)
            continue;
        if (record.type == kData)
            highest =
                std::max(highest, base + record.offset + std::max<unsigned>(record.count, 1) - 1);
        base = baseAfter(record, base);
    }
    return highest;
}

// Both passes read a line and handle it only when the file goes on after it, so
// the last line is never looked at: that is where the end record belongs. A file
// that ends without one (cut short, or the end record lost) would have its last
// data record silently left out and the download still reported as done, so the
// check demands that the last line that is not blank be the end record. An end
// record further up is skipped like the loader always did, and the lines after
// it are still checked.
//
// Within a line the tests come in this order: the ':', the characters, the
// length, the type, the size, the checksum, a byte written before.
template <class Lines> HexCheck checkLines(Lines lines, std::int16_t sizeLimit) {
    HexCheck check;
    const auto limit = static_cast<std::size_t>(std::max<std::int16_t>(sizeLimit, 0));
    std::vector<std::uint8_t> code(limit, 0xFF);
    // The line that wrote each byte, 0 for none yet.
    std::vector<int> writtenBy(limit, 0);
    std::uint64_t base = 0;
    Record record;
    std::string_view line;
    int number = 1;
    if (!lines.next(line)) {
        check.fault = HexFault{std::string(kInvalidText), std::string(kInvalidTitle),
                               "The file holds no record."};
        return check;
    }
    for (std::string_view following; lines.next(following); line = following, ++number) {
        if (isEndRecord(line))
            continue;
        if (auto what = readRecord(line, record)) {
            check.fault = invalid(number, *what);
            return check;
        }
        if (auto what = shapeFault(record)) {
            check.fault = invalid(number, *what);
            return check;
        }
        if (record.type == kData) {
            const std::uint64_t start = base + record.offset;
            if (start + record.count > limit) {
                const std::uint64_t highest = highestAddress(
                    lines, following, base, start + std::max<unsigned>(record.count, 1) - 1);
                check.fault =
                    HexFault{std::string(kTooBigText), std::string(kTooBigTitle),
                             "The chip's code memory holds " + std::to_string(limit) +
                                 " bytes (addresses 0000 to " + hexAddress(limit - 1) +
                                 "); the file uses addresses up to " + hexAddress(highest) + " (" +
                                 lineText(number) + " is the first beyond)."};
                return check;
            }
        }
        if (record.sum() % 256 != 0) {
            char sum[4];
            std::snprintf(sum, sizeof sum, "%02X", record.sum() % 256);
            check.fault = invalid(number, "has a bad checksum (its bytes sum to " +
                                              std::string(sum) + " modulo 256, not 00)");
            return check;
        }
        if (record.type == kData) {
            const std::size_t start = base + record.offset;
            for (std::size_t i = 0; i < record.count; ++i) {
                if (int earlier = writtenBy[start + i]) {
                    check.fault =
                        invalid(number, "writes address " + hexAddress(start + i) +
                                            " again, which line " + std::to_string(earlier) +
                                            " wrote: flash takes one write of a byte "
                                            "after the erase");
                    return check;
                }
                writtenBy[start + i] = number;
                code[start + i] = record.data[i];
            }
        }
        base = baseAfter(record, base);
    }
    if (!isEndRecord(line)) {
        check.fault =
            invalid(number, "is the last, and it is not the end record " + std::string(kEndRecord));
        return check;
    }
    check.code = std::move(code);
    return check;
}

// The writes of one handled line, with the base as the lines before it left it.
std::optional<HexWrites> writesOf(std::string_view line, std::uint64_t& base) {
    if (isEndRecord(line))
        return HexWrites();
    Record record;
    if (readRecord(line, record) || shapeFault(record))
        return std::nullopt;
    if (record.type != kData) {
        base = baseAfter(record, base);
        return HexWrites();
    }
    const std::uint64_t start = base + record.offset;
    // A write packet's address is 16 bits.
    if (start + record.count > 0x10000)
        return std::nullopt;
    HexWrites writes;
    std::size_t done = 0;
    do {
        const std::size_t n =
            std::min<std::size_t>(record.count - done, BootPackets::kMaxWriteBytes);
        writes.push_back({static_cast<std::uint16_t>(start + done),
                          std::vector<std::uint8_t>(record.data.begin() + long(done),
                                                    record.data.begin() + long(done + n))});
        done += n;
    } while (done < record.count);
    return writes;
}

template <class Lines> HexDownload walkDownloadLines(Lines lines, Lines counted) {
    HexDownload download;
    for (std::string_view line; counted.next(line);)
        ++download.lineCount;
    std::string_view line;
    if (!lines.next(line))
        return download;
    std::uint64_t base = 0;
    for (std::string_view following; lines.next(following); line = following)
        download.lines.push_back(writesOf(line, base));
    return download;
}

} // namespace

bool isEndRecord(std::string_view line) {
    if (line.size() < kEndRecord.size() || !isBlank(line.substr(kEndRecord.size())))
        return false;
    for (std::size_t i = 0; i < kEndRecord.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != kEndRecord[i])
            return false;
    return true;
}

HexCheck checkHexFile(std::string_view text, std::int16_t sizeLimit) {
    return checkLines(TextLines(text), sizeLimit);
}

HexCheck checkHexFile(const std::vector<std::string>& lines, std::int16_t sizeLimit) {
    return checkLines(VectorLines(lines), sizeLimit);
}

std::optional<HexFault> CheckHexFile(std::string_view text, std::int16_t sizeLimit) {
    return checkHexFile(text, sizeLimit).fault;
}

std::optional<HexFault> CheckHexFile(const std::vector<std::string>& lines,
                                     std::int16_t sizeLimit) {
    return checkHexFile(lines, sizeLimit).fault;
}

HexDownload downloadRecords(std::string_view text) {
    return walkDownloadLines(TextLines(text), TextLines(text));
}

HexDownload downloadRecords(const std::vector<std::string>& lines) {
    return walkDownloadLines(VectorLines(lines), VectorLines(lines));
}

} // namespace HexFile
