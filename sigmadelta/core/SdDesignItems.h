#pragma once

#include "evaluation/core/DacRangeItems.h"

#include <array>

// List items of the sigma-delta window's design, before a model's set-up
// replaces any of them (SdModels holds the replacements). The window's design
// table and the command line's settings both read them. DACRange takes the
// items both windows share (evaluation/core/DacRangeItems.h).

inline constexpr std::array<const char*, 2> kPrimaryModeItems{"Bipolar", "Unipolar"};
inline constexpr std::array<const char*, 3> kPrimaryReferenceItems{"Internal", "REFIN +/-",
                                                                   "REFIN2 +/-"};
inline constexpr std::array<const char*, 4> kPrimaryInputChannelItems{"AIN1-AIN2", "AIN3-AIN4",
                                                                      "AIN2-AIN2", "AIN3-AIN2"};
inline constexpr std::array<const char*, 2> kAuxModeItems{"Bipolar", "Unipolar"};
inline constexpr std::array<const char*, 2> kAuxReferenceItems{"Internal", "External"};
inline constexpr std::array<const char*, 4> kAuxInputChannelItems{"AIN3-GND", "AIN4-GND",
                                                                  "Temp Sensor", "AIN5-GND"};
inline constexpr std::array<const char*, 2> kIexc1PinItems{"Pin 11", "Pin 12"};
inline constexpr std::array<const char*, 2> kIexc2PinItems{"Pin 12", "Pin 11"};
inline constexpr std::array<const char*, 2> kDacPinItems{"Pin 12", "Pin 3"};
/// SF: the filter words offered; any other from 0D to FF can be typed.
inline constexpr std::array<const char*, 3> kSfItems{"0D", "45", "FF"};
/// bufCfgCBox, the second with a trailing blank.
inline constexpr std::array<const char*, 2> kBufCfgItems{"Fully Buffered", "Buffer Bypassed "};
