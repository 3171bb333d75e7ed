#include "analysis/core/SdNoiseFigures.h"

#include "base/core/NumberText.h"
#include "sigmadelta/core/SdDesignItems.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace {

constexpr double InternalVref = 1.25;
// The RMS figures count in three-byte codes on every model, whatever its word width.
constexpr int FullCodeBits = 24;

double log2Of(double x) {
    return std::log(x) / std::log(2.0);
}

// Rounded half-even to the given decimals and written as the shortest decimal text of the
// result: no trailing zeros, no point for a whole number. A value without a finite figure gives
// an empty text rather than "inf" or "nan".
std::string decimalText(double x, int decimals, char decimalPoint) {
    const double r = roundHalfEven(x, decimals);
    if (!std::isfinite(r))
        return {};
    if (r == 0.0)
        return "0"; // also for -0
    char buf[512];
    const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
    if (res.ec != std::errc())
        return {};
    std::string text(buf, static_cast<std::size_t>(res.ptr - buf));
    for (char& c : text)
        if (c == '.')
            c = decimalPoint;
    return text;
}

// The microvolt text of a noise in volts.
std::string microvoltText(double volts, int decimals, char decimalPoint) {
    return decimalText(volts * 1000000.0, decimals, decimalPoint);
}

// The part of the sample array that belongs to this run, or an empty span when the run recorded
// no code of the channel (see the header).
std::span<const std::int32_t> runCodes(const SdChannelCodes& codes) {
    if (codes.sampleCount <= 0 || codes.minCode > codes.maxCode)
        return {};
    const std::size_t n =
        std::min(static_cast<std::size_t>(codes.sampleCount), codes.samples.size());
    return codes.samples.first(n);
}

// Population standard deviation about the mean, in codes.
double rmsCodesOf(std::span<const std::int32_t> samples) {
    // 2000 codes of 24 bits sum exactly in 64 bits.
    long long sum = 0;
    for (std::int32_t s : samples)
        sum += s;
    const double count = static_cast<double>(samples.size());
    const double mean = static_cast<double>(sum) / count;
    double squares = 0.0;
    for (std::int32_t s : samples) {
        const double d = mean - static_cast<double>(s);
        squares += d * d;
    }
    return std::sqrt(squares / count);
}

// log2(FS / noise) with noise = rmsCodes * FS / fullScaleCodes. When that ratio has no finite
// value although the codes spread (a span of 0, or one whose noise in volts under- or
// overflows), the span cancels: the ratio is fullScaleCodes / rmsCodes. rmsCodes must be above 0.
double rmsResolution(double fs, double noise, double rmsCodes, double fullScaleCodes) {
    double ratio = fs / noise;
    if (!std::isfinite(ratio) || ratio <= 0.0)
        ratio = fullScaleCodes / rmsCodes;
    return log2Of(ratio);
}

} // namespace

SdPrimaryScale sdPrimaryScale(const SdModelWidths& widths, int referenceIndex,
                              std::string_view vrefText, int rangeIndex, int modeIndex,
                              char decimalPoint) {
    SdPrimaryScale s;
    s.n = widths.primaryBits;
    s.vref = referenceIndex == 0 ? InternalVref : Val(vrefText, decimalPoint);
    // Each range is twice the one before; the narrowest spans Vref / 125 (unipolar) or twice
    // that (bipolar).
    const int k = std::clamp(rangeIndex, 0, 7);
    const double span = std::ldexp(1.0, k) * s.vref / 125.0;
    s.fs = modeIndex == 0 ? 2.0 * span : span;
    s.lsbN = s.fs / std::ldexp(1.0, s.n);
    s.lsb24 = s.fs / std::ldexp(1.0, FullCodeBits);
    s.codeBits = widths.primaryCodeBits;
    s.lsbCodes = s.fs / std::ldexp(1.0, widths.primaryCodeBits);
    return s;
}

SdAuxScale sdAuxScale(const SdModelWidths& widths, int referenceIndex, std::string_view vrefText,
                      int modeIndex, char decimalPoint) {
    SdAuxScale s;
    s.w = widths.auxBits;
    s.divisor = widths.auxLsbDivisor;
    s.vref = referenceIndex == 0 ? InternalVref : Val(vrefText, decimalPoint);
    s.fs = modeIndex == 0 ? 2.0 * s.vref : s.vref;
    s.lsb = s.fs / s.divisor;
    return s;
}

