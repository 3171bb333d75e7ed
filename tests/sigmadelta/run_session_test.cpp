// The sigma-delta run session on a fake clock, against a scripted firmware:
// every script is played with its bytes in the pieces given and once more one
// byte at a time, and both must end with the same run.
#include "sigmadelta/core/SdRunSession.h"
#include "support/core/SessionBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using session::Millis;
using session::Request;
using Kind = session::Request::Kind;
using Outcome = SdRunPass::Outcome;

// The run command leaves after the 100 ms pause: firmware events come later.
constexpr Millis kRunAt = 100;

// Builds the 13 characters of a packet: a carriage return and two hex digits per byte. Arguments
// must lie in 0 to 0xFF, since a wider value would print more digits and the text would be cut to
// fit the array.
std::string packet(int b1, int b2, int b3, int b4 = 0, int b5 = 0, int b6 = 0) {
    char text[14];
    std::snprintf(text, sizeof text, "\r%02X%02X%02X%02X%02X%02X", b1, b2, b3, b4, b5, b6);
    return text;
}

// One scripted happening at a time on the fake clock. For Lost, the bytes field holds the reason
// handed to the session instead of received characters.
struct Event {
    enum class What { Bytes, Stop, Lost };
    Millis at = 0;
    std::string bytes;
    What what = What::Bytes;
};

Event bytes(Millis at, std::string b) {
    return {at, std::move(b), Event::What::Bytes};
}
Event stopAt(Millis at) {
    return {at, {}, Event::What::Stop};
}
Event lostAt(Millis at) {
    return {at, "device gone", Event::What::Lost};
}

// What a played script leaves behind: the final result, and the requests and pass outcomes in the
// order the session gave them out.
struct Played {
    SdRunResult result;
    std::vector<Request> requests;
    std::vector<Outcome> outcomes;
    /// The requests asked at the run command's tick, with their time.
    Millis runCommandAt = -1;
};

// The wall clock's stamp, fixed so that two plays of a run give the same value.
constexpr const char* kStamp = "2027-01-03T22:15:00+01:00";

SdRunSetup setup(long long samples, const char* model = "RKT70E1", bool primary = true,
                 bool aux = false) {
    SdRunSetup s;
    s.model = model;
    s.serialSettings = "57600,N,8,1";
    s.configuration = std::string("C\x01\x02", 3);
    s.samples = samples;
    s.primaryOn = primary;
    s.auxOn = aux;
    s.analysis.primary.on = primary;
    s.analysis.aux.on = aux;
    s.dateTimeNow = [] { return std::string(kStamp); };
    return s;
}

// Plays the events on the session bench, each piece of bytes whole or one byte at a time at
// its moment.
Played play(const SdRunSetup& su, const std::vector<Event>& events, bool byteByByte) {
    SdRunSession s(su);
    Played out;
    SessionBench bench(s);
    bench.onRequest = [&](const Request& r) {
        if (r.kind == Kind::Write && r.bytes == "R")
            out.runCommandAt = bench.now();
        out.requests.push_back(r);
    };
    bench.afterStep = [&] {
        for (const SdRunPass& p : s.takePasses())
            out.outcomes.push_back(p.outcome);
    };
    for (const Event& e : events) {
        const SessionBench::Micros at = SessionBench::usOf(e.at);
        switch (e.what) {
        case Event::What::Bytes:
            if (byteByByte)
                for (char c : e.bytes)
                    bench.arrive(at, std::string(1, c));
            else
                bench.arrive(at, e.bytes);
            break;
        case Event::What::Stop:
            bench.stopAt(at);
            break;
        case Event::What::Lost:
            bench.loseAt(at, e.bytes);
            break;
        }
    }
    EXPECT_TRUE(bench.play());
    EXPECT_FALSE(s.wakeAt());
    out.result = s.result();
    return out;
}

