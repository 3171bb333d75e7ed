#pragma once

#include "evaluation/core/SettingDescription.h"
#include "sar/core/SarConfig.h"

#include <string>
#include <string_view>
#include <vector>

// Every control of the SAR window that a run's settings come from, for one model: its kind,
// items, limits, the correction of typed text and the rule that enables it. The window enables
// its controls from it, and moth-cli parses its --set values against it.

/// The SAR window's settings as its controls hold them.
struct SarWindowSettings {
    SarSettings sar;
    /// VrefTextbox: volts, "2.5" at start-up.
    std::string vref = "2.5";
};

/// The settings right after the window's start-up for this model.
SarWindowSettings sarWindowStartup(std::string_view modelName);

/// The model's settable controls in the window's order.
std::vector<SettingDescription<SarWindowSettings>>
sarSettingDescriptions(std::string_view modelName);
