// The board simulator, driven the way the program drives a board: a raw
// termios client on its pseudo-terminal at 9600 or 57600 baud.
#include "support/BoardSim.h"
#include "support/RawPort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <map>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Bytes = QByteArray;

Bytes bytes(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// A bootloader packet 07 0E N command data CS, N + command + data + CS = 0 mod 256.
Bytes packet(char command, const Bytes& data) {
    const int n = int(data.size()) + 1;
    int sum = n + static_cast<unsigned char>(command);
    for (char c : data)
        sum += static_cast<unsigned char>(c);
    return bytes({0x07, 0x0E, n}) + command + data + char((256 - sum % 256) % 256);
}

Bytes writePacket(int address, const Bytes& data) {
    return packet('W', bytes({0x00, address >> 8, address & 0xFF}) + data);
}

const Bytes kIdentify = bytes({0x21, 0x5A, 0x00, 0xA6});
const Bytes kErase = bytes({0x07, 0x0E, 0x01, 0x43, 0xBC});
const Bytes kRun = bytes({0x07, 0x0E, 0x04, 0x55, 0x00, 0x00, 0x00, 0xA7});
const Bytes kAck = bytes({0x06});
const Bytes kRefusal = bytes({0x07});

// 26-byte SAR configuration: channel in byte 2, DAC control in byte 4, the
// DAC data words in bytes 5-6 and 7-8, the rest as the window sends them.
Bytes sarConfig(int channel, int dacControl = 0x04, int dac0 = 0, int dac1 = 0) {
    Bytes c = bytes(
        {0x43, 0x90, channel, 0x00, dacControl, dac0 >> 8, dac0 & 0xFF, dac1 >> 8, dac1 & 0xFF});
    c += Bytes(12, '\0');
    c += bytes({0xFF, 0x01, 0x01, 0xFF, 0xFF});
    return c;
}

// Events appear as the simulator acts; wait a little for the expected count.
QStringList eventsWhenThere(const BoardSim& sim, qsizetype count) {
    for (int i = 0; i < 100 && sim.events().size() < count; ++i)
        QThread::msleep(10);
    return sim.events();
}

// Test names name a case by its name field; so do failure messages, through
// the PrintTo beside each table's case type.
auto caseName = [](const auto& info) { return std::string(info.param.name); };

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Codes of a 500-character block; fails the test on a record that is not CR
// and four upper-case hex digits.
std::vector<int> codesOf(const Bytes& block) {
    std::vector<int> codes;
    EXPECT_EQ(block.size(), 500);
    for (qsizetype r = 0; r + 5 <= block.size(); r += 5) {
        EXPECT_EQ(block[r], '\r') << "record " << r / 5;
        for (int i = 1; i <= 4; ++i)
            EXPECT_TRUE(isHexDigit(block[r + i])) << "record " << r / 5;
        codes.push_back(block.mid(r + 1, 4).toInt(nullptr, 16));
    }
    return codes;
}

} // namespace

// ---- Command line ----------------------------------------------------------

struct UsageCase {
    const char* name;
    QStringList args;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class UsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, EndTheSimulatorWithCode2BeforeItOpensADevice) {
    QProcess process;
    process.start(BoardSim::program(), GetParam().args);
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(process.readAllStandardError().startsWith("moth-board: "));
}

INSTANTIATE_TEST_SUITE_P(Board, UsageErrors,
                         testing::Values(UsageCase{"unknown_option", {"--modle", "C2"}},
                                         UsageCase{"three_character_model", {"--model", "C21"}},
                                         UsageCase{"missing_value", {"--noise"}},
                                         UsageCase{"negative_noise", {"--noise", "-1"}},
                                         UsageCase{"input_kind", {"--input", "square:1:2:3"}},
                                         UsageCase{"input_period", {"--input", "ramp:0:10:1"}},
                                         UsageCase{"widths_file",
                                                   {"--code-widths", "/nonexistent"}},
                                         UsageCase{"level_of_no_input", {"--level", "8=100"}},
                                         UsageCase{"level_past_full_scale", {"--level", "1=4096"}},
                                         UsageCase{"mark_without_record", {"--missing-mark", "2"}},
                                         UsageCase{"record_past_99", {"--missing-mark", "1:100"}},
                                         UsageCase{"block_zero", {"--long-block", "0"}},
                                         UsageCase{"start_elsewhere", {"--start", "later"}},
                                         UsageCase{"switch_with_value", {"--refuse-run=1"}}),
                         caseName);

