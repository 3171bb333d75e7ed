/*
 * Turns a run record into figures, histograms and spectra, and formats them as text. RunReport::of
 * drives the work: it builds one channel report per channel, then, for sigma-delta runs with a
 * usable update rate, lays the samples out by position, transforms them and estimates the noise
 * floor. The primary converter is measured on two scales, its own codes for extremes and histogram
 * and its three-byte values for RMS noise and spectrum, and the two must not be mixed. The
 * remaining functions turn a finished report or the record's settings into table text, labelled
 * rows and points for a smooth Gaussian curve.
 */
#include "analysis/core/RunReport.h"

#include "analysis/core/Fourier.h"

#include "base/core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>

namespace {

// Turns a standard deviation into a peak-to-peak figure reaching 3.3 sigma either side of the
// mean, a span that holds about 99.9 % of a Gaussian's samples.
constexpr double GaussianPpPerSigma = 6.6;
// The primary RMS figures count in three-byte values on every sigma-delta model.
constexpr int FullCodeBits = 24;

double log2Of(double x) {
    return std::log(x) / std::log(2.0);
}

struct Moments {
    double mean = 0.0;
    double sigma = 0.0;
};

// Population mean and standard deviation about the mean, as the analysis window has them.
Moments momentsOf(std::span<const std::int32_t> codes) {
    Moments m;
    // An empty span leaves both figures at zero and avoids dividing by a zero count.
    if (codes.empty())
        return m;
    // 10000 codes of 24 bits sum exactly in 64 bits.
    long long sum = 0;
    for (const std::int32_t c : codes)
        sum += c;
    const double n = static_cast<double>(codes.size());
    m.mean = static_cast<double>(sum) / n;
    double squares = 0.0;
    for (const std::int32_t c : codes) {
        const double d = m.mean - static_cast<double>(c);
        squares += d * d;
    }
    // Divides by n, not n - 1: the codes 1 and 3 have mean 2, squares summing to 2 and sigma 1. A
    // single code gives sigma 0, which heldResolution treats as no noise.
    m.sigma = std::sqrt(squares / n);
    return m;
}

// A resolution log2(fullScaleCodes / noiseCodes) held to the converter's width; no noise at all
// has no bound and gives the width.
double heldResolution(double fullScaleCodes, double noiseCodes, int bits, bool& held) {
    // Handled apart because the quotient below has no finite value at zero noise. The held flag is
    // set on both paths, so the caller's variable need not be initialised.
    if (noiseCodes <= 0.0) {
        held = true;
        return bits;
    }
    // With a 16-bit full scale of 65536 codes, noise of 4 codes gives 14 bits. Noise of half a
    // code would give 17, which is cut to 16 and marked as held.
    const double r = log2Of(fullScaleCodes / noiseCodes);
    held = r > bits;
    return held ? bits : r;
}

// Probability that a Gaussian sample lies in (a, b].
double gaussianMass(double a, double b, double mean, double sigma) {
    // Without spread the whole probability sits at the mean. The half-open interval gives it to
    // just one of two adjoining windows when the mean falls on their shared border.
    if (sigma <= 0.0)
        return (mean > a && mean <= b) ? 1.0 : 0.0;
    const double s = sigma * std::numbers::sqrt2;
    // Half of erfc is the upper tail, so this is the tail above a less the tail above b. A window
    // of half a code either side of the mean with sigma 1 gives about 0.383.
    return 0.5 * (std::erfc((a - mean) / s) - std::erfc((b - mean) / s));
}

HistogramUse useOf(RunChannel channel) {
    switch (channel) {
    case RunChannel::Sar:
        return HistogramUse::SarChannel;
    case RunChannel::Primary:
        return HistogramUse::SigmaDeltaPrimary;
    case RunChannel::Auxiliary:
        return HistogramUse::SigmaDeltaAuxiliary;
    }
    return HistogramUse::SarChannel;
}

std::string titleOf(RunChannel channel) {
    switch (channel) {
    case RunChannel::Sar:
        return "ADC";
    case RunChannel::Primary:
        return "Primary ADC";
    case RunChannel::Auxiliary:
        return "Auxiliary ADC";
    }
    return {};
}

// Gathers the codes of one channel and derives its figures from them. The histogram, extremes and
// moments must be ready before the last step, because the Gaussian overlay is built from them.
ChannelReport channelReport(const RunRecord& record, RunChannel channel) {
    ChannelReport c;
    c.channel = channel;
    c.title = titleOf(channel);
    c.scale = channelScale(record, channel);
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> rmsCodes;
    codes.reserve(record.samples.size());
    rmsCodes.reserve(record.samples.size());
    for (const RunSample& s : record.samples) {
        // Samples without this channel are left out, so the codes can be fewer than the record's
        // samples and their positions here no longer match the sample indices.
        if (!holdsChannel(s, channel))
            continue;
        codes.push_back(sampleCode(s, channel));
        // Runs parallel to codes. For channels other than the primary the two lists are identical.
        rmsCodes.push_back(channel == RunChannel::Primary ? s.primary24 : sampleCode(s, channel));
    }
    c.received = codes.size();

    // The RMS noise of the primary converter comes from its three-byte values, one of them being
    // FS / 2^24; the others use their own codes throughout.
    const double rmsFullScaleCodes = channel == RunChannel::Primary
                                         ? std::ldexp(1.0, FullCodeBits)
                                         : std::ldexp(1.0, c.scale.codeBits);
    // The same full-scale voltage is divided into more steps for the primary, so a sigma counted
    // in three-byte values must be multiplied by this factor and not by the scale's voltsPerCode.
    const double rmsVoltsPerCode = c.scale.fullScaleVolts / rmsFullScaleCodes;
    const double fullScaleCodes = std::ldexp(1.0, c.scale.codeBits);

    if (channel == RunChannel::Sar) {
        // The SAR histogram is built from 16-bit values, so the codes are copied into a narrower
        // vector and the range limits are cast to match.
        std::vector<std::int16_t> sar(codes.begin(), codes.end());
        const std::optional<CodeRange> range = codeRange(record, channel);
        // When the channel has no code range, the inverted pair 1, 0 is passed, a minimum above
        // the maximum.
        c.histogram =
            range ? CodeHistogram::build(useOf(channel), sar, static_cast<std::int16_t>(range->min),
                                         static_cast<std::int16_t>(range->max))
                  : CodeHistogram::build(useOf(channel), sar, 1, 0);
    } else {
        const std::optional<CodeRange> range = codeRange(record, channel);
        c.histogram = range ? CodeHistogram::build(useOf(channel), codes, range->min, range->max)
                            : CodeHistogram::build(useOf(channel), codes, 1, 0);
    }
    // Returns after the histogram is built, so a channel without samples still has one. The
    // statistics keep their initial values, and the dereferences below need at least one code.
    if (codes.empty())
        return c;

    const auto [lo, hi] = std::minmax_element(codes.begin(), codes.end());
    c.minCode = *lo;
    c.maxCode = *hi;
    // The cast comes before the subtraction so that the difference is formed in 64 bits.
    c.ppCodes = static_cast<std::int64_t>(c.maxCode) - c.minCode;
    const Moments m = momentsOf(codes);
    c.meanCodes = m.mean;
    c.sigmaCodes = m.sigma;
    const Moments rms = channel == RunChannel::Primary ? momentsOf(rmsCodes) : m;

    // The mean usually falls between two codes, so it is converted here in floating point. A mean
    // of 32770.5 codes with the zero code at 32768 is 2.5 codes' worth of volts.
    c.meanVolts = (m.mean - static_cast<double>(c.scale.zeroCode)) * c.scale.voltsPerCode;
    c.minVolts = c.scale.volts(c.minCode);
    c.maxVolts = c.scale.volts(c.maxCode);
    c.ppVolts = static_cast<double>(c.ppCodes) * c.scale.voltsPerCode;
    // For a primary narrower than 24 bits this is not sigmaCodes times voltsPerCode: the volts
    // come from the three-byte values, while sigmaCodes keeps the spread of the channel's own
    // codes.
    c.sigmaVolts = rms.sigma * rmsVoltsPerCode;

    // Numerator and noise must be counted in the same unit. For the primary that is three-byte
    // values: 2^24 over a sigma of 1024 gives 14 bits. The limit is still the converter's own
    // width.
    c.effectiveBits = heldResolution(rmsFullScaleCodes, rms.sigma, c.scale.bits, c.effectiveHeld);
    // Uses the observed peak-to-peak spread in the channel's own codes, so a run in which each
    // code is the same has zero noise here and reports the full width as held.
    c.noiseFreeBits = heldResolution(fullScaleCodes, static_cast<double>(c.ppCodes), c.scale.bits,
                                     c.noiseFreeHeld);
    c.gaussianPpCodes = GaussianPpPerSigma * c.sigmaCodes;
    c.gaussianPpVolts = GaussianPpPerSigma * c.sigmaVolts;

    c.gaussian = gaussianOverlay(c.histogram, c.minCode, static_cast<double>(codes.size()),
                                 c.meanCodes, c.sigmaCodes);
    return c;
}

// The samples of a channel at every position of the run as fractions of a full-scale sine's
// amplitude (half the codes of the channel's width); a position whose packet never came takes the
// mean of those that did. Counted in codes, so a reference text without a number still gives a
// spectrum.
std::vector<double> evenlySpacedFullScale(const RunRecord& record, RunChannel channel) {
    const ChannelScale scale = channelScale(record, channel);
    const bool primary = channel == RunChannel::Primary;
    // The three-byte primary values count from their own mid-scale.
    const int bits = primary ? FullCodeBits : scale.codeBits;
    // Half the code span counts as 1.0, so 24-bit values measured from mid-scale run from -1 to
    // just under 1.
    const double perCode = 1.0 / std::ldexp(1.0, bits - 1);
    // A nonzero zero code belongs to the channel's own width and is replaced by the 24-bit
    // mid-scale, 8388608. A zero code of 0 is the same on both scales and is kept.
    const std::int64_t zeroCode =
        primary && scale.zeroCode != 0 ? std::int64_t{1} << (FullCodeBits - 1) : scale.zeroCode;
    // One slot per sample position, received or not, because the transform needs even spacing in
    // time. A negative pass count gives an empty vector.
    std::vector<double> values(static_cast<std::size_t>(std::max(record.samplePasses, 0)), 0.0);
    std::vector<bool> filled(values.size(), false);
    double sum = 0.0;
    std::size_t count = 0;
    for (const RunSample& s : record.samples) {
        if (!holdsChannel(s, channel))
            continue;
        const std::int32_t code = primary ? s.primary24 : s.aux;
        // The zero code is 64 bits wide, so the subtraction is too. The three-byte value 12582912
        // less 8388608 is 4194304, which scales to 0.5.
        const double v = static_cast<double>(code - zeroCode) * perCode;
        const auto at = static_cast<std::size_t>(s.index);
        // Skips an index beyond the run. A negative index turns into a very large unsigned value
        // in the cast and is skipped as well.
        if (at >= values.size())
            continue;
        values[at] = v;
        filled[at] = true;
        sum += v;
        ++count;
    }
    // Filling gaps with the mean leaves the overall mean unchanged, so they drop to about zero
    // once amplitudeSpectrum subtracts it. If nothing was received, the zeros stay.
    if (count > 0) {
        const double mean = sum / static_cast<double>(count);
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!filled[i])
                values[i] = mean;
    }
    return values;
}

