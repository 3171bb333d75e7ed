// The sigma-delta run session on a fake clock, against a scripted firmware:
// every script is played with its bytes in the pieces given and once more one
// byte at a time, and both must end with the same run.
#include "sigmadelta/core/SdRunSession.h"

#include <gtest/gtest.h>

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

SdRunSetup setup(long long samples, const char* model = "RKT70E1", bool primary = true,
                 bool aux = false) {
    SdRunSetup s;
    s.model = model;
    s.serialSettings = "57600,N,8,1";
    // The length is given so that the text is taken as bytes, not up to a terminator. The session
    // must write these three bytes unchanged, as runRequests expects.
    s.configuration = std::string("C\x01\x02", 3);
    s.samples = samples;
    s.primaryOn = primary;
    s.auxOn = aux;
    return s;
}

// Drives one session through a script without real waiting. Before each event it fires the timers
// that are due, and after each step it drains the requests and passes. When the script is used up,
// time runs on until the session ends by itself.
Played play(const SdRunSetup& su, const std::vector<Event>& events, bool byteByByte) {
    SdRunSession s(su);
    Played out;
    auto collect = [&](Millis now) {
        for (Request& r : s.takeRequests()) {
            // Only the run command is the single letter R, so its time shows how long the
            // configuration pause lasted.
            if (r.kind == Kind::Write && r.bytes == "R")
                out.runCommandAt = now;
            out.requests.push_back(std::move(r));
        }
        for (const SdRunPass& p : s.takePasses())
            out.outcomes.push_back(p.outcome);
    };
    s.start(0);
    collect(0);
    auto runTimeUntil = [&](Millis t) {
        // wakeAt is read again each round because a tick can set a new deadline. Each tick gets
        // its own due time, not t, so a long gap between events still passes through every
        // timeout. A deadline that falls on the same millisecond as an event fires before it.
        while (!s.finished() && s.wakeAt() && *s.wakeAt() <= t) {
            const Millis now = *s.wakeAt();
            s.tick(now);
            collect(now);
        }
    };
    for (const Event& e : events) {
        runTimeUntil(e.at);
        // Events scripted after the end are not delivered, which lets a script hold one packet too
        // many to show that it is not taken.
        if (s.finished())
            break;
        switch (e.what) {
        case Event::What::Bytes:
            // The single characters all carry the event's time, so only the split differs from the
            // bulk run, not the timing.
            if (byteByByte)
                for (char c : e.bytes)
                    s.feed(std::string_view(&c, 1), e.at);
            else
                s.feed(e.bytes, e.at);
            break;
        case Event::What::Stop:
            s.requestStop();
            break;
        case Event::What::Lost:
            s.lost(e.bytes, e.at);
            break;
        }
        collect(e.at);
    }
    // Far beyond the last timeout of these scripts, so a session still unfinished here would not
    // have ended by itself.
    runTimeUntil(1'000'000);
    EXPECT_TRUE(s.finished());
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
    // With first bytes 80 12 34, a 16-bit primary code is 0x8012 and a 24-bit one 0x801234. The
    // auxiliary code joins bytes 1 and 3 to 0x8034, except on RKT70F1, which takes bytes 4 to 6.
    for (const Case& c : {Case{"RKT70D1", 0x8012, 0x8034}, Case{"RKT70E1", 0x801234, 0x8034},
                          Case{"RKT70F1", 0x801234, 0x005678}}) {
        SCOPED_TRACE(c.model);
        const Played p = playBothWays(setup(3, c.model, true, true), events);
        EXPECT_EQ(p.requests, runRequests(true));
        EXPECT_EQ(p.runCommandAt, kRunAt);
        // Two packets in one piece still count as two passes. SdPacket on its own would drop
        // whatever follows the first packet.
        EXPECT_EQ(p.outcomes, std::vector<Outcome>(3, Outcome::Received));
        const SdRunResult& r = p.result;
        ASSERT_EQ(r.samples.size(), 3u);
        EXPECT_EQ(r.samples[0].index, 0);
        EXPECT_EQ(r.samples[2].index, 2);
        EXPECT_EQ(r.samples[0].primary, c.primary0);
        EXPECT_EQ(r.samples[0].primary24, 0x801234);
        EXPECT_EQ(r.samples[0].aux, c.aux0);
        // On the 16-bit model all three codes are 0x8012, so maximum and minimum coincide. On the
        // others the third packet gives the maximum, 0x801250, and the second the minimum,
        // 0x801230.
        EXPECT_EQ(r.primaryMax, std::max({r.samples[0].primary, r.samples[2].primary}));
        EXPECT_EQ(r.primaryMin, r.samples[1].primary);
        EXPECT_EQ(r.lastPacket, (SdPacketBytes{0, 0x80, 0x12, 0x50, 0, 0, 0}));
        // The tally lists samples asked, passes, received, timed out, refused and whether silence
        // ended the run.
        EXPECT_EQ(r.tally, (SdRunTally{3, 3, 3, 0, 0, false}));
        EXPECT_EQ(r.endedAt, 120);
        EXPECT_FALSE(r.lost);
    }
}

