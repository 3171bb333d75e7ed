/*
 * Checks how SAR settings are packed into the 26-byte configuration message. The two control
 * bytes, for the ADC and the DACs, are tested alone before the whole message is compared, so a
 * failure shows whether the bits of one byte or the places of the bytes are wrong. The settings
 * come from sarStartupSettings for a model, or are written out in full.
 */
#include "sar/core/SarConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> bytes(const SarConfigMessage& m) {
    // A vector can be compared with a plain list of bytes, and gtest prints both sides on a
    // mismatch.
    return {m.begin(), m.end()};
}

TEST(SarConfig, AdcControlByteAtStartUp) {
    struct Case {
        const char* model;
        int value;
    };
    // The conversion choice sits from bit 4 up, beside the on bit. RKT70B1 starts at choice 2:
    // 0x80 + 0x20 = 0xA0. RKT70A1 also starts at 2, but its on bit is 0x40, which gives 0x60.
    const Case cases[] = {
        {"RKT70A1", 0x60}, {"RKT70A2", 0x90}, {"RKT70B1", 0xA0}, {"RKT70B2", 0xA0},
        {"RKT70C1", 0x90}, {"RKT70C2", 0x90}, {"RKT70C3", 0x90},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adcControlByte(sarStartupSettings(c.model)), c.value) << c.model;
}

TEST(SarConfig, AdcControlByteFields) {
    SarSettings s = sarStartupSettings("RKT70B1");
    s.adcRef = 1;
    s.convTime = 3;
    s.acqTime = 3;
    EXPECT_EQ(adcControlByte(s), 0x80 + 0x40 + 0x30 + 0x0C);
    // Off clears the 0x80 bit alone: 0xFC becomes 0x7C, and the other choices still go out.
    s.adcOn = false;
    EXPECT_EQ(adcControlByte(s), 0x40 + 0x30 + 0x0C);

    // The RKT70A1 has no reference bit: its on bit sits where the others
    // carry the reference choice.
    SarSettings a1 = sarStartupSettings("RKT70A1");
    a1.adcRef = 1;
    EXPECT_EQ(adcControlByte(a1), 0x60);
    a1.convTime = 1;
    a1.acqTime = 2;
    EXPECT_EQ(adcControlByte(a1), 0x40 + 0x10 + 0x08);
}

TEST(SarConfig, DacControlByte) {
    struct Case {
        bool d0;
        int r0;
        bool d1;
        int r1;
        int value;
    };
    // 0x04 is set in every row. DAC0 on adds 0x09 and DAC1 on adds 0x12; their ranges add 0x20 and
    // 0x40. With everything on the sum is 0x7F.
    const Case cases[] = {
        {false, 0, false, 0, 0x04},
        {true, 0, true, 0, 0x1F},
        {true, 1, true, 1, 0x7F},
        {true, 0, false, 0, 0x0D},
        {false, 0, true, 0, 0x16},
        {true, 1, false, 0, 0x2D},
        {false, 0, true, 1, 0x56},
        {true, 0, true, 1, 0x5F},
        // A range bit goes out only for a DAC that is on.
        {false, 1, false, 1, 0x04},
        {true, 0, false, 1, 0x0D},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dacControlByte(c.d0, c.r0, c.d1, c.r1), c.value)
            << "DAC0 " << c.d0 << '/' << c.r0 << ", DAC1 " << c.d1 << '/' << c.r1;
}

TEST(SarConfig, StartUpMessageOfRkt70C2) {
    const std::vector<std::uint8_t> expected{0x43, 0x90, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x00, 0xFF, 0x01, 0x01, 0xFF, 0xFF};
    EXPECT_EQ(bytes(sarConfigMessage(sarStartupSettings("RKT70C2"))), expected);
}

TEST(SarConfig, EveryFieldInItsPlace) {
    // The values differ from field to field so that two swapped fields change the message.
    const SarSettings s{
        .modelName = "RKT70B1",
        .adcOn = true,
        .adcChan = 12,
        .adcRef = 1,
        .convTime = 3,
        .acqTime = 2,
        .dac0On = true,
        .dac1On = true,
        .dac0Range = 1,
        .dac1Range = 0,
        .dac0Data = "ABC",
        .dac1Data = "123",
        .digital =
            {
                .tcon = "11",
                .tmod = "22",
                .t0 = "3344",
                .t1 = "5566",
                .timecon = "77",
                .pwmcon = "88",
                .pwm0h = "99",
                .pwm0l = "AA",
                .pwm1h = "BB",
                .pwm1l = "CC",
                .p0 = "DD",
                .p1_0 = "0",
                .p1_1 = "1",
                .p2 = "EE",
                .p3 = "F0", // bits 0 and 1 are forced on
            },
    };
    // 0xF8 is on 0x80, reference 0x40, conversion 0x30 and acquisition 0x08. Three-digit DAC data
    // takes two bytes, high part first: ABC goes out as 0x0A, 0xBC.
    const std::vector<std::uint8_t> expected{0x43, 0xF8, 0x0C, 0x00, 0x3F, 0x0A, 0xBC, 0x01, 0x23,
                                             0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99,
                                             0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x01, 0xEE, 0xF3};
    EXPECT_EQ(bytes(sarConfigMessage(s)), expected);
}

} // namespace
