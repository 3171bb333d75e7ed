#pragma once

#include "evaluation/core/ScaleLabels.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The scales of the two sigma-delta strip charts as the samples of a run
// arrive, and the texts of the three labels beside each chart. The extremes
// of a run are kept by the caller (the program-wide Max/Min codes); these
// functions move them and say what the chart and its labels must show.

/// Extremes at the start of a run: any 24-bit code moves both.
constexpr std::int32_t kPrimaryStartMax = 0;
constexpr std::int32_t kPrimaryStartMin = 0x1000000;
constexpr std::int32_t kAuxStartMax = 0;

/// The model's start value of AuxMinCode (SdModels): 1000000 hex for
/// RKT70F1, whose auxiliary converter has 24 bits; 10000 hex for every other
/// model.
std::int32_t auxStartMin(std::string_view modelName);

/// What one sample did to a chart. The caller sets the chart's scale maximum
/// and minimum that are given, then, when refreshLabels is set, writes
/// labelTexts() of the chart's scale as read back.
struct SdScaleUpdate {
    std::optional<double> scaleMax;
    std::optional<double> scaleMin;
    bool refreshLabels = false;
    /// Set by the auxiliary rule of the 16-bit auxiliary converters, whose
    /// labels show the run's extremes whatever the chart holds.
    std::optional<ScaleLabelTexts> fromExtremes;

    /// The label texts after a refresh: fromExtremes when set, else the texts
    /// of the chart's scale as read back.
    ScaleLabelTexts labelTexts(double chartMax, double chartMin) const;
};

/// A code above the maximum moves it, and the scale maximum becomes the code
/// with its low four bits cleared, plus 16; a code below the minimum moves
/// it, and the scale minimum becomes the code with its low four bits cleared,
/// minus 16 (a code of 5 gives -16). Both tests are made, in this order; the
/// labels are refreshed when either moved.
SdScaleUpdate primaryScaleRule(std::int32_t code, std::int32_t& maxCode, std::int32_t& minCode);

/// The model's auxiliary chart rule (SdModels). RKT70F1: the primary rule.
/// Every other model: a code beyond an extreme
/// moves it and becomes the scale's maximum or minimum unrounded, and the
/// labels show the extremes and their midpoint (half-even).
SdScaleUpdate auxScaleRule(std::string_view modelName, std::int32_t code, std::int32_t& maxCode,
                           std::int32_t& minCode);
