// The SAR run as a session, fed by a firmware of the test on a clock of the test: every run is
// played with the board's answers handed over whole and byte by byte, and must end the same.
#include "sar/core/SarRunSession.h"
#include "support/core/SessionBench.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using session::Millis;
using session::Request;

std::string record(int code) {
    char s[6];
    std::snprintf(s, sizeof s, "\r%04X", code);
    return s;
}

int codeOf(int block, int rec) {
    return 0x7F0 + (block * 7 + rec) % 29;
}

std::string goodBlock(int block) {
    std::string b;
    for (int i = 0; i < kSarBlockRecords; ++i)
        b += record(codeOf(block, i));
    return b;
}

// What the firmware of the test does with the request of one block (1 for the first).
struct Answer {
    std::string bytes; // sent after the request, the first after `delay`
    Millis delay = 20;
    bool loseDeviceAfter = false; // the device goes away once the bytes are out
    // The line stops for `ms` after the first `at` characters (a hub, a radio link, a firmware
    // that is interrupted).
    std::vector<std::pair<std::size_t, Millis>> pauses = {};
};

enum class Delivery { Whole, ByteByByte };

// A firmware on the session bench: block requests are answered from the script (a good block
// when it has no entry). The firmware has one UART: an answer leaves once the one before it is
// out. Its bytes arrive whole (each piece between pauses at once), or one per 0.2 ms as at
// 57600 baud (five bytes each millisecond). A discard drops what has arrived by then; what is
// still on the line comes later.
class Bench {
public:
    Bench(long long samplesAsked, Delivery delivery) : delivery_(delivery) {
        SarRunSetup setup;
        setup.model = "RKT70C2";
        setup.baud = 57600;
        setup.samplesAsked = samplesAsked;
        setup.settings = sarStartupSettings("RKT70C2");
        setup.analysis.samplingRate = "150.4";
        setup.decimalPoint = ',';
        setup.dateTimeNow = [] { return std::string("2027-01-03T22:15:00+01:00"); };
        session_.emplace(setup);
    }
    std::function<Answer(int block)> script = [](int block) { return Answer{goodBlock(block)}; };
    // Called when the session asks for block `block` (the user may then click Stop).
    std::function<void(int block, SarRunSession&)> onRequest;
    // The user's Stop at this moment.
    std::optional<Millis> stopAt;
    // Characters of something earlier that reach the program during the configuration pause.
    std::string staleInPause;

    const SarRunOutcome& play() {
        SarRunSession& s = *session_;
        SessionBench bench(s, 1000);
        line_ = &bench;
        bench.afterStep = [&] {
            for (const SarRunPoint& p : s.takePoints())
                pointIndices.push_back(p.index);
        };
        bench.onRequest = [&](const Request& r) {
            if (r.kind == Request::Kind::DiscardInput) {
                line += '|';
            } else if (r.kind == Request::Kind::Write) {
                line += r.bytes.size() == kSarConfigLength ? std::string("C") : r.bytes;
                if (r.bytes == "R")
                    answer(++blocks_);
            } else {
                ADD_FAILURE() << "the run asked for a port change";
            }
        };
        if (stopAt)
            bench.stopAt(SessionBench::usOf(*stopAt));
        if (!staleInPause.empty())
            send(Answer{staleInPause, 30}, bench.now());
        if (!bench.play(400000))
            ADD_FAILURE() << "the session never ended";
        line_ = nullptr;
        return s.outcome();
    }

    // What went out on the line, in order; "|" marks each discard.
    std::string line;
    std::vector<Millis> requestTimes;
    std::vector<int> pointIndices;

private:
    void answer(int block) {
        requestTimes.push_back(line_->now());
        if (onRequest)
            onRequest(block, *session_);
        send(script(block), line_->now());
    }