std::string numberText(double v, char decimalPoint) {
    return generalNumber(v, decimalPoint);
}

} // namespace

// Gives the height a Gaussian of the same mean, sigma and count would have at each histogram
// column, using the column's own code window so that bars and overlay compare directly.
std::array<double, CodeHistogram::BinCount> gaussianOverlay(const CodeHistogram& h,
                                                            std::int64_t minCode, double count,
                                                            double mean, double sigma) {
    std::array<double, CodeHistogram::BinCount> out{};
    if (h.empty || count <= 0.0)
        return out;
    if (h.perCode) {
        // Column k stands for the single code minCode + k and takes the mass from half a code
        // below to half a code above it. Neighbouring windows meet without overlap; columns past
        // those shown stay zero.
        for (int k = 0; k < h.columnsShown && k < CodeHistogram::BinCount; ++k) {
            const double code = static_cast<double>(minCode + k);
            out[static_cast<std::size_t>(k)] =
                count * gaussianMass(code - 0.5, code + 0.5, mean, sigma);
        }
        return out;
    }
    // The windows of the binned histogram: starts from an edge accumulated by repeated addition,
    // each spanning CodesPerBin + 1 codes, as the histogram counts them.
    const double scale = h.binWidth / static_cast<double>(h.codesPerBin);
    double edge = 0.0;
    for (std::size_t j = 0; j < out.size(); ++j) {
        // The cast truncates the running edge. With a bin width of 2.5 the edges 0, 2.5, 5 and 7.5
        // give starts 0, 2, 5 and 7 above minCode.
        const std::int64_t lo = static_cast<std::int64_t>(edge) + minCode;
        const std::int64_t hi = lo + h.codesPerBin;
        out[j] =
            count * scale *
            gaussianMass(static_cast<double>(lo) - 0.5, static_cast<double>(hi) + 0.5, mean, sigma);
        edge += h.binWidth;
    }
    return out;
}

