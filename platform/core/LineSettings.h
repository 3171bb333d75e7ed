#pragma once

#include <string_view>

/// The speed of a line settings text such as "57600,N,8,1": the number before the first comma,
/// in baud; 0 when the text does not start with one.
int lineSettingsBaud(std::string_view settings);
