// A SAR run as the program runs it: SarRunSession fed the bytes a board sends
// in answer to each block request, in pieces of chosen sizes at chosen times
// on a fake clock, ticked when it asks, maybe stopped or losing its device;
// then the analysis the program makes of the run value: the run report and
// the histogram the SAR analysis window draws from the record.
//
// It stops on a run that does not end within a bounded number of steps, on
// requests out of order (a discard before every command, one 'R' per block,
// the stop command 'S' at the end unless the device went away), and on a
// record that holds anything else than the well-formed records of blocks that
// came as exactly 500 characters: a block whose every record is a carriage
// return and four hex digits gives back exactly its codes up to FFF, and
// every stored sample is the record at its own place in its block.
//
// Input: bytes 0-1 the samples asked for (-100 .. 10100), byte 2 the model,
// byte 3 flags (bit 0 well-formed blocks, bit 1 a Stop, bit 2 a lost device),
// bytes 4-5 the step at which the Stop or the loss comes. Then per block
// request the board's answer: with bit 0 set a piece size and a pace byte and
// 100 16-bit codes sent as well-formed records (an input used up leaves the
// board silent); otherwise a two-byte length, that many characters, a piece
// size, a pace byte and a first delay byte (length 0: silence).
#include "FuzzCheck.h"

#include "analysis/core/CodeHistogram.h"
#include "run/core/RunRecord.h"
#include "analysis/core/RunReport.h"
#include "sar/core/SarBlockDecoder.h"
#include "sar/core/SarConfig.h"
#include "sar/core/SarRunSession.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<std::string_view, 7> kModels{"RKT70A1", "RKT70A2", "RKT70B1", "RKT70B2",
                                                  "RKT70C1", "RKT70C2", "RKT70C3"};

struct Piece {
    session::Millis at = 0;
    std::string bytes;
};

// The board: what it sends in answer to a block request, cut into pieces.
class Board {
public:
    Board(FuzzReader& in, bool wellFormed) : in_(in), wellFormed_(wellFormed) {}