// Amplitudes come out in decibels relative to 1.0 in the unit of the input. RunReport::of passes
// fractions of full scale, so there 0 dB is a full-scale sine.
AmplitudeSpectrum amplitudeSpectrum(const std::vector<double>& volts, double sampleRateHz) {
    AmplitudeSpectrum s;
    s.sampleRateHz = sampleRateHz;
    const std::size_t n = volts.size();
    s.points = n;
    // Fewer than two points leave the frequency and amplitude lists empty. A single point would
    // also get window weight 0, making the divisor windowSum zero.
    if (n < 2)
        return s;

    // The mean is removed before the window is applied; otherwise the window would spread a
    // constant offset from bin 0 into bin 1 and hide slow components there.
    double mean = 0.0;
    for (const double v : volts)
        mean += v;
    mean /= static_cast<double>(n);

    // Periodic Hann window; its sum is the coherent gain times n.
    std::vector<double> x(n);
    double windowSum = 0.0;
    const double step = 2.0 * std::numbers::pi / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        // For four points the weights are 0, 0.5, 1 and 0.5, summing to 2, half the number of
        // points.
        const double w = 0.5 * (1.0 - std::cos(step * static_cast<double>(i)));
        x[i] = (volts[i] - mean) * w;
        windowSum += w;
    }

    // A transform of the run's own length, so bin k stays at exactly k * rate / n.
    const std::vector<std::complex<double>> spectrum =
        discreteFourierTransform(std::vector<std::complex<double>>(x.begin(), x.end()));

    // The input is real, so the upper half of the transform mirrors the lower. Eight points give 5
    // bins, the last at half the sample rate; seven give 4, ending below it.
    const std::size_t bins = n / 2 + 1;
    s.frequencyHz.resize(bins);
    s.amplitudeDb.resize(bins);
    for (std::size_t k = 0; k < bins; ++k) {
        const double re = spectrum[k].real();
        const double im = spectrum[k].imag();
        // One-sided: the bins between 0 and n / 2 hold half of a sine's amplitude each.
        const bool edgeBin = k == 0 || (n % 2 == 0 && k == n / 2);
        // Dividing by the window's sum undoes its attenuation. A sine of amplitude 1 centred on an
        // inner bin has magnitude windowSum / 2, which doubles to 1, or 0 dB.
        const double amplitude = (edgeBin ? 1.0 : 2.0) * std::hypot(re, im) / windowSum;
        s.frequencyHz[k] = static_cast<double>(k) * sampleRateHz / static_cast<double>(n);
        // The logarithm of zero is not finite, so a zero amplitude goes straight to the floor, and
        // tiny ones are raised to it.
        s.amplitudeDb[k] = amplitude > 0.0
                               ? std::max(20.0 * std::log10(amplitude), AmplitudeSpectrum::FloorDb)
                               : AmplitudeSpectrum::FloorDb;
    }
    return s;
}

