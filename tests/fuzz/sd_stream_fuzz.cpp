// A sigma-delta run as the program runs it: SdRunSession fed the board's
// stream in pieces at chosen times on a fake clock (packets, packets with a
// bad digit, junk, silences), ticked when it asks, maybe stopped or losing its
// device; then what the program does with the result: the chart scales moved
// by both scale rules as the passes report them, the run value's samples, the
// noise figures and both histograms as the sigma-delta analysis window works
// them out from the record, and the run report.
//
// It stops on a run that does not end within a bounded number of steps, on
// requests out of order (line settings, discard, configuration; discard and
// 'R' after the pause; discard and 'S' at the end unless the device went
// away), on a sample that no packet on the line carried or that comes out of
// order, on extremes other than the samples' own from the start values, and,
// for a run of well-formed packets without a timed-out wait, on samples other
// than exactly the packets sent.
//
// Input: byte 0 the model, byte 1 flags (bit 0 primary on, bit 1 auxiliary
// on, bit 2 well-formed packets and silences only, bit 3 a Stop, bit 4 a lost
// device), byte 2 the samples asked for (8 per step, at most 2000), byte 3 the
// piece size, byte 4 the pace between pieces, byte 5 the reference, mode and
// range indices, bytes 6-7 the step of the Stop or the loss, byte 8 the
// length of the Vref text that follows. Then items, each a byte whose low two
// bits say: 0 a packet of the next six bytes, 1 the same with one digit
// spoilt, 2 a silence of (byte / 4) * 40 ms, 3 (byte / 4) raw characters.
#include "FuzzCheck.h"

#include "analysis/core/CodeHistogram.h"
#include "run/core/RunRecord.h"
#include "analysis/core/RunReport.h"
#include "analysis/core/SdNoiseFigures.h"
#include "sigmadelta/core/SdPacket.h"
#include "sigmadelta/core/SdRunSession.h"
#include "sigmadelta/core/SdScale.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<std::string_view, 8> kModels{"RKT70D1", "RKT70D2", "RKT70E1", "RKT70E2",
                                                  "RKT70F1", "RKT70F2", "RKT70F3", "RKT70B1"};

// The board's stream once it has the run command, piece by piece.
class Board {
public:
    Board(FuzzReader& in, bool wellFormed, std::size_t pieceSize, session::Millis pace)
        : in_(in), wellFormed_(wellFormed), pieceSize_(pieceSize), pace_(pace) {}

    /// The time of the next piece, making one from the input when none is due.
    std::optional<session::Millis> nextAt() {
        while (pieces_.empty() && running_ && !in_.empty())
            makeItem();
        if (pieces_.empty())
            return std::nullopt;
        return pieces_.front().first;
    }
    std::string take() {
        std::string b = std::move(pieces_.front().second);
        pieces_.pop_front();
        return b;
    }
    void startStreaming(session::Millis now) {
        running_ = true;
        clock_ = now;
    }
    void stopStreaming() {
        running_ = false;
        pieces_.clear();
    }
    /// The well-formed packets sent, in order.
    const std::vector<std::string>& packets() const { return packets_; }
    /// Their byte values as the board meant them.
    const std::vector<SdPacketBytes>& values() const { return values_; }

private:
    void makeItem() {
        const std::uint8_t c = in_.byte();
        const int kind = wellFormed_ ? (c & 2) : (c & 3);
        std::string text;
        if (kind == 0 || kind == 1) {
            char packet[16];
            int b[6];
            for (int& v : b)
                v = in_.byte();
            std::snprintf(packet, sizeof packet, "\r%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2],
                          b[3], b[4], b[5]);
            text = packet;
            if (kind == 1)
                text[1 + (c >> 2) % 12] = 'G';
            else {
                packets_.push_back(text);
                values_.push_back({0, b[0], b[1], b[2], b[3], b[4], b[5]});
            }
        } else if (kind == 2) {
            clock_ += session::Millis{c >> 2} * 40;
            return;
        } else {
            text = in_.text(c >> 2);
        }
        for (std::size_t i = 0; i < text.size(); i += pieceSize_) {
            clock_ += pace_;
            pieces_.emplace_back(clock_, text.substr(i, pieceSize_));
        }
    }

    FuzzReader& in_;
    bool wellFormed_;
    std::size_t pieceSize_;
    session::Millis pace_;
    bool running_ = false;
    session::Millis clock_ = 0;
    std::deque<std::pair<session::Millis, std::string>> pieces_;
    std::vector<std::string> packets_;
    std::vector<SdPacketBytes> values_;
};