// Plays both ways and demands the same run.
Played playBothWays(const SdRunSetup& su, const std::vector<Event>& events) {
    // The serial port may cut the stream anywhere, so the run must not depend on where a piece
    // ends. Comparing the results also compares the end times and the tallies.
    const Played bulk = play(su, events, false);
    const Played single = play(su, events, true);
    EXPECT_EQ(bulk.result, single.result);
    EXPECT_EQ(bulk.requests, single.requests);
    EXPECT_EQ(bulk.outcomes, single.outcomes);
    return bulk;
}

// The full request order of a run. Input is discarded before each of the three commands, so
// characters from before a command are not taken for its answer. Without the stop pair this is the
// order for a device lost during the run.
std::vector<Request> runRequests(bool withStop) {
    std::vector<Request> r = {{Kind::Settings, "57600,N,8,1"},
                              {Kind::DiscardInput, ""},
                              {Kind::Write, std::string("C\x01\x02", 3)},
                              {Kind::DiscardInput, ""},
                              {Kind::Write, "R"}};
    if (withStop) {
        r.push_back({Kind::DiscardInput, ""});
        r.push_back({Kind::Write, "S"});
    }
    return r;
}

TEST(SdRunSession, WholePacketsBecomeSamplesAtTheModelsWidths) {
    // A packet before the run command is dropped; two packets in one piece
    // are both taken.
    const std::vector<Event> events = {
        bytes(50, packet(0x11, 0x11, 0x11)),
        bytes(110, packet(0x80, 0x12, 0x34, 0x00, 0x56, 0x78)),
        bytes(120, packet(0x80, 0x12, 0x30, 0x01, 0x02, 0x03) + packet(0x80, 0x12, 0x50)),
    };
    struct Case {
        const char* model;
        std::int32_t primary0;
        std::int32_t aux0;
    };
    for (const Case& c : {Case{"RKT70D1", 0x8012, 0x8034}, Case{"RKT70E1", 0x801234, 0x8034},
                          Case{"RKT70F1", 0x801234, 0x005678}}) {
        SCOPED_TRACE(c.model);
        const Played p = playBothWays(setup(3, c.model, true, true), events);
        EXPECT_EQ(p.requests, runRequests(true));
        EXPECT_EQ(p.runCommandAt, kRunAt);
        EXPECT_EQ(p.outcomes, std::vector<Outcome>(3, Outcome::Received));
        const SdRunResult& r = p.result;
        ASSERT_EQ(r.run.samples.size(), 3u);
        EXPECT_EQ(r.run.samples[0].index, 0);
        EXPECT_EQ(r.run.samples[2].index, 2);
        EXPECT_EQ(r.run.samples[0].primary, c.primary0);
        EXPECT_EQ(r.run.samples[0].primary24, 0x801234);
        EXPECT_EQ(r.run.samples[0].aux, c.aux0);
        EXPECT_EQ(r.primaryMax, std::max({r.run.samples[0].primary, r.run.samples[2].primary}));
        EXPECT_EQ(r.primaryMin, r.run.samples[1].primary);
        EXPECT_EQ(r.lastPacket, (SdPacketBytes{0, 0x80, 0x12, 0x50, 0, 0, 0}));
        EXPECT_EQ(r.tally, (SdRunTally{3, 3, 3, 0, 0, false}));
        EXPECT_EQ(r.endedAt, 120);
        EXPECT_FALSE(r.lost);
    }
}

TEST(SdRunSession, AConverterThatIsOffKeepsItsCodesAndExtremes) {
    const Played p =
        playBothWays(setup(1, "RKT70E1", false, true), {bytes(110, packet(0x80, 0x12, 0x34))});
    ASSERT_EQ(p.result.run.samples.size(), 1u);
    EXPECT_EQ(p.result.run.samples[0].primary, 0);
    EXPECT_EQ(p.result.run.samples[0].primary24, 0);
    EXPECT_EQ(p.result.run.samples[0].aux, 0x8034);
    EXPECT_EQ(p.result.primaryMax, kPrimaryStartMax);
    EXPECT_EQ(p.result.primaryMin, kPrimaryStartMin);
    EXPECT_EQ(p.result.auxMax, 0x8034);
}

