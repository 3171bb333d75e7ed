#include "evaluation/core/RegisterValidators.h"

#include "base/core/NumberText.h"

#include <limits>

std::string Verify16bitSFR(std::string_view sfr) {
    const unsigned long long v = unsignedHexReading(sfr);
    return hexText(v > 0xFFFF ? 0 : static_cast<long long>(v));
}

std::string Verify8bitSFR(std::string_view sfr) {
    const unsigned long long v = unsignedHexReading(sfr);
    return hexText(v > 0xFF ? 0 : static_cast<long long>(v));
}

std::string Verify1bitSFR(std::string_view sfr) {
    // Unlike the wider fields, too large a pin value means "set", not 0.
    const unsigned long long v = unsignedHexReading(sfr);
    return hexText(v > 1 ? 1 : static_cast<long long>(v));
}

unsigned registerValue(std::string_view sfr) {
    const unsigned long long v = unsignedHexReading(sfr);
    constexpr unsigned long long maxValue = std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(v > maxValue ? maxValue : v);
}
