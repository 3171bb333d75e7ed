#include "evaluation/core/DigitalRegisterBytes.h"

#include "evaluation/core/RegisterValidators.h"

std::array<std::uint8_t, kDigitalRegisterBytes>
digitalRegisterBytes(const DigitalRegisterTexts& s) {
    auto byte = [](unsigned v) { return static_cast<std::uint8_t>(v & 0xFF); };
    auto reg = [&](const std::string& text) { return byte(registerValue(text)); };
    const unsigned t0 = registerValue(s.t0);
    const unsigned t1 = registerValue(s.t1);
    return {
        reg(s.tcon),
        reg(s.tmod),
        byte(t0 >> 8), // TH0
        byte(t0),      // TL0
        byte(t1 >> 8), // TH1
        byte(t1),      // TL1
        reg(s.timecon),
        reg(s.pwmcon),
        reg(s.pwm0h),
        reg(s.pwm0l),
        reg(s.pwm1h),
        reg(s.pwm1l),
        reg(s.p0),
        reg(s.p1_0),
        reg(s.p1_1),
        reg(s.p2),
        // P3.0 and P3.1 are the UART's RXD and TXD pins; their port latches
        // must stay 1 for the serial link to the board to keep working.
        static_cast<std::uint8_t>(reg(s.p3) | 0x03),
    };
}
