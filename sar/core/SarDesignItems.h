#pragma once

#include "evaluation/core/DacRangeItems.h"

#include <array>

// List items of the SAR window's design that every model keeps. The window's
// design table and the command line's settings both read them, so a setting
// named on the command line picks the item the window would show.

/// ADCRef: the position is the reference bit of the ADC control byte.
inline constexpr std::array<const char*, 2> kAdcRefItems{"Internal", "External"};
/// AcqTime: the position is the acquisition time in ADC clocks, less one.
inline constexpr std::array<const char*, 4> kAcqTimeItems{"1 ADCclk", "2 ADCclk", "3 ADCclk",
                                                          "4 ADCclk"};
