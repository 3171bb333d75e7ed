#include "sar/core/SarConfig.h"

#include "sar/core/RegisterValidators.h"
#include "sar/core/SarModels.h"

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
    const unsigned t0 = registerValue(s.t0);
    const unsigned t1 = registerValue(s.t1);
    return SarConfigMessage{
        0x43, // 'C'
        adcControlByte(s),
        lowByte(static_cast<unsigned>(s.adcChan)),
        0x00,
        dacControlByte(s.dac0On, s.dac0Range, s.dac1On, s.dac1Range),
        highByte(dac0),
        lowByte(dac0),
        highByte(dac1),
        lowByte(dac1),
        lowByte(registerValue(s.tcon)),
        lowByte(registerValue(s.tmod)),
        highByte(t0), // TH0
        lowByte(t0),  // TL0
        highByte(t1), // TH1
        lowByte(t1),  // TL1
        lowByte(registerValue(s.timecon)),
        lowByte(registerValue(s.pwmcon)),
        lowByte(registerValue(s.pwm0h)),
        lowByte(registerValue(s.pwm0l)),
        lowByte(registerValue(s.pwm1h)),
        lowByte(registerValue(s.pwm1l)),
        lowByte(registerValue(s.p0)),
        lowByte(registerValue(s.p1_0)),
        lowByte(registerValue(s.p1_1)),
        lowByte(registerValue(s.p2)),
        // P3.0 and P3.1 are the UART's RXD and TXD pins; their port latches
        // must stay 1 for the serial link to the board to keep working.
        static_cast<std::uint8_t>(lowByte(registerValue(s.p3)) | 0x03),
    };
}
