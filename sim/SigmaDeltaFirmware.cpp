#include "sim/SigmaDeltaFirmware.h"

#include "sim/PacedLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr std::uint8_t kClockDivider = 'D';
constexpr std::uint8_t kConfigure = 'C';
constexpr std::uint8_t kRun = 'R';
constexpr std::uint8_t kStop = 'S';
constexpr std::uint8_t kMark = 0x0D;

// The modulator clock over the decimation: 4096 conversions a second at SF 1,
// three times fewer while the input is chopped. The filter takes no SF
// below 13.
constexpr long kRateAtSf1 = 4096;
constexpr int kChopPhases = 3;
constexpr int kSmallestSf = 13;

constexpr long kFastBaud = 57600;
constexpr long kSlowBaud = 9600; // CD 3 slows the core clock, and with it the UART

constexpr int kFullScale24 = 0xFFFFFF;

// The noise model. Both noise sources are white, so they fall with the square
// root of the decimation; the figures given are those at SF 69 (0x45).
constexpr double kNoiseSf = 69;
constexpr double kInternalVref = 1.25; // volts
// Without chopping a result is one filter output instead of the mean of
// three chop phases: sqrt(3) more noise.
const double kChopOffFactor = std::sqrt(3.0);
// With the input buffer bypassed its own noise is gone.
constexpr double kBufferBypassedFactor = 0.75;
constexpr int kBufferBypassedCode = 2;

// Stand-ins for a glitch on the line before a packet: neither CR nor hex digits.
constexpr std::uint8_t kJunk[] = {'?', '~'};

// Every hundredth packet is logged; a run of 2000 gives 20 lines.
constexpr long kPacketLogEvery = 100;

std::string hexText(const std::uint8_t* bytes, size_t count) {
    std::string text;
    char hex[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += hex;
    }
    return text;
}

} // namespace

SigmaDeltaFirmware::SigmaDeltaFirmware(const Options& options, Layout layout)
    : options_(options), layout_(layout), dualWide_(options.model == "F1"),
      generator_(options.seed) {}

SigmaDeltaFirmware::Config
SigmaDeltaFirmware::decode(Layout layout, const std::array<std::uint8_t, kConfigSize>& m) {
    Config c;
    if (layout == Layout::F) {
        c.bufferCode = m[1] >> 6;
        c.primaryMode = (m[1] >> 5) & 1;
        c.primaryRange = m[1] & 0x07;
        c.primaryReference = m[2] >> 6;
        c.primaryChannel = m[2] & 0x0F;
        c.auxReference = m[3] >> 6;
        c.auxMode = (m[3] >> 5) & 1;
        c.auxChannel = m[3] & 0x0F;
        c.notchOn = m[4] & 0x40;
        c.primaryOn = m[4] & 0x20;
        c.auxOn = m[4] & 0x10;
        c.chopOff = m[4] & 0x08;
        c.sf = m[5];
    } else {
        c.primaryReference = m[1] >> 6;
        c.primaryChannel = (m[1] >> 4) & 0x03;
        c.primaryMode = (m[1] >> 3) & 1;
        c.primaryRange = m[1] & 0x07;
        c.auxReference = m[2] >> 6;
        c.auxChannel = (m[2] >> 4) & 0x03;
        c.auxMode = (m[2] >> 3) & 1;
        c.primaryOn = m[3] & 0x20;
        c.auxOn = m[3] & 0x10;
        c.sf = m[4];
    }
    return c;
}

std::optional<FirmwareKind> SigmaDeltaFirmware::receive(std::uint8_t byte, Nanos at, BoardIo& io) {
    if (messageFill_ > 0) {
        message_[messageFill_++] = byte;
        if (messageFill_ == kConfigSize) {
            messageFill_ = 0;
            configure(at, io);
        }
        return std::nullopt;
    }
    if (dividerDigitNext_) {
        // The firmware reads the byte after 'D' as the digit whatever it is,
        // and keeps the old divider when it is none of 0..3.
        dividerDigitNext_ = false;
        if (byte >= '0' && byte <= '3') {
            clockDivider_ = byte - '0';
            io.event("clock-divider " + std::to_string(clockDivider_));
        }
        return std::nullopt;
    }
    switch (byte) {
    case kClockDivider:
        dividerDigitNext_ = true;
        break;
    case kConfigure:
        message_[0] = byte;
        messageFill_ = 1;
        break;
    case kRun:
        io.event("sd-run");
        running_ = true;
        startDraws();
        nextConversion_ = at + conversionPeriod();
        mismatchLogged_ = false;
        break;
    case kStop:
        io.event("sd-stop");
        running_ = false;
        trickle_.clear();
        break;
    default:
        break;
    }
    return std::nullopt;
}

