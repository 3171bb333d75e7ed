#pragma once

#include "evaluation/core/SettingDescription.h"
#include "run/core/RunRecord.h"
#include "sigmadelta/core/SdConfig.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every control of the sigma-delta window that a run's settings come from, for one model: its
// kind, items, limits, the correction of typed text and the rule that enables it. The window
// enables its controls from it, and moth-cli parses its --set values against it.

/// The sigma-delta window's settings as its controls hold them.
struct SdWindowSettings {
    SdSettings sd;
    /// VrefTextbox: volts with their unit, "2.5V" at start-up.
    std::string vref = "2.5V";
    /// The divider last chosen in CDBits; none while the start-up's stands.
    std::optional<int> clockDivider;
    /// The SF entry last picked from its list (1, "45", at start-up): a typed word changes
    /// the word but not this, and the notch box follows the pick.
    int sfEntry = 1;
};

/// The settings right after the window's start-up for this model.
SdWindowSettings sdWindowStartup(std::string_view modelName);

/// The model's settable controls in the window's order.
std::vector<SettingDescription<SdWindowSettings>> sdSettingDescriptions(std::string_view modelName);

/// The settings a sigma-delta run records, as the window shows them for these settings: the
/// texts of the chosen channels and ranges, the Vref and SF texts, the update rate worked out
/// from SF and chop (range and rate written with decimalPoint, the window's own), and the clock
/// divider the board runs at.
SdRunSettings sdRunSettings(std::string_view modelName, const SdSettings& settings,
                            std::string_view vref, int clockDivider, char decimalPoint = '.');