TEST(SdRunSession, AConverterThatIsOffKeepsItsCodesAndExtremes) {
    const Played p =
        playBothWays(setup(1, "RKT70E1", false, true), {bytes(110, packet(0x80, 0x12, 0x34))});
    // The packet still counts as a sample although the primary converter is off: its primary codes
    // stay 0 and its extremes keep their start values. The auxiliary code still uses byte 1.
    ASSERT_EQ(p.result.samples.size(), 1u);
    EXPECT_EQ(p.result.samples[0].primary, 0);
    EXPECT_EQ(p.result.samples[0].primary24, 0);
    EXPECT_EQ(p.result.samples[0].aux, 0x8034);
    EXPECT_EQ(p.result.primaryMax, kPrimaryStartMax);
    EXPECT_EQ(p.result.primaryMin, kPrimaryStartMin);
    EXPECT_EQ(p.result.auxMax, 0x8034);
}

TEST(SdRunSession, RefusedJunkAndLatePacketsAreTalliedAndSkipped) {
    const std::vector<Event> events = {
        // A whole packet with a digit beyond F.
        bytes(110, "\r80123G000000"),
        // Junk without a packet start, then a packet.
        bytes(120, "xxxxxxxxxxxxxxx" + packet(0x80, 0, 1)),
        // A packet cut short: its pass runs out at 130 + 1000 (characters
        // came, so it is no silence), and the rest of it is refused.
        bytes(130, packet(0x80, 0, 2).substr(0, 8)),
        bytes(1200, "\r" + packet(0x80, 0, 3).substr(1, 4)),
        bytes(1210, packet(0x80, 0, 4)),
    };
    const Played p = playBothWays(setup(5), events);
    // The fourth pass is refused because the eight characters left from the cut packet and the
    // five new ones make thirteen, with a carriage return among the digits. The fifth packet then
    // starts on an empty buffer.
    EXPECT_EQ(p.outcomes,
              (std::vector<Outcome>{Outcome::Refused, Outcome::Received, Outcome::TimedOut,
                                    Outcome::Refused, Outcome::Received}));
    // A sample's index is the number of its pass, not its place in the list, so skipped passes
    // leave gaps: here 1 and 4.
    ASSERT_EQ(p.result.samples.size(), 2u);
    EXPECT_EQ(p.result.samples[0], (SdRunSample{1, 0x800001, 0x800001, 0}));
    EXPECT_EQ(p.result.samples[1], (SdRunSample{4, 0x800004, 0x800004, 0}));
    EXPECT_EQ(p.result.tally, (SdRunTally{5, 5, 2, 1, 2, false}));
    EXPECT_EQ(sdRunEndText(p.result.tally),
              "1 of 5 packets did not come within 1 s and 2 held characters that are no hex "
              "digits; they were skipped.");
}