void SigmaDeltaFirmware::configure(Nanos at, BoardIo& io) {
    io.event("sd-config " + hexText(message_.data(), message_.size()));
    config_ = decode(layout_, message_);
    // A new filter word restarts the filter: the next result comes one full
    // conversion later.
    if (running_)
        nextConversion_ = at + conversionPeriod();
}

void SigmaDeltaFirmware::startDraws() {
    // The noise of a run is a function of --seed, the run's number since the firmware started
    // and the conversion's number in the run, never of when the conversions happen: a run
    // started by the window and one started by moth-cli, each the n-th on its board, draw the
    // same noise for their k-th conversion however the line and the loop were timed.
    ++runs_;
    std::seed_seq seeds{std::uint32_t(options_.seed), std::uint32_t(options_.seed >> 16 >> 16),
                        std::uint32_t(runs_)};
    generator_.seed(seeds);
    gauss_.reset();
}

Nanos SigmaDeltaFirmware::conversionPeriod() const {
    // Unpaced, a packet every half millisecond: faster than the program takes
    // them, so it never waits, yet the terminal is not flooded.
    if (!PacedLine::paced())
        return kNanosPerMs / 2;
    const long sf = std::max(config_.sf, kSmallestSf);
    const bool chopped = !(layout_ == Layout::F && config_.chopOff);
    return Nanos(sf) * (chopped ? kChopPhases : 1) * kNanosPerSecond / kRateAtSf1;
}

long SigmaDeltaFirmware::uartBaud() const {
    return clockDivider_ == 3 ? kSlowBaud : kFastBaud;
}

std::optional<Nanos> SigmaDeltaFirmware::nextWake() const {
    if (!running_)
        return std::nullopt;
    if (!trickle_.empty())
        return std::min(nextConversion_, nextTrickle_);
    return nextConversion_;
}

void SigmaDeltaFirmware::wake(Nanos at, BoardIo& io) {
    if (!trickle_.empty() && at >= nextTrickle_) {
        io.send({trickle_.front()});
        trickle_.erase(trickle_.begin());
        nextTrickle_ = at + Nanos(*options_.sdTrickleMs) * kNanosPerSecond / 1000;
    }
    if (at < nextConversion_)
        return;
    nextConversion_ = at + conversionPeriod();
    const auto bytes = convert();
    if (at < lineBusyUntil_)
        return;
    if (options_.sdSilentAfter && packets_ >= *options_.sdSilentAfter)
        return;
    if (io.baud() != uartBaud()) {
        if (!mismatchLogged_)
            io.event("baud-mismatch");
        mismatchLogged_ = true;
        return;
    }
    mismatchLogged_ = false;

    const long packet = ++packets_;
    std::vector<std::uint8_t> out;
    if (options_.sdGarbageEvery && packet % *options_.sdGarbageEvery == 0)
        out.assign(std::begin(kJunk), std::end(kJunk));
    out.push_back(kMark);
    std::string digits = hexText(bytes.data(), bytes.size());
    for (const ReplyRule& rule : options_.sdFilledPackets)
        if (rule.covers(packet))
            digits.assign(digits.size(), char(rule.value));
    out.insert(out.end(), digits.begin(), digits.end());
    if (options_.sdTrickleMs) {
        // The first character leaves now, each further one a stall later; the
        // firmware looks at the converter again once the last one is out.
        const Nanos stall = Nanos(*options_.sdTrickleMs) * kNanosPerSecond / 1000;
        lineBusyUntil_ = at + Nanos(out.size()) * stall;
        io.send({out.front()});
        trickle_.assign(out.begin() + 1, out.end());
        nextTrickle_ = at + stall;
    } else {
        lineBusyUntil_ = at + Nanos(out.size()) * PacedLine::byteTime(io.baud());
        io.send(out);
    }
    if (packet % kPacketLogEvery == 0)
        io.event("packet " + std::to_string(packet));
}