// The block and reply shapes of the SAR fault cases.
INSTANTIATE_TEST_SUITE_P(
    BlockShapes, UsageErrors,
    testing::Values(UsageCase{"short_block_of_500", {"--short-block", "1:500"}},
                    UsageCase{"seven_digit_record", {"--record-digits", "1:0:0000000"}},
                    UsageCase{"signed_record_byte", {"--record-digits", "1:*:-1000000"}},
                    UsageCase{"record_past_99", {"--record-digits", "1:100:00000000"}},
                    UsageCase{"trickle_without_gap", {"--trickle-reply", "2"}},
                    UsageCase{"split_without_gap", {"--split-reply", "2:0"}}),
    caseName);

// ---- Bootloader -----------------------------------------------------------

struct IdentifyCase {
    const char* name;
    QStringList args;
    QByteArray model;
    QByteArray version;
    QByteArray tail = " [MOTHSIM]\r\n"; // characters 14-25
};

void PrintTo(const IdentifyCase& c, std::ostream* os) {
    *os << c.name;
}

class IdentifyReply : public testing::TestWithParam<IdentifyCase> {};

TEST_P(IdentifyReply, CarriesFamilyModelAndVersionAt9600) {
    BoardSim sim(GetParam().args);
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    ASSERT_TRUE(port.isOpen());
    port.send(kIdentify);
    const Bytes reply = port.readFor(400);
    ASSERT_EQ(reply.size(), 25);
    EXPECT_EQ(reply.left(5), "RKT70");
    EXPECT_EQ(reply.mid(5, 2), GetParam().model);
    EXPECT_EQ(reply.mid(11, 2), GetParam().version);
    // Characters 15-23 mark the simulator; a chip never sends them. The whole
    // reply is printable up to its line end.
    EXPECT_EQ(reply.mid(13), GetParam().tail);
    for (char c : reply.left(23))
        EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << reply.toHex(' ').toStdString();
    EXPECT_EQ(sim.events(), QStringList{"9600 identify"});
    EXPECT_EQ(sim.received(), kIdentify);
    EXPECT_EQ(sim.sent(), reply);
}

INSTANTIATE_TEST_SUITE_P(
    Board, IdentifyReply,
    testing::Values(IdentifyCase{"defaults", {}, "C2", "21"},
                    IdentifyCase{"any_code", {"--model", "Q9", "--version", "34"}, "Q9", "34"},
                    IdentifyCase{"equals_form", {"--model=B1", "--version=32"}, "B1", "32"},
                    IdentifyCase{"as_a_chip", {"--unmarked"}, "C2", "21", "          \r\n"}),
    caseName);

struct IdentifyFault {
    const char* name;
    QStringList args;
    qsizetype length;
};

void PrintTo(const IdentifyFault& c, std::ostream* os) {
    *os << c.name;
}

class IdentifyFaults : public testing::TestWithParam<IdentifyFault> {};

TEST_P(IdentifyFaults, GiveTheReplyLengthAskedInOnePiece) {
    BoardSim sim(GetParam().args);
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    QElapsedTimer clock;
    clock.start();
    port.send(kIdentify);
    if (GetParam().length == 0) {
        EXPECT_TRUE(port.readFor(500).isEmpty());
        return;
    }
    // The first look at the line finds the whole reply, so a wait for exactly
    // 25 bytes never sees 25 of 26 on their way past.
    const Bytes reply = port.readFirstPiece(500);
    EXPECT_EQ(reply.size(), GetParam().length);
    EXPECT_EQ(reply.left(7), "RKT70C2");
    // Still not before the last byte would have arrived: 4 + 24 bytes at 9600 baud is 29 ms.
    EXPECT_GE(clock.elapsed(), 25);
    EXPECT_TRUE(port.readFor(200).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Board, IdentifyFaults,
                         testing::Values(IdentifyFault{"none", {"--no-identify"}, 0},
                                         IdentifyFault{"short", {"--identify-length", "24"}, 24},
                                         IdentifyFault{"long", {"--identify-length", "26"}, 26}),
                         caseName);

TEST(Bootloader, AcknowledgesGoodPacketsAndRefusesBadOnes) {
    BoardSim sim;
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);

    struct Step {
        const char* what;
        Bytes message;
        Bytes reply;
    };
    const Step steps[] = {
        {"erase", kErase, kAck},
        // Two bytes 12 34 at 0100: the checksum is 5C.
        {"write", bytes({0x07, 0x0E, 0x06, 0x57, 0x00, 0x01, 0x00, 0x12, 0x34, 0x5C}), kAck},
        {"bad checksum", bytes({0x07, 0x0E, 0x06, 0x57, 0x00, 0x01, 0x00, 0x12, 0x34, 0x5D}),
         kRefusal},
        {"past the 8 KB image", writePacket(0x1FFF, bytes({1, 2})), kRefusal},
        {"unknown command", packet('Q', {}), kRefusal},
        {"run with data", packet('U', bytes({0, 0, 1})), kRefusal},
        {"last byte of the image", writePacket(0x1FFF, bytes({1})), kAck},
        {"run", kRun, kAck},
    };
    for (const Step& s : steps) {
        port.send(s.message);
        EXPECT_EQ(port.readFor(150), s.reply) << s.what;
    }
    EXPECT_EQ(sim.events(),
              QStringList({"9600 erase", "9600 write 0100 2", "9600 write 1FFF 1", "9600 run"}));
}