    void answerBlockRequest(session::Millis now) {
        pieces_.clear();
        std::string text;
        std::size_t pieceSize = 0;
        session::Millis gap = 0, first = 0;
        if (wellFormed_) {
            if (in_.empty())
                return; // silent
            pieceSize = 1 + std::size_t{in_.byte()} * 2;
            const std::uint8_t pace = in_.byte();
            // Gaps well below the 500 ms that end a block, a first character within 2 s.
            gap = pace % 50;
            first = pace * 7;
            for (int k = 0; k < kSarBlockRecords; ++k) {
                char record[8];
                std::snprintf(record, sizeof record, "\r%04X", static_cast<int>(in_.number(2)));
                text += record;
            }
        } else {
            text = in_.text(in_.number(2) % 1100);
            if (text.empty())
                return;
            pieceSize = 1 + std::size_t{in_.byte()};
            gap = in_.byte() % 120;
            first = session::Millis{in_.byte()} * 10;
        }
        session::Millis at = now + first;
        for (std::size_t i = 0; i < text.size(); i += pieceSize, at += gap)
            pieces_.push_back({at, text.substr(i, pieceSize)});
    }
    // A discard drops what the board has not handed on yet.
    void discard() { pieces_.clear(); }
    std::optional<session::Millis> nextAt() const {
        if (pieces_.empty())
            return std::nullopt;
        return pieces_.front().at;
    }
    std::string take() {
        std::string b = std::move(pieces_.front().bytes);
        pieces_.pop_front();
        return b;
    }

private:
    FuzzReader& in_;
    bool wellFormed_;
    std::deque<Piece> pieces_;
};

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The code of "\r" and four hex digits at `at`, or -1.
int recordAt(std::string_view block, std::size_t at) {
    if (at + 5 > block.size() || block[at] != '\r')
        return -1;
    int code = 0;
    for (std::size_t d = 1; d <= 4; ++d) {
        const int v = hexValue(block[at + d]);
        if (v < 0)
            return -1;
        code = code * 16 + v;
    }
    return code;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    const long long asked = static_cast<long long>(in.number(2) % 10201) - 100;
    const std::string model(kModels[in.byte() % kModels.size()]);
    const std::uint8_t flags = in.byte();
    const bool wellFormed = flags & 1;
    const bool stopAsked = flags & 2;
    const bool lossComes = flags & 4;
    const int eventStep = static_cast<int>(in.number(2) % 400);

    SarRunSetup setup;
    setup.settings = sarStartupSettings(model);
    setup.model = model;
    setup.samplesAsked = asked;
    SarRunSession s(setup);
    Board board(in, wellFormed);

    // What the session asked for, and the characters it was fed for each block.
    std::vector<session::Request> requests;
    std::vector<std::string> blocks;
    int blocksAtStop = -1;
    bool lostSent = false;
    bool ended = false; // the stop command went out
    session::Millis now = 1000;
    const auto carryOut = [&] {
        for (session::Request& r : s.takeRequests()) {
            FUZZ_REQUIRE(!ended);
            FUZZ_REQUIRE(r.kind == session::Request::Kind::DiscardInput ||
                         r.kind == session::Request::Kind::Write);
            if (r.kind == session::Request::Kind::DiscardInput) {
                board.discard();
            } else {
                // Every command goes out right after its discard.
                FUZZ_REQUIRE(!requests.empty() &&
                             requests.back().kind == session::Request::Kind::DiscardInput);
                if (r.bytes == std::string(1, SarRunSession::kBlockRequest)) {
                    blocks.emplace_back();
                    board.answerBlockRequest(now);
                } else if (r.bytes == std::string(1, SarRunSession::kStop)) {
                    ended = true;
                } else {
                    // The configuration message, first and only then.
                    const SarConfigMessage m = sarConfigMessage(setup.settings);
                    FUZZ_REQUIRE(requests.size() == 1 &&
                                 r.bytes == std::string(m.begin(), m.end()));
                }
            }
            requests.push_back(std::move(r));
        }
    };

    s.start(now);
    carryOut();
    std::vector<SarRunPoint> points;
    // 101 blocks at most, each at most a character per feed plus a tick.
    for (int step = 0; !s.finished(); ++step) {
        FUZZ_REQUIRE(step < 101 * 1200);
        if (step == eventStep && stopAsked) {
            s.requestStop();
            if (blocksAtStop < 0)
                blocksAtStop = static_cast<int>(blocks.size());
        }
        if (step == eventStep && lossComes) {
            s.lost("The device was removed.", now);
            lostSent = true;
            carryOut();
            FUZZ_REQUIRE(s.finished());
            break;
        }
        const auto piece = board.nextAt();
        const auto wake = s.wakeAt();
        // A session that waits for nothing and gets nothing hangs.
        FUZZ_REQUIRE(piece || wake);
        if (piece && (!wake || *piece <= *wake)) {
            now = std::max(now, *piece);
            const std::string bytes = board.take();
            if (!blocks.empty())
                blocks.back() += bytes;
            s.feed(bytes, now);
        } else {
            now = std::max(now, *wake);
            s.tick(now);
        }
        carryOut();
        for (const SarRunPoint& p : s.takePoints())
            points.push_back(p);
    }
    for (const SarRunPoint& p : s.takePoints())
        points.push_back(p);

    const SarRunOutcome& o = s.outcome();
    const RunRecord& run = o.run;
    const long long toFetch = asked <= 0 ? 0 : (std::min<long long>(asked, kSarMaxSamples) + 99) / 100 * 100;
    FUZZ_REQUIRE(s.samplesToFetch() == toFetch);
    // A stop command at the end, unless the device went away.
    FUZZ_REQUIRE(ended == (o.end != SarRunEnd::LostDevice));
    FUZZ_REQUIRE((o.end == SarRunEnd::LostDevice) == lostSent);
    if (ended)
        FUZZ_REQUIRE(requests.size() >= 2 &&
                     requests.back().bytes == std::string(1, SarRunSession::kStop));
    // One block request per block gone through, each block 100 passes.
    const int requested = static_cast<int>(blocks.size());
    FUZZ_REQUIRE(run.samplePasses == s.sampleCount());
    FUZZ_REQUIRE(run.samplePasses % kSarBlockRecords == 0 && run.samplePasses <= toFetch);
    if (o.end == SarRunEnd::Silent) {
        FUZZ_REQUIRE(requested >= 1 && blocks.back().empty());
        FUZZ_REQUIRE(run.samplePasses == (requested - 1) * kSarBlockRecords);
    } else if (o.end == SarRunEnd::LostDevice) {
        // Lost while a block was awaited, or before the first request.
        FUZZ_REQUIRE(run.samplePasses == requested * kSarBlockRecords ||
                     run.samplePasses == (requested - 1) * kSarBlockRecords);
    } else {
        FUZZ_REQUIRE(run.samplePasses == requested * kSarBlockRecords);
    }
    if (o.end == SarRunEnd::Complete)
        FUZZ_REQUIRE(run.samplePasses == toFetch);
    if (o.end == SarRunEnd::Stopped) {
        // The block awaited when Stop came is fetched, and the one after it; a run that waits
        // for a quiet line before it may ask for the next block ends there.
        FUZZ_REQUIRE(stopAsked && blocksAtStop >= 0 &&
                     (requested == blocksAtStop + 1 || requested == blocksAtStop));
    }
    // The count asked for is held to what the arrays take; the end is stamped.
    FUZZ_REQUIRE(run.samplesAsked == std::clamp<long long>(asked, 0, kSarMaxSamples) &&
                 run.model == model && run.family == RunFamily::Sar &&
                 isRunDateTime(run.dateTime));

    // The record holds the well-formed records of the blocks of exactly 500 characters.
    std::vector<std::optional<int>> expected(static_cast<std::size_t>(requested) * 100);
    std::vector<bool> wholeBlock(static_cast<std::size_t>(requested), false);
    for (int b = 0; b < requested; ++b) {
        const std::string& text = blocks[static_cast<std::size_t>(b)];
        if (text.size() != static_cast<std::size_t>(kSarBlockChars))
            continue;
        bool whole = true;
        for (std::size_t k = 0; k < 100 && whole; ++k)
            whole = recordAt(text, k * 5) >= 0;
        wholeBlock[static_cast<std::size_t>(b)] = whole;
        if (wellFormed)
            FUZZ_REQUIRE(whole);
        if (whole)
            for (std::size_t k = 0; k < 100; ++k)
                if (const int code = recordAt(text, k * 5); code <= kSarLargestCode)
                    expected[static_cast<std::size_t>(b) * 100 + k] = code;
    }
    std::size_t wholeStored = 0;
    int last = -1;
    // The run's extremes start at 0 and 1000 hex, as the live chart's do; the report and the
    // window take the samples' own.
    std::int32_t most = SarRunResults::kStartMax, least = SarRunResults::kStartMin;
    std::int32_t highest = -1, lowest = 0x10000;
    for (const RunSample& r : run.samples) {
        FUZZ_REQUIRE(r.index > last && r.index < run.samplePasses);
        last = r.index;
        FUZZ_REQUIRE(r.primary >= 0 && r.primary <= kSarLargestCode && r.primary24 == r.primary);
        const auto b = static_cast<std::size_t>(r.index / 100);
        // The block was taken as its first 500 characters; what came after them while the run
        // waited for a quiet line is no part of it.
        FUZZ_REQUIRE(b < blocks.size() && blocks[b].size() >= std::size_t(kSarBlockChars));
        if (wholeBlock[b]) {
            FUZZ_REQUIRE(expected[static_cast<std::size_t>(r.index)] == r.primary);
            ++wholeStored;
        } else {
            // The record at its own place.
            const std::string_view taken =
                std::string_view(blocks[b]).substr(0, std::size_t(kSarBlockChars));
            FUZZ_REQUIRE(recordAt(taken, std::size_t(r.index % 100) * 5) == r.primary);
        }
        most = std::max(most, r.primary);
        least = std::min(least, r.primary);
        highest = std::max(highest, r.primary);
        lowest = std::min(lowest, r.primary);
    }
    // Nothing of a whole block is lost.
    FUZZ_REQUIRE(wholeStored == static_cast<std::size_t>(
                                    std::count_if(expected.begin(), expected.end(),
                                                  [](const auto& e) { return e.has_value(); })));
    FUZZ_REQUIRE(o.maxCode == most && o.minCode == least);
    // The live chart saw the same samples in the same order.
    FUZZ_REQUIRE(points.size() == run.samples.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        FUZZ_REQUIRE(points[i].index == run.samples[i].index + 1 &&
                     points[i].code == run.samples[i].primary);

    // The run report of the record.
    const RunReport report = RunReport::of(run);
    FUZZ_REQUIRE(report.channels.size() == 1 && report.received == run.samples.size());
    const ChannelReport& c = report.channels[0];
    FUZZ_REQUIRE(c.received == run.samples.size());
    if (!c.empty())
        FUZZ_REQUIRE(c.minCode == lowest && c.maxCode == highest && c.ppCodes == highest - lowest &&
                     c.sigmaCodes >= 0);

    // The SAR analysis window's histogram of the record.
    std::vector<std::int16_t> codes;
    for (const RunSample& r : run.samples)
        codes.push_back(static_cast<std::int16_t>(r.primary));
    const std::optional<CodeRange> range = codeRange(run, RunChannel::Sar);
    FUZZ_REQUIRE(range.has_value() == !run.samples.empty());
    if (range)
        FUZZ_REQUIRE(range->min == lowest && range->max == highest);
    const auto maxCode = range ? static_cast<std::int16_t>(range->max) : std::int16_t{0};
    const auto minCode = range ? static_cast<std::int16_t>(range->min) : std::int16_t{4096};
    const CodeHistogram h = CodeHistogram::build(HistogramUse::SarChannel, codes, minCode, maxCode);
    FUZZ_REQUIRE(h.empty == run.samples.empty());
    FUZZ_REQUIRE(h.columnsShown >= 0 && h.columnsShown <= CodeHistogram::BinCount);
    for (int k = 1; k <= CodeHistogram::BinCount; ++k)
        FUZZ_REQUIRE(h.bin(k) >= 0);
    if (h.perCode) {
        long long counted = 0;
        for (const auto n : h.rawCounts)
            counted += n;
        FUZZ_REQUIRE(counted == static_cast<long long>(codes.size()));
        FUZZ_REQUIRE(h.columnsShown == maxCode - minCode + 1);
    }
    return 0;
}
