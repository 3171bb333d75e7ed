#pragma once

#include "run/core/RunRecord.h"

#include <cstdint>
#include <string_view>

/// How a channel's codes turn into volts: volts = (code - zeroCode) * voltsPerCode.
struct ChannelScale {
    /// Width of the converter in bits, the bound of its resolution figures.
    int bits = 12;
    /// Width of the codes as stored (the sigma-delta RKT70F3 has a 16-bit converter whose codes
    /// come as three-byte values).
    int codeBits = 12;
    /// Volts the codes span: Vref for the SAR converter, FS for the sigma-delta ones.
    double fullScaleVolts = 0.0;
    double voltsPerCode = 0.0;
    /// The code of 0 V: mid-scale (2^(codeBits - 1)) for a bipolar converter, 0 for unipolar.
    /// Counting from it keeps the volts of codes near mid-scale exact.
    std::int64_t zeroCode = 0;
    /// Largest code a sample of the channel can hold.
    std::int32_t maxCode = 0;

    double volts(std::int64_t code) const {
        return static_cast<double>(code - zeroCode) * voltsPerCode;
    }
};

/// SAR: a 12-bit unipolar converter spanning 0 .. Vref, 4096 codes (maxCode 4095); Vref is
/// 2.5 V for the internal reference (the value the window shows while its Vref field is disabled)
/// and the leading number of the Vref text for the external one, read with decimalPoint or '.'.
ChannelScale sarChannelScale(const SarRunSettings& settings, char decimalPoint = '.');

/// Sigma-delta: the span FS of the analysis window (reference, range, polarity; see
/// sdPrimaryScale and sdAuxScale), one code being FS over 2 to the width of the stored codes
/// (the auxiliary: over the model's divisor), counted from mid-scale when bipolar.
ChannelScale sdChannelScale(std::string_view model, const SdRunSettings& settings,
                            RunChannel channel, char decimalPoint = '.');

/// The scale of a channel of the record's family.
ChannelScale channelScale(const RunRecord& record, RunChannel channel);

/// Volts of the Vref text of a run as the evaluation window reads it (Val with the record's
/// separator); the analysis works with it whatever the reference chosen.
double runVrefVolts(const RunRecord& record);