struct Chart {
    double max = 0;
    double min = 0;
    std::string labels[3];
    void apply(const SdScaleUpdate& u) {
        if (u.scaleMax)
            max = *u.scaleMax;
        if (u.scaleMin)
            min = *u.scaleMin;
        if (u.refreshLabels) {
            const ScaleLabelTexts t = u.labelTexts(max, min);
            labels[0] = t.max;
            labels[1] = t.mid;
            labels[2] = t.min;
            for (const auto& l : labels)
                FUZZ_REQUIRE(finiteText(l));
        }
    }
};

void checkFigures(const SdFigureTexts& t) {
    for (const std::string* s : {&t.maxCode, &t.minCode, &t.ppNoiseCodes, &t.rmsNoiseUv,
                                 &t.rmsNoiseBits, &t.ppNoiseUv, &t.ppNoiseBits})
        FUZZ_REQUIRE(finiteText(*s));
}

void checkHistogram(const CodeHistogram& h, std::span<const std::int32_t> run, std::int32_t min,
                    std::int32_t max) {
    FUZZ_REQUIRE(h.empty == (min > max));
    FUZZ_REQUIRE(h.columnsShown >= 0 && h.columnsShown <= CodeHistogram::BinCount);
    for (int k = 1; k <= CodeHistogram::BinCount; ++k)
        FUZZ_REQUIRE(h.bin(k) >= 0);
    if (h.perCode) {
        long long counted = 0, inRange = 0;
        for (const auto c : h.rawCounts)
            counted += c;
        for (const auto c : run)
            inRange += c >= min && c <= max;
        FUZZ_REQUIRE(counted == inRange);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReader in(data, size);
    SdRunSetup setup;
    setup.model = std::string(kModels[in.byte() % kModels.size()]);
    const std::uint8_t flags = in.byte();
    setup.primaryOn = flags & 1;
    setup.auxOn = flags & 2;
    const bool wellFormed = flags & 4, stopAsked = flags & 8, lossComes = flags & 16;
    setup.samples = std::min(in.byte() * 8, 2000);
    const std::size_t pieceSize = in.byte() % 32 + 1;
    const session::Millis pace = in.byte() % 40;
    const std::uint8_t indices = in.byte();
    const int eventStep = static_cast<int>(in.number(2) % 4000);
    const std::string vref(in.text(in.byte() % 16));
    setup.serialSettings = "57600,N,8,1";
    setup.configuration = "configuration";
    const std::string& model = setup.model;

    SdRunSession s(setup);
    Board board(in, wellFormed, pieceSize, pace);
    std::vector<session::Request> requests;
    bool stopSent = false, lostSent = false;
    long long passesAtStop = -1, passesEnded = 0;
    std::string fed; // every character fed while the packet waits ran
    session::Millis now = 500;
    const auto carryOut = [&] {
        for (session::Request& r : s.takeRequests()) {
            FUZZ_REQUIRE(!stopSent && r.kind != session::Request::Kind::Close);
            if (r.kind == session::Request::Kind::Write) {
                FUZZ_REQUIRE(!requests.empty() &&
                             requests.back().kind == session::Request::Kind::DiscardInput);
                if (r.bytes == std::string(1, SdRunSession::kRun)) {
                    FUZZ_REQUIRE(requests.size() == 4);
                    board.startStreaming(now);
                } else if (r.bytes == std::string(1, SdRunSession::kStop)) {
                    stopSent = true;
                    board.stopStreaming();
                } else {
                    FUZZ_REQUIRE(requests.size() == 2 && r.bytes == setup.configuration);
                }
            } else if (r.kind == session::Request::Kind::Settings) {
                FUZZ_REQUIRE(requests.empty() && r.bytes == setup.serialSettings);
            }
            requests.push_back(std::move(r));
        }
    };

    Chart pChart, aChart;
    std::int32_t pMax = kPrimaryStartMax, pMin = kPrimaryStartMin;
    std::int32_t aMax = kAuxStartMax, aMin = auxStartMin(model);
    const bool sixteenBitPrimary = model == "RKT70D1" || model == "RKT70E2";
    const std::int32_t auxLimit = model == "RKT70F1" ? 0xFFFFFF : 0xFFFF;
    std::vector<RunSample> passSamples;
    const auto takePasses = [&] {
        for (const SdRunPass& p : s.takePasses()) {
            FUZZ_REQUIRE(p.index == passesEnded);
            ++passesEnded;
            FUZZ_REQUIRE(p.sample.has_value() == (p.outcome == SdRunPass::Outcome::Received));
            if (!p.sample)
                continue;
            const RunSample& sample = *p.sample;
            FUZZ_REQUIRE(sample.index == p.index);
            passSamples.push_back(sample);
            // The scale rules as the pass reports them move the charts.
            FUZZ_REQUIRE(p.primaryScale.has_value() == setup.primaryOn);
            FUZZ_REQUIRE(p.auxScale.has_value() == setup.auxOn);
            if (p.primaryScale) {
                const std::int32_t v = sample.primary;
                FUZZ_REQUIRE(v >= 0 && v <= (sixteenBitPrimary ? 0xFFFF : 0xFFFFFF));
                FUZZ_REQUIRE(v == primarySample(model, p.bytes) &&
                             sample.primary24 == primarySample24(p.bytes));
                pMax = std::max(pMax, v);
                pMin = std::min(pMin, v);
                if (p.primaryScale->scaleMax)
                    FUZZ_REQUIRE(*p.primaryScale->scaleMax > v);
                if (p.primaryScale->scaleMin)
                    FUZZ_REQUIRE(*p.primaryScale->scaleMin < v);
                pChart.apply(*p.primaryScale);
            } else {
                FUZZ_REQUIRE(sample.primary == 0 && sample.primary24 == 0);
            }
            if (p.auxScale) {
                FUZZ_REQUIRE(sample.aux >= 0 && sample.aux <= auxLimit &&
                             sample.aux == auxSample(model, p.bytes));
                aMax = std::max(aMax, sample.aux);
                aMin = std::min(aMin, sample.aux);
                aChart.apply(*p.auxScale);
            } else {
                FUZZ_REQUIRE(sample.aux == 0);
            }
        }
    };

    s.start(now);
    carryOut();
    // Each pass ends within a second and a piece of at least one character, or a tick.
    const int maxSteps = 2001 * (13 + 2) + static_cast<int>(size) + 16;
    for (int step = 0; !s.finished(); ++step) {
        FUZZ_REQUIRE(step < maxSteps);
        if (step == eventStep && stopAsked) {
            s.requestStop();
            if (passesAtStop < 0)
                passesAtStop = passesEnded;
        }
        if (step == eventStep && lossComes) {
            s.lost("The device was removed.", now);
            lostSent = true;
            carryOut();
            takePasses();
            FUZZ_REQUIRE(s.finished());
            break;
        }
        const auto piece = board.nextAt();
        const auto wake = s.wakeAt();
        FUZZ_REQUIRE(piece || wake);
        if (piece && (!wake || *piece <= *wake)) {
            now = std::max(now, *piece);
            const std::string bytes = board.take();
            fed += bytes;
            s.feed(bytes, now);
        } else {
            now = std::max(now, *wake);
            s.tick(now);
        }
        carryOut();
        takePasses();
    }

    const SdRunResult& r = s.result();
    const SdRunTally& t = r.tally;
    FUZZ_REQUIRE(stopSent == !lostSent && lostSent == r.lost.has_value());
    FUZZ_REQUIRE(t.asked == setup.samples && t.passes == passesEnded && t.passes <= t.asked);
    const bool lostInWait =
        lostSent && s.running() && t.passes > t.received + t.refused + t.timedOut + t.junk;
    FUZZ_REQUIRE(t.passes == t.received + t.refused + t.timedOut + t.junk + (lostInWait ? 1 : 0));
    FUZZ_REQUIRE(!(t.silent && t.noPacket));
    if (!lostSent && !t.silent && !t.noPacket && passesAtStop < 0)
        FUZZ_REQUIRE(t.passes == t.asked);
    if (passesAtStop >= 0 && !lostSent)
        FUZZ_REQUIRE(t.passes <= std::max(passesAtStop + 1, 1LL));
    if (t.silent)
        FUZZ_REQUIRE(t.timedOut >= 2);
    // Characters came, but no packet for 2 s.
    if (t.noPacket)
        FUZZ_REQUIRE(t.timedOut + t.refused + t.junk >= 1 && r.endedAt >= *r.runSentAt + 2000);
    FUZZ_REQUIRE(r.run.samples == passSamples &&
                 static_cast<long long>(r.run.samples.size()) == t.received);
    FUZZ_REQUIRE(r.primaryMax == pMax && r.primaryMin == pMin && r.auxMax == aMax &&
                 r.auxMin == aMin);

    // Every sample is a whole packet that was on the line, in the order they came.
    std::size_t sent = 0, searchFrom = 0;
    for (const RunSample& sample : r.run.samples) {
        bool found = false;
        if (wellFormed) {
            for (; sent < board.packets().size() && !found; ++sent) {
                const SdPacketBytes b = decodePacketBytes(board.packets()[sent]);
                found = (!setup.primaryOn || primarySample(model, b) == sample.primary) &&
                        (!setup.auxOn || auxSample(model, b) == sample.aux);
            }
        } else {
            for (std::size_t at = fed.find('\r', searchFrom); at != std::string::npos && !found;
                 at = fed.find('\r', at + 1)) {
                if (at + SdPacket::kPacketLength > fed.size())
                    break;
                const std::string_view text(fed.data() + at, SdPacket::kPacketLength);
                if (std::all_of(text.begin() + 1, text.end(), [](char c) {
                        return std::isxdigit(static_cast<unsigned char>(c));
                    })) {
                    const SdPacketBytes b = decodePacketBytes(text);
                    found = (!setup.primaryOn || primarySample(model, b) == sample.primary) &&
                            (!setup.auxOn || auxSample(model, b) == sample.aux);
                    if (found)
                        searchFrom = at + 1;
                }
            }
        }
        FUZZ_REQUIRE(found);
    }
    // Well-formed packets and no wait that ran out: the packets come back exactly, one a pass.
    if (wellFormed && t.timedOut == 0 && !lostSent) {
        FUZZ_REQUIRE(t.refused == 0 && t.junk == 0 && t.received == t.passes &&
                     board.packets().size() >= static_cast<std::size_t>(t.received));
        for (std::size_t k = 0; k < r.run.samples.size(); ++k) {
            const SdPacketBytes& b = board.values()[k];
            FUZZ_REQUIRE(r.run.samples[k].index == static_cast<long long>(k));
            if (setup.primaryOn)
                FUZZ_REQUIRE(r.run.samples[k].primary == primarySample(model, b) &&
                             r.run.samples[k].primary24 == primarySample24(b));
            if (setup.auxOn)
                FUZZ_REQUIRE(r.run.samples[k].aux == auxSample(model, b));
        }
    }

    // The run value the analysis is given, and the analysis window's figures and histograms.
    // The session's record holds the run's counts and samples; the settings are drawn here.
    FUZZ_REQUIRE(r.run.model == model && r.run.family == RunFamily::SigmaDelta &&
                 r.run.samplesAsked == setup.samples && r.run.samplePasses == t.passes &&
                 isRunDateTime(r.run.dateTime));
    RunRecord record = r.run;
    record.sd.primary.on = setup.primaryOn;
    record.sd.primary.referenceIndex = indices & 1;
    record.sd.primary.modeIndex = (indices >> 1) & 1;
    record.sd.primary.rangeIndex = static_cast<int>((indices >> 2) & 7) - 1; // -1: no selection
    record.sd.aux.on = setup.auxOn;
    record.sd.aux.referenceIndex = (indices >> 5) & 1;
    record.sd.aux.modeIndex = (indices >> 6) & 1;
    record.sd.vref = vref;
    std::vector<std::int32_t> primaryCodes, primaryCodes24, auxCodes;
    for (const RunSample& sample : record.samples) {
        primaryCodes.push_back(sample.primary);
        primaryCodes24.push_back(sample.primary24);
        auxCodes.push_back(sample.aux);
    }
    SdAnalysisInput a;
    a.modelName = model;
    a.vrefText = vref;
    a.primary.on = setup.primaryOn;
    a.primary.referenceIndex = record.sd.primary.referenceIndex;
    a.primary.modeIndex = record.sd.primary.modeIndex;
    a.primary.rangeIndex = record.sd.primary.rangeIndex;
    a.primary.codes = {primaryCodes24, static_cast<std::int16_t>(primaryCodes24.size()),
                       r.primaryMax, r.primaryMin};
    a.aux.on = setup.auxOn;
    a.aux.referenceIndex = record.sd.aux.referenceIndex;
    a.aux.modeIndex = record.sd.aux.modeIndex;
    a.aux.codes = {auxCodes, static_cast<std::int16_t>(auxCodes.size()), r.auxMax, r.auxMin};
    for (const char point : {'.', ','}) {
        const SdNoiseFigures f = SdNoiseFigures::analyse(a, point);
        checkFigures(f.primary.figures);
        checkFigures(f.aux.figures);
        FUZZ_REQUIRE(f.markers.has_value() == setup.primaryOn);
    }
    if (setup.primaryOn)
        checkHistogram(CodeHistogram::build(HistogramUse::SigmaDeltaPrimary, primaryCodes,
                                            r.primaryMin, r.primaryMax),
                       primaryCodes, r.primaryMin, r.primaryMax);
    if (setup.auxOn)
        checkHistogram(
            CodeHistogram::build(HistogramUse::SigmaDeltaAuxiliary, auxCodes, r.auxMin, r.auxMax),
            auxCodes, r.auxMin, r.auxMax);

    const RunReport report = RunReport::of(record);
    FUZZ_REQUIRE(report.channels.size() ==
                 static_cast<std::size_t>(setup.primaryOn) + static_cast<std::size_t>(setup.auxOn));
    for (const ChannelReport& c : report.channels) {
        FUZZ_REQUIRE(c.received == record.samples.size());
        FUZZ_REQUIRE(std::isfinite(c.meanCodes) && std::isfinite(c.sigmaCodes) &&
                     c.sigmaCodes >= 0);
    }
    return 0;
}
