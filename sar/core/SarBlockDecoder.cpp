#include "sar/core/SarBlockDecoder.h"

#include "shell/core/NumberText.h"

namespace {

constexpr char kRecordStart = '\r';
constexpr int kLargestStorableCode = 0x7FFF;

} // namespace

std::vector<SarRecord> decodeSarBlock(std::string_view block, int sampleCount) {
    std::vector<SarRecord> records;
    records.reserve(kSarBlockRecords);
    std::string_view s = block;
    bool abandoned = false;
    for (int k = 0; k < kSarBlockRecords; ++k) {
        SarRecord r;
        r.record = k;
        r.index = sampleCount + k + 1;
        if (abandoned) {
            r.outcome = SarRecordOutcome::Abandoned;
            records.push_back(r);
            continue;
        }

        const std::size_t start = static_cast<std::size_t>(k) * kSarRecordChars;
        if (start < s.size() && s[start] == kRecordStart) {
            if (start + kSarRecordChars <= s.size()) {
                // Each digit pair is read on its own, so a bad character
                // spoils only its own byte (it reads as its leading digits).
                const auto high = unsignedHexReading(s.substr(start + 1, 2));
                const auto low = unsignedHexReading(s.substr(start + 3, 2));
                r.code = static_cast<int>(high * 256 + low);
                r.outcome = r.code > kLargestStorableCode ? SarRecordOutcome::CodeTooLarge
                                                          : SarRecordOutcome::Stored;
                records.push_back(r);
                continue;
            }
            r.outcome = SarRecordOutcome::Truncated;
        } else {
            r.outcome = SarRecordOutcome::NoStartMark;
        }

        // Rejected: resynchronise on the first carriage return of the text.
        const std::size_t cr = s.find(kRecordStart);
        if (cr == std::string_view::npos) {
            abandoned = true;
        } else {
            s = s.substr(cr);
        }
        records.push_back(r);
    }
    return records;
}
