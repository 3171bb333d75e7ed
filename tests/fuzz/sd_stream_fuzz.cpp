// A sigma-delta run from any bytes the board sends: the stream arrives in
// pieces and each packet wait reads it as SdAcquisition's RXDataPacket does
// (once 11 characters wait, or whatever completes a packet begun), feeding a
// fresh SdPacket per wait; every packet read is turned into the model's
// samples, moved through both scale rules onto a chart scale, stored at its
// index like the program's arrays, and the run ends in the analysis (both
// histograms and the noise figures).
//
// Input: byte 0 the model, byte 1 flags (bit 0 primary on, bit 1 auxiliary
// on, bit 2 well-formed packets, bit 3 pieces after a one-byte length, 0 for
// a wait that times out), byte 2 the samples asked for (8 per step), byte 3
// the piece size, byte 4 the reference, mode and range indices, byte 5 the
// length of the Vref text that follows; then the stream, or with bit 2 set
// six bytes per packet, sent well-formed.
#include "FuzzCheck.h"

#include "analysis/core/CodeHistogram.h"
#include "analysis/core/RunSamples.h"
#include "analysis/core/SdNoiseFigures.h"
#include "sigmadelta/core/SdPacket.h"
#include "sigmadelta/core/SdScale.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 8> kModels{"RKT70D1", "RKT70D2", "RKT70E1", "RKT70E2",
                                                  "RKT70F1", "RKT70F2", "RKT70F3", "RKT70B1"};

// The port's receive buffer and what the board has still to send.
struct Line {
    FuzzReader& in;
    bool wellFormed;
    bool lengthPrefixed;
    std::size_t pieceSize;
    std::string waiting;
    std::string pendingWellFormed;
    std::array<std::int32_t, 7> lastSent{};
    std::string sentPackets; // every well-formed packet, in order

    // The next piece on the line: false once the board has nothing more, or
    // for a wait that the board lets time out.
    bool arrive() {
        if (wellFormed) {
            if (pendingWellFormed.empty()) {
                if (in.empty())
                    return false;
                char packet[16];
                int b[6];
                for (int& v : b)
                    v = in.byte();
                std::snprintf(packet, sizeof packet, "\r%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2],
                              b[3], b[4], b[5]);
                pendingWellFormed = packet;
                sentPackets += packet;
            }
            const std::string piece = pendingWellFormed.substr(0, pieceSize);
            pendingWellFormed.erase(0, piece.size());
            waiting += piece;
            return true;
        }
        if (in.empty())
            return false;
        const std::size_t n = lengthPrefixed ? in.byte() : pieceSize;
        if (n == 0)
            return false;
        waiting += in.text(n);
        return true;
    }
};

