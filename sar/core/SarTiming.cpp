#include "sar/core/SarTiming.h"

#include "base/core/NumberText.h"

#include <cmath>

int convTimeDivider(std::string_view convTimeItem) {
    // Items are 8 characters with the divider right-padded by a blank, so it
    // always sits in characters 7 and 8; Val ignores the blank.
    if (convTimeItem.size() <= 6)
        return 0;
    return static_cast<int>(roundHalfEvenToInteger(Val(convTimeItem.substr(6, 2))));
}

SarTimingTexts sarTimingTexts(std::string_view masterClockText, std::string_view convTimeItem,
                              int acqTimePosition, char decimalPoint) {
    const double mclk = Val(masterClockText);
    const double divider = convTimeDivider(convTimeItem);
    const double cycles = acqTimePosition + 1 + 16;
    const double t = cycles / mclk * divider;

    SarTimingTexts out;
    out.conversionTime = generalNumber(roundHalfEven(t, 3), decimalPoint);
    // The frequency follows the time as shown, not the unrounded one.
    const double shown = Val(out.conversionTime, decimalPoint);
    if (shown != 0.0 && std::isfinite(shown))
        out.samplingFrequency = generalNumber(1000.0 / shown, decimalPoint);
    return out;
}
