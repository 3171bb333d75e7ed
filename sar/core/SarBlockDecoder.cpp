#include "sar/core/SarBlockDecoder.h"

#include "shell/core/NumberText.h"

namespace {

constexpr char kRecordStart = '\r';
constexpr int kLargestStorableCode = 0x7FFF;

// The two characters of a digit pair from `from` on, or fewer where the text ends.
std::string_view digitPair(std::string_view s, std::size_t from) {
    return from < s.size() ? s.substr(from, 2) : std::string_view();
}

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
            // Each digit pair is read on its own, so a bad character spoils
            // only its own byte (it reads as its leading digits). After a cut
            // the text can end inside the last records: a pair then reads as
            // the digits that are left, none reading as 0.
            const auto high = unsignedHexReading(digitPair(s, start + 1));
            const auto low = unsignedHexReading(digitPair(s, start + 3));
            r.code = static_cast<int>(high * 256 + low);
            r.outcome = r.code > kLargestStorableCode ? SarRecordOutcome::CodeTooLarge
                                                      : SarRecordOutcome::Stored;
            records.push_back(r);
            continue;
        }
        r.outcome = SarRecordOutcome::NoStartMark;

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