std::optional<SdPacketBytes> waitForPacket(Line& line) {
    SdPacket packet;
    for (;;) {
        const std::size_t waiting = line.waiting.size();
        if (waiting >= SdPacket::kReadThreshold || (packet.waitsForRest() && waiting > 0)) {
            const std::string input = std::move(line.waiting);
            line.waiting.clear();
            const auto bytes = packet.feed(input);
            FUZZ_REQUIRE(packet.buffer().empty() || packet.buffer().front() == SdPacket::kStart ||
                         packet.buffer().find(SdPacket::kStart) == std::string::npos);
            if (bytes)
                return bytes;
        }
        if (!line.arrive())
            return std::nullopt;
    }
}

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
    const std::string model(kModels[in.byte() % kModels.size()]);
    const std::uint8_t flags = in.byte();
    const bool primaryOn = flags & 1, auxOn = flags & 2;
    const long long asked = std::min(in.byte() * 8, 2000);
    const std::size_t pieceSize = in.byte() % 32 + 1;
    const std::uint8_t indices = in.byte();
    const std::string vref(in.text(in.byte() % 16));
    Line line{in, (flags & 4) != 0, (flags & 8) != 0, pieceSize, {}, {}, {}, {}};

    static std::array<std::int32_t, 2001> primary, primary24, aux;
    primary.fill(-7);
    primary24.fill(-7);
    aux.fill(-7);
    static std::array<bool, 2001> received;
    received.fill(true); // marks an earlier run left; every pass sets its own
    std::int32_t pMax = kPrimaryStartMax, pMin = kPrimaryStartMin;
    std::int32_t aMax = kAuxStartMax, aMin = auxStartMin(model);
    const bool sixteenBitPrimary = model == "RKT70D1" || model == "RKT70E2";
    const std::int32_t auxLimit = model == "RKT70F1" ? 0xFFFFFF : 0xFFFF;
    Chart pChart, aChart;

    std::size_t decoded = 0;
    long long i = 0;
    for (; i < asked; ++i) {
        const auto bytes = waitForPacket(line);
        received[static_cast<std::size_t>(i)] = bytes.has_value();
        if (!bytes)
            continue;
        const SdPacketBytes& b = *bytes;
        FUZZ_REQUIRE(b[0] == 0);
        for (int k = 1; k <= 6; ++k)
            FUZZ_REQUIRE(b[k] >= 0 && b[k] <= 0xFF);
        if (line.wellFormed) {
            // Packets that arrive whole and in step read as they were sent.
            const std::string sent = line.sentPackets.substr(decoded * 13, 13);
            FUZZ_REQUIRE(decodePacketBytes(sent) == b);
            for (int k = 1; k <= 6; ++k)
                FUZZ_REQUIRE(b[k] == std::stoi(sent.substr(2 * k - 1, 2), nullptr, 16));
        }
        ++decoded;
        const auto index = static_cast<std::size_t>(i);
        if (primaryOn) {
            const std::int32_t p = primarySample(model, b);
            FUZZ_REQUIRE(p >= 0 && p <= (sixteenBitPrimary ? 0xFFFF : 0xFFFFFF));
            primary24[index] = primarySample24(b);
            primary[index] = p;
            const std::int32_t before = pMax, beforeMin = pMin;
            const SdScaleUpdate u = primaryScaleRule(p, pMax, pMin);
            FUZZ_REQUIRE(pMax == std::max(before, p) && pMin == std::min(beforeMin, p));
            if (u.scaleMax)
                FUZZ_REQUIRE(*u.scaleMax > p);
            if (u.scaleMin)
                FUZZ_REQUIRE(*u.scaleMin < p);
            pChart.apply(u);
        }
        if (auxOn) {
            const std::int32_t a = auxSample(model, b);
            FUZZ_REQUIRE(a >= 0 && a <= auxLimit);
            aux[index] = a;
            const std::int32_t before = aMax, beforeMin = aMin;
            aChart.apply(auxScaleRule(model, a, aMax, aMin));
            FUZZ_REQUIRE(aMax == std::max(before, a) && aMin == std::min(beforeMin, a));
        }
    }
    const auto count = static_cast<std::int16_t>(i);
    // Nothing is stored past the run's last sample.
    for (std::size_t k = static_cast<std::size_t>(count); k < primary.size(); ++k)
        FUZZ_REQUIRE(primary[k] == -7 && primary24[k] == -7 && aux[k] == -7);

    // The analysis of the run takes only the passes that brought their packet.
    const std::span<const bool> marks(received);
    const auto primaryCodes = sdReceivedCodes(primary, marks, count);
    const auto primaryCodes24 = sdReceivedCodes(primary24, marks, count);
    const auto auxCodes = sdReceivedCodes(aux, marks, count);
    FUZZ_REQUIRE(primaryCodes.size() == decoded);
    SdAnalysisInput a;
    a.modelName = model;
    a.vrefText = vref;
    a.primary.on = primaryOn;
    a.primary.referenceIndex = indices & 1;
    a.primary.modeIndex = (indices >> 1) & 1;
    a.primary.rangeIndex = static_cast<int>((indices >> 2) & 7) - 1; // -1: no selection
    const auto received16 = static_cast<std::int16_t>(decoded);
    a.primary.codes = {primaryCodes24, received16, pMax, pMin};
    a.aux.on = auxOn;
    a.aux.referenceIndex = (indices >> 5) & 1;
    a.aux.modeIndex = (indices >> 6) & 1;
    a.aux.codes = {auxCodes, received16, aMax, aMin};
    for (const char point : {'.', ','}) {
        const SdNoiseFigures f = SdNoiseFigures::analyse(a, point);
        checkFigures(f.primary.figures);
        checkFigures(f.aux.figures);
        FUZZ_REQUIRE(f.markers.has_value() == primaryOn);
    }
    checkHistogram(CodeHistogram::build(HistogramUse::SigmaDeltaPrimary, primaryCodes, pMin, pMax),
                   primaryCodes, pMin, pMax);
    checkHistogram(CodeHistogram::build(HistogramUse::SigmaDeltaAuxiliary, auxCodes, aMin, aMax),
                   auxCodes, aMin, aMax);
    return 0;
}
