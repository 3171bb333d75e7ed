// The simulator's sigma-delta firmware, driven the way the program drives it:
// a raw termios client at 57600 or 9600 baud, the clock-divider command, the
// 27-byte configuration, 'R' and 'S', and the 13-character packets decoded as
// the program decodes them.
#include "support/BoardSim.h"
#include "support/RawPort.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <optional>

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

// The configuration the D and E groups take: references, channels and modes
// in bytes 1-2, the ADC switches in byte 3 (0x20 primary, 0x10 auxiliary),
// SF in byte 4, then current sources, DAC, the registers as a freshly loaded
// window has them, and a closing 00.
Bytes deConfig(int switches, int sf) {
    Bytes c = bytes({0x43, 0x67, 0x20, switches, sf, 0x08, 0x12, 0x00, 0x00});
    c += Bytes(12, '\0');
    c += bytes({0xFF, 0x01, 0x01, 0xFF, 0xFF, 0x00});
    return c;
}

// The F-family layout: buffer, mode and range in byte 1, reference and
// channel in byte 2, the auxiliary in byte 3, the switches in byte 4 (0x20
// primary, 0x10 auxiliary, 0x08 chopping off), SF in byte 5.
Bytes fConfig(int switches, int sf) {
    Bytes c = bytes({0x43, 0x07, 0x4F, 0x0F, switches, sf, 0x08, 0x02, 0x00, 0x00});
    c += Bytes(12, '\0');
    c += bytes({0xFF, 0x01, 0x01, 0xFF, 0xFF});
    return c;
}

constexpr int kPrimaryOn = 0x20;
constexpr int kAuxOn = 0x10;
constexpr int kChopOff = 0x08;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// One data packet: what came before its CR, and b1..b6.
struct Packet {
    Bytes junk;
    std::array<int, 6> b{};

    int p16() const { return b[0] * 256 + b[1]; }
    int p24() const { return b[0] * 65536 + b[1] * 256 + b[2]; }
    int a16() const { return b[0] * 256 + b[2]; }
    int a24() const { return b[3] * 65536 + b[4] * 256 + b[5]; }
};

// The packets of a stream: CR and twelve upper-case hex digits each. A
// packet cut off by the end of the stream is left out; a CR followed by
// anything else fails the test.
std::vector<Packet> packetsOf(const Bytes& stream) {
    std::vector<Packet> packets;
    qsizetype from = 0;
    for (;;) {
        const qsizetype cr = stream.indexOf('\r', from);
        if (cr < 0 || cr + 13 > stream.size())
            break;
        Packet p;
        p.junk = stream.mid(from, cr - from);
        for (int k = 0; k < 12; ++k)
            EXPECT_TRUE(isHexDigit(stream[cr + 1 + k])) << "packet " << packets.size() + 1;
        for (int k = 0; k < 6; ++k)
            p.b[size_t(k)] = stream.mid(cr + 1 + 2 * k, 2).toInt(nullptr, 16);
        packets.push_back(p);
        from = cr + 13;
    }
    return packets;
}

Bytes readPackets(RawPort& port, size_t count, int timeoutMs) {
    return port.readUntil([count](const Bytes& got) { return packetsOf(got).size() >= count; },
                          timeoutMs);
}

// Events appear as the simulator acts; wait a little for the expected one
// (or for its n-th appearance).
QStringList eventsWhenThere(const BoardSim& sim, const QString& last, int times = 1) {
    for (int i = 0; i < 100 && sim.events().count(last) < times; ++i)
        QThread::msleep(10);
    return sim.events();
}

QStringList eventsStartingWith(const QStringList& events, const QString& start) {
    QStringList picked;
    for (const QString& e : events)
        if (e.section(' ', 1).startsWith(start))
            picked.append(e);
    return picked;
}

auto caseName = [](const auto& info) { return std::string(info.param.name); };

} // namespace

// ---- Command line ----------------------------------------------------------

struct SdUsageCase {
    const char* name;
    QStringList args;
};

void PrintTo(const SdUsageCase& c, std::ostream* os) {
    *os << c.name;
}

class SdUsageErrors : public testing::TestWithParam<SdUsageCase> {};

