#pragma once

// Small runs as the acquisitions would hand them over, for the run file and report tests.

#include "run/core/RunRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace run_fixtures {

/// A SAR run of RKT70C2 with the window's start-up settings (internal 2.5 V reference), whose
/// samples arrived at positions 0 .. codes.size() - 1.
inline RunRecord sarRun(const std::vector<std::int32_t>& codes) {
    RunRecord r;
    r.dateTime = "2026-12-18T19:14:39Z";
    r.model = "RKT70C2";
    r.family = RunFamily::Sar;
    r.baud = 57600;
    r.sar.channel = "ADC0";
    r.sar.reference = "Internal";
    r.sar.referenceIndex = 0;
    r.sar.conversionClock = "Mclk /4 ";
    r.sar.acquisitionTime = "1 ADCclk";
    r.sar.vref = "2.5";
    r.sar.masterClock = "11.0592";
    r.sar.samplingRate = "147.455999705088";
    r.sar.conversionTime = "6.782";
    r.samplesAsked = static_cast<int>(codes.size());
    r.samplePasses = static_cast<int>(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        r.samples.push_back({static_cast<std::int32_t>(i), codes[i], codes[i], 0});
    return r;
}

/// A sigma-delta run: internal reference, bipolar, the widest primary range (FS 2.56 V), the
/// auxiliary converter internal and bipolar too (FS 2.5 V). primary24 gives the three-byte
/// primary value of sample i; the primary code is taken from it at the model's width. aux, when
/// given, switches the auxiliary converter on.
inline RunRecord sdRun(const std::string& model, int count,
                       const std::function<std::int32_t(int)>& primary24,
                       const std::function<std::int32_t(int)>& aux = {}) {
    RunRecord r;
    r.dateTime = "2026-12-18T20:14:39+01:00";
    r.model = model;
    r.family = RunFamily::SigmaDelta;
    r.baud = model.starts_with("RKT70F") ? 9600 : 57600;
    r.sd.primary = {true, 0, 0, "AIN1-AIN2", 7, "+/- 1.28V"};
    r.sd.aux = {static_cast<bool>(aux), 0, 0, "Temp Sensor", 7, "+/- 1.25V"};
    r.sd.vref = "2.5V";
    r.sd.sf = "45";
    r.sd.updateRate = "19.7874396135266";
    r.sd.clockDivider = model.starts_with("RKT70F") ? 3 : 0;
    r.samplesAsked = count;
    r.samplePasses = count;
    const bool sixteenBit = model == "RKT70D1" || model == "RKT70E2";
    for (int i = 0; i < count; ++i) {
        RunSample s;
        s.index = i;
        s.primary24 = primary24(i);
        s.primary = sixteenBit ? s.primary24 >> 8 : s.primary24;
        s.aux = aux ? aux(i) : 0;
        r.samples.push_back(s);
    }
    return r;
}

/// Codes low, high, low, high ...
inline std::vector<std::int32_t> alternating(std::int32_t low, std::int32_t high, int count) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(i % 2 == 0 ? low : high);
    return out;
}

} // namespace run_fixtures
