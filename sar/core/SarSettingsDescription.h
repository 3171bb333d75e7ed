#pragma once

#include "evaluation/core/SettingDescription.h"
#include "run/core/RunRecord.h"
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

/// The settings a SAR run records, as the window shows them for these settings: the texts of
/// the chosen items, the Vref text, and the model's master clock with the conversion time and
/// sampling frequency worked out from it (written with decimalPoint, the window's own).
SarRunSettings sarRunSettings(std::string_view modelName, const SarSettings& settings,
                              std::string_view vref, char decimalPoint = '.');
