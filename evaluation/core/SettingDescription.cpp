#include "evaluation/core/SettingDescription.h"

#include "evaluation/core/RegisterValidators.h"

std::function<std::string(std::string_view)> registerValidator(int bits) {
    if (bits == 1)
        return [](std::string_view t) { return Verify1bitSFR(t); };
    if (bits == 8)
        return [](std::string_view t) { return Verify8bitSFR(t); };
    return [](std::string_view t) { return Verify16bitSFR(t); };
}

unsigned registerMaximum(int bits) {
    return bits == 1 ? 1u : bits == 8 ? 0xFFu : 0xFFFFu;
}