// Prefers the rate recorded as text and falls back on computing it from the SF setting. A result
// of 0 means no rate is known, and RunReport::of then makes no spectra.
double sdUpdateRateHz(const SdRunSettings& settings, char decimalPoint) {
    const double shown = Val(settings.updateRate, decimalPoint);
    if (std::isfinite(shown) && shown > 0.0)
        return shown;
    const auto sf = static_cast<double>(unsignedHexReading(settings.sf));
    if (sf <= 0.0 || !std::isfinite(sf))
        return 0.0;
    // Chopping makes the rate three times lower. An SF text of 45, read as hexadecimal 69, gives
    // about 59.4 Hz with chop disabled and about 19.8 Hz with it enabled.
    return settings.chopDisabled ? 4096.0 / sf : 4096.0 / (3.0 * sf);
}

RunReport RunReport::of(const RunRecord& record) {
    RunReport r;
    r.model = record.model;
    r.family = record.family;
    r.dateTime = record.dateTime;
    r.samplesAsked = record.samplesAsked;
    r.samplePasses = record.samplePasses;
    r.received = record.samples.size();
    for (const RunChannel channel : record.channels())
        r.channels.push_back(channelReport(record, channel));

    if (record.family == RunFamily::SigmaDelta) {
        const double rate = sdUpdateRateHz(record.sd, record.decimalPoint);
        for (const RunChannel channel : record.channels()) {
            // None of these conditions depends on the channel, so either all channels get a
            // spectrum or none does. A channel without codes in a run that has samples still gets
            // one, lying at the floor.
            if (rate <= 0.0 || record.samplePasses < 2 || record.samples.empty())
                continue;
            AmplitudeSpectrum s = amplitudeSpectrum(evenlySpacedFullScale(record, channel), rate);
            s.channel = channel;
            s.binWidthHz = s.points > 0 ? rate / static_cast<double>(s.points) : 0.0;
            // Must follow the transform, since it reads the amplitudes just computed.
            s.noiseFloorDb = spectrumNoiseFloorDb(s);
            r.spectra.push_back(std::move(s));
        }
    }
    return r;
}

