#pragma once

#include <string>
#include <string_view>

// Conversion time and sampling frequency shown in the SAR window's ADC group.
// They are shown only; the chip is configured from the list positions.

struct SarTimingTexts {
    std::string conversionTime;    // microseconds, rounded to 3 decimals
    std::string samplingFrequency; // kilohertz, up to 15 significant digits
};

/// The ADC clock divider written in a ConvTime item: characters 7 and 8 read
/// as a decimal number ("Mclk /16" -> 16, "16.77/4 " -> 4).
int convTimeDivider(std::string_view convTimeItem);

/// One conversion takes acquisition (1 to 4 ADC clocks, acqTimePosition 0 to 3)
/// plus 16 conversion clocks, an ADC clock lasting divider / Mclk microseconds.
/// The conversion time is rounded half-even to 3 decimals and shown in the
/// general number format; the frequency is 1000 / the shown time, unrounded.
/// masterClockText is the window's own fixed text ("11.0592", "16.777") and
/// is read with '.'; decimalPoint is the separator of the two results.
SarTimingTexts sarTimingTexts(std::string_view masterClockText, std::string_view convTimeItem,
                              int acqTimePosition, char decimalPoint = '.');
