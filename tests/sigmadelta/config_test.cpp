/*
 * Pins down, byte by byte, the configuration message built from a set of settings. sdConfigMessage
 * takes a flag that picks the F layout or the D/E layout, and the tests also call the two builders
 * directly. Both layouts start with 0x43 and are 27 bytes long, but from the filter word on D/E
 * holds each field one byte earlier and ends with a zero byte. The start-up tests take their
 * settings by model name, while the field tests use values chosen to reveal a swapped or shifted
 * field.
 */
#include "sigmadelta/core/SdConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Copies the message into a vector, so that one comparison covers both length and content.
std::vector<std::uint8_t> bytes(const SdConfigMessage& m) {
    return {m.begin(), m.end()};
}

// Every field set, the register fields each to a value of its own.
SdSettings distinctSettings() {
    // The register texts differ from one another, so two exchanged fields change the expected
    // message. Channels 9 and 14 need four bits and suit only the F layout; the D/E test replaces
    // them.
    return SdSettings{
        .primaryOn = true,
        .primaryMode = 1,
        .primaryReference = 2,
        .primaryChannel = 9,
        .primaryRange = 5,
        .auxOn = true,
        .auxMode = 1,
        .auxReference = 1,
        .auxChannel = 14,
        .chopDisabled = true,
        .notchEnabled = true,
        .bufferConfig = 1,
        .sf = "A7",
        .iexc1On = true,
        .iexc2On = false,
        .iexc1Pin = 1,
        .iexc2Pin = 0,
        .dacOn = true,
        .dacRange = 1,
        .dacPin = 1,
        .dacData = "ABC",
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
}

TEST(SdConfig, StartUpMessageOfRkt70D2) {
    const std::vector<std::uint8_t> expected{0x43, 0x67, 0x20, 0x20, 0x45, 0x08, 0x12, 0x00, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x00, 0xFF, 0x01, 0x01, 0xFF, 0xFF, 0x00};
    // Byte 1 packs reference, channel, mode and range as 2, 2, 1 and 3 bits. Reference 1, channel
    // 2, mode 0 and range 7 give 0x40 + 0x20 + 0 + 7 = 0x67.
    EXPECT_EQ(bytes(sdConfigMessage(sdStartupSettings("RKT70D2"), false)), expected);
}

TEST(SdConfig, StartUpMessageOfRkt70F1) {
    const std::vector<std::uint8_t> expected{0x43, 0x07, 0x4F, 0x0F, 0x20, 0x45, 0x08, 0x02, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x01, 0xFF, 0xFF};
    // Here the channel has four bits: reference 1 and channel 15 make byte 2 0x40 + 0x0F = 0x4F.
    EXPECT_EQ(bytes(sdConfigMessage(sdStartupSettings("RKT70F1"), true)), expected);
}

TEST(SdConfig, StartUpFieldsOfTheOtherFamilyModels) {
    // F2 keeps the four auxiliary channels ("Temp Sensor", index 2); F3 also
    // keeps the design DAC pin list at index 1.
    struct Case {
        const char* model;
        std::uint8_t byte2, byte3, byte7;
    };
    const Case cases[] = {
        {"RKT70F2", 0x4F, 0x02, 0x02},
        {"RKT70F3", 0x4F, 0x02, 0x12},
    };
    for (const Case& c : cases) {
        const SdConfigMessage m = sdConfigMessageF(sdStartupSettings(c.model));
        EXPECT_EQ(m[2], c.byte2) << c.model;
        EXPECT_EQ(m[3], c.byte3) << c.model;
        EXPECT_EQ(m[7], c.byte7) << c.model;
    }
    // These models differ in converter widths or PWM but share their start-up selections, so the
    // whole messages must match that of RKT70D2.
    for (const char* model : {"RKT70D1", "RKT70E1", "RKT70E2"})
        EXPECT_EQ(bytes(sdConfigMessageDE(sdStartupSettings(model))),
                  bytes(sdConfigMessageDE(sdStartupSettings("RKT70D2"))))
            << model;
}

TEST(SdConfig, EveryFieldInItsPlaceF) {
    const std::vector<std::uint8_t> expected{0x43, 0xA5, 0x89, 0x6E, 0x78, 0xA7, 0x05, 0x17, 0x0A,
                                             0xBC, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                             0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x01, 0xEE, 0xF3};
    // Byte 2 is reference 2 above channel 9, 0x80 + 0x09 = 0x89. The last byte is F3 because "F0"
    // gets its two lowest bits set.
    EXPECT_EQ(bytes(sdConfigMessage(distinctSettings(), true)), expected);
}

TEST(SdConfig, EveryFieldInItsPlaceDE) {
    SdSettings s = distinctSettings();
    // The D/E channel fields are two bits wide.
    s.primaryChannel = 3;
    s.auxChannel = 1;
    const std::vector<std::uint8_t> expected{0x43, 0xBD, 0x58, 0x30, 0xA7, 0x05, 0x17, 0x0A, 0xBC,
                                             0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99,
                                             0xAA, 0xBB, 0xCC, 0xDD, 0x00, 0x01, 0xEE, 0xF3, 0x00};
    // Byte 1 is now 0x80 + 0x30 + 0x08 + 5 = 0xBD, from reference 2, channel 3, mode 1 and range
    // 5. Byte 3 is 0x30 because both converters are on; at start-up, with only the primary on, it
    // is 0x20.
    EXPECT_EQ(bytes(sdConfigMessage(s, false)), expected);

    // The D/E firmware has no buffer, notch or chop field.
    s.chopDisabled = false;
    s.notchEnabled = false;
    s.bufferConfig = 0;
    // The same bytes must come out after clearing the three fields, which shows that none of them
    // leaks into another D/E field.
    EXPECT_EQ(bytes(sdConfigMessage(s, false)), expected);
}

TEST(SdConfig, CurrentSourceAndDacBytes) {
    struct Case {
        int iexc2Pin, iexc1Pin;
        bool iexc2On, iexc1On;
        std::uint8_t value;
    };
    // Source 1 contributes 0x05 and source 2 contributes 0x0A, so the two never share a bit. The
    // start-up byte 0x08 comes from iexc2Pin = 1 alone, with both sources off.
    const Case sources[] = {
        {0, 0, false, false, 0x00},
        {1, 0, true, false, 0x0A},
        {0, 1, false, true, 0x05},
        {1, 1, true, true, 0x0F},
    };
    for (const Case& c : sources) {
        SdSettings s;
        s.iexc2Pin = c.iexc2Pin;
        s.iexc1Pin = c.iexc1Pin;
        s.iexc2On = c.iexc2On;
        s.iexc1On = c.iexc1On;
        EXPECT_EQ(currentSourceByte(s), c.value) << int(c.value);
    }

    struct DacCase {
        int pin, range;
        bool on;
        std::uint8_t value;
    };
    // Bit 1 is always set.
    const DacCase dacs[] = {
        {0, 0, false, 0x02}, {1, 0, false, 0x12}, {0, 1, true, 0x07}, {1, 1, true, 0x17}};
    for (const DacCase& c : dacs) {
        SdSettings s;
        s.dacPin = c.pin;
        s.dacRange = c.range;
        s.dacOn = c.on;
        EXPECT_EQ(sdDacControlByte(s), c.value) << int(c.value);
    }
}

TEST(SdConfig, SixteenBitFieldsHighByteFirst) {
    SdSettings s;
    s.digital.t0 = "FFFF";
    s.digital.t1 = "8000";
    s.dacData = "FFF";
    const SdConfigMessage f = sdConfigMessageF(s);
    // The eight bytes are the DAC data, TCON, TMOD, T0 and T1. The three-digit "FFF" is padded at
    // the top to 0F FF, and "8000" must give 80 before 00.
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 8, f.begin() + 16),
              (std::vector<std::uint8_t>{0x0F, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x80, 0x00}));
    const SdConfigMessage de = sdConfigMessageDE(s);
    // The same run of fields starts at byte 7 here, one earlier than in the F layout.
    EXPECT_EQ(std::vector<std::uint8_t>(de.begin() + 7, de.begin() + 15),
              (std::vector<std::uint8_t>{0x0F, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x80, 0x00}));
}

} // namespace
