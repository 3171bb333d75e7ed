#include "platform/core/SerialPortNames.h"

#include <algorithm>
#include <cctype>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of a number without its leading zeros (one 0 stays of a zero).
std::string_view significant(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

} // namespace

bool serialDeviceBefore(std::string_view a, std::string_view b) {
    // Runs of digits compare as numbers, any other character as itself. No character other
    // than a digit lies between '0' and '9', so this is an order, one std::sort can use.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ie = i;
            std::size_t je = j;
            while (ie < a.size() && isDigit(a[ie]))
                ++ie;
            while (je < b.size() && isDigit(b[je]))
                ++je;
            const std::string_view na = significant(a.substr(i, ie - i));
            const std::string_view nb = significant(b.substr(j, je - j));
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    if ((i < a.size()) != (j < b.size()))
        return i == a.size();
    // Equal but for leading zeros ("COM02", "COM2"): still one goes first.
    return a < b;
}

std::optional<std::string> windowsComPortName(std::string_view text) {
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    if (text.substr(0, kDevicePrefix.size()) == kDevicePrefix)
        text.remove_prefix(kDevicePrefix.size());
    if (!text.empty() && text.back() == ':')
        text.remove_suffix(1);
    if (text.size() < 4 || text.size() > 6)
        return std::nullopt;
    std::string head(text.substr(0, 3));
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    const std::string_view digits = text.substr(3);
    if (head != "COM" || !std::all_of(digits.begin(), digits.end(), isDigit) || digits[0] == '0')
        return std::nullopt;
    const int number = std::stoi(std::string(digits));
    if (number > 255)
        return std::nullopt;
    return "COM" + std::to_string(number);
}