TEST(SdRunSession, TwoSilentWaitsEndTheRun) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        long long passes;
        long long received;
        Millis endedAt;
    };
    // A wait lasts 1000 ms from the run command or from the end of the previous pass. With a
    // packet at 110 the silent waits end at 1110 and 2110. The stray character at 1500 falls in
    // the wait from 1100 to 2100 without lengthening it, so the silent pair ends at 3100 and 4100.
    const Case cases[] = {
        {"nothing at all", {}, 2, 0, kRunAt + 2000},
        {"quiet after one packet", {bytes(110, packet(0x80, 0, 0))}, 3, 1, 110 + 2000},
        // A character in the second wait breaks the silence; the two waits
        // after it end the run.
        {"a stray character", {bytes(1500, "x")}, 4, 0, kRunAt + 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With 2000 samples asked, these runs can end early only through silence.
        const Played p = playBothWays(setup(2000), c.events);
        EXPECT_TRUE(p.result.tally.silent);
        EXPECT_EQ(p.result.tally.passes, c.passes);
        EXPECT_EQ(p.result.tally.received, c.received);
        EXPECT_EQ(p.result.endedAt, c.endedAt);
        // A silent device still gets the stop command, unlike a lost one.
        EXPECT_EQ(p.requests, runRequests(true));
    }
}

TEST(SdRunSession, StopTakesEffectOnceTheWaitInProgressEnds) {
    // Stop during the third wait: that packet is still taken.
    const Played p = playBothWays(
        setup(2000), {bytes(110, packet(0x80, 0, 0)), bytes(120, packet(0x80, 0, 1)), stopAt(125),
                      bytes(130, packet(0x80, 0, 2)), bytes(140, packet(0x80, 0, 3))});
    // The third wait begins with the packet at 120 and is under way when Stop comes at 125. It
    // ends with the packet at 130, and the one at 140 is no longer taken.
    EXPECT_EQ(p.result.tally.passes, 3);
    EXPECT_EQ(p.result.samples.size(), 3u);
    EXPECT_EQ(p.result.endedAt, 130);
    EXPECT_EQ(p.requests, runRequests(true));

    // A Stop during the configuration pause still sends the run command and
    // ends the run with its first wait.
    const Played early = playBothWays(
        setup(5), {stopAt(50), bytes(110, packet(0x80, 0, 0)), bytes(120, packet(0x80, 0, 1))});
    // Stop at 50 comes before the run command at 100, yet the requests are the same as for a full
    // run. The packet at 110 ends the only pass.
    EXPECT_EQ(early.requests, runRequests(true));
    EXPECT_EQ(early.result.tally.passes, 1);
    EXPECT_EQ(early.result.tally.received, 1);
}

TEST(SdRunSession, ALostDeviceEndsTheRunWithoutTheStopCommand) {
    const Played p =
        playBothWays(setup(500), {bytes(110, packet(0x80, 0, 0)), bytes(115, "\r80"), lostAt(118)});
    EXPECT_EQ(p.outcomes, (std::vector<Outcome>{Outcome::Received, Outcome::Lost}));
    // The wait cut off by the loss counts as a pass but is neither received, timed out nor
    // refused, so 2 passes stand against 1 packet.
    EXPECT_EQ(p.result.tally, (SdRunTally{500, 2, 1, 0, 0, false}));
    EXPECT_EQ(p.result.lost, "device gone");
    EXPECT_EQ(p.requests, runRequests(false));

    // Gone during the configuration pause: not one pass.
    const Played pause = playBothWays(setup(500), {lostAt(40)});
    EXPECT_EQ(pause.result.tally.passes, 0);
    // The loss at 40 comes before the pause ends at 100, so the run command is never written and
    // has no time.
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
