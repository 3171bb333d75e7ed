// libFuzzer target: any bytes as a run file. Reading never fails without a message and never
// hands over a record that could not be saved; a file that reads writes back to a text that reads
// again to the same record and the same text; the report of such a run works out without fault.
#include "analysis/core/RunFile.h"
#include "analysis/core/RunReport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RunFileRead read = readRunFileText(text);
    if (!read.ok()) {
        if (read.error.message.empty())
            std::abort();
        return 0;
    }
    const RunRecord& record = *read.record;
    if (runFileFault(record))
        std::abort();
    const std::string written = runFileText(record);
    const RunFileRead again = readRunFileText(written);
    if (!again.ok() || !(*again.record == record) || runFileText(*again.record) != written)
        std::abort();
    // The spectrum's transform grows with the square of the run; keep each input fast.
    if (record.samplePasses <= 256) {
        const RunReport report = RunReport::of(record);
        for (const ChannelReport& c : report.channels)
            if (!std::isfinite(c.sigmaCodes) || !std::isfinite(c.effectiveBits) ||
                !std::isfinite(c.noiseFreeBits))
                std::abort();
        (void)reportTableText(report);
    }
    return 0;
}
