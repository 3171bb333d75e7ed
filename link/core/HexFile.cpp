#include "link/core/HexFile.h"

#include "link/core/HexLines.h"
#include "shell/core/NumberText.h"

#include <cctype>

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

// Characters that may stand after the end record: blanks, and the DOS
// end-of-file mark 1A.
constexpr std::string_view kTrailing = " \t\r\x1A";

bool isBlank(std::string_view line) {
    return line.find_first_not_of(kTrailing) == std::string_view::npos;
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
        const std::size_t last = text.find_last_not_of("\n" + std::string(kTrailing));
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

std::optional<HexFault> checkRecord(std::string_view line, std::int16_t sizeLimit) {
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

// Both passes read a line and handle it only when the file goes on after it, so
// the last line is never looked at: that is where the end record belongs. A file
// that ends without one (cut short, or the end record lost) would have its last
// data record silently left out and the download still reported as done, so the
// check demands that the last line that is not blank be the end record. An end
// record further up is skipped like the loader always did, and the lines after
// it are still checked.
template <class Lines> std::optional<HexFault> checkLines(Lines lines, std::int16_t sizeLimit) {
    std::string_view line;
    if (!lines.next(line))
        return kInvalid;
    for (std::string_view following; lines.next(following); line = following) {
        if (isEndRecord(line))
            continue;
        if (auto fault = checkRecord(line, sizeLimit))
            return fault;
    }
    if (!isEndRecord(line))
        return kInvalid;
    return std::nullopt;
}

HexRecord recordOf(std::string_view line) {
    HexRecord record;
    record.address = static_cast<std::uint16_t>(hexByteAt(line, kAddressHighPos) * 256 +
                                                hexByteAt(line, kAddressLowPos));
    const std::size_t bytes =
        line.size() > kBareRecordLength ? (line.size() - kBareRecordLength) / 2 : 0;
    record.data.reserve(bytes);
    for (std::size_t b = 0; b < bytes; ++b)
        record.data.push_back(hexByteAt(line, kDataPos + 2 * b));
    return record;
}

template <class Lines, class Handle> void walkDownloadLines(Lines lines, Handle&& handle) {
    std::string_view line;
    if (!lines.next(line))
        return;
    for (std::string_view following; lines.next(following); line = following) {
        if (isEndRecord(line))
            handle(std::optional<HexRecord>());
        else
            handle(std::optional<HexRecord>(recordOf(line)));
    }
}

template <class Lines> int countLines(Lines lines) {
    int count = 0;
    for (std::string_view line; lines.next(line);)
        ++count;
    return count;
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

std::optional<HexFault> CheckHexFile(std::string_view text, std::int16_t sizeLimit) {
    return checkLines(TextLines(text), sizeLimit);
}

std::optional<HexFault> CheckHexFile(const std::vector<std::string>& lines,
                                     std::int16_t sizeLimit) {
    return checkLines(VectorLines(lines), sizeLimit);
}

int downloadLineCount(std::string_view text) {
    return countLines(TextLines(text));
}

void forEachDownloadLine(std::string_view text,
                         const std::function<void(const std::optional<HexRecord>&)>& handle) {
    walkDownloadLines(TextLines(text), handle);
}

HexDownload downloadRecords(std::string_view text) {
    HexDownload download;
    download.lineCount = countLines(TextLines(text));
    walkDownloadLines(TextLines(text),
                      [&](const std::optional<HexRecord>& r) { download.lines.push_back(r); });
    return download;
}

HexDownload downloadRecords(const std::vector<std::string>& lines) {
    HexDownload download;
    download.lineCount = countLines(VectorLines(lines));
    walkDownloadLines(VectorLines(lines),
                      [&](const std::optional<HexRecord>& r) { download.lines.push_back(r); });
    return download;
}

} // namespace HexFile