TEST(Bootloader, IgnoresStrayBytesAndDropsAStalledPacket) {
    BoardSim sim;
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);

    // A half identify, then a whole one: the second counts.
    port.send(bytes({'x', 0x21, 0x5A}) + kIdentify);
    EXPECT_EQ(port.readFor(300).size(), 25);

    // A packet that stops halfway is forgotten after a pause, so it does not
    // swallow the next command.
    port.send(bytes({0x07, 0x0E, 0x10, 0x57, 0x00}));
    QThread::msleep(200);
    port.send(kErase);
    EXPECT_EQ(port.readFor(150), kAck);
    EXPECT_EQ(sim.events(), QStringList({"9600 identify", "9600 erase"}));
}

// The code memory is flash: the erase sets every byte to FF and makes it
// writable again, a write can only clear bits, so a byte written twice since
// the erase holds the AND of both writes and the log says so. The dump at the
// run command holds what the chip holds.
TEST(Bootloader, CodeMemoryIsFlashAndItsDumpHoldsItsBytes) {
    QTemporaryDir dir;
    const QString dump = dir.filePath("code.bin");
    BoardSim sim({"--code-dump", dump});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    const std::pair<const char*, Bytes> steps[] = {
        {"erase", kErase},
        {"write 0F at 0100", writePacket(0x0100, bytes({0x0F}))},
        {"erase again", kErase},
        {"write F0 F0 at 0100", writePacket(0x0100, bytes({0xF0, 0xF0}))},
        {"write 3C at 0101 again", writePacket(0x0101, bytes({0x3C}))},
        {"write at the last byte", writePacket(0x1FFF, bytes({0x5A}))},
        {"run", kRun},
    };
    for (const auto& [what, message] : steps) {
        port.send(message);
        ASSERT_EQ(port.readFor(150), kAck) << what;
    }
    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Bytes expected(8192, char(0xFF));
    expected[0x100] = char(0xF0);
    expected[0x101] = char(0xF0 & 0x3C);
    expected[0x1FFF] = char(0x5A);
    EXPECT_EQ(file.readAll().toHex(), expected.toHex());
    EXPECT_EQ(sim.events(),
              QStringList({"9600 erase", "9600 write 0100 1", "9600 erase", "9600 write 0100 2",
                           "9600 write 0101 1", "9600 programmed twice at 0101",
                           "9600 write 1FFF 1", "9600 run"}));
}

