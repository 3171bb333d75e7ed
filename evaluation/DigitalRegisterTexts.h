#pragma once

#include "evaluation/RegisterField.h"
#include "evaluation/core/DigitalRegisterBytes.h"

/// Both evaluation windows send the same timer, PWM and port registers after
/// their converter settings. Reads the texts of those register fields, by
/// their names; either window will do.
template <class Window> void readDigitalRegisterTexts(DigitalRegisterTexts& s, Window& w) {
    auto text = [&w](const char* name) { return w.field(name).text().toStdString(); };
    s.tcon = text("TCONSFR");
    s.tmod = text("TMODSFR");
    s.t0 = text("T0SFR");
    s.t1 = text("T1SFR");
    s.timecon = text("TIMECONSFR");
    s.pwmcon = text("PWMCONSFR");
    s.pwm0h = text("PWM0HSFR");
    s.pwm0l = text("PWM0LSFR");
    s.pwm1h = text("PWM1HSFR");
    s.pwm1l = text("PWM1LSFR");
    s.p0 = text("P0SFR");
    s.p1_0 = text("P1_0SFR");
    s.p1_1 = text("P1_1SFR");
    s.p2 = text("P2SFR");
    s.p3 = text("P3SFR");
}