    void send(const Answer& a, Millis from) {
        Millis t = std::max(from + a.delay, busyUntil_);
        std::size_t pause = 0;
        std::size_t i = 0;
        while (i < a.bytes.size()) {
            std::size_t pieceEnd = a.bytes.size();
            if (pause < a.pauses.size())
                pieceEnd = std::min(pieceEnd, a.pauses[pause].first);
            const std::string piece = a.bytes.substr(i, pieceEnd - i);
            if (delivery_ == Delivery::Whole) {
                if (!piece.empty())
                    line_->arrive(SessionBench::usOf(t), piece);
            } else {
                for (std::size_t k = 0; k < piece.size(); ++k)
                    line_->arrive(SessionBench::usOf(t + Millis(k / 5)), piece.substr(k, 1));
            }
            t += Millis(piece.size() / 5);
            i = pieceEnd;
            if (pause < a.pauses.size() && i == a.pauses[pause].first)
                t += a.pauses[pause++].second;
        }
        busyUntil_ = t;
        if (a.loseDeviceAfter)
            line_->loseAt(SessionBench::usOf(t + 1), "device error");
    }

    Delivery delivery_;
    std::optional<SarRunSession> session_;
    SessionBench* line_ = nullptr;
    Millis busyUntil_ = 0;
    int blocks_ = 0;
};

struct Played {
    SarRunOutcome outcome;
    std::string line;
    std::vector<Millis> requestTimes;
    std::vector<int> pointIndices;
};