TEST_P(SdUsageErrors, EndTheSimulatorWithCode2) {
    QProcess process;
    process.start(BoardSim::program(), GetParam().args);
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    SigmaDelta, SdUsageErrors,
    testing::Values(SdUsageCase{"level_past_24_bits", {"--sd-level", "0x1000000"}},
                    SdUsageCase{"negative_aux_level", {"--sd-aux-level", "-1"}},
                    SdUsageCase{"negative_noise", {"--sd-noise", "-0.5"}},
                    SdUsageCase{"garbage_every_zero", {"--sd-garbage-every", "0"}},
                    SdUsageCase{"silent_after_text", {"--sd-silent-after", "some"}},
                    SdUsageCase{"filled_packet_past_a_byte", {"--sd-filled-packet", "2:256"}},
                    SdUsageCase{"filled_packet_without_byte", {"--sd-filled-packet", "2"}},
                    SdUsageCase{"filled_packet_zero", {"--sd-filled-packet", "0:0"}},
                    SdUsageCase{"trickle_zero", {"--sd-trickle", "0"}},
                    SdUsageCase{"unknown_firmware", {"--start", "firmware-xx"}}),
    caseName);

// ---- Clock divider and line speed --------------------------------------------

struct DividerCase {
    const char* name;
    // Clock-divider commands, each sent at the speed the previous one set,
    // as the program does.
    std::vector<std::pair<speed_t, Bytes>> commands;
    speed_t runSpeed; // the line's speed for the run
    QStringList dividerEvents;
    bool packets; // false: the firmware talks at another speed
};