DisplayVolts displayVolts(double volts) {
    // The absolute value decides, so -0.0002 V becomes -200 microvolts. The unit's two escaped
    // bytes are the UTF-8 form of the micro sign, and 1 mV itself is still shown in volts.
    if (std::fabs(volts) < 1e-3)
        return {volts * 1e6, "\xC2\xB5V"};
    return {volts, "V"};
}

std::string displayVoltsText(double volts, char decimalPoint) {
    const DisplayVolts d = displayVolts(volts);
    const int decimals = d.unit == "V" ? 6 : 3;
    // Rounding comes before formatting so that the padding below works on the final digits. A
    // small negative value can round to -0.0, which compares equal to 0.0 and is replaced by it to
    // avoid printing a minus sign.
    const double r = roundHalfEven(d.value, decimals);
    // The general format drops trailing zeros; a fixed count of decimals reads better in a column.
    std::string text = generalNumber(r == 0.0 ? 0.0 : r, decimalPoint);
    const std::size_t point = text.find(decimalPoint);
    const std::size_t have = point == std::string::npos ? 0 : text.size() - point - 1;
    // Text with an exponent is left alone, as zeros added at its end would alter the exponent.
    // Otherwise 0.25 V has two decimals and gains four zeros, giving 0.250000 V, and a whole
    // number first gains a separator.
    if (text.find('E') == std::string::npos) {
        if (point == std::string::npos)
            text += decimalPoint;
        // Taking the smaller of the two counts keeps the unsigned subtraction from wrapping round
        // if the text already has more decimals than wanted.
        text.append(static_cast<std::size_t>(decimals) - std::min<std::size_t>(have, decimals),
                    '0');
    }
    return text + " " + d.unit;
}

