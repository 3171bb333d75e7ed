/*
 * Cuts out the text before the first comma, or the whole text without one, trims it and builds the
 * number digit by digit.
 */
#include "platform/core/LineSettings.h"

#include <cctype>

int lineSettingsBaud(std::string_view settings) {
    const std::size_t comma = settings.find(',');
    std::string_view field = settings.substr(0, comma);
    while (!field.empty() && std::isspace(static_cast<unsigned char>(field.front())))
        field.remove_prefix(1);
    while (!field.empty() && std::isspace(static_cast<unsigned char>(field.back())))
        field.remove_suffix(1);
    // Nine digits reach at most 999999999, which fits a 32-bit int.
    if (field.empty() || field.size() > 9)
        return 0;
    int baud = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return 0;
        baud = baud * 10 + (c - '0');
    }
    return baud;
}