void PrintTo(const DividerCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockDivider : public testing::TestWithParam<DividerCase> {};

TEST_P(ClockDivider, SetsTheSpeedThePacketsNeed) {
    const DividerCase& c = GetParam();
    BoardSim sim({"--start", "firmware-sd", "--model", "D2"});
    ASSERT_TRUE(sim.ok());
    // The simulator logs each divider with the line's speed when it takes
    // the command, so the line changes speed only once it has; a command
    // without a divider (a digit out of range) changes nothing whenever it
    // is taken.
    qsizetype sent = 0;
    for (size_t k = 0; k < c.commands.size(); ++k) {
        const auto& [speed, command] = c.commands[k];
        RawPort port(sim.devicePath(), speed);
        port.send(command);
        sent += command.size();
        // The next speed is set only once the chip has the command's bytes.
        for (int i = 0; i < 100 && sim.received().size() < sent; ++i)
            QThread::msleep(10);
        if (k < size_t(c.dividerEvents.size()))
            eventsWhenThere(sim, c.dividerEvents[qsizetype(k)]);
    }
    RawPort port(sim.devicePath(), c.runSpeed);
    port.send(deConfig(kPrimaryOn, 0x0D));
    QThread::msleep(20);
    port.send("R");
    const Bytes got = port.readFor(300);
    port.send("S");
    const QString runBaud = c.runSpeed == B9600 ? "9600" : "57600";

    if (c.packets) {
        const QStringList events = eventsWhenThere(sim, runBaud + " sd-stop");
        EXPECT_EQ(eventsStartingWith(events, "clock-divider"), c.dividerEvents);
        // 9.5 ms a conversion; at 9600 baud a packet takes 13.5 ms, so every
        // other one goes out.
        EXPECT_GE(packetsOf(got).size(), 5u);
        EXPECT_TRUE(eventsStartingWith(events, "baud-mismatch").isEmpty());
        EXPECT_TRUE(eventsStartingWith(events, "garbled").isEmpty());
    } else {
        // The chip's UART runs at the other speed: the configuration, the run
        // and the stop (29 bytes) are garbage to it, and it never starts.
        const QStringList events = eventsWhenThere(sim, runBaud + " garbled 53");
        EXPECT_EQ(eventsStartingWith(events, "clock-divider"), c.dividerEvents);
        EXPECT_TRUE(got.isEmpty());
        EXPECT_EQ(eventsStartingWith(events, "garbled").size(), 29);
        EXPECT_TRUE(eventsStartingWith(events, "sd-").isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    SigmaDelta, ClockDivider,
    testing::Values(
        DividerCase{"start_at_57600", {}, B57600, {}, true},
        DividerCase{"cd3_at_9600", {{B57600, "D3"}}, B9600, {"57600 clock-divider 3"}, true},
        DividerCase{"cd3_then_0",
                    {{B57600, "D3"}, {B9600, "D0"}},
                    B57600,
                    {"57600 clock-divider 3", "9600 clock-divider 0"},
                    true},
        DividerCase{"cd2_stays_fast", {{B57600, "D2"}}, B57600, {"57600 clock-divider 2"}, true},
        DividerCase{"cd1_stays_fast", {{B57600, "D1"}}, B57600, {"57600 clock-divider 1"}, true},
        DividerCase{"cd3_run_at_57600", {{B57600, "D3"}}, B57600, {"57600 clock-divider 3"}, false},
        DividerCase{"cd0_run_at_9600", {{B57600, "D0"}}, B9600, {"57600 clock-divider 0"}, false},
        // Not a divider digit: the command is dropped, CD stays 0.
        DividerCase{"digit_out_of_range", {{B57600, "D4"}}, B9600, {}, false}),
    caseName);

TEST(SigmaDeltaFirmware, SpeedMismatchEndsWhenTheLineIsSetRight) {
    BoardSim sim({"--start", "firmware-fxx", "--model", "F1"});
    ASSERT_TRUE(sim.ok());
    {
        RawPort port(sim.devicePath(), B57600);
        port.send("D3");
        eventsWhenThere(sim, "57600 clock-divider 3");
    }
    {
        // SF 255: 187 ms a conversion, time enough to set the line wrong
        // before the first packet is due.
        RawPort port(sim.devicePath(), B9600);
        port.send(fConfig(kPrimaryOn, 0xFF) + "R");
        eventsWhenThere(sim, "9600 sd-run");
    }
    {
        RawPort port(sim.devicePath(), B57600);
        eventsWhenThere(sim, "57600 baud-mismatch");
    }
    // The same run, the line now at the firmware's speed: packets come.
    RawPort port(sim.devicePath(), B9600);
    EXPECT_GE(packetsOf(readPackets(port, 3, 2000)).size(), 3u);
    EXPECT_EQ(eventsStartingWith(sim.events(), "baud-mismatch"),
              QStringList{"57600 baud-mismatch"});
}

TEST(SigmaDeltaFirmware, ConversionsFasterThanTheLineAreLostNotQueued) {
    // CD 3 at 9600 baud: a packet takes 13.5 ms, a conversion 3.2 ms.
    BoardSim sim({"--start", "firmware-fxx", "--model", "F2"});
    ASSERT_TRUE(sim.ok());
    {
        RawPort port(sim.devicePath(), B57600);
        port.send("D3");
        QThread::msleep(20);
    }
    RawPort port(sim.devicePath(), B9600);
    port.send(fConfig(kPrimaryOn | kChopOff, 0x0D));
    QThread::msleep(50);
    port.send("R");
    const std::vector<Packet> packets = packetsOf(readPackets(port, 10, 2000));
    port.send("S");
    ASSERT_GE(packets.size(), 10u);
    for (const Packet& p : packets)
        EXPECT_TRUE(p.junk.isEmpty());
    // Queued, the conversions of the 135 ms those ten packets took would
    // still be coming: some thirty packets. Lost, only the few that went out
    // before the simulator took the 'S' follow.
    EXPECT_LT(port.readFor(1000).size(), 10 * 13);
}

// ---- Configuration and update rate ---------------------------------------------

struct RateCase {
    const char* name;
    const char* start;
    const char* model;
    Bytes config;
    size_t packets;
    double conversionMs; // time of one conversion
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateRate : public testing::TestWithParam<RateCase> {};

TEST_P(UpdateRate, PacketsComeNoFasterThanTheConversions) {
    const RateCase& c = GetParam();
    BoardSim sim({"--start", c.start, "--model", c.model});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(c.config);
    QThread::msleep(20);
    QElapsedTimer clock;
    clock.start();
    port.send("R");
    const Bytes got = readPackets(port, c.packets, 5000);
    const double elapsedMs = double(clock.nsecsElapsed()) / 1e6;
    port.send("S");

    const std::vector<Packet> packets = packetsOf(got);
    ASSERT_GE(packets.size(), c.packets);
    // Nothing between packets: each is exactly 13 characters.
    for (const Packet& p : packets)
        EXPECT_TRUE(p.junk.isEmpty());
    EXPECT_GE(elapsedMs, double(c.packets) * c.conversionMs);

    const QString config = "57600 sd-config " + QString::fromLatin1(c.config.toHex().toUpper());
    EXPECT_EQ(eventsWhenThere(sim, "57600 sd-stop"),
              QStringList({config, "57600 sd-run", "57600 sd-stop"}));
}

// One conversion takes 3 SF / 4096 s, or SF / 4096 s with chopping off (F
// layout). The filter words are larger than the neighbouring bytes, so a
// filter word read from the wrong byte shows as a rate that is too fast.
INSTANTIATE_TEST_SUITE_P(SigmaDelta, UpdateRate,
                         testing::Values(RateCase{"de_sf45", "firmware-sd", "D2",
                                                  deConfig(kPrimaryOn, 0x45), 6, 50.54},
                                         RateCase{"de_sf0_as_13", "firmware-sd", "E1",
                                                  deConfig(kPrimaryOn, 0x00), 20, 9.52},
                                         RateCase{"f_chopped_sf45", "firmware-fxx", "F1",
                                                  fConfig(kPrimaryOn, 0x45), 6, 50.54},
                                         RateCase{"f_chop_off_sfff", "firmware-fxx", "F2",
                                                  fConfig(kPrimaryOn | kChopOff, 0xFF), 5, 62.25},
                                         RateCase{"f_chop_off_sf0d", "firmware-fxx", "F3",
                                                  fConfig(kPrimaryOn | kChopOff, 0x0D), 30, 3.17}),
                         caseName);

TEST(SigmaDeltaFirmware, StopEndsThePacketsAndALaterRunStartsThemAgain) {
    BoardSim sim({"--start", "firmware-fxx", "--model", "F2"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(fConfig(kPrimaryOn | kChopOff, 0x0D));
    QThread::msleep(20);
    port.send("R");
    EXPECT_GE(packetsOf(readPackets(port, 120, 3000)).size(), 120u);
    port.send("S");
    // Let what was on its way when 'S' came drain (packets keep coming until
    // the simulator takes the 'S'), then the line stays quiet.
    port.readFor(150);
    EXPECT_TRUE(port.readFor(200).isEmpty());

    port.send("R");
    EXPECT_GE(packetsOf(readPackets(port, 100, 3000)).size(), 100u);
    port.send("S");
    const QStringList events = eventsWhenThere(sim, "57600 sd-stop", 2);
    EXPECT_EQ(eventsStartingWith(events, "sd-"),
              QStringList(
                  {"57600 sd-config " +
                       QString::fromLatin1(fConfig(kPrimaryOn | kChopOff, 0x0D).toHex().toUpper()),
                   "57600 sd-run", "57600 sd-stop", "57600 sd-run", "57600 sd-stop"}));
    // Packets count on across runs; only every hundredth is logged.
    EXPECT_EQ(eventsStartingWith(events, "packet"),
              QStringList({"57600 packet 100", "57600 packet 200"}));
}

// ---- What the six bytes mean ------------------------------------------------------

struct LayoutCase {
    const char* name;
    const char* model;
    int switches;           // 0x20 primary on, 0x10 auxiliary on
    std::optional<int> p;   // primary as the program reads it, when it is on
    std::optional<int> p24; // b1 b2 b3, kept beside it for the noise figures
    std::optional<int> a;   // auxiliary as the program reads it, when it is on
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class PacketBytes : public testing::TestWithParam<LayoutCase> {};

// Primary 0x812345 and auxiliary 0x81ABCD as 24-bit codes, noise off. The
// program reads: RKT70D1/E2 primary b1b2 and auxiliary b1b3; RKT70D2/E1 and
// F2/F3 primary b1b2b3 and auxiliary b1b3; RKT70F1 primary b1b2b3 and
// auxiliary b4b5b6.
TEST_P(PacketBytes, DecodeToTheLevelsAsTheProgramReadsThem) {
    const LayoutCase& c = GetParam();
    const QString model = c.model;
    const bool fxx = model.startsWith('F');
    BoardSim sim({"--start", fxx ? "firmware-fxx" : "firmware-sd", "--model", model, "--sd-level",
                  "0x812345", "--sd-aux-level", "0x81ABCD", "--sd-noise", "0"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(fxx ? fConfig(c.switches | kChopOff, 0x0D) : deConfig(c.switches, 0x0D));
    QThread::msleep(20);
    port.send("R");
    const std::vector<Packet> packets = packetsOf(readPackets(port, 5, 2000));
    port.send("S");
    ASSERT_GE(packets.size(), 5u);

    const bool sixteenBit = model == "D1" || model == "E2";
    for (const Packet& got : packets) {
        if (c.p) {
            EXPECT_EQ(sixteenBit ? got.p16() : got.p24(), *c.p);
        }
        if (c.p24) {
            EXPECT_EQ(got.p24(), *c.p24);
        }
        if (c.a) {
            EXPECT_EQ(model == "F1" ? got.a24() : got.a16(), *c.a);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    SigmaDelta, PacketBytes,
    testing::Values(
        // A 16-bit primary is the top of the 24-bit reading, and b3 the bits below it.
        LayoutCase{"d1_primary", "D1", kPrimaryOn, 0x8123, 0x812345, std::nullopt},
        // With both on b3 carries the auxiliary's low byte; the shared b1 is
        // the high byte of both.
        LayoutCase{"d1_both", "D1", kPrimaryOn | kAuxOn, 0x8123, 0x8123AB, 0x81AB},
        LayoutCase{"d1_aux_only", "D1", kAuxOn, std::nullopt, std::nullopt, 0x81AB},
        LayoutCase{"e2_both", "E2", kPrimaryOn | kAuxOn, 0x8123, 0x8123AB, 0x81AB},
        LayoutCase{"d2_primary", "D2", kPrimaryOn, 0x812345, 0x812345, std::nullopt},
        LayoutCase{"d2_both", "D2", kPrimaryOn | kAuxOn, 0x8123AB, 0x8123AB, 0x81AB},
        LayoutCase{"e1_aux_only", "E1", kAuxOn, std::nullopt, std::nullopt, 0x81AB},
        LayoutCase{"f2_primary", "F2", kPrimaryOn, 0x812345, 0x812345, std::nullopt},
        LayoutCase{"f3_primary", "F3", kPrimaryOn, 0x812345, 0x812345, std::nullopt},
        // Two 24-bit converters, each in its own three bytes.
        LayoutCase{"f1_both", "F1", kPrimaryOn | kAuxOn, 0x812345, 0x812345, 0x81ABCD},
        // A converter switched off sends zeros.
        LayoutCase{"f1_aux_only", "F1", kAuxOn, 0, 0, 0x81ABCD},
        LayoutCase{"f1_primary_only", "F1", kPrimaryOn, 0x812345, 0x812345, 0}),
    caseName);

TEST(SigmaDeltaFirmware, NoiseIsGaussianAroundTheLevelAndSeeded) {
    auto run = [](const QStringList& args) {
        BoardSim sim(QStringList{"--start", "firmware-fxx", "--model", "F2", "--sd-noise", "3"} +
                     args);
        EXPECT_TRUE(sim.ok());
        RawPort port(sim.devicePath(), B57600);
        port.send(fConfig(kPrimaryOn | kChopOff, 0x0D) + "R");
        std::vector<Packet> packets = packetsOf(readPackets(port, 300, 5000));
        packets.resize(std::min<size_t>(packets.size(), 300));
        return packets;
    };
    const std::vector<Packet> a = run({"--seed", "7"});
    ASSERT_EQ(a.size(), 300u);
    double sum = 0, squares = 0;
    for (const Packet& p : a) {
        sum += p.p24();
        squares += double(p.p24()) * p.p24();
    }
    const double mean = sum / 300;
    const double sd = std::sqrt(squares / 300 - mean * mean);
    // The default level, a little above mid-scale, with the three codes asked for.
    EXPECT_NEAR(mean, 0x800480, 1.5);
    EXPECT_GT(sd, 2.2);
    EXPECT_LT(sd, 3.8);

    auto p24s = [](const std::vector<Packet>& packets) {
        std::vector<int> codes;
        for (const Packet& p : packets)
            codes.push_back(p.p24());
        return codes;
    };
    EXPECT_EQ(p24s(run({"--seed", "7"})), p24s(a));
    EXPECT_NE(p24s(run({"--seed", "8"})), p24s(a));
}

// A run's noise is drawn from the run's number and the conversion's number in it, not from
// how long the runs before it went on: two boards whose first runs differ in length (and in
// the conversions made after the last packet read) give the same second run, and the runs
// differ from each other.
TEST(SigmaDeltaFirmware, NoiseOfARunDependsOnItsNumberNotOnTheRunsBefore) {
    auto runs = [](size_t firstPackets, int lingerMs) {
        BoardSim sim({"--start", "firmware-fxx", "--model", "F2", "--sd-noise", "3"});
        EXPECT_TRUE(sim.ok());
        RawPort port(sim.devicePath(), B57600);
        port.send(fConfig(kPrimaryOn | kChopOff, 0x0D));
        QThread::msleep(20);
        std::vector<std::vector<int>> codes;
        for (size_t count : {firstPackets, size_t(40)}) {
            port.send("R");
            std::vector<Packet> packets = packetsOf(readPackets(port, count, 3000));
            QThread::msleep(lingerMs);
            port.send("S");
            port.readFor(150);
            packets.resize(std::min(packets.size(), count));
            std::vector<int> run;
            for (const Packet& p : packets)
                run.push_back(p.p24());
            codes.push_back(run);
            lingerMs = 0;
        }
        return codes;
    };
    const auto a = runs(5, 120);
    const auto b = runs(60, 0);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(a[1].size(), 40u);
    EXPECT_EQ(a[1], b[1]);
    ASSERT_EQ(b[0].size(), 60u);
    EXPECT_EQ(a[0], std::vector<int>(b[0].begin(), b[0].begin() + 5));
    EXPECT_NE(std::vector<int>(b[0].begin(), b[0].begin() + 40), b[1]);
}

// The noise model: white noise falling with the square root of SF, an input
// noise in volts that shows as more codes on a narrower range, chopping off
// and the buffer bypassed as fixed factors. Unpaced, so 2000 conversions take
// a second; 2000 samples estimate a standard deviation within about 1.6 %.
struct NoiseCase {
    const char* name;
    int byte1; // buffer << 6 | unipolar << 5 | range
    int switches;
    int sf;
    double sigma; // 24-bit codes, from the model in sim/README.md
};

void PrintTo(const NoiseCase& c, std::ostream* os) {
    *os << c.name;
}

class NoiseModel : public testing::TestWithParam<NoiseCase> {};

TEST_P(NoiseModel, GivesTheStandardDeviationOfTheSettings) {
    const NoiseCase& c = GetParam();
    BoardSim sim({"--start", "firmware-fxx", "--model", "F2", "--no-pacing"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    Bytes config = fConfig(c.switches, c.sf);
    config[1] = char(c.byte1);
    port.send(config + "R");
    std::vector<Packet> packets = packetsOf(readPackets(port, 2000, 20000));
    ASSERT_GE(packets.size(), 2000u);
    packets.resize(2000);
    // Two passes: codes near 2^23 squared would swamp a variance of a few codes.
    double mean = 0;
    for (const Packet& p : packets)
        mean += p.p24() / 2000.0;
    double squares = 0;
    for (const Packet& p : packets)
        squares += (p.p24() - mean) * (p.p24() - mean);
    EXPECT_NEAR(std::sqrt(squares / 2000), c.sigma, 0.07 * c.sigma);
}

// Range k spans 2^k x 2 x 2.5 V / 125 bipolar; 250 nV of input noise is
// 250e-9 / (span / 2^24) codes beside the 3 codes of the modulator, at SF 69.
INSTANTIATE_TEST_SUITE_P(
    SigmaDeltaFirmware, NoiseModel,
    testing::Values(
        // 5.12 V: 0.819 codes of input noise; hypot(3, 0.819) = 3.110.
        NoiseCase{"widest_range_sf69", 0x07, kPrimaryOn, 69, 3.110},
        // SF 255: the square root of 69 / 255 of the noise.
        NoiseCase{"widest_range_sf255", 0x07, kPrimaryOn, 0xFF, 3.110 * std::sqrt(69.0 / 255)},
        // 40 mV: 104.9 codes of input noise; hypot(3, 104.86) = 104.90.
        NoiseCase{"narrowest_range", 0x00, kPrimaryOn, 69, 104.90},
        // Unipolar halves the span: twice the input noise in codes; hypot(3, 209.7) = 209.74.
        NoiseCase{"narrowest_unipolar", 0x20, kPrimaryOn, 69, 209.74},
        NoiseCase{"chopping_off", 0x07, kPrimaryOn | kChopOff, 69, 3.110 * std::sqrt(3.0)},
        NoiseCase{"buffer_bypassed", 0x87, kPrimaryOn, 69, 3.110 * 0.75},
        // SF below 13 counts as 13.
        NoiseCase{"sf_below_13", 0x07, kPrimaryOn, 5, 3.110 * std::sqrt(69.0 / 13)}),
    caseName);

// ---- Starting from the bootloader -------------------------------------------------

struct ImageCase {
    const char* name;
    const char* tag;
    const char* model;
    Bytes config;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

class RunIntoSigmaDelta : public testing::TestWithParam<ImageCase> {};

// The layout follows the image: a D/E message on the F-family image (or the
// other way round) has no auxiliary switch where it is looked for.
TEST_P(RunIntoSigmaDelta, TheTagChoosesTheLayout) {
    const ImageCase& c = GetParam();
    BoardSim sim({"--model", c.model, "--sd-noise", "0"});
    ASSERT_TRUE(sim.ok());
    {
        RawPort port(sim.devicePath(), B9600);
        const Bytes tag = c.tag;
        // Write packet 07 0E N 57 00 02 00 tag.. CS, then run.
        Bytes write = bytes({0x07, 0x0E, int(tag.size()) + 4, 0x57, 0x00, 0x02, 0x00}) + tag;
        int sum = 0;
        for (qsizetype i = 2; i < write.size(); ++i)
            sum += static_cast<unsigned char>(write[i]);
        write.append(char((256 - sum % 256) % 256));
        for (const Bytes& m : {bytes({0x07, 0x0E, 0x01, 0x43, 0xBC}), write,
                               bytes({0x07, 0x0E, 0x04, 0x55, 0x00, 0x00, 0x00, 0xA7})}) {
            port.send(m);
            ASSERT_EQ(port.readFor(200), bytes({0x06}));
        }
    }
    RawPort port(sim.devicePath(), B57600);
    port.send(c.config);
    QThread::msleep(20);
    port.send("R");
    const std::vector<Packet> packets = packetsOf(readPackets(port, 3, 2000));
    port.send("S");
    ASSERT_GE(packets.size(), 3u);
    // Auxiliary alone, at its default level 0x80A080.
    EXPECT_EQ(QString(c.model) == "F1" ? packets[0].a24() : packets[0].a16(),
              QString(c.model) == "F1" ? 0x80A080 : 0x80A0);
}

INSTANTIATE_TEST_SUITE_P(SigmaDelta, RunIntoSigmaDelta,
                         testing::Values(ImageCase{"sd_image", "MOTH SD FIRMWARE", "D1",
                                                   deConfig(kAuxOn, 0x0D)},
                                         ImageCase{"fxx_image", "MOTH FXX FIRMWARE", "F1",
                                                   fConfig(kAuxOn | kChopOff, 0x0D)}),
                         caseName);

// ---- Faults ----------------------------------------------------------------------------

TEST(SigmaDeltaFaults, SilentAfterSendsOnlyTheFirstPackets) {
    for (const int k : {0, 5}) {
        BoardSim sim(
            {"--start", "firmware-sd", "--model", "D2", "--sd-silent-after", QString::number(k)});
        ASSERT_TRUE(sim.ok());
        RawPort port(sim.devicePath(), B57600);
        port.send(deConfig(kPrimaryOn, 0x0D) + "R");
        // 300 ms: some thirty conversions.
        const Bytes got = port.readFor(300);
        EXPECT_EQ(packetsOf(got).size(), size_t(k)) << "silent after " << k;
        EXPECT_EQ(got.size(), 13 * k) << "silent after " << k;
    }
}

TEST(SigmaDeltaFaults, GarbageComesBeforeEveryKthPacketOnly) {
    BoardSim sim({"--start", "firmware-fxx", "--model", "F1", "--sd-garbage-every", "4"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(fConfig(kPrimaryOn | kChopOff, 0x0D) + "R");
    const std::vector<Packet> packets = packetsOf(readPackets(port, 13, 2000));
    ASSERT_GE(packets.size(), 13u);
    for (size_t i = 0; i < 13; ++i) {
        const Bytes& junk = packets[i].junk;
        if ((i + 1) % 4 == 0) {
            // A few characters, none of them the CR the program looks for.
            EXPECT_GE(junk.size(), 1) << "packet " << i + 1;
            EXPECT_LE(junk.size(), 4) << "packet " << i + 1;
            EXPECT_FALSE(junk.contains('\r'));
        } else {
            EXPECT_TRUE(junk.isEmpty()) << "packet " << i + 1;
        }
        // The packet after the junk is whole.
        EXPECT_EQ(packets[i].p24() >> 16, 0x80) << "packet " << i + 1;
    }
}

// Packet K, or K and every later one, comes as CR and twelve copies of the
// byte; the others stay whole.
TEST(SigmaDeltaFaults, FilledPacketsCarryTheByteInPlaceOfTheirDigits) {
    struct Case {
        const char* rule;
        char fill;
        std::vector<bool> filled; // packets 1 .. 5
    };
    const Case cases[] = {
        {"2:0", '\0', {false, true, false, false, false}},
        {"3+:0xFF", '\xFF', {false, false, true, true, true}},
        {"1:0x47", 'G', {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        BoardSim sim({"--start", "firmware-sd", "--model", "D2", "--sd-filled-packet", c.rule});
        ASSERT_TRUE(sim.ok());
        RawPort port(sim.devicePath(), B57600);
        port.send(deConfig(kPrimaryOn, 0x0D) + "R");
        const Bytes got = port.readUntil([](const Bytes& b) { return b.size() >= 5 * 13; }, 3000);
        ASSERT_GE(got.size(), 5 * 13);
        for (size_t k = 0; k < c.filled.size(); ++k) {
            const Bytes packet = got.mid(qsizetype(13 * k), 13);
            EXPECT_EQ(packet[0], '\r') << "packet " << k + 1;
            if (c.filled[k]) {
                EXPECT_EQ(packet.mid(1), Bytes(12, c.fill)) << "packet " << k + 1;
            } else {
                EXPECT_EQ(packetsOf(packet).size(), 1u) << "packet " << k + 1;
            }
        }
    }
}

// A stalling UART: one character every 100 ms, however fast the line and the
// converter are; the packets still come whole and in order.
TEST(SigmaDeltaFaults, TrickleSpacesEveryCharacter) {
    BoardSim sim({"--start", "firmware-sd", "--model", "D2", "--sd-trickle", "100"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(deConfig(kPrimaryOn, 0x0D) + "R");
    // In 550 ms from the run command no more than six characters can leave.
    const Bytes first = port.readFor(550);
    EXPECT_GE(first.size(), 1);
    EXPECT_LE(first.size(), 6);
    EXPECT_EQ(first[0], '\r');
    const Bytes rest =
        port.readUntil([&](const Bytes& b) { return first.size() + b.size() >= 26; }, 6000);
    const std::vector<Packet> packets = packetsOf(first + rest);
    ASSERT_EQ(packets.size(), 2u);
    for (const Packet& p : packets) {
        EXPECT_TRUE(p.junk.isEmpty());
        EXPECT_EQ(p.p24() >> 16, 0x80);
    }
}

TEST(SigmaDeltaFaults, HangupAfterTheStopByteEndsTheLine) {
    // 27 configuration bytes, 'R', and 'S' as the 29th byte, never acted on.
    BoardSim sim({"--start", "firmware-sd", "--model", "E1", "--hangup-after", "29"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(deConfig(kPrimaryOn, 0x0D) + "R");
    EXPECT_GE(packetsOf(readPackets(port, 3, 1000)).size(), 3u);
    port.send("S");
    EXPECT_TRUE(port.hungUp(1000));
    const QStringList events = sim.events();
    EXPECT_EQ(events.last(), "57600 hangup");
    EXPECT_FALSE(events.contains("57600 sd-stop"));
}