std::vector<std::int32_t> sdReceivedCodes(std::span<const std::int32_t> samples,
                                          std::span<const bool> received, std::int16_t count) {
    const std::size_t n =
        std::min({std::size_t(std::max<std::int16_t>(count, 0)), samples.size(), received.size()});
    std::vector<std::int32_t> codes;
    codes.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (received[i])
            codes.push_back(samples[i]);
    return codes;
}

SdPrimaryFigures sdPrimaryFigures(const SdPrimaryScale& scale, const SdChannelCodes& codes,
                                  char decimalPoint) {
    SdPrimaryFigures out;
    const std::span<const std::int32_t> samples = runCodes(codes);
    // No code of the channel in this run: every figure field stays empty, no marker.
    if (samples.empty())
        return out;
    const double n = scale.n;
    SdFigureTexts& t = out.texts;
    t.maxCode = hexText(codes.maxCode);
    t.minCode = hexText(codes.minCode);

    // Peak to peak, from the extremes at the width they are stored at.
    const long long ppCodes = static_cast<long long>(codes.maxCode) - codes.minCode;
    t.ppNoiseCodes = std::to_string(ppCodes);
    t.ppNoiseUv = microvoltText(static_cast<double>(ppCodes) * scale.lsbCodes, 3, decimalPoint);
    double ppRes = n;
    if (ppCodes == 0) {
        // Every code the same: the spread tells nothing beyond the converter's own width.
        out.markers.star1 = true;
    } else {
        // The spread counts codes of the width they are stored at: 2^codeBits of them span FS.
        ppRes = scale.codeBits - log2Of(static_cast<double>(ppCodes));
        if (ppRes > n) {
            out.markers.star1 = true;
            out.markers.limitation = true;
            ppRes = n;
        }
    }
    t.ppNoiseBits = decimalText(ppRes, 2, decimalPoint);

    // RMS, from the three-byte samples.
    const double rmsCodes = rmsCodesOf(samples);
    const double rmsNoise = rmsCodes * scale.lsb24;
    t.rmsNoiseUv = microvoltText(rmsNoise, 3, decimalPoint);
    // No noise at all leaves the resolution unbounded, so it is held to N like any other
    // resolution above it.
    bool heldToN = true;
    if (rmsCodes > 0.0) {
        const double rmsRes = roundHalfEven(
            rmsResolution(scale.fs, rmsNoise, rmsCodes, std::ldexp(1.0, FullCodeBits)), 2);
        heldToN = rmsRes > n;
        if (!heldToN)
            t.rmsNoiseBits = decimalText(rmsRes, 2, decimalPoint);
    }
    if (heldToN) {
        out.markers.star2 = true;
        out.markers.limitation = true;
        t.rmsNoiseBits = decimalText(n, 0, decimalPoint);
    }
    return out;
}

SdFigureTexts sdAuxFigures(const SdAuxScale& scale, const SdChannelCodes& codes,
                           char decimalPoint) {
    const std::span<const std::int32_t> samples = runCodes(codes);
    if (samples.empty())
        return {};
    const double w = scale.w;
    SdFigureTexts t;
    t.maxCode = hexText(codes.maxCode);
    t.minCode = hexText(codes.minCode);

    const long long pp = static_cast<long long>(codes.maxCode) - codes.minCode;
    t.ppNoiseCodes = std::to_string(pp);
    t.ppNoiseUv = microvoltText(static_cast<double>(pp) * scale.lsb, 1, decimalPoint);
    const double ppRes = pp == 0 ? w : w - log2Of(static_cast<double>(pp));
    t.ppNoiseBits = decimalText(ppRes, 2, decimalPoint);

    const double rmsCodes = rmsCodesOf(samples);
    const double rmsNoise = rmsCodes * scale.lsb;
    t.rmsNoiseUv = microvoltText(rmsNoise, 1, decimalPoint);
    // Equal samples: W, as the peak-to-peak resolution shows for a spread of 0. Above 0 there is
    // no limit, not even W.
    const double rmsRes =
        rmsCodes > 0.0 ? rmsResolution(scale.fs, rmsNoise, rmsCodes, scale.divisor) : w;
    t.rmsNoiseBits = decimalText(rmsRes, 2, decimalPoint);
    return t;
}

