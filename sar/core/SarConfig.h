#pragma once

#include "evaluation/core/DigitalRegisterBytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The configuration message that the SAR firmware takes before a run: the
// ADC and DAC control bytes, the DAC data words and the timer, PWM and port
// registers.

/// The window's settings as they stand when Run is clicked: list positions,
/// switches and the register field texts. The defaults are the window's
/// design values.
struct SarSettings {
    std::string modelName;
    bool adcOn = true;
    int adcChan = 0;
    int adcRef = 0;   // 0 internal, 1 external
    int convTime = 2; // list position, not the divider
    int acqTime = 0;
    bool dac0On = false;
    bool dac1On = false;
    int dac0Range = 0; // 0 "0-Vref", 1 "0-Vdd"
    int dac1Range = 0;
    std::string dac0Data = "0";
    std::string dac1Data = "0";
    DigitalRegisterTexts digital;
};

/// The line settings of the SAR evaluation firmware.
constexpr const char* kSarLineSettings = "57600,N,8,1";

constexpr std::size_t kSarConfigLength = 26;
using SarConfigMessage = std::array<std::uint8_t, kSarConfigLength>;

/// The settings the window holds right after its start-up for this model
/// (ConvTime at the item with divider 4, everything else at design values).
SarSettings sarStartupSettings(std::string_view modelName);

/// ADC control byte. RKT70A1: on*64 + conv*16 + acq*4 (no reference bit);
/// the other models: on*128 + ref*64 + conv*16 + acq*4.
std::uint8_t adcControlByte(const SarSettings& s);

/// DAC control byte: bit 2 always set, bits 4 and 1 follow DAC1's switch,
/// bits 3 and 0 DAC0's; a range bit (6 for DAC1, 5 for DAC0) only for a DAC
/// that is on.
std::uint8_t dacControlByte(bool dac0On, int dac0Range, bool dac1On, int dac1Range);

/// The 26-byte message: 'C', ADC control, channel, 00, DAC control, DAC0 and
/// DAC1 data (high byte first), TCON, TMOD, T0 and T1 (high byte first),
/// TIMECON, PWMCON, PWM0H, PWM0L, PWM1H, PWM1L, P0, P1.0, P1.1, P2, P3 | 03.
/// Every field goes out whether or not the model has it.
SarConfigMessage sarConfigMessage(const SarSettings& s);
