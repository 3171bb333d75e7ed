#pragma once

#include "sar/core/SarConfig.h"
#include "sigmadelta/core/SdConfig.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The settings of a run started from the command line: the evaluation window's
// start-up settings for the model, changed by NAME=VALUE texts that use the
// names of the window's controls, parsed against the family's settings
// description (sar/core/SarSettingsDescription, sigmadelta/core/SdSettingsDescription)
// that the window enables its controls from. A name the window does not have, a control
// it keeps disabled for these settings or a value it would not take is refused
// with a text that lists what it accepts, so a script never runs with a
// setting other than the one it asked for.
//
// Names are matched whatever their case, and a misspelt one is answered with
// the nearest names. Lists take the text of one of their items (blanks at
// either end aside) or their position from 0; check boxes 0 or 1; register
// fields a hexadecimal number within their width, with or without 0x (DAC
// data at most three digits); SF a filter word 0D to FF (the word of one of its
// items is that item picked, as the notch box follows a pick); CDBits the divider of
// one of its items (0 to 3); Vref (VrefTextbox) a decimal number of volts and
// nothing else, so "2,5" or "2.5V" is refused rather than read as the window
// reads its field. The model is its catalogue name or its two-character code
// (C2 for RKT70C2), case aside.

struct AcquireSettings {
    std::string model;
    bool sigmaDelta = false;
    /// SAR models: the settings the configuration message is built from.
    SarSettings sar;
    /// Sigma-delta models: likewise.
    SdSettings sd;
    /// VrefTextbox as it would stand: "2.5" (SAR) or "2.5V" (sigma-delta) at start-up.
    std::string vref;
    /// The divider chosen with CDBits, sent after the window's start-up commands.
    std::optional<int> clockDivider;
    long long samples = 0;
};

/// The settings, or why they are refused (a usage error).
struct AcquireSettingsResult {
    std::optional<AcquireSettings> settings;
    std::string error;
};

/// The start-up settings of the model with each NAME=VALUE applied in order, then checked
/// against the controls the window enables for the result. samplesText is the sample count:
/// a whole number from 1 to kSarMaxSamples (SAR) or kSdMaxSamples (sigma-delta).
AcquireSettingsResult acquireSettings(std::string_view model, const std::vector<std::string>& sets,
                                      std::string_view samplesText);

/// The catalogue name of a model given by its name or its two-character code, case aside; none
/// for a text that names no model.
std::optional<std::string> catalogueModel(std::string_view text);

/// The names a --set takes for the model, in the window's order.
std::vector<std::string> settingNames(std::string_view model);

/// The configuration message the window would send for these settings.
std::vector<std::uint8_t> configurationMessage(const AcquireSettings& settings);

/// The clock-divider commands of a sigma-delta run, in order: those of the window's start-up
/// (44 30, then for the F family 44 33), then the one for CDBits where it is set. None for SAR.
std::vector<std::array<std::uint8_t, 2>> clockDividerCommands(const AcquireSettings& settings);