std::string sdReferenceText(int referenceIndex, std::string_view vrefText) {
    if (referenceIndex == 0)
        return "Int 1.25V";
    return "Ext " + std::string(vrefText);
}

std::string sdDacPin(std::string_view modelName, int pinIndex) {
    const SdModel& model = sdModel(modelName);
    std::vector<std::string> items = model.dacPinItems;
    if (items.empty())
        items.assign(kDacPinItems.begin(), kDacPinItems.end());
    // No selection: the configuration message sends position 0, the list's first pin.
    const std::string& item =
        items[std::size_t(std::clamp(pinIndex, 0, static_cast<int>(items.size()) - 1))];
    const std::size_t digits = item.find_last_not_of("0123456789");
    return digits == std::string::npos ? item : item.substr(digits + 1);
}

std::string sdDacText(bool on, std::string_view dacDataText, std::string_view pin) {
    if (!on)
        return "Disabled";
    return "Code " + std::string(dacDataText) + " at pin" + std::string(pin);
}

std::string sdIexc1Text(bool on, int pinIndex) {
    if (!on)
        return "Disabled";
    return pinIndex == 0 ? "200uA at pin 3" : "200uA at pin 4";
}

std::string sdIexc2Text(bool on, int pinIndex) {
    if (!on)
        return "Disabled";
    return pinIndex == 0 ? "200uA at pin 4" : "200uA at pin 3";
}

SdChannelTexts SdChannelTexts::switchedOff() {
    SdChannelTexts t;
    for (std::string* field :
         {&t.reference, &t.inputChannel, &t.inputRange, &t.figures.maxCode, &t.figures.minCode,
          &t.figures.ppNoiseCodes, &t.figures.rmsNoiseUv, &t.figures.rmsNoiseBits,
          &t.figures.ppNoiseUv, &t.figures.ppNoiseBits})
        *field = "0";
    return t;
}

SdNoiseFigures SdNoiseFigures::analyse(const SdAnalysisInput& in, char decimalPoint) {
    SdNoiseFigures out;
    out.dacText = sdDacText(in.dacOn, in.dacDataText, sdDacPin(in.modelName, in.dacPinIndex));
    out.iexc1Text = sdIexc1Text(in.iexc1On, in.iexc1PinIndex);
    out.iexc2Text = sdIexc2Text(in.iexc2On, in.iexc2PinIndex);

    const SdModelWidths& widths = sdModel(in.modelName).widths;

    if (in.primary.on) {
        const SdPrimaryScale primaryScale =
            sdPrimaryScale(widths, in.primary.referenceIndex, in.vrefText, in.primary.rangeIndex,
                           in.primary.modeIndex, in.vrefDecimalPoint);
        const SdPrimaryFigures f = sdPrimaryFigures(primaryScale, in.primary.codes, decimalPoint);
        out.primary.reference = sdReferenceText(in.primary.referenceIndex, in.vrefText);
        out.primary.inputChannel = in.primary.inputChannelText;
        out.primary.inputRange = in.primary.inputRangeText;
        out.primary.figures = f.texts;
        out.markers = f.markers;
    } else {
        out.primary = SdChannelTexts::switchedOff();
    }

    if (in.aux.on) {
        const SdAuxScale auxScale =
            sdAuxScale(widths, in.aux.referenceIndex, in.vrefText, in.aux.modeIndex,
                       in.vrefDecimalPoint);
        out.aux.reference = sdReferenceText(in.aux.referenceIndex, in.vrefText);
        out.aux.inputChannel = in.aux.inputChannelText;
        out.aux.inputRange = in.aux.inputRangeText;
        out.aux.figures = sdAuxFigures(auxScale, in.aux.codes, decimalPoint);
    } else {
        out.aux = SdChannelTexts::switchedOff();
    }
    return out;
}
