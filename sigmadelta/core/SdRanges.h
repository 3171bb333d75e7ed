#pragma once

#include <array>
#include <string>
#include <string_view>

// Input range texts of the sigma-delta window. The primary ADC offers eight
// ranges, each twice the one before, the smallest being Vref / 125; the
// auxiliary ADC has the one range of its reference. The texts are only shown:
// the chip is configured from the list positions.

constexpr int kPrimaryRangeCount = 8;
using PrimaryRangeTexts = std::array<std::string, kPrimaryRangeCount>;

/// The internal reference of both converters, in volts.
constexpr double kInternalVref = 1.25;

/// "0 to " for mode index 1 (unipolar), "+/- " for any other index (bipolar).
std::string rangePrefix(int modeIndex);

/// The primary reference in volts: 1.25 for reference index 0 (internal),
/// otherwise the leading number of the Vref text ("2.5V" gives 2.5, a text
/// without a leading number 0). The text is read with the platform's
/// decimalPoint or '.', in which its design value "2.5V" is written, so that
/// "2,5V" typed in a locale with a decimal comma is 2.5 as well (see Val).
double primaryVref(int referenceIndex, std::string_view vrefText, char decimalPoint = '.');

/// The eight entries of the primary range list: the prefix of the mode, then
/// r, 2r, 4r ... 128r with r = Vref * 1000 / 125 millivolts, each written as
/// millivolts ("20mV") below 1000 and as volts ("1.28V") from there on, in
/// the general number format with decimalPoint as separator. A negative Vref
/// stays in millivolts ("-20mV" ... "-2560mV").
PrimaryRangeTexts primaryRangeTexts(int referenceIndex, std::string_view vrefText, int modeIndex,
                                    char decimalPoint = '.');

/// The auxiliary range text: the prefix of the mode, then the Vref text as
/// typed for reference index 1 (external), "1.25V" for any other index.
std::string auxRangeText(int auxModeIndex, int auxReferenceIndex, std::string_view vrefText);
