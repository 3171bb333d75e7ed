// libFuzzer target: any bytes as a SAR sample block (and as register-field and
// sample-count texts). Decoding never reads outside the block, every stored
// record lies inside the run's array and holds a code that fits a 16-bit
// sample, every record is counted once as stored or for one reason, and the
// texts always normalise to a valid value.
#include "sar/core/NumSamplesText.h"
#include "sar/core/RegisterValidators.h"
#include "sar/core/SarBlockDecoder.h"
#include "sar/core/SarRunResults.h"
#include "shell/core/NumberText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int before = size > 0 ? (data[0] % 100) * 100 : 0;
    const auto records = decodeSarBlock(text, before);
    if (records.size() != kSarBlockRecords)
        std::abort();
    for (const SarRecord& r : records) {
        if (r.accepted() && (r.code < 0 || r.code > 0x7FFF || r.index != before + r.record + 1))
            std::abort();
    }
    static std::array<std::int16_t, 10001> samples{};
    static std::array<bool, 10001> received{};
    std::int16_t maxCode = 0, minCode = 0;
    SarRunResults results(samples, received, maxCode, minCode);
    results.startRun();
    results.countBlock(SarRunResults::Block::Decoded);
    for (const SarRecord& r : records)
        results.apply(r);
    const SarRunTally& t = results.tally();
    if (t.stored + t.noStartMark + t.notHexDigits + t.codeTooLarge != kSarBlockRecords ||
        std::count(received.begin(), received.end(), true) != t.stored ||
        sarLossText(t).empty() != t.complete())
        std::abort();
    if (registerValue(Verify16bitSFR(text)) > 0xFFFF || registerValue(Verify8bitSFR(text)) > 0xFF ||
        registerValue(Verify1bitSFR(text)) > 1)
        std::abort();
    const double v = Val(normalisedNumSamples(text));
    if (v > 10000)
        std::abort();
    (void)hexText(static_cast<long long>(before) - 5000);
    return 0;
}
