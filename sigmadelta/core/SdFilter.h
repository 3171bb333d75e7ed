#pragma once

#include <string>
#include <string_view>

// The filter word SF of the sigma-delta converters and the sampling options
// beside it. SF is typed or picked in hexadecimal; the larger the word, the
// lower the update rate. Only SF itself goes to the chip; the rate is shown.

/// The smallest filter word the window lets through; anything below it is
/// replaced by "0D" when the SF box loses the focus.
constexpr unsigned kMinFilterWord = 0x0D;

/// The update rate in hertz for the hexadecimal reading of sfText: 4096 / SF
/// with chopping disabled (the "Chop Disable" box checked), otherwise
/// 4096 / (3 * SF), in the general number format with decimalPoint as
/// separator ("45" gives 19.7874396135266). A word of 0 has no rate: the text
/// is empty. The window's corrections keep SF at 13 or more, so that only
/// shows if the box is ever read before a correction.
std::string updateRateText(std::string_view sfText, bool chopDisabled, char decimalPoint = '.');

/// The SF text after the box loses the focus: Verify8bitSFR (above FF becomes
/// "0"), then any value below 0D becomes "0D". "8" gives "0D", "1A0" gives
/// "0D", "ff" gives "FF".
std::string correctedFilterWord(std::string_view sfText);

/// Whether the notch box is enabled after an SF list entry is chosen: the
/// first entry ("0D") disables it, any other entry enables it.
bool notchEnabledForFilterEntry(int sfListIndex);

/// The buffer code of the configuration message: 0 for "Fully Buffered"
/// (index 0), 2 for "Buffer Bypassed " (index 1).
int bufferCode(int bufCfgIndex);
