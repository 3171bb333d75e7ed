// The SAR run as a session, fed by a firmware of the test on a clock of the test: every run is
// played with the board's answers handed over whole and byte by byte, and must end the same.
#include "sar/run/SarRunSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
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
};

enum class Delivery { Whole, ByteByByte };

// A firmware and a line: block requests are answered from the script (a good block when it has
// no entry); the bytes of an answer arrive whole, or one per 0.2 ms as at 57600 baud (five bytes
// each millisecond). A discard drops what has not been fed yet.
class Bench {
public:
    Bench(long long samplesAsked, Delivery delivery) : delivery_(delivery) {
        SarRunSetup setup;
        setup.model = "RKT70C2";
        setup.baud = 57600;
        setup.samplesAsked = samplesAsked;
        setup.settings = sarStartupSettings("RKT70C2");
        setup.analysis.samplingRate = "150.4";
        session_.emplace(setup);
    }
    std::function<Answer(int block)> script = [](int block) { return Answer{goodBlock(block)}; };
    // Called when the session asks for block `block` (the user may then click Stop).
    std::function<void(int block, SarRunSession&)> onRequest;
    // The user's Stop at this moment.
    std::optional<Millis> stopAt;

    const SarRunOutcome& play() {
        SarRunSession& s = *session_;
        s.start(now_);
        carryOut();
        for (int steps = 0; !s.finished(); ++steps) {
            if (steps > 200000) {
                ADD_FAILURE() << "the session never ended";
                break;
            }
            std::optional<Millis> next = s.wakeAt();
            if (!arrivals_.empty() && (!next || arrivals_.front().at <= *next))
                next = arrivals_.front().at;
            if (stopAt && (!next || *stopAt <= *next))
                next = *stopAt;
            if (!next) {
                ADD_FAILURE() << "the session waits for nothing";
                break;
            }
            now_ = std::max(now_, *next);
            if (stopAt && *stopAt <= now_) {
                stopAt.reset();
                s.requestStop();
            } else if (!arrivals_.empty() && arrivals_.front().at <= now_) {
                const Arrival a = arrivals_.front();
                arrivals_.pop_front();
                if (a.lost)
                    s.lost("device error", now_);
                else
                    s.feed(a.bytes, now_);
            } else {
                s.tick(now_);
            }
            carryOut();
        }
        return s.outcome();
    }

    // What went out on the line, in order; "|" marks each discard.
    std::string line;
    std::vector<Millis> requestTimes;
    std::vector<int> pointIndices;

private:
    struct Arrival {
        Millis at;
        std::string bytes;
        bool lost = false;
    };

    void carryOut() {
        for (const SarRunPoint& p : session_->takePoints())
            pointIndices.push_back(p.index);
        for (const Request& r : session_->takeRequests()) {
            if (r.kind == Request::Kind::DiscardInput) {
                line += '|';
                std::erase_if(arrivals_, [](const Arrival& a) { return !a.lost; });
            } else if (r.kind == Request::Kind::Write) {
                line += r.bytes.size() == kSarConfigLength ? std::string("C") : r.bytes;
                if (r.bytes == "R")
                    answer(++blocks_);
            } else {
                ADD_FAILURE() << "the run asked for a port change";
            }
        }
    }

    void answer(int block) {
        requestTimes.push_back(now_);
        if (onRequest)
            onRequest(block, *session_);
        const Answer a = script(block);
        const Millis first = now_ + a.delay;
        if (delivery_ == Delivery::Whole) {
            if (!a.bytes.empty())
                arrivals_.push_back({first, a.bytes});
        } else {
            for (std::size_t i = 0; i < a.bytes.size(); ++i)
                arrivals_.push_back({first + Millis(i / 5), a.bytes.substr(i, 1)});
        }
        if (a.loseDeviceAfter)
            arrivals_.push_back({first + Millis(a.bytes.size() / 5) + 1, {}, true});
    }

    Delivery delivery_;
    std::optional<SarRunSession> session_;
    std::deque<Arrival> arrivals_;
    Millis now_ = 1000;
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

Played play(const Case& c, Delivery d) {
    Bench b(c.samplesAsked, d);
    if (c.script)
        b.script = c.script;
    b.stopAt = c.stopAt;
    Played p{b.play(), b.line, b.requestTimes, b.pointIndices};
    return p;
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
        EXPECT_EQ(o.run.samplesAsked, int(c.samplesAsked));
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
// byte the block is taken as its first 500 characters arrive, and what follows is dropped
// with the next request's discard: the line decides which, as on a real port.
TEST(SarRunSession, LongBlock) {
    const auto longSecond = [](int k) {
        std::string b = goodBlock(k);
        if (k == 2)
            b.insert(250, "\r0123"); // one record too many in the middle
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
    EXPECT_EQ(b.run.samplePasses, 300);
    // The block is decoded as it stands at 500 characters: the extra record takes the place of
    // one, and the last one is cut off.
    EXPECT_EQ(b.tally.blocks, 3);
    EXPECT_EQ(int(b.run.received()), 300);
    EXPECT_TRUE(b.message.empty());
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
