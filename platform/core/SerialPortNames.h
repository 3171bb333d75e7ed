#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The order of the port list: the numbers in names go by their value, so COM2 comes before
/// COM10 and /dev/ttyUSB2 before /dev/ttyUSB10; all else goes character by character.
bool serialDeviceBefore(std::string_view a, std::string_view b);

/// A Windows COM port's name as the serial toolkit takes it, "COM<n>" (n from 1 to 255), from
/// the forms a user or the system writes: "com10", "COM10:" and the device path "\\.\COM10"
/// (the form Win32 needs for ports above COM9). Nothing for any other text.
std::optional<std::string> windowsComPortName(std::string_view text);