TEST(SdRunSession, RefusedJunkAndLatePacketsAreTalliedAndSkipped) {
    const std::vector<Event> events = {
        // A whole packet with a digit beyond F.
        bytes(110, "\r80123G000000"),
        // Junk without a packet start (shorter than a packet), then a packet.
        bytes(120, "xxxxxxx" + packet(0x80, 0, 1)),
        // A packet cut short: its pass runs out at 130 + 1000 (characters
        // came, so it is no silence), and the rest of it is refused.
        bytes(130, packet(0x80, 0, 2).substr(0, 8)),
        bytes(1200, "\r" + packet(0x80, 0, 3).substr(1, 4)),
        bytes(1210, packet(0x80, 0, 4)),
    };
    const Played p = playBothWays(setup(5), events);
    EXPECT_EQ(p.outcomes,
              (std::vector<Outcome>{Outcome::Refused, Outcome::Received, Outcome::TimedOut,
                                    Outcome::Refused, Outcome::Received}));
    ASSERT_EQ(p.result.run.samples.size(), 2u);
    // The auxiliary converter is off in the configuration: none of its codes.
    EXPECT_EQ(p.result.run.samples[0], (RunSample{1, 0x800001, 0x800001, 0, false, true}));
    EXPECT_EQ(p.result.run.samples[1], (RunSample{4, 0x800004, 0x800004, 0, false, true}));
    EXPECT_EQ(p.result.tally, (SdRunTally{5, 5, 2, 1, 2, false}));
    EXPECT_EQ(sdRunEndText(p.result.tally, 57600),
              "Only 2 of 5 samples came and were analysed: 1 of 5 packets did not come within 1 s "
              "and was skipped; 2 of 5 packets held characters that are no hex digits and were "
              "skipped.");
}

