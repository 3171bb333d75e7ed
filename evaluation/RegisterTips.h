#pragma once

#include "evaluation/WindowDesign.h"

/// The tips of the timer, PWM, port and serial-port register fields that both
/// evaluation windows hold under the same names. The values go to the chip
/// with each run's configuration message, in hexadecimal as typed.
inline constexpr WindowDesign::Tip kDigitalRegisterTips[] = {
    {"TCONSFR", "TCON, 8 bits in hex (0 to FF): timer 0 and 1 run and overflow bits and the "
                "external interrupt controls"},
    {"TMODSFR", "TMOD, 8 bits in hex (0 to FF): the modes of timers 0 and 1 (gate, counter or "
                "timer, mode bits), timer 1 in the high nibble"},
    {"T0SFR", "TH0/TL0, 16 bits in hex (0 to FFFF): the start value of timer 0, TH0 the high "
              "byte"},
    {"T1SFR", "TH1/TL1, 16 bits in hex (0 to FFFF): the start value of timer 1, TH1 the high "
              "byte"},
    {"TIMECONSFR", "TIMECON, 8 bits in hex (0 to FF): control of the time interval counter"},
    {"PWMCONSFR", "PWMCON, 8 bits in hex (0 to FF): the PWM mode and the PWM counter's clock "
                  "and divider"},
    {"PWM0HSFR", "PWM0H, 8 bits in hex (0 to FF): high byte of the 16-bit PWM0 value"},
    {"PWM0LSFR", "PWM0L, 8 bits in hex (0 to FF): low byte of the 16-bit PWM0 value"},
    {"PWM1HSFR", "PWM1H, 8 bits in hex (0 to FF): high byte of the 16-bit PWM1 value"},
    {"PWM1LSFR", "PWM1L, 8 bits in hex (0 to FF): low byte of the 16-bit PWM1 value"},
    {"P0SFR", "P0, 8 bits in hex (0 to FF): the value written to port 0; FF leaves every pin "
              "high (usable as input)"},
    {"P1_0SFR", "P1.0, one bit (0 or 1): the value written to port pin P1.0"},
    {"P1_1SFR", "P1.1, one bit (0 or 1): the value written to port pin P1.1"},
    {"P2SFR", "P2, 8 bits in hex (0 to FF): the value written to port 2; FF leaves every pin "
              "high (usable as input)"},
    {"P3SFR", "P3, 8 bits in hex (0 to FF): the value written to port 3; bits 0 and 1, the "
              "serial pins RxD and TxD, always stay 1"},
    {"SCONSFR", "SCON in hex: the serial port mode the evaluation firmware sets (8-bit UART, "
                "receiver on); shown only, not sent"},
    {"T2CONSFR", "T2CON in hex: timer 2 as the serial port's baud-rate generator; shown only, "
                 "not sent"},
    {"RCAP2HSFR", "RCAP2H in hex: high byte of timer 2's reload value, which sets the baud rate "
                  "from the master clock; shown only, not sent"},
    {"RCAP2LSFR", "RCAP2L in hex: low byte of timer 2's reload value, which sets the baud rate "
                  "from the master clock; shown only, not sent"},
};
