/*
 * Turns a run's settings into the byte message sent to the board. sarConfigMessage puts the
 * control bytes and split DAC words first, then the digital registers. The model name selects the
 * ADC byte's layout, so it must be set before the message is built.
 */
#include "sar/core/SarConfig.h"

#include "evaluation/core/DigitalRegisterBytes.h"
#include "evaluation/core/RegisterValidators.h"

#include "sar/core/SarModels.h"
#include <algorithm>

namespace {

std::uint8_t lowByte(unsigned v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}
std::uint8_t highByte(unsigned v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

} // namespace

SarSettings sarStartupSettings(std::string_view modelName) {
    SarSettings s;
    s.modelName = std::string(modelName);
    s.convTime = sarModelSetup(modelName).convTimeStart;
    return s;
}

std::uint8_t adcControlByte(const SarSettings& s) {
    const int on = s.adcOn ? 1 : 0;
    // Positions 0 to 3 fit their two bits; a larger one would carry into the next field. ConvTime
    // 2 with the ADC on and acqTime 0 gives 0x60, or 0xA0 with an internal reference bit.
    int value = s.convTime * 16 + s.acqTime * 4;
    if (sarModelSetup(s.modelName).adcControlHasReference)
        value += on * 128 + s.adcRef * 64;
    else
        value += on * 64;
    return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t dacControlByte(bool dac0On, int dac0Range, bool dac1On, int dac1Range) {
    const int d0 = dac0On ? 1 : 0;
    const int d1 = dac1On ? 1 : 0;
    const int value =
        d1 * dac1Range * 64 + d0 * dac0Range * 32 + d1 * 16 + d0 * 8 + 4 + d1 * 2 + d0;
    return static_cast<std::uint8_t>(value & 0xFF);
}

SarConfigMessage sarConfigMessage(const SarSettings& s) {
    const unsigned dac0 = registerValue(s.dac0Data);
    const unsigned dac1 = registerValue(s.dac1Data);
    SarConfigMessage m{
        0x43, // 'C'
        adcControlByte(s),
        lowByte(static_cast<unsigned>(s.adcChan)),
        0x00,
        dacControlByte(s.dac0On, s.dac0Range, s.dac1On, s.dac1Range),
        highByte(dac0),
        lowByte(dac0),
        highByte(dac1),
        lowByte(dac1),
    };
    const auto registers = digitalRegisterBytes(s.digital);
    // std::copy checks no bounds: the nine bytes above leave room for 17 register bytes.
    std::copy(registers.begin(), registers.end(), m.begin() + 9);
    return m;
}
