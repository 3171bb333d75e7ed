/*
 * Turns the settings stored with a run into the scale that converts a channel's codes to volts.
 * channelScale branches on the record's family and passes on its decimal separator for reading the
 * Vref text. The SAR scale is computed here; the sigma-delta one takes span and step from
 * sdPrimaryScale or sdAuxScale and adds the zero and largest codes.
 */
#include "analysis/core/ChannelScale.h"

#include "analysis/core/SdNoiseFigures.h"
#include "base/core/NumberText.h"
#include "sigmadelta/core/SdModels.h"

#include <cmath>

namespace {

// The SAR converter: 12 bits over 0 .. Vref.
constexpr int SarBits = 12;
constexpr double SarInternalVref = 2.5;
// A 12-bit code; the run refuses a record above FFF hex, so no run holds a larger one.
constexpr std::int32_t SarLargestCode = 0xFFF;

// The shift is done in 64 bits, so widths up to 31 fit the result; 24 bits give 16777215.
std::int32_t largestCode(int bits) {
    return static_cast<std::int32_t>((std::int64_t{1} << bits) - 1);
}

} // namespace

ChannelScale sarChannelScale(const SarRunSettings& settings, char decimalPoint) {
    ChannelScale s;
    s.bits = SarBits;
    s.codeBits = SarBits;
    s.fullScaleVolts =
        settings.referenceIndex == 0 ? SarInternalVref : Val(settings.vref, decimalPoint);
    // With 2.5 V a code is 2.5 / 4096, about 610 microvolts, so code 4095 lies one step below
    // Vref.
    s.voltsPerCode = s.fullScaleVolts / std::ldexp(1.0, SarBits);
    s.zeroCode = 0;
    s.maxCode = SarLargestCode;
    return s;
}

ChannelScale sdChannelScale(std::string_view model, const SdRunSettings& settings,
                            RunChannel channel, char decimalPoint) {
    const SdModelWidths widths = sdModel(model).widths;
    ChannelScale s;
    if (channel == RunChannel::Auxiliary) {
        const SdAuxScale aux = sdAuxScale(widths, settings.aux.referenceIndex, settings.vref,
                                          settings.aux.modeIndex, decimalPoint);
        s.bits = aux.w;
        s.codeBits = aux.w;
        s.fullScaleVolts = aux.fs;
        s.voltsPerCode = aux.lsb;
        // Mode index 0 is bipolar: 16 bits put 0 V at code 32768. codeBits must be set before this
        // shift.
        s.zeroCode = settings.aux.modeIndex == 0 ? std::int64_t{1} << (s.codeBits - 1) : 0;
    } else {
        const SdPrimaryScale primary =
            sdPrimaryScale(widths, settings.primary.referenceIndex, settings.vref,
                           settings.primary.rangeIndex, settings.primary.modeIndex, decimalPoint);
        s.bits = primary.n;
        // May differ from bits; zeroCode and maxCode follow this stored width, not the
        // converter's.
        s.codeBits = widths.primaryCodeBits;
        s.fullScaleVolts = primary.fs;
        s.voltsPerCode = primary.lsbCodes;
        s.zeroCode = settings.primary.modeIndex == 0 ? std::int64_t{1} << (s.codeBits - 1) : 0;
    }
    s.maxCode = largestCode(s.codeBits);
    return s;
}

ChannelScale channelScale(const RunRecord& record, RunChannel channel) {
    // A SAR record has one scale, so channel is ignored here.
    if (record.family == RunFamily::Sar)
        return sarChannelScale(record.sar, record.decimalPoint);
    return sdChannelScale(record.model, record.sd, channel, record.decimalPoint);
}

double runVrefVolts(const RunRecord& record) {
    return Val(record.family == RunFamily::Sar ? record.sar.vref : record.sd.vref,
               record.decimalPoint);
}
