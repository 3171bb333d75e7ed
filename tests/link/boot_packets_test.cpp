/*
 * Checks the byte strings exchanged with the bootloader as plain function results, with no port or
 * timing involved. A request framed by 07 0E carries a length N, a command byte, its data and a
 * checksum that brings the sum from N onward to a multiple of 256; the identify message has no
 * such frame. Expected packets stand as literal bytes, so a changed layout fails here instead of
 * being repeated by the test. Replies are either one acknowledge byte or an identification cut
 * into fields by position.
 */
#include "link/core/BootPackets.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

TEST(BootPackets, FixedMessagesByteForByte) {
    EXPECT_EQ(BootPackets::identifyMessage(), (Bytes{0x21, 0x5A, 0x00, 0xA6}));
    // N is 01 because it counts the command alone; in hex 01 + 43 = 44 and 100 - 44 = BC.
    EXPECT_EQ(BootPackets::erasePacket(), (Bytes{0x07, 0x0E, 0x01, 0x43, 0xBC}));
    EXPECT_EQ(BootPackets::runPacket(), (Bytes{0x07, 0x0E, 0x04, 0x55, 0x00, 0x00, 0x00, 0xA7}));
}

struct WriteCase {
    const char* name;
    std::uint16_t address;
    Bytes data;
    Bytes packet;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of
// dumping the struct's bytes.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WritePacket : public testing::TestWithParam<WriteCase> {};

TEST_P(WritePacket, IsStartLengthWAddressDataChecksum) {
    EXPECT_EQ(BootPackets::writePacket(GetParam().address, GetParam().data), GetParam().packet);
}

// The last argument turns each name into a test name, so names must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Records, WritePacket,
    testing::Values(
        WriteCase{"TwoBytesAt0100",
                  0x0100,
                  {0x12, 0x34},
                  {0x07, 0x0E, 0x06, 0x57, 0x00, 0x01, 0x00, 0x12, 0x34, 0x5C}},
        WriteCase{"AddressHighByteFirst",
                  0x1FF0,
                  {0xFF},
                  {0x07, 0x0E, 0x05, 0x57, 0x00, 0x1F, 0xF0, 0xFF, 0x96}},
        // 05 + 57 + A4 = 0x100: the checksum is 00, not 0x100 cut to a byte by luck.
        WriteCase{"SumAMultipleOf256",
                  0x0000,
                  {0xA4},
                  {0x07, 0x0E, 0x05, 0x57, 0x00, 0x00, 0x00, 0xA4, 0x00}},
        WriteCase{"NoData", 0x0000, {}, {0x07, 0x0E, 0x04, 0x57, 0x00, 0x00, 0x00, 0xA5}},
        WriteCase{"SixteenBytes",
                  0x1230,
                  {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C,
                   0x1D, 0x1E, 0x1F},
                  {0x07, 0x0E, 0x14, 0x57, 0x00, 0x12, 0x30, 0x10, 0x11, 0x12, 0x13, 0x14,
                   0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0xDB}}),
    [](const auto& info) { return info.param.name; });

TEST(WritePacket, LargestRecordFillsTheLengthByte) {
    const Bytes data(251, 0x01);
    const Bytes packet = BootPackets::writePacket(0x0000, data);
    ASSERT_EQ(packet.size(), 259u); // 07 0E N W 00 AH AL, 251 bytes, checksum
    EXPECT_EQ(packet[2], 0xFF);
    // FF + 57 + 251 x 01 = 0x251: checksum 0x100 - 0x51.
    EXPECT_EQ(packet.back(), 0xAF);
    // W, 00 and the two address bytes take four of the 255 that N can count; 252 data bytes would
    // need N = 256, which must throw, not wrap to 0.
    EXPECT_THROW(BootPackets::writePacket(0x0000, Bytes(252, 0x01)), std::length_error);
}

TEST(Packet, ChecksumCoversLengthCommandAndDataOnly) {
    // 02 + 41 + 7F = C2, so 3E; the start bytes 07 0E stay outside the sum.
    EXPECT_EQ(BootPackets::packet('A', {0x7F}), (Bytes{0x07, 0x0E, 0x02, 0x41, 0x7F, 0x3E}));
    // Only the command shares N with the data here, so the limit is 254 bytes.
    EXPECT_EQ(BootPackets::packet('A', Bytes(254, 0x00)).size(), 259u);
    EXPECT_THROW(BootPackets::packet('A', Bytes(255, 0x00)), std::length_error);
}

TEST(Acknowledge, OnlyByte06) {
    EXPECT_TRUE(BootPackets::isAcknowledge(0x06));
    // 07 and 86 each differ from 06 in one bit, so a masked comparison would fail.
    for (std::uint8_t refusal : {0x00, 0x07, 0x15, 0x86, 0xFF})
        EXPECT_FALSE(BootPackets::isAcknowledge(refusal)) << int(refusal);
}

struct ReplyCase {
    const char* name;
    std::string reply;
    std::string deviceId;
    std::string modelCode;
    std::string version;
    std::string catalogueName;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class IdentifyReply : public testing::TestWithParam<ReplyCase> {};

TEST_P(IdentifyReply, FieldsByCharacterPosition) {
    const auto parsed = BootPackets::parseIdentifyReply(GetParam().reply);
    EXPECT_EQ(parsed.deviceId, GetParam().deviceId);
    EXPECT_EQ(parsed.modelCode, GetParam().modelCode);
    EXPECT_EQ(parsed.version, GetParam().version);
    // The RKT70 prefix does not come from the reply: the B1 case begins with TRKX.
    EXPECT_EQ(parsed.catalogueName, GetParam().catalogueName);
}

// Fourteen characters of identification whose first five are bytes of no meaning.
const std::string kC2Id = std::string("\x00\x01\x02\x03\x04", 5) + "C2xxxx21y";

// With six characters, position 7 is missing and the model code is F alone; 12 and 13 are missing
// too, which leaves the version just its dot.
INSTANTIATE_TEST_SUITE_P(
    Replies, IdentifyReply,
    testing::Values(
        // Characters 6-7 "B1", 12-13 "3" and "2"; 25 in all.
        ReplyCase{"B1Version32", "TRKX-B1-abc32zREST-OF-ID!", "TRKX-B1-abc32z", "B1", "3.2",
                  "RKT70B1"},
        // Bytes past the fourteenth are dropped whatever they are.
        ReplyCase{"C2Version21", kC2Id + "\xFF\xFE", kC2Id, "C2", "2.1", "RKT70C2"},
        ReplyCase{"ShortReplyCutsFields", "ABCDEF", "ABCDEF", "F", ".", "RKT70F"}),
    [](const auto& info) { return info.param.name; });

} // namespace
