#include "sigmadelta/core/SdFilter.h"

#include "base/core/NumberText.h"
#include "evaluation/core/RegisterValidators.h"

std::string updateRateText(std::string_view sfText, bool chopDisabled, char decimalPoint) {
    const unsigned long long sf = unsignedHexReading(sfText);
    // A zero word would divide by zero; an empty box says "no rate" rather
    // than a stale or infinite figure.
    if (sf == 0)
        return {};
    const double word = static_cast<double>(sf);
    // With chopping on, each output takes three filter cycles.
    const double rate = chopDisabled ? 4096 / word : 4096 / (3 * word);
    return generalNumber(rate, decimalPoint);
}

std::string correctedFilterWord(std::string_view sfText) {
    std::string text = Verify8bitSFR(sfText);
    if (registerValue(text) < kMinFilterWord)
        text = "0D";
    return text;
}

bool notchEnabledForFilterEntry(int sfListIndex) {
    return sfListIndex != 0;
}

int bufferCode(int bufCfgIndex) {
    return bufCfgIndex == 1 ? 2 : 0;
}
