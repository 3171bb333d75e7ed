#pragma once

#include "sigmadelta/core/SdConfig.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What differs between the seven sigma-delta models, in one table: how the
// bytes of a data packet make the two codes, the word widths the noise
// figures count in, the auxiliary chart's scale rule, and what the window
// sets up for the model when it starts. The window's set-up, the packet
// decoding, the configuration, the chart scales and the analysis all read
// it; nothing else compares model names.

/// Word widths of one sigma-delta model.
struct SdModelWidths {
    /// N: width of the primary converter (16 or 24), which its resolution is held to.
    int primaryBits = 24;
    /// W: width of the auxiliary codes (16 or 24). A 16-bit code comes in the packet as
    /// b1 * 256 + b3, a 24-bit one as b4 * 65536 + b5 * 256 + b6.
    int auxBits = 16;
    /// AuxLSB = AuxFS / divisor.
    double auxLsbDivisor = 65536.0;
    /// Width of the primary codes as the packet gives them and a run stores them in
    /// PrimarySamples and in the extremes: 16 (b1 * 256 + b2) or 24 (b1 * 65536 + b2 * 256 +
    /// b3). RKT70F3 has a 16-bit converter (N 16) whose codes come as three-byte values like
    /// those of the 24-bit models.
    int primaryCodeBits = 24;
};

/// How the auxiliary chart follows its codes.
enum class SdAuxChartRule {
    /// A code beyond an extreme becomes the scale's end unrounded; the labels show the run's
    /// extremes and their midpoint.
    Extremes,
    /// The primary chart's rule: 16-code steps with a 16-code margin, labels read back from
    /// the chart (a 24-bit auxiliary converter).
    Steps,
};

/// The facts of one sigma-delta model. A default SdModel is what a name outside the table
/// gets: the facts of RKT70E1, a 24-bit primary and a 16-bit auxiliary converter with every
/// control of the design.
struct SdModel {
    /// The catalogue name ("RKT70D1" ...); empty for a name outside the table.
    std::string_view name;
    /// The catalogue's F-family flag: the second firmware, the F layout of the configuration
    /// message (which alone carries chop, notch and buffer), so the sampling options are
    /// enabled at start-up.
    bool fFamily = false;
    SdModelWidths widths;
    SdAuxChartRule auxChartRule = SdAuxChartRule::Extremes;
    /// Start value of AuxMinCode: above every code of the auxiliary converter.
    std::int32_t auxStartMin = 0x10000;

    /// The settings the window holds once it has set itself up.
    SdSettings startup;
    /// Items that replace a list of the design at start-up; empty where the design's items
    /// stay. The start-up selection is that of `startup`.
    std::vector<std::string> primaryChannelItems;
    std::vector<std::string> auxChannelItems;
    std::vector<std::string> dacPinItems;
    /// Hardware the chip has: without it the window disables the frame, its labels and its
    /// switch.
    bool hasAuxAdc = true;
    bool hasDac = true;
    bool hasPwm = true;
    /// The core clock divider the window sets at start-up (the firmware's line speed follows).
    int startClockDivider = 0;
};

/// The seven sigma-delta models, in catalogue order.
const std::vector<SdModel>& sdModels();

/// True for an exact sigma-delta model name ("RKT70D1" ... "RKT70F3").
bool isSdModel(std::string_view modelName);

/// The facts of the model named exactly so; any other name gets a default SdModel.
const SdModel& sdModel(std::string_view modelName);
