#pragma once

#include "run/core/SampleLimits.h"

#include <string>
#include <string_view>

// The sample count typed into an evaluation window's NumSamples box.

/// The text the box holds after losing the focus: its leading number, capped
/// at maxSamples, 0 replaced by 1, written in the general number format (which
/// drops leading zeros and anything after the number). A negative or
/// fractional number stays as typed; one too large for a double is written as
/// the most negative number the box can show. The box is read and written with '.',
/// the separator Val() knows, so the text reads back to the same number.
/// The SAR sample array holds kSarMaxSamples samples; the sigma-delta arrays kSdMaxSamples.
std::string normalisedNumSamples(std::string_view text, long long maxSamples = kSarMaxSamples);

/// The number of samples a run asks for: the leading number of the text,
/// rounded half-even.
long long numSamplesOfRun(std::string_view text);
