#include "sar/core/SarBlockDecoder.h"

#include "base/core/NumberText.h"

namespace {

constexpr char kRecordStart = '\r';
constexpr int kRecordDigits = kSarRecordChars - 1;

// The code of the four digits after the start mark at `mark`, or -1 when the
// text ends before them or one of them is no hexadecimal digit.
int recordCode(std::string_view s, std::size_t mark) {
    if (s.size() - mark < std::size_t(kSarRecordChars))
        return -1;
    int code = 0;
    for (int d = 1; d <= kRecordDigits; ++d) {
        const int v = hexDigitValue(s[mark + std::size_t(d)]);
        if (v < 0)
            return -1;
        code = code * 16 + v;
    }
    return code;
}

} // namespace

std::vector<SarRecord> decodeSarBlock(std::string_view block, int sampleCount) {
    std::vector<SarRecord> records;
    records.reserve(kSarBlockRecords);
    for (int k = 0; k < kSarBlockRecords; ++k) {
        SarRecord r;
        r.record = k;
        r.index = sampleCount + k + 1;
        const std::size_t start = static_cast<std::size_t>(k) * kSarRecordChars;
        if (start >= block.size() || block[start] != kRecordStart) {
            r.outcome = SarRecordOutcome::NoStartMark;
        } else if (const int code = recordCode(block, start); code < 0) {
            // The high byte's two digits, then the low byte's: h * 256 + l.
            r.outcome = SarRecordOutcome::NotHexDigits;
        } else {
            r.code = code;
            r.outcome =
                code > kSarLargestCode ? SarRecordOutcome::CodeTooLarge : SarRecordOutcome::Stored;
        }
        records.push_back(r);
    }
    return records;
}