struct RefusalCase {
    const char* name;
    QStringList args;
    std::vector<std::pair<Bytes, Bytes>> exchange; // message, reply
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusalFaults : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalFaults, RefuseOnlyTheCommandNamed) {
    BoardSim sim(GetParam().args);
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    int step = 0;
    for (const auto& [message, reply] : GetParam().exchange) {
        port.send(message);
        EXPECT_EQ(port.readFor(150), reply) << "step " << step++;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Board, RefusalFaults,
    testing::Values(
        RefusalCase{"erase", {"--refuse-erase"}, {{kErase, kRefusal}, {kRun, kAck}}},
        RefusalCase{"record",
                    {"--refuse-record", "2"},
                    {{kErase, kAck},
                     {writePacket(0x0000, bytes({1, 2, 3})), kAck},
                     {writePacket(0x0003, bytes({4, 5, 6})), kRefusal},
                     {writePacket(0x0006, bytes({7, 8, 9})), kAck}}},
        RefusalCase{"run", {"--refuse-run"}, {{kErase, kAck}, {kRun, kRefusal}, {kErase, kAck}}}),
    caseName);

// ---- Run into the firmware --------------------------------------------------

struct ImageCase {
    const char* name;
    std::vector<Bytes> messages; // sent at 9600 before the run, each acknowledged
    bool sarFirmware;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

class RunCommand : public testing::TestWithParam<ImageCase> {};

TEST_P(RunCommand, StartsTheFirmwareTaggedInTheWrittenImage) {
    BoardSim sim;
    ASSERT_TRUE(sim.ok());
    {
        RawPort port(sim.devicePath(), B9600);
        for (const Bytes& m : GetParam().messages) {
            port.send(m);
            ASSERT_EQ(port.readFor(300), kAck);
        }
        port.send(kRun);
        ASSERT_EQ(port.readFor(150), kAck);
    }
    // The program closes the port after the download and reopens it at the
    // firmware's speed.
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig(0));
    QThread::msleep(50);
    port.send("R");
    const Bytes block = port.readFor(400);
    if (GetParam().sarFirmware) {
        EXPECT_EQ(codesOf(block).size(), 100u);
        const QString config =
            "57600 config " + QString::fromLatin1(sarConfig(0).toHex().toUpper());
        EXPECT_EQ(sim.events().mid(sim.events().size() - 2),
                  QStringList({config, "57600 block 1"}));
    } else {
        EXPECT_TRUE(block.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Board, RunCommand,
    testing::Values(
        // The tag straddles two records, written out of order.
        ImageCase{"tag_in_two_records",
                  {kErase, writePacket(0x0207, "R FIRMWARE"), writePacket(0x0200, "MOTH SA")},
                  true},
        ImageCase{"tag_erased_again", {writePacket(0x0200, "MOTH SAR FIRMWARE"), kErase}, false},
        ImageCase{"no_tag", {kErase, writePacket(0x0000, bytes({0x02, 0x01, 0x00}))}, false},
        ImageCase{"sigma_delta_tag", {kErase, writePacket(0x0100, "MOTH SD FIRMWARE")}, false}),
    caseName);

// ---- SAR firmware -----------------------------------------------------------

struct ChannelCase {
    const char* name;
    QStringList args;
    Bytes config;
    int low;
    int high;
};

void PrintTo(const ChannelCase& c, std::ostream* os) {
    *os << c.name;
}

class SarChannels : public testing::TestWithParam<ChannelCase> {};

TEST_P(SarChannels, CodesFollowTheChannelOfTheModel) {
    BoardSim sim(QStringList{"--start", "firmware"} + GetParam().args);
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(GetParam().config);
    QThread::msleep(30);
    for (int block = 1; block <= 2; ++block) {
        port.send("R");
        for (int code : codesOf(port.read(500, 500))) {
            EXPECT_GE(code, GetParam().low) << "block " << block;
            EXPECT_LE(code, GetParam().high) << "block " << block;
        }
    }
}

// Noise 0.6 codes: five sigma is three codes.
INSTANTIATE_TEST_SUITE_P(
    Board, SarChannels,
    testing::Values(
        ChannelCase{"level_set", {"--level", "3=1000"}, sarConfig(3), 997, 1003},
        ChannelCase{"level_in_hex", {"--level", "0=0x7FF"}, sarConfig(0), 2044, 2050},
        ChannelCase{"default_adc6", {}, sarConfig(6), 0xD00 - 3, 0xD00 + 3},
        ChannelCase{"a2_position6_unused", {"--model", "A2"}, sarConfig(6), 0, 3},
        ChannelCase{"a1_temp", {"--model", "A1"}, sarConfig(8), 0x4F0, 0x510},
        ChannelCase{"c2_temp", {}, sarConfig(8), 0x4F0, 0x510},
        ChannelCase{"a1_has_no_dac0", {"--model", "A1"}, sarConfig(9, 0x0D, 0x123), 0, 3},
        ChannelCase{"a2_dac0_on", {"--model", "A2"}, sarConfig(9, 0x0D, 0x123), 0x120, 0x126},
        ChannelCase{"dac1_off", {}, sarConfig(10, 0x0D, 0x123, 0x800), 0, 3},
        ChannelCase{"dac1_on", {}, sarConfig(10, 0x16, 0x123, 0x800), 0x7FD, 0x803},
        ChannelCase{"agnd", {}, sarConfig(11), 0, 3},
        ChannelCase{"vref", {}, sarConfig(12), 4092, 4095},
        ChannelCase{"clipped_at_full_scale",
                    {"--level", "2=4095", "--noise", "30"},
                    sarConfig(2),
                    3900,
                    4095}),
    caseName);

TEST(SarFirmware, NoiseIsSeededAndZeroNoiseIsConstant) {
    auto firstBlock = [](const QStringList& args) {
        BoardSim sim(QStringList{"--start", "firmware", "--level", "1=2048"} + args);
        EXPECT_TRUE(sim.ok());
        RawPort port(sim.devicePath(), B57600);
        port.send(sarConfig(1) + "R");
        return port.read(500, 500);
    };
    const Bytes a = firstBlock({"--seed", "7"});
    EXPECT_EQ(firstBlock({"--seed", "7"}), a);
    EXPECT_NE(firstBlock({"--seed", "8"}), a);

    const std::vector<int> quiet = codesOf(firstBlock({"--noise", "0"}));
    EXPECT_EQ(quiet, std::vector<int>(100, 2048));
    // With noise the block is not a constant.
    const std::vector<int> noisy = codesOf(a);
    EXPECT_NE(*std::min_element(noisy.begin(), noisy.end()),
              *std::max_element(noisy.begin(), noisy.end()));
}

// A ramp over codes 2040..2060 with a missing code 2050 and a code 2051 two
// LSB wide: no 2050 comes, 2051 comes about twice as often as its neighbours,
// and the codes above sit where an ideal converter has them.
TEST(SarFirmware, CodeWidthsShapeTheCodesOfARamp) {
    QTemporaryDir dir;
    const QString widths = dir.filePath(QStringLiteral("widths.txt"));
    QFile file(widths);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# code width\n2050 0\n2051 2\n");
    file.close();
    BoardSim sim({"--start", "firmware", "--noise", "0", "--input", "ramp:2040:2060:200",
                  "--code-widths", widths});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig(1));
    std::map<int, int> hits;
    for (int block = 0; block < 4; ++block) {
        port.send("R");
        for (int code : codesOf(port.read(500, 500)))
            ++hits[code];
    }
    // 400 conversions, 20 codes: 20 hits a code of one LSB.
    EXPECT_EQ(hits.count(2050), 0u);
    EXPECT_NEAR(hits[2051], 40, 1);
    for (int code : {2045, 2049, 2052, 2055})
        EXPECT_NEAR(hits[code], 20, 1) << code;
    EXPECT_EQ(hits.begin()->first, 2040);
    EXPECT_EQ(hits.rbegin()->first, 2060);
}

TEST(SarFirmware, SineInputSpansItsAmplitude) {
    BoardSim sim({"--start", "firmware", "--noise", "0", "--input", "sine:2048:1000:100"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig(0) + "R");
    const std::vector<int> codes = codesOf(port.read(500, 500));
    ASSERT_EQ(codes.size(), 100u);
    EXPECT_EQ(codes[0], 2048);
    EXPECT_EQ(codes[25], 3048);
    EXPECT_EQ(codes[75], 1048);
}

TEST(SarFirmware, StopIsLoggedAndALaterRequestIsAnswered) {
    BoardSim sim({"--start", "firmware"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig(0) + "R");
    EXPECT_EQ(port.read(500, 500).size(), 500);
    port.send("S");
    EXPECT_TRUE(port.readFor(100).isEmpty());
    port.send("R");
    EXPECT_EQ(port.read(500, 500).size(), 500);
    EXPECT_EQ(eventsWhenThere(sim, 4).mid(1),
              QStringList({"57600 block 1", "57600 stop", "57600 block 2"}));
}

TEST(SarFirmware, MissingMarkBreaksOnlyTheRecordNamed) {
    BoardSim sim({"--start", "firmware", "--missing-mark", "2:4"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig(0) + "R");
    EXPECT_EQ(codesOf(port.read(500, 500)).size(), 100u);

    port.send("R");
    const Bytes block = port.readFor(300);
    ASSERT_EQ(block.size(), 500);
    for (int r = 0; r < 100; ++r) {
        const char mark = block[r * 5];
        if (r == 4) {
            EXPECT_NE(mark, '\r');
            EXPECT_FALSE(isHexDigit(mark));
        } else {
            EXPECT_EQ(mark, '\r') << "record " << r;
        }
        EXPECT_TRUE(isHexDigit(block[r * 5 + 1]) && isHexDigit(block[r * 5 + 4]));
    }
}

// The bytes named take the place of a record's four digits; the start mark
// stays, and so does every other record.
TEST(SarFirmware, RecordDigitsReplaceTheDigitsOfTheRecordsNamed) {
    BoardSim sim({"--start", "firmware", "--level", "0=0x7FF", "--noise", "0", "--record-digits",
                  "1:3:00FF4700", "--record-digits", "2:*:FFFFFFFF"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig(0) + "R");
    const Bytes first = port.read(500, 500);
    ASSERT_EQ(first.size(), 500);
    for (int r = 0; r < 100; ++r)
        EXPECT_EQ(first.mid(r * 5, 5), r == 3 ? bytes({0x0D, 0x00, 0xFF, 0x47, 0x00}) : "\r07FF")
            << "record " << r;
    port.send("R");
    const Bytes second = port.read(500, 500);
    ASSERT_EQ(second.size(), 500);
    for (int r = 0; r < 100; ++r)
        EXPECT_EQ(second.mid(r * 5, 5), bytes({0x0D, 0xFF, 0xFF, 0xFF, 0xFF})) << "record " << r;
}

struct BlockFault {
    const char* name;
    QStringList args;
    std::vector<qsizetype> sizes; // length of the answer to each request
};

void PrintTo(const BlockFault& c, std::ostream* os) {
    *os << c.name;
}

class SarBlockFaults : public testing::TestWithParam<BlockFault> {};

TEST_P(SarBlockFaults, ShapeTheBlocksNamed) {
    BoardSim sim(QStringList{"--start", "firmware"} + GetParam().args);
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig(0));
    int request = 1;
    for (qsizetype size : GetParam().sizes) {
        port.send("R");
        EXPECT_EQ(port.readFor(300).size(), size) << "request " << request++;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Board, SarBlockFaults,
    testing::Values(
        BlockFault{"long_block", {"--long-block", "2"}, {500, 501, 500}},
        BlockFault{"short_block", {"--short-block", "2:250"}, {500, 250, 500}},
        BlockFault{"silent_after", {"--silent-after", "1"}, {500, 0, 0}},
        BlockFault{"silent_from_start", {"--silent-after", "0"}, {0}},
        BlockFault{"faults_combined", {"--long-block", "1", "--silent-after", "2"}, {501, 500, 0}}),
    caseName);

// ---- Hang-ups -----------------------------------------------------------------

TEST(Hangup, AfterABlockTheDeviceGoesAway) {
    BoardSim sim({"--start", "firmware", "--hangup-after-block", "2"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig(0) + "R");
    EXPECT_EQ(port.read(500, 500).size(), 500);
    EXPECT_FALSE(port.hungUp(100));
    port.send("R");
    // The whole second block still arrives before the line goes.
    EXPECT_EQ(port.read(500, 500).size(), 500);
    EXPECT_TRUE(port.hungUp(1000));
    EXPECT_EQ(eventsWhenThere(sim, 4).last(), "57600 hangup");
}

TEST(Hangup, AfterTheNamedByteCount) {
    BoardSim sim({"--hangup-after", "6"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    port.send(kIdentify);
    EXPECT_EQ(port.read(25, 400).size(), 25);
    port.send(kErase);
    EXPECT_TRUE(port.hungUp(1000));
    EXPECT_EQ(sim.received(), kIdentify + kErase.left(2));
    EXPECT_EQ(sim.events(), QStringList({"9600 identify", "9600 hangup"}));
}

// ---- The line itself ------------------------------------------------------------

TEST(Line, PortCanBeClosedAndReopenedBetweenExchanges) {
    BoardSim sim;
    ASSERT_TRUE(sim.ok());
    for (int i = 0; i < 3; ++i) {
        RawPort port(sim.devicePath(), B9600);
        port.send(kIdentify);
        EXPECT_EQ(port.read(25, 400).size(), 25) << "opening " << i;
    }
}

TEST(Line, LinkNamesTheDeviceUntilTheSimulatorStops) {
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyBOARD");
    BoardSim sim({"--link", link});
    ASSERT_TRUE(sim.ok());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.devicePath());
    {
        RawPort port(link, B9600);
        port.send(kIdentify);
        EXPECT_EQ(port.read(25, 400).size(), 25);
    }
    sim.stop();
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    // The device path itself is not checked: another simulator running at the
    // same time may be handed the freed pseudo-terminal number at once.
}

TEST(Line, OutgoingBytesTakeTheirTimeAtTheLineSpeed) {
    BoardSim sim({"--start", "firmware"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig(0));
    QThread::msleep(30);
    QElapsedTimer clock;
    clock.start();
    port.send("R");
    ASSERT_EQ(port.read(500, 1000).size(), 500);
    // 500 bytes of 10 bits at 57600 baud: 86.8 ms.
    EXPECT_GE(clock.elapsed(), 80);

    EXPECT_EQ(eventsWhenThere(sim, 2).last(), "57600 block 1");
}

// The chip's UART clocks each byte in at its own speed. A byte sent at
// another one, or whose speed changes while it is on the wire (a port closed
// or set to another speed before its last byte has left), is garbage to it.
TEST(Line, ABytesSpeedOnTheWireDecidesWhetherTheChipTakesIt) {
    BoardSim sim({"--start", "firmware"});
    ASSERT_TRUE(sim.ok());
    {
        RawPort slow(sim.devicePath(), B9600);
        slow.send("R");
        EXPECT_TRUE(slow.readFor(100).isEmpty());
    }
    EXPECT_EQ(eventsWhenThere(sim, 1), QStringList({"9600 garbled 52"}));
    {
        // Sent at 57600, the line at 9600 before the bytes are through: the
        // first may have been taken (then a block goes out), the rest are not.
        RawPort fast(sim.devicePath(), B57600);
        fast.send("RRRRRRRRRR");
        RawPort slow(sim.devicePath(), B9600);
        eventsWhenThere(sim, 11);
    }
    const QStringList events = sim.events().mid(1);
    ASSERT_EQ(events.size(), 10);
    // Whether the simulator read them before or after the change.
    EXPECT_TRUE(events.last().startsWith("9600 garbled 52")) << events.last().toStdString();
    // At 57600 again the chip answers.
    RawPort fast(sim.devicePath(), B57600);
    fast.send("R");
    const QStringList after = eventsWhenThere(sim, 12);
    ASSERT_EQ(after.size(), 12);
    EXPECT_TRUE(after.last().startsWith("57600 block ")) << after.last().toStdString();
}

// A split reply reaches the other end in pieces of 62 bytes, each whole, the
// gap named apart; a trickled one byte by byte, as slowly as named.
TEST(Line, SplitAndTrickledRepliesComeInTimedPieces) {
    BoardSim sim({"--start", "firmware", "--split-reply", "1:30", "--trickle-reply", "2:2"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig(0) + "R");
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    Bytes block;
    while (block.size() < 500 && clock.elapsed() < 2000) {
        const Bytes piece = port.readFirstPiece(500);
        if (piece.isEmpty())
            break;
        const qint64 now = clock.elapsed();
        // A reader woken late on a loaded machine finds two pieces together;
        // one that comes on time sees at most one piece of 62 bytes.
        if (arrivals.isEmpty() || now - arrivals.last() < 45)
            EXPECT_LE(piece.size(), 62);
        block += piece;
        arrivals << now;
    }
    ASSERT_EQ(block.size(), 500);
    // 500 bytes make 9 pieces, 30 ms apart: the 8 gaps before the last piece
    // take at least 7 * 30 ms however late the reader wakes.
    ASSERT_GE(arrivals.size(), 2);
    EXPECT_GE(arrivals.last() - arrivals.first(), 7 * 30 - 5);
    EXPECT_EQ(codesOf(block).size(), 100u);

    clock.restart();
    port.send("R");
    const Bytes trickled = port.read(500, 3000);
    EXPECT_EQ(trickled.size(), 500);
    EXPECT_GE(clock.elapsed(), 499 * 2);
}

TEST(Line, ACommandIsTakenOnlyWhenItsLastByteHasArrived) {
    BoardSim sim;
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    // 200 data bytes: a 208-byte packet, 217 ms on the wire at 9600 baud.
    const Bytes big = writePacket(0x0000, Bytes(200, '\x5A'));
    ASSERT_EQ(big.size(), 208);
    QElapsedTimer clock;
    clock.start();
    port.send(big);
    EXPECT_EQ(port.read(1, 1000), kAck);
    EXPECT_GE(clock.elapsed(), 200);
}
