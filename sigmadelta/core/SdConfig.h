#pragma once

#include "evaluation/core/DigitalRegisterBytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The configuration message that the sigma-delta firmware takes before a run,
// in two layouts: the F-family firmware has buffer, notch and chop fields in
// front of SF; the D/E firmware packs its ADC fields tighter and ends with a
// zero byte. Both are 27 bytes and start with 'C'.

/// The window's settings as they stand when Run is clicked: list indices,
/// check states and the register field texts. The defaults are those of a
/// D or E window right after its set-up.
struct SdSettings {
    bool primaryOn = true;
    int primaryMode = 0;      // 0 bipolar, 1 unipolar
    int primaryReference = 1; // 0 internal, 1 REFIN +/-, 2 REFIN2 +/-
    int primaryChannel = 2;
    int primaryRange = 7;
    bool auxOn = false;
    int auxMode = 0;
    int auxReference = 0; // 0 internal, 1 external
    int auxChannel = 2;
    bool chopDisabled = false; // "Chop Disable" checked
    bool notchEnabled = false;
    int bufferConfig = 0; // 0 fully buffered, 1 buffer bypassed
    std::string sf = "45";
    bool iexc1On = false;
    bool iexc2On = false;
    int iexc1Pin = 0;
    int iexc2Pin = 1;
    bool dacOn = false;
    int dacRange = 0; // 0 "0-Vref", 1 "0-Vdd"
    int dacPin = 1;
    std::string dacData = "0";
    DigitalRegisterTexts digital;
    bool operator==(const SdSettings&) const = default;
};

constexpr std::size_t kSdConfigLength = 27;
using SdConfigMessage = std::array<std::uint8_t, kSdConfigLength>;

/// The settings a window holds right after its set-up for this model, from
/// the model table (SdModels): the F-family selects the last of its sixteen
/// primary channels (AINCOM-AINCOM), RKT70F1 also the last auxiliary channel,
/// and RKT70F1 and F2 the first entry of their replaced DAC pin list. Every
/// other model keeps the defaults.
SdSettings sdStartupSettings(std::string_view modelName);

/// Current sources: IEXC2 pin * 8 + IEXC1 pin * 4 + IEXC2 on * 2 + IEXC1 on.
std::uint8_t currentSourceByte(const SdSettings& s);

/// DAC control: pin * 16 + range * 4 + 2 + on.
std::uint8_t sdDacControlByte(const SdSettings& s);

/// F layout: 'C', buffer code * 64 + mode * 32 + range, reference * 64 +
/// channel, aux reference * 64 + aux mode * 32 + aux channel, notch * 64 +
/// primary on * 32 + aux on * 16 + chop disabled * 8, SF, current sources,
/// DAC control, DAC data (high byte first), TCON, TMOD, T0 and T1 (high byte
/// first), TIMECON, PWMCON, PWM0H, PWM0L, PWM1H, PWM1L, P0, P1.0, P1.1, P2,
/// P3 | 03.
SdConfigMessage sdConfigMessageF(const SdSettings& s);

/// D/E layout: 'C', reference * 64 + channel * 16 + mode * 8 + range, aux
/// reference * 64 + aux channel * 16 + aux mode * 8, primary on * 32 + aux
/// on * 16, then from SF to P3 | 03 the fields of the F layout, then 00.
SdConfigMessage sdConfigMessageDE(const SdSettings& s);

/// The F layout for an F-family model, the D/E layout otherwise.
SdConfigMessage sdConfigMessage(const SdSettings& s, bool fxxModel);