// Writes one line per row, the label first and a tab before each cell. From the header row on,
// each channel takes two columns, codes then volts, in the order of report.channels.
std::string reportTableText(const RunReport& report, char decimalPoint) {
    std::string out;
    auto row = [&](std::string_view label, const std::vector<std::string>& cells) {
        out += label;
        for (const std::string& c : cells) {
            out += '\t';
            out += c;
        }
        out += '\n';
    };
    auto num = [&](double v) { return numberText(v, decimalPoint); };

    row("Model", {report.model});
    row("Date and time", {report.dateTime});
    row("Samples received", {std::to_string(report.received)});
    row("Samples asked", {std::to_string(report.samplesAsked)});

    std::vector<std::string> header;
    for (const ChannelReport& c : report.channels) {
        header.push_back(c.title + " (codes)");
        header.push_back(c.title + " (V)");
    }
    row("Figure", header);

    // Pairs a label with pointers to the two members it shows, so one loop can read the same
    // figure from each channel.
    struct Figure {
        std::string_view label;
        double ChannelReport::*codes;
        double ChannelReport::*volts;
    };
    const Figure figures[] = {
        {"Mean", &ChannelReport::meanCodes, &ChannelReport::meanVolts},
        {"Standard deviation", &ChannelReport::sigmaCodes, &ChannelReport::sigmaVolts},
        {"Gaussian peak-to-peak (6.6 sigma)", &ChannelReport::gaussianPpCodes,
         &ChannelReport::gaussianPpVolts},
    };
    auto pair = [&](const ChannelReport& c, std::string codes, std::string volts,
                    std::vector<std::string>& cells) {
        // A channel without samples still adds two blank cells. Leaving them out would shift the
        // following channels under the wrong headings.
        cells.push_back(c.empty() ? std::string() : std::move(codes));
        cells.push_back(c.empty() ? std::string() : std::move(volts));
    };

    for (const Figure& f : figures) {
        std::vector<std::string> cells;
        for (const ChannelReport& c : report.channels)
            pair(c, num(c.*f.codes), num(c.*f.volts), cells);
        row(f.label, cells);
        // Places the three rows of extremes between the standard deviation and the Gaussian
        // figure. They are written separately because their codes are printed as whole numbers.
        if (f.codes == &ChannelReport::sigmaCodes) {
            // Extremes and spread after the spread's measure of the noise.
            std::vector<std::string> mins, maxs, pps;
            for (const ChannelReport& c : report.channels) {
                pair(c, std::to_string(c.minCode), num(c.minVolts), mins);
                pair(c, std::to_string(c.maxCode), num(c.maxVolts), maxs);
                pair(c, std::to_string(c.ppCodes), num(c.ppVolts), pps);
            }
            row("Minimum", mins);
            row("Maximum", maxs);
            row("Peak-to-peak", pps);
        }
    }

    std::vector<std::string> effective, noiseFree, effectiveHeld, noiseFreeHeld;
    for (const ChannelReport& c : report.channels) {
        // Resolutions have no value in volts, so the bits go in the codes column and the volts
        // column stays blank.
        pair(c, num(c.effectiveBits), {}, effective);
        pair(c, num(c.noiseFreeBits), {}, noiseFree);
        pair(c, c.effectiveHeld ? "yes" : "no", {}, effectiveHeld);
        pair(c, c.noiseFreeHeld ? "yes" : "no", {}, noiseFreeHeld);
    }
    row("Effective resolution (bits)", effective);
    row("Effective resolution held to the converter's width", effectiveHeld);
    row("Noise-free resolution (bits)", noiseFree);
    row("Noise-free resolution held to the converter's width", noiseFreeHeld);
    return out;
}

// Estimates the mean noise power per bin from the median, which a few strong tones hardly move.
// For Gaussian noise the bin powers are roughly exponentially distributed, and there the mean is
// the median divided by ln 2, about 1.6 dB higher.
double spectrumNoiseFloorDb(const AmplitudeSpectrum& spectrum) {
    std::vector<double> power;
    // Starts at bin 1 to leave out zero frequency. Bins lying at the floor count as zero power,
    // since their true level is unknown.
    for (std::size_t k = 1; k < spectrum.amplitudeDb.size(); ++k)
        power.push_back(spectrum.amplitudeDb[k] <= AmplitudeSpectrum::FloorDb
                            ? 0.0
                            : std::pow(10.0, spectrum.amplitudeDb[k] / 10.0));
    if (power.empty())
        return AmplitudeSpectrum::FloorDb;
    // With an even count this is the upper of the two middle values, such as the third of four.
    // nth_element puts just that one in place, which costs less than a full sort.
    const auto middle = power.begin() + static_cast<std::ptrdiff_t>(power.size() / 2);
    std::nth_element(power.begin(), middle, power.end());
    const double mean = *middle / std::numbers::ln2;
    return mean > 0.0 ? std::max(10.0 * std::log10(mean), AmplitudeSpectrum::FloorDb)
                      : AmplitudeSpectrum::FloorDb;
}

