#pragma once

#include <string>
#include <string_view>

// Validators of the register entry fields of both evaluation windows. Each
// takes the field's current text and returns its normalised text: upper-case
// hexadecimal without leading zeros, "0" for zero. Any text maps to a valid
// value, so a field never holds an unreadable or out-of-range value.

/// 16-bit field (TH0/TL0 pair, DAC data word): a reading above FFFF becomes 0.
std::string Verify16bitSFR(std::string_view sfr);

/// 8-bit register field: a reading above FF becomes 0.
std::string Verify8bitSFR(std::string_view sfr);

/// One port pin: a reading above 1 becomes 1.
std::string Verify1bitSFR(std::string_view sfr);

/// The value of a register field: the unsigned hexadecimal reading of its
/// text (blanks removed, leading hex digits). Saturates at the largest
/// unsigned; a validated field is always within its width.
unsigned registerValue(std::string_view sfr);