double SigmaDeltaFirmware::noiseSigma(const Options& options, const Config& config, Layout layout,
                                      bool primary) {
    if (options.sdNoise)
        return *options.sdNoise;
    // Full-scale span in volts: the primary's ranges are 2^k x Vref / 125,
    // doubled when bipolar; the auxiliary's is Vref, doubled when bipolar.
    const int reference = primary ? config.primaryReference : config.auxReference;
    const double vref = reference == 0 ? kInternalVref : options.sdVref;
    const bool bipolar = (primary ? config.primaryMode : config.auxMode) == 0;
    double span = primary ? std::ldexp(vref / 125.0, config.primaryRange) : vref;
    if (bipolar)
        span *= 2;
    const double lsb24 = span / double(1 << 24);
    const double inputCodes = options.sdInputNoiseNv * 1e-9 / lsb24;
    const double sf = std::max(config.sf, kSmallestSf);
    double sigma = std::hypot(options.sdWhiteNoise, inputCodes) * std::sqrt(kNoiseSf / sf);
    if (layout == Layout::F && config.chopOff)
        sigma *= kChopOffFactor;
    if (layout == Layout::F && config.bufferCode == kBufferBypassedCode)
        sigma *= kBufferBypassedFactor;
    return sigma;
}

std::array<std::uint8_t, 6> SigmaDeltaFirmware::convert() {
    // Both converters run on every conversion, so the noise sequence does not
    // depend on which of them is switched on.
    auto reading = [this](long level, bool primary) {
        const double sigma = noiseSigma(options_, config_, layout_, primary);
        const double value = double(level) + sigma * gauss_(generator_);
        return std::clamp(int(std::lround(value)), 0, kFullScale24);
    };
    const int primary = reading(options_.sdLevel, true);
    const int aux = reading(options_.sdAuxLevel, false);

    std::array<std::uint8_t, 6> b{};
    auto put24 = [&b](size_t first, int code) {
        b[first] = std::uint8_t(code >> 16);
        b[first + 1] = std::uint8_t(code >> 8);
        b[first + 2] = std::uint8_t(code);
    };
    if (dualWide_) {
        // RKT70F1: primary in b1 b2 b3, auxiliary in b4 b5 b6, each 24 bits;
        // a converter that is switched off sends zeros.
        if (config_.primaryOn)
            put24(0, primary);
        if (config_.auxOn)
            put24(3, aux);
        return b;
    }

    // Every other model: the primary is read as b1 b2 b3 (24 bits) or b1 b2
    // (the 16-bit RKT70D1 and RKT70E2, which thus get the top 16 bits of the
    // same input), the program keeps b1 b2 b3 beside it for the noise
    // figures, and the 16-bit auxiliary is read as b1 b3. Only b3 is free to
    // carry the auxiliary, so:
    //  - primary on, auxiliary off: b1 b2 b3 is the 24-bit primary reading;
    //    on a 16-bit model b3 holds the bits below its code;
    //  - auxiliary on as well: b3 is the auxiliary code's low byte and its
    //    high byte is the primary's b1. The 16-bit primary stays whole, a
    //    24-bit primary loses its lowest byte (256 codes, less than one code
    //    of a 16-bit reading), and the auxiliary reads its own level while it
    //    lies in the same 256-code page as the primary's top byte, as the
    //    default levels do;
    //  - auxiliary alone: b1 and b3 are its high and low byte, b2 is 0.
    const int aux16 = aux >> 8;
    if (config_.auxOn && !config_.primaryOn) {
        b[0] = std::uint8_t(aux16 >> 8);
        b[2] = std::uint8_t(aux16);
        return b;
    }
    put24(0, primary);
    if (config_.auxOn)
        b[2] = std::uint8_t(aux16);
    return b;
}
