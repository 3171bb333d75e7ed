#include "sigmadelta/core/SdRanges.h"

#include "base/core/NumberText.h"

std::string rangePrefix(int modeIndex) {
    return modeIndex == 1 ? "0 to " : "+/- ";
}

double primaryVref(int referenceIndex, std::string_view vrefText, char decimalPoint) {
    return referenceIndex == 0 ? kInternalVref : Val(vrefText, decimalPoint);
}

PrimaryRangeTexts primaryRangeTexts(int referenceIndex, std::string_view vrefText, int modeIndex,
                                    char decimalPoint) {
    const std::string prefix = rangePrefix(modeIndex);
    // The smallest range in millivolts; each further range doubles it, which
    // is exact in double precision.
    double r = primaryVref(referenceIndex, vrefText, decimalPoint) * 1000 / 125;
    PrimaryRangeTexts texts;
    for (std::string& text : texts) {
        if (r < 1000)
            text = prefix + generalNumber(r, decimalPoint) + "mV";
        else
            text = prefix + generalNumber(r / 1000, decimalPoint) + "V";
        r *= 2;
    }
    return texts;
}

std::string auxRangeText(int auxModeIndex, int auxReferenceIndex, std::string_view vrefText) {
    // An external reference is shown as the user typed it, unit and all.
    if (auxReferenceIndex == 1)
        return rangePrefix(auxModeIndex) + std::string(vrefText);
    return rangePrefix(auxModeIndex) + "1.25V";
}
