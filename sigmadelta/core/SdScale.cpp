/*
 * Moves the extremes of a run with each new code and returns what the chart and its labels must
 * change. The caller owns both extremes and passes them by reference, so the same pair must come
 * back for every sample of a run. The auxiliary rule either hands the work to the primary rule or
 * takes the codes unrounded.
 */
#include "sigmadelta/core/SdScale.h"

#include "sigmadelta/core/SdModels.h"

std::int32_t auxStartMin(std::string_view modelName) {
    return sdModel(modelName).auxStartMin;
}

ScaleLabelTexts SdScaleUpdate::labelTexts(double chartMax, double chartMin) const {
    if (fromExtremes)
        return *fromExtremes;
    return scaleLabelTexts(chartMax, chartMin);
}

SdScaleUpdate primaryScaleRule(std::int32_t code, std::int32_t& maxCode, std::int32_t& minCode) {
    // The scale snaps to 16-code steps with a 16-code margin, so its value
    // changes only when a code crosses into a new step.
    SdScaleUpdate u;
    if (code > maxCode) {
        maxCode = code;
        // Code 0x800485 loses its low digit and gives 0x800480 + 16 = 0x800490.
        u.scaleMax = static_cast<double>((code & 0xFFFFF0) + 16);
        u.refreshLabels = true;
    }
    // No else: from the start values, a first code such as 0x800485 moves both extremes.
    if (code < minCode) {
        minCode = code;
        u.scaleMin = static_cast<double>((code & 0xFFFFF0) - 16);
        u.refreshLabels = true;
    }
    return u;
}

SdScaleUpdate auxScaleRule(std::string_view modelName, std::int32_t code, std::int32_t& maxCode,
                           std::int32_t& minCode) {
    if (sdModel(modelName).auxChartRule == SdAuxChartRule::Steps)
        return primaryScaleRule(code, maxCode, minCode);
    SdScaleUpdate u;
    if (code > maxCode) {
        maxCode = code;
        u.scaleMax = static_cast<double>(code);
        u.refreshLabels = true;
    }
    if (code < minCode) {
        minCode = code;
        u.scaleMin = static_cast<double>(code);
        u.refreshLabels = true;
    }
    // Built after both tests, so the labels show the extremes as they stand after this code.
    if (u.refreshLabels)
        u.fromExtremes = scaleLabelTexts(maxCode, minCode);
    return u;
}