// Characters that make no packet, twelve or more in a row, stand for the packet they replaced:
// its pass is lost, and the packets after keep their own passes. Fewer (two stray characters
// before a packet) cost nothing.
TEST(SdRunSession, JunkInAPacketsPlaceCostsThatPass) {
    const std::string garbled = "x?~!x?~!x?~!x"; // 13 characters in place of a packet
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<Outcome> outcomes;
        std::vector<long long> indices; // of the samples received
    };
    const Case cases[] = {
        {"a garbled packet",
         {bytes(110, packet(0x80, 0, 0)), bytes(160, garbled), bytes(210, packet(0x80, 0, 2)),
          bytes(260, packet(0x80, 0, 3))},
         {Outcome::Received, Outcome::Junk, Outcome::Received, Outcome::Received},
         {0, 2, 3}},
        // Its twelve digits come without it, and the next packet's carriage return ends them.
        {"a packet whose carriage return was lost",
         {bytes(110, packet(0x80, 0, 0)), bytes(160, packet(0x80, 0, 1).substr(1)),
          bytes(210, packet(0x80, 0, 2)), bytes(260, packet(0x80, 0, 3))},
         {Outcome::Received, Outcome::Junk, Outcome::Received, Outcome::Received},
         {0, 2, 3}},
        {"two stray characters",
         {bytes(110, packet(0x80, 0, 0)), bytes(160, "?~" + packet(0x80, 0, 1)),
          bytes(210, packet(0x80, 0, 2)), bytes(260, packet(0x80, 0, 3))},
         std::vector<Outcome>(4, Outcome::Received),
         {0, 1, 2, 3}},
        // Two packets' worth in one piece, then a packet in the same piece.
        {"two garbled packets and a good one at once",
         {bytes(110, packet(0x80, 0, 0)), bytes(160, garbled + garbled + packet(0x80, 0, 3)),
          bytes(260, packet(0x80, 0, 4))},
         {Outcome::Received, Outcome::Junk, Outcome::Junk, Outcome::Received},
         {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played p = playBothWays(setup(4), c.events);
        EXPECT_EQ(p.outcomes, c.outcomes);
        std::vector<long long> indices;
        for (const RunSample& s : p.result.run.samples) {
            indices.push_back(s.index);
            // The board's packet k carries k in its third byte: each at its own pass.
            EXPECT_EQ(s.primary & 0xFF, s.index);
        }
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(p.result.tally.junk,
                  std::count(c.outcomes.begin(), c.outcomes.end(), Outcome::Junk));
        EXPECT_EQ(p.result.tally.received + p.result.tally.junk, 4);
    }
}

// A pause inside a packet or between packets, up to the wait of a second, loses nothing, and no
// packet is split or joined across it.
TEST(SdRunSession, APauseWithinTheWaitLosesNothing) {
    const std::string p1 = packet(0x80, 0, 1);
    const std::vector<Event> events = {
        bytes(110, packet(0x80, 0, 0)),
        // 400 ms inside packet 1 after its carriage return, and 450 ms after five digits.
        bytes(160, p1.substr(0, 1)),
        bytes(560, p1.substr(1, 5)),
        bytes(1010, p1.substr(6)),
        // 950 ms between packets 1 and 2.
        bytes(1960, packet(0x80, 0, 2)),
    };
    const Played p = playBothWays(setup(3), events);
    EXPECT_EQ(p.outcomes, std::vector<Outcome>(3, Outcome::Received));
    ASSERT_EQ(p.result.run.samples.size(), 3u);
    for (const RunSample& s : p.result.run.samples)
        EXPECT_EQ(s.primary, 0x800000 + s.index);
    EXPECT_TRUE(sdRunEndText(p.result.tally, 57600).empty());
}

// 2 s without a readable packet end the run, whether the board sent nothing (silent) or only
// what makes no packet: characters at another speed, babble without carriage returns, packets
// whose digits are no hex digits.
TEST(SdRunSession, TwoSecondsWithoutAPacketEndTheRun) {
    std::string babble;
    for (int i = 0; i < 40; ++i)
        babble += "x?~!";
    std::vector<Event> babbling;
    for (Millis t = 110; t < 5000; t += 20)
        babbling.push_back(bytes(t, babble.substr(0, 115))); // about 57600 baud
    std::vector<Event> refusing;
    for (Millis t = 110; t < 5000; t += 50)
        refusing.push_back(bytes(t, "\rGGGGGGGGGGGG"));
    struct Case {
        const char* name;
        std::vector<Event> events;
        bool silent;
        long long passes;
        long long received;
        Millis endedAt;
    };
    const Case cases[] = {
        {"nothing at all", {}, true, 2, 0, kRunAt + 2000},
        {"quiet after one packet", {bytes(110, packet(0x80, 0, 0))}, true, 3, 1, 110 + 2000},
        {"a stray character", {bytes(1500, "x")}, false, 2, 0, kRunAt + 2000},
        // Each twelve characters of babble take a pass; 2 s end it all the same.
        {"babble without carriage returns", babbling, false, -1, 0, kRunAt + 2000},
        {"packets that are all refused", refusing, false, -1, 0, kRunAt + 2000},
        {"a packet, then only babble",
         [&] {
             std::vector<Event> e = {bytes(105, packet(0x80, 0, 0))};
             for (Millis t = 300; t < 5000; t += 20)
                 e.push_back(bytes(t, babble.substr(0, 115)));
             return e;
         }(),
         false, -1, 1, 105 + 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played p = playBothWays(setup(2000), c.events);
        const SdRunTally& t = p.result.tally;
        EXPECT_EQ(t.silent, c.silent);
        EXPECT_EQ(t.noPacket, !c.silent);
        if (c.passes >= 0)
            EXPECT_EQ(t.passes, c.passes);
        EXPECT_LT(t.passes, 2000);
        EXPECT_EQ(t.received, c.received);
        EXPECT_EQ(p.result.endedAt, c.endedAt);
        EXPECT_EQ(p.requests, runRequests(true));
    }
}

// The switches are read at every pass: a packet stores a converter's codes only while its
// switch is on, and a converter the configuration left off stores none, whatever its switch.
TEST(SdRunSession, TheSwitchesDecideAtEveryPass) {
    SdRunSession s(setup(6, "RKT70F1", true, false));
    s.start(0);
    s.tick(kRunAt);
    for (int k = 0; k < 6; ++k) {
        if (k == 2)
            s.setChannels(false, true); // primary off; the auxiliary was off in the configuration
        if (k == 4)
            s.setChannels(true, true);
        s.feed(packet(0x80, 0, k, 0x40, 0, k), kRunAt + 10 * (k + 1));
    }
    ASSERT_TRUE(s.finished());
    const SdRunResult& r = s.result();
    ASSERT_EQ(r.run.samples.size(), 6u);
    for (const RunSample& x : r.run.samples) {
        const bool primary = x.index < 2 || x.index >= 4;
        EXPECT_EQ(x.primaryOff, !primary) << x.index;
        EXPECT_EQ(x.primary, primary ? 0x800000 + x.index : 0) << x.index;
        EXPECT_TRUE(x.auxOff);
        EXPECT_EQ(x.aux, 0);
    }
    // The extremes are those of the stored codes.
    EXPECT_EQ(r.primaryMax, 0x800005);
    EXPECT_EQ(r.primaryMin, 0x800000);
    EXPECT_EQ(r.auxMax, kAuxStartMax);
}

// The run ends in its whole value: the setup's model, line speed, settings and separator, the
// count asked for, the passes and samples, the stamp of its end and the switches as they stand
// then. The window and moth-cli add nothing to it but the live charts.
TEST(SdRunSession, EndsInTheWholeRunValue) {
    SdRunSetup su = setup(3, "RKT70F1", true, true);
    su.serialSettings = "28800,N,8,1";
    su.analysis.sf = "0D";
    su.analysis.vref = "2,5V";
    su.decimalPoint = ',';
    SdRunSession s(su);
    s.start(0);
    s.tick(kRunAt);
    for (int k = 0; k < 3; ++k) {
        if (k == 2)
            s.setChannels(true, false); // the auxiliary switched off before the last packet
        s.feed(packet(0x80, 0, k, 0x40, 0, k), kRunAt + 10 * (k + 1));
    }
    ASSERT_TRUE(s.finished());
    const RunRecord& run = s.result().run;
    EXPECT_EQ(run.dateTime, kStamp);
    EXPECT_EQ(run.model, "RKT70F1");
    EXPECT_EQ(run.family, RunFamily::SigmaDelta);
    EXPECT_EQ(run.baud, 28800);
    EXPECT_EQ(run.decimalPoint, ',');
    EXPECT_EQ(run.sd.sf, "0D");
    EXPECT_EQ(run.sd.vref, "2,5V");
    EXPECT_EQ(run.samplesAsked, 3);
    EXPECT_EQ(run.samplePasses, 3);
    ASSERT_EQ(run.samples.size(), 3u);
    EXPECT_FALSE(run.samples[1].auxOff);
    EXPECT_TRUE(run.samples[2].auxOff);
    EXPECT_FALSE(run.sd.primary.offAtEnd);
    EXPECT_TRUE(run.sd.aux.offAtEnd);
    EXPECT_EQ(run.channels(), std::vector<RunChannel>{RunChannel::Primary});
    EXPECT_EQ(s.result().message, "");
    EXPECT_FALSE(run.livePrimary || run.liveAux);

    // The count asked for is held to what the arrays take, in the record and in the waits.
    for (const auto& [asked, held] : {std::pair{-5LL, 0}, std::pair{0LL, 0},
                                      std::pair{2000LL, 2000}, std::pair{5000LL, 2000}}) {
        const SdRunSession counted(setup(asked));
        EXPECT_EQ(counted.result().run.samplesAsked, held) << asked;
        EXPECT_EQ(counted.result().tally.asked, held) << asked;
    }
}

TEST(SdRunSession, StopTakesEffectOnceTheWaitInProgressEnds) {
    // Stop during the third wait: that packet is still taken.
    const Played p = playBothWays(
        setup(2000), {bytes(110, packet(0x80, 0, 0)), bytes(120, packet(0x80, 0, 1)), stopAt(125),
                      bytes(130, packet(0x80, 0, 2)), bytes(140, packet(0x80, 0, 3))});
    EXPECT_EQ(p.result.tally.passes, 3);
    EXPECT_EQ(p.result.run.samples.size(), 3u);
    EXPECT_EQ(p.result.endedAt, 130);
    EXPECT_EQ(p.requests, runRequests(true));

    // A Stop during the configuration pause still sends the run command and
    // ends the run with its first wait.
    const Played early = playBothWays(
        setup(5), {stopAt(50), bytes(110, packet(0x80, 0, 0)), bytes(120, packet(0x80, 0, 1))});
    EXPECT_EQ(early.requests, runRequests(true));
    EXPECT_EQ(early.result.tally.passes, 1);
    EXPECT_EQ(early.result.tally.received, 1);
}

TEST(SdRunSession, ALostDeviceEndsTheRunWithoutTheStopCommand) {
    const Played p =
        playBothWays(setup(500), {bytes(110, packet(0x80, 0, 0)), bytes(115, "\r80"), lostAt(118)});
    EXPECT_EQ(p.outcomes, (std::vector<Outcome>{Outcome::Received, Outcome::Lost}));
    EXPECT_EQ(p.result.tally, (SdRunTally{500, 2, 1, 0, 0, false}));
    EXPECT_EQ(p.result.lost, "device gone");
    EXPECT_EQ(p.result.message, "The connection to the board was lost (device gone). The "
                                "acquisition stopped after 1 samples.");
    EXPECT_EQ(p.result.run.samplePasses, 2);
    EXPECT_EQ(p.requests, runRequests(false));

    // Gone during the configuration pause: not one pass.
    const Played pause = playBothWays(setup(500), {lostAt(40)});
    EXPECT_EQ(pause.result.tally.passes, 0);
    EXPECT_FALSE(pause.result.runSentAt);
}

TEST(SdRunSession, NoSamplesAskedSendsRunAndStop) {
    const Played p = playBothWays(setup(0), {});
    // With no samples to wait for, the stop command follows in the same tick as the run command,
    // so the run ends at 100.
    EXPECT_EQ(p.requests, runRequests(true));
    EXPECT_EQ(p.result.tally.passes, 0);
    EXPECT_EQ(p.result.endedAt, kRunAt);
}

TEST(SdRunSession, AnEarlyTickChangesNothing) {
    SdRunSession s(setup(1));
    s.start(0);
    // Takes away the start-up requests, so that the next check sees only what the early tick adds.
    s.takeRequests();
    s.tick(99);
    EXPECT_TRUE(s.takeRequests().empty());
    EXPECT_EQ(s.wakeAt(), kRunAt);
    s.tick(kRunAt);
    s.takeRequests();
    // The run command's tick starts the first wait, so the next deadline is 1100; the tick at 1099
    // must not end that pass.
    EXPECT_EQ(s.wakeAt(), kRunAt + 1000);
    s.tick(kRunAt + 999);
    EXPECT_TRUE(s.takePasses().empty());
    EXPECT_FALSE(s.finished());
}

} // namespace