// Samples the same Gaussian as gaussianOverlay, but at freely chosen points along the column axis,
// so a smooth line can be drawn over the bars.
std::vector<CurvePoint> gaussianCurve(const CodeHistogram& h, std::int64_t minCode, double count,
                                      double mean, double sigma, int points) {
    std::vector<CurvePoint> out;
    // At least two points are needed because the spacing below divides by points - 1.
    if (h.empty || count <= 0.0 || h.columnsShown <= 0 || points < 2)
        return out;
    // Per code a bar is one code wide and counts it; binned, bar j starts BinWidth * j codes in
    // and counts CodesPerBin + 1 codes, scaled by BinWidth / CodesPerBin.
    const double codesPerSlot = h.perCode ? 1.0 : h.binWidth;
    const double window = h.perCode ? 1.0 : static_cast<double>(h.codesPerBin + 1);
    // Centre of the first column's window in codes. With codesPerBin 4 a binned window covers
    // minCode to minCode + 4, so its centre is minCode + 2; per code it is minCode itself.
    const double firstCentre =
        static_cast<double>(minCode) + (h.perCode ? 0.0 : static_cast<double>(h.codesPerBin) / 2.0);
    const double scale = h.perCode ? 1.0 : h.binWidth / static_cast<double>(h.codesPerBin);
    const double slots = static_cast<double>(h.columnsShown);
    out.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        // Positions run from 0 to the number of columns inclusive, with column j centred at j +
        // 0.5. Four columns and nine points give steps of 0.5, so the second point lies at the
        // middle of the first column.
        const double slot = slots * static_cast<double>(i) / static_cast<double>(points - 1);
        const double centre = firstCentre + (slot - 0.5) * codesPerSlot;
        out.push_back(
            {slot, count * scale *
                       gaussianMass(centre - window / 2.0, centre + window / 2.0, mean, sigma)});
    }
    return out;
}

std::string codeText(std::int64_t code) {
    return std::to_string(code) + " (" + hexText(code) + ")";
}

// Lists the recorded settings as label and value pairs for display. The family decides which group
// is read, and the SAR branch returns before the sigma-delta settings are touched.
std::vector<RunSettingRow> runSettingRows(const RunRecord& r) {
    std::vector<RunSettingRow> rows;
    rows.push_back({"Line speed (baud)", std::to_string(r.baud)});
    if (r.family == RunFamily::Sar) {
        const SarRunSettings& s = r.sar;
        rows.push_back({"Input Channel", s.channel});
        rows.push_back({"ADC Reference", s.reference});
        rows.push_back({"Conversion Time", s.conversionClock});
        rows.push_back({"Aquistion Time", s.acquisitionTime});
        // With reference index 0 the external voltage is blanked, so a stored text that was not in
        // use is not shown as if it applied.
        rows.push_back({"External Vref (V)", s.referenceIndex == 0 ? std::string() : s.vref});
        rows.push_back({"Master Clock (MHz)", s.masterClock});
        rows.push_back({"Sampling Freq (kHz)", s.samplingRate});
        rows.push_back({"Conversion Time (us)", s.conversionTime});
        return rows;
    }
    const SdRunSettings& s = r.sd;
    auto onOff = [](bool on) { return std::string(on ? "On" : "Off"); };
    rows.push_back({"SF (Hex)", s.sf});
    rows.push_back({"Update Rate (Hz)", s.updateRate});
    rows.push_back({"Chop", s.chopDisabled ? "Disabled" : "Enabled"});
    rows.push_back({"Notch", s.notchEnabled ? "Enabled" : "Disabled"});
    rows.push_back({"Buffer", s.bufferIndex == 0 ? "Fully buffered" : "Bypassed"});
    rows.push_back({"Core clock divider (CD)", std::to_string(s.clockDivider)});
    rows.push_back({"DAC", s.dacOn ? "On, data " + s.dacData : "Off"});
    rows.push_back({"IEXC1", onOff(s.iexc1On)});
    rows.push_back({"IEXC2", onOff(s.iexc2On)});
    rows.push_back({"External Vref", s.vref});
    // A converter that is off contributes just its On/Off row, so the number of rows varies from
    // run to run and a row should be found by its label, not its position.
    auto channel = [&](const char* title, const SdChannelSettings& c) {
        const std::string t = title;
        rows.push_back({t, onOff(c.on)});
        if (!c.on)
            return;
        rows.push_back({t + " ADC Reference", c.referenceIndex == 0 ? "Internal" : "External"});
        rows.push_back({t + " Input Channel", c.inputChannel});
        rows.push_back({t + " Input Range", c.inputRange});
        rows.push_back({t + " Polarity", c.modeIndex == 0 ? "Bipolar" : "Unipolar"});
    };
    channel("Primary ADC", s.primary);
    channel("Auxiliary ADC", s.aux);
    return rows;
}
