#pragma once

#include <array>
#include <cstdint>
#include <string>

// Both evaluation firmwares take the same block of timer, PWM and port
// registers at the end of their configuration message: TCON, TMOD, TH0, TL0,
// TH1, TL1, TIMECON, PWMCON, PWM0H, PWM0L, PWM1H, PWM1L, P0, P1.0, P1.1, P2,
// P3.

/// The texts of those register fields; the defaults are the windows' design
/// values.
struct DigitalRegisterTexts {
    std::string tcon = "00";
    std::string tmod = "00";
    std::string t0 = "0000"; // TH0/TL0
    std::string t1 = "0000"; // TH1/TL1
    std::string timecon = "00";
    std::string pwmcon = "00";
    std::string pwm0h = "00";
    std::string pwm0l = "00";
    std::string pwm1h = "00";
    std::string pwm1l = "00";
    std::string p0 = "FF";
    std::string p1_0 = "1";
    std::string p1_1 = "1";
    std::string p2 = "FF";
    std::string p3 = "FF";
    bool operator==(const DigitalRegisterTexts&) const = default;
};

constexpr std::size_t kDigitalRegisterBytes = 17;

std::array<std::uint8_t, kDigitalRegisterBytes> digitalRegisterBytes(const DigitalRegisterTexts& s);
