#pragma once

#include <array>

/// DAC0Range and DAC1Range of the SAR window, and the sigma-delta window's
/// DACRange: the position is the DAC's range bit.
inline constexpr std::array<const char*, 2> kDacRangeItems{"0-Vref", "0-Vdd"};
