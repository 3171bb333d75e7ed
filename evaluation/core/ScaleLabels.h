#pragma once

#include <string>

// Texts of the three labels beside a strip chart, from the chart's scale as
// read back. Used by both evaluation windows.
struct ScaleLabelTexts {
    std::string max;
    std::string mid;
    std::string min;
};

/// hex(max), hex of the midpoint rounded half-even, hex(min): upper case,
/// no suffix, a negative value as its 32-bit two's complement (a scale
/// minimum of -1 shows as FFFFFFFF). Scale values are rounded half-even to
/// whole codes first.
ScaleLabelTexts scaleLabelTexts(double scaleMax, double scaleMin);