struct Case {
    const char* name;
    long long samplesAsked;
    std::function<Answer(int)> script;
    std::optional<Millis> stopAt; // on the bench's clock, which starts at 1000
    SarRunEnd end;
    int passes;
    int received;
    std::string line; // C config, R block request, S stop, | discard
    std::string message;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

Played play(const Case& c, Delivery d) {
    Bench b(c.samplesAsked, d);
    if (c.script)
        b.script = c.script;
    b.stopAt = c.stopAt;
    Played p{b.play(), b.line, b.requestTimes, b.pointIndices};
    return p;
}

// Good blocks; those named pause for `ms` after their first `at` characters.
std::function<Answer(int)> pausing(std::vector<int> blocks, std::size_t at, Millis ms) {
    return [=](int k) {
        Answer a{goodBlock(k)};
        if (std::find(blocks.begin(), blocks.end(), k) != blocks.end())
            a.pauses.push_back({at, ms});
        return a;
    };
}

const Case kCases[] = {
    {"three whole blocks for 250 samples",
     250,
     {},
     {},
     SarRunEnd::Complete,
     300,
     300,
     "|C|R|R|R|S",
     ""},
    {"no samples asked", -5, {}, {}, SarRunEnd::Complete, 0, 0, "|C|S", ""},
    {"a short block is skipped and the run goes on",
     300,
     [](int k) { return Answer{k == 2 ? goodBlock(k).substr(0, 300) : goodBlock(k)}; },
     {},
     SarRunEnd::Complete,
     300,
     200,
     "|C|R|R|R|S",
     "Only 200 of 300 samples came and were analysed: 1 of 3 blocks came incomplete and was "
     "skipped."},
    {"a silent board ends the run",
     500,
     [](int k) { return Answer{k == 3 ? std::string() : goodBlock(k)}; },
     {},
     SarRunEnd::Silent,
     200,
     200,
     "|C|R|R|R|S",
     "The board sent no samples for 2 s. The acquisition stopped after 200 samples."},
    {"a board that goes silent half-way through a block",
     500,
     [](int k) { return Answer{k == 2 ? goodBlock(k).substr(0, 1) : goodBlock(k)}; },
     {},
     SarRunEnd::Complete,
     500,
     400,
     "|C|R|R|R|R|R|S",
     "Only 400 of 500 samples came and were analysed: 1 of 5 blocks came incomplete and was "
     "skipped."},
    {"a lost device ends the run without the stop command",
     1000,
     [](int k) {
         Answer a{goodBlock(k).substr(0, k == 2 ? 200 : 500)};
         a.loseDeviceAfter = k == 2;
         return a;
     },
     {},
     SarRunEnd::LostDevice,
     100,
     100,
     "|C|R|R",
     "The connection to the board was lost (device error). The acquisition stopped after 100 "
     "samples."},
    {"a Stop during the configuration pause ends after the first block",
     1000,
     {},
     Millis(1050),
     SarRunEnd::Stopped,
     100,
     100,
     "|C|R|S",
     ""},
    // A block that pauses on the way is complete when its 500 characters are in, however the
    // pause falls: inside a record, at a record boundary, in several blocks, just shorter than
    // the quiet that ends a block.
    {"a pause of 60 ms inside a record loses nothing",
     500,
     pausing({2}, 248, 60),
     {},
     SarRunEnd::Complete,
     500,
     500,
     "|C|R|R|R|R|R|S",
     ""},
    {"a pause of 200 ms at a record boundary loses nothing",
     500,
     pausing({2}, 250, 200),
     {},
     SarRunEnd::Complete,
     500,
     500,
     "|C|R|R|R|R|R|S",
     ""},
    {"pauses of 200 ms in every block lose nothing",
     500,
     pausing({1, 2, 3, 4, 5}, 105, 200),
     {},
     SarRunEnd::Complete,
     500,
     500,
     "|C|R|R|R|R|R|S",
     ""},
    // A stall longer than the quiet gap: the block is given up, and its rest comes in front of
    // the next block, which is then too long; the run waits for quiet and gets back in step.
    {"a stall of 1 s costs the stalled block and the next, nothing is shifted",
     500,
     pausing({2}, 250, 1000),
     {},
     SarRunEnd::Complete,
     500,
     300,
     "|C|R|R|R|R|R|S",
     "Only 300 of 500 samples came and were analysed: 1 of 5 blocks came incomplete and was "
     "skipped; 1 of 5 blocks came too long and was skipped."},
    // A board that never falls quiet after a block too long: no block can be asked for in step.
    {"a board that never stops sending ends the run after 2 s",
     1000,
     [](int k) {
         if (k != 2)
             return Answer{goodBlock(k)};
         Answer a{std::string(30000, '7')};
         for (std::size_t at = 100; at < a.bytes.size(); at += 100)
             a.pauses.push_back({at, 1});
         return a;
     },
     {},
     SarRunEnd::Babbling,
     200,
     100,
     "|C|R|R|S",
     "The board kept sending for 2 s without the pause that ends a block. The acquisition "
     "stopped after 200 samples.\nOnly 100 of 200 samples came and were analysed: 100 records "
     "lacked the start mark."},
};

class SarRunSessionCases : public testing::TestWithParam<Case> {};

TEST_P(SarRunSessionCases, EndsTheSameWholeAndByteByByte) {
    const Case& c = GetParam();
    for (const Delivery d : {Delivery::Whole, Delivery::ByteByByte}) {
        SCOPED_TRACE(d == Delivery::Whole ? "whole" : "byte by byte");
        const Played p = play(c, d);
        const SarRunOutcome& o = p.outcome;
        EXPECT_EQ(o.end, c.end);
        EXPECT_EQ(p.line, c.line);
        EXPECT_EQ(o.run.samplePasses, c.passes);
        EXPECT_EQ(int(o.run.received()), c.received);
        EXPECT_EQ(o.message, c.message);
        // The first block is asked for once the firmware has had its 100 ms.
        if (!p.requestTimes.empty())
            EXPECT_EQ(p.requestTimes.front(), 1100);
        // Every sample that came holds its block's code at its position, and the live chart
        // was given the same samples in the same order.
        std::vector<int> indices;
        for (const RunSample& s : o.run.samples) {
            const int block = s.index / kSarBlockRecords + 1;
            ASSERT_EQ(s.primary, codeOf(block, s.index % kSarBlockRecords)) << s.index;
            ASSERT_EQ(s.primary24, s.primary);
            indices.push_back(s.index + 1);
        }
        EXPECT_EQ(p.pointIndices, indices);
        EXPECT_EQ(o.run.model, "RKT70C2");
        EXPECT_EQ(o.run.family, RunFamily::Sar);
        EXPECT_EQ(o.run.baud, 57600);
        EXPECT_EQ(o.run.sar.samplingRate, "150.4");
        // A negative count asks for none.
        EXPECT_EQ(o.run.samplesAsked, int(std::max(c.samplesAsked, 0LL)));
        // The whole run value: its stamp and separator come from the session, not the window.
        EXPECT_EQ(o.run.dateTime, "2027-01-03T22:15:00+01:00");
        EXPECT_EQ(o.run.decimalPoint, ',');
        if (c.received > 0) {
            const auto range = codeRange(o.run, RunChannel::Sar);
            ASSERT_TRUE(range);
            EXPECT_EQ(o.maxCode, range->max);
            EXPECT_EQ(o.minCode, range->min);
        } else {
            EXPECT_EQ(o.maxCode, SarRunResults::kStartMax);
            EXPECT_EQ(o.minCode, SarRunResults::kStartMin);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SarRunSessionCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// The waits end on their own clocks: the silent board 2 s after its request, a short block
// 50 ms after its last character (whole: the block came at request + 20 ms).
TEST(SarRunSession, WaitsEndOnTheirTimes) {
    Case silent = kCases[3];
    for (const Delivery d : {Delivery::Whole, Delivery::ByteByByte}) {
        const Played p = play(silent, d);
        ASSERT_EQ(p.requestTimes.size(), 3u);
        EXPECT_EQ(p.outcome.endedAt, p.requestTimes[2] + SarRunSession::kBlockTimeoutMs);
    }
    Bench b(200, Delivery::Whole);
    b.script = [](int k) { return Answer{k == 1 ? goodBlock(k).substr(0, 300) : goodBlock(k)}; };
    b.play();
    ASSERT_EQ(b.requestTimes.size(), 2u);
    EXPECT_EQ(b.requestTimes[1], b.requestTimes[0] + 20 + SarRunSession::kQuietGapMs);
}

// More than 500 characters handed over at once is a block too long, skipped whole. Byte by
// byte the block is taken as its first 500 characters arrive: a stray character inside it puts
// the records after it out of place (they lack their start marks and are skipped), and the
// block's last character comes after them. The run does not take that for the head of the next
// block: it waits for the line to be quiet before it asks for block 3, which is whole.
TEST(SarRunSession, LongBlock) {
    const auto longSecond = [](int k) {
        std::string b = goodBlock(k);
        if (k == 2)
            b.insert(252, "X"); // one stray character inside record 50
        return Answer{b};
    };
    Bench whole(300, Delivery::Whole);
    whole.script = longSecond;
    const SarRunOutcome& w = whole.play();
    EXPECT_EQ(whole.line, "|C|R|R|R|S");
    EXPECT_EQ(w.tally.blocksTooLong, 1);
    EXPECT_EQ(int(w.run.received()), 200);
    EXPECT_EQ(w.message, "Only 200 of 300 samples came and were analysed: 1 of 3 blocks came "
                         "too long and was skipped.");

    Bench bytes(300, Delivery::ByteByByte);
    bytes.script = longSecond;
    const SarRunOutcome& b = bytes.play();
    EXPECT_EQ(bytes.line, "|C|R|R|R|S");
    EXPECT_EQ(b.tally.blocksTooLong, 0);
    EXPECT_EQ(b.tally.blocks, 3);
    // Records 0 to 49 of block 2, and blocks 1 and 3 whole, each at its own index.
    EXPECT_EQ(int(b.run.received()), 250);
    EXPECT_EQ(b.tally.notHexDigits, 1);
    EXPECT_EQ(b.tally.noStartMark, 49);
    for (const RunSample& s : b.run.samples)
        ASSERT_EQ(s.primary, codeOf(s.index / 100 + 1, s.index % 100)) << s.index;
    ASSERT_EQ(bytes.requestTimes.size(), 3u);
    // Block 2's last character came 0.2 ms after its 500th; then 50 ms of quiet.
    EXPECT_GE(bytes.requestTimes[2], bytes.requestTimes[1] + 20 + 100 + SarRunSession::kSettleMs);
}

// The quiet that ends a block at its edge: a block whose characters pause for just less than
// kQuietGapMs is whole; one quiet for kQuietGapMs is given up, and its rest, which comes in front
// of block 2, makes that one too long.
TEST(SarRunSession, TheQuietGapAtItsEdge) {
    // Byte by byte, the characters of a piece come 0.2 ms apart: the line is quiet for the pause
    // and 1 ms more between characters 249 and 250.
    for (const Millis quiet :
         {Millis(SarRunSession::kQuietGapMs - 1), Millis(SarRunSession::kQuietGapMs + 1)}) {
        SCOPED_TRACE(quiet);
        Bench b(300, Delivery::ByteByByte);
        b.script = pausing({1}, 250, quiet - 1);
        const SarRunOutcome& o = b.play();
        const bool whole = quiet < SarRunSession::kQuietGapMs;
        EXPECT_EQ(int(o.run.received()), whole ? 300 : 100);
        EXPECT_EQ(o.tally.blocksIncomplete, whole ? 0 : 1);
        EXPECT_EQ(o.tally.blocksTooLong, whole ? 0 : 1);
        for (const RunSample& s : o.run.samples)
            ASSERT_EQ(s.primary, codeOf(s.index / 100 + 1, s.index % 100)) << s.index;
    }
}

// A pause costs its own time and nothing more: a run in step asks for the next block as soon
// as one is in, paused or not.
TEST(SarRunSession, APauseCostsOnlyItsOwnTime) {
    for (const Delivery d : {Delivery::Whole, Delivery::ByteByByte}) {
        Bench plain(500, d);
        const Millis plainEnd = plain.play().endedAt;
        Bench paused(500, d);
        paused.script = pausing({2, 4}, 250, 200);
        EXPECT_EQ(paused.play().endedAt, plainEnd + 400);
    }
}

// Characters that come while the firmware takes its configuration are the rest of something
// earlier (it sends nothing for a configuration): the first block is asked for once the line is
// quiet, and taken only when nothing follows it.
TEST(SarRunSession, CharactersInTheConfigurationPauseAreWaitedOut) {
    for (const Delivery d : {Delivery::Whole, Delivery::ByteByByte}) {
        Bench b(300, d);
        b.staleInPause = goodBlock(9).substr(250); // 250 characters from 1030 ms
        const SarRunOutcome& o = b.play();
        EXPECT_EQ(b.line, "|C|R|R|R|S");
        EXPECT_EQ(int(o.run.received()), 300);
        EXPECT_TRUE(o.message.empty());
        for (const RunSample& s : o.run.samples)
            ASSERT_EQ(s.primary, codeOf(s.index / 100 + 1, s.index % 100)) << s.index;
        // The last stale character came at 1030 (whole) or 1079 (byte by byte).
        const Millis staleEnd = d == Delivery::Whole ? 1030 : 1079;
        ASSERT_FALSE(b.requestTimes.empty());
        EXPECT_EQ(b.requestTimes.front(), std::max<Millis>(1100, staleEnd + SarRunSession::kSettleMs));
    }
}

// A Stop while the run waits for a line that does not fall quiet ends the run there: no block
// is on its way. Where the line is quiet, a Stop is seen at the next request as usual.
TEST(SarRunSession, StopWhileWaitingForQuiet) {
    Bench b(1000, Delivery::ByteByByte);
    b.script = [](int k) { return Answer{k == 1 ? std::string(20000, '7') : goodBlock(k)}; };
    b.stopAt = Millis(1500);
    const SarRunOutcome& o = b.play();
    EXPECT_EQ(o.end, SarRunEnd::Stopped);
    EXPECT_EQ(o.endedAt, 1500);
    EXPECT_EQ(b.line, "|C|R|S");
    EXPECT_EQ(o.run.samplePasses, 100);
}

// A Stop is seen when the next block is asked for: one asked during block k's wait lets
// block k + 1 be fetched, whenever in the wait it came.
TEST(SarRunSession, StopTakesEffectAfterTheNextRequest) {
    for (const int stopDuring : {1, 2, 5}) {
        for (const Delivery d : {Delivery::Whole, Delivery::ByteByByte}) {
            Bench b(10000, d);
            b.onRequest = [&](int block, SarRunSession& s) {
                if (block == stopDuring)
                    s.requestStop();
            };
            const SarRunOutcome& o = b.play();
            EXPECT_EQ(o.end, SarRunEnd::Stopped);
            EXPECT_EQ(o.run.samplePasses, (stopDuring + 1) * kSarBlockRecords) << stopDuring;
            EXPECT_EQ(b.line.back(), 'S');
        }
    }
}

} // namespace
