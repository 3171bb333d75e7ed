#include "link/core/HexFile.h"

#include "shell/core/NumberText.h"

namespace HexFile {

namespace {

const HexFault kInvalid{"Invalid Hex File", "Warning"};
const HexFault kTooBig{"Hex File too big", "Warning Hex File"};

// Characters of a record line, 0-based.
constexpr std::size_t kCountPos = 1;
constexpr std::size_t kAddressHighPos = 3;
constexpr std::size_t kAddressLowPos = 5;
constexpr std::size_t kTypePos = 7;
constexpr std::size_t kDataPos = 9;
// ':' count address type checksum, without data.
constexpr std::size_t kBareRecordLength = 11;

bool isBlank(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// Lines up to and including the last one that is not blank. Blank lines at the
// end of a file (an editor's extra newlines) come after the end record, where
// neither pass looks.
std::size_t usedLineCount(const std::vector<std::string>& lines) {
    std::size_t used = lines.size();
    while (used > 0 && isBlank(lines[used - 1]))
        --used;
    return used;
}

std::optional<HexFault> checkRecord(const std::string& line, std::int16_t sizeLimit) {
    if (line.empty() || line[0] != ':')
        return kInvalid;

    // The size test reads its three fields the lenient way (a field past the
    // end of a short line is 0), so it comes first for every line: a record
    // beyond the code space is reported as too big whatever else is wrong
    // with it.
    const int count = hexByteAt(line, kCountPos);
    const int high = hexByteAt(line, kAddressHighPos);
    const int low = hexByteAt(line, kAddressLowPos);
    if (count + 256 * high + low > sizeLimit)
        return kTooBig;

    // The download pass takes the data from the line's length, this check takes
    // them from the count: a line whose length disagrees would be checked over
    // one set of bytes and downloaded with another (or with none), so it is
    // refused here. A record of more than 251 bytes cannot go into one write
    // packet.
    if (line.size() < kBareRecordLength || count > kMaxRecordBytes ||
        line.size() != kBareRecordLength + 2 * static_cast<std::size_t>(count))
        return kInvalid;

    int sum = count + high + low + hexByteAt(line, kTypePos);
    for (int i = 0; i <= count; ++i) // the data bytes, then the checksum byte
        sum += hexByteAt(line, kDataPos + 2 * static_cast<std::size_t>(i));
    if (sum % 256 != 0)
        return kInvalid;
    return std::nullopt;
}

} // namespace

std::uint8_t hexByteAt(std::string_view line, std::size_t pos) {
    int value = 0;
    for (std::size_t i = pos; i < pos + 2 && i < line.size(); ++i) {
        const int digit = hexDigitValue(line[i]);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

// Both passes read a line and handle it only when the file goes on after it, so
// the last line is never looked at: that is where the end record belongs. A file
// that ends without one (cut short, or the end record lost) would have its last
// data record silently left out and the download still reported as done, so the
// check demands that the last line that is not blank be the end record. An end
// record further up is skipped like the loader always did, and the lines after
// it are still checked.
std::optional<HexFault> CheckHexFile(const std::vector<std::string>& lines,
                                     std::int16_t sizeLimit) {
    const std::size_t used = usedLineCount(lines);
    for (std::size_t i = 0; i + 1 < used; ++i) {
        if (lines[i] == kEndRecord)
            continue;
        if (auto fault = checkRecord(lines[i], sizeLimit))
            return fault;
    }
    if (used == 0 || lines[used - 1] != kEndRecord)
        return kInvalid;
    return std::nullopt;
}

HexDownload downloadRecords(const std::vector<std::string>& lines) {
    HexDownload download;
    const std::size_t used = usedLineCount(lines);
    download.lineCount = static_cast<int>(used);
    for (std::size_t i = 0; i + 1 < used; ++i) {
        const std::string& line = lines[i];
        if (line == kEndRecord) {
            download.lines.emplace_back(std::nullopt);
            continue;
        }
        HexRecord record;
        record.address = static_cast<std::uint16_t>(hexByteAt(line, kAddressHighPos) * 256 +
                                                    hexByteAt(line, kAddressLowPos));
        const std::size_t bytes =
            line.size() > kBareRecordLength ? (line.size() - kBareRecordLength) / 2 : 0;
        record.data.reserve(bytes);
        for (std::size_t b = 0; b < bytes; ++b)
            record.data.push_back(hexByteAt(line, kDataPos + 2 * b));
        download.lines.emplace_back(std::move(record));
    }
    return download;
}

} // namespace HexFile
