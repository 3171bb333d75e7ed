#pragma once

#include "analysis/core/ChannelScale.h"
#include "analysis/core/CodeHistogram.h"
#include "run/core/RunRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The figures engineers quote for a run, per converter channel, worked out from the samples that
// arrived (a position whose sample never came is not counted, nor any code an earlier run left in
// the program's sample arrays).
//
// Where the noise-analysis windows show the same quantity the figures agree with them, before
// the windows round them for display: the peak-to-peak noise in codes and volts, the RMS noise
// (the population standard deviation, from the three-byte primary values on every sigma-delta
// model, one of them being FS / 2^24 volts) and the histogram.
//
// Resolutions are held to the converter's width ("held" is then set):
// - effective resolution log2(FS / sigma); with sigma 0 (every sample equal) it has no bound, and
//   the width is given;
// - noise-free resolution log2(FS / peak-to-peak); a spread of 0 gives the width.
// Both are worked out from codes (FS in codes over the noise in codes), so a reference text
// without a number (FS 0 V) still gives them. The analysis window's auxiliary RMS bits have no
// upper bound; here they are held to W like every other resolution. The noise-free resolution
// equals the window's primary peak-to-peak bits: both count the spread in the codes it was
// measured in (16-bit codes on RKT70D1 and RKT70E2, three-byte ones on the other models).

struct ChannelReport {
    RunChannel channel = RunChannel::Sar;
    /// "ADC", "Primary ADC" or "Auxiliary ADC".
    std::string title;
    ChannelScale scale;
    std::size_t received = 0;
    bool empty() const { return received == 0; }

    /// In codes of the histogram (SAR codes, primary codes at the model's width, auxiliary
    /// codes).
    double meanCodes = 0.0;
    double sigmaCodes = 0.0;
    std::int32_t minCode = 0;
    std::int32_t maxCode = 0;
    std::int64_t ppCodes = 0;

    double meanVolts = 0.0;
    /// The RMS noise: on the primary channel from the three-byte values, as the window has it.
    double sigmaVolts = 0.0;
    double minVolts = 0.0;
    double maxVolts = 0.0;
    double ppVolts = 0.0;

    double effectiveBits = 0.0;
    bool effectiveHeld = false;
    double noiseFreeBits = 0.0;
    bool noiseFreeHeld = false;

    /// The peak-to-peak that Gaussian noise of this sigma shows in practice: 6.6 sigma, which
    /// holds 99.9 % of its samples.
    double gaussianPpCodes = 0.0;
    double gaussianPpVolts = 0.0;

    /// The histogram the analysis window draws for these codes, and the Gaussian of the run's
    /// mean and sigma laid over it: the value each bar would have on average (see gaussianOverlay).
    CodeHistogram histogram;
    std::array<double, CodeHistogram::BinCount> gaussian{};
};

/// The amplitude spectrum of one sigma-delta channel at the run's update rate.
///
/// The samples are taken as fractions of a full-scale sine's amplitude (half the codes the
/// converter spans; the primary from its three-byte values, 2^23 of them), positions whose
/// packet never came are filled with the mean, the mean is removed (so the plot's scale is set by
/// the noise, hum and drift, not by the input level), a periodic Hann window is applied and a
/// discrete Fourier transform of exactly the run's length is worked out (no zero padding, so bin
/// k lies at k * rate / points). Amplitudes are peaks of a sine, corrected for the window's
/// coherent gain, in dBFS: 0 dB is a sine from the bottom to the top of the converter's range,
/// whatever the reference. A bin without any amplitude shows FloorDb.
struct AmplitudeSpectrum {
    static constexpr double FloorDb = -300.0;
    RunChannel channel = RunChannel::Primary;
    double sampleRateHz = 0.0;
    std::size_t points = 0;
    /// Bins 0 .. points / 2.
    std::vector<double> frequencyHz;
    /// dBFS (see above) for a spectrum of the run report.
    std::vector<double> amplitudeDb;
    /// The spacing of the bins, rate / points; 0 without bins.
    double binWidthHz = 0.0;
    /// The level of the noise in one bin (see spectrumNoiseFloorDb).
    double noiseFloorDb = FloorDb;
};

struct RunReport {
    std::string model;
    RunFamily family = RunFamily::Sar;
    std::string dateTime;
    int samplesAsked = 0;
    int samplePasses = 0;
    std::size_t received = 0;
    /// SAR: its converter; sigma-delta: the converters that were on, primary first.
    std::vector<ChannelReport> channels;
    /// Sigma-delta runs only: one per channel that has at least two sample positions and a known
    /// update rate.
    std::vector<AmplitudeSpectrum> spectra;

    static RunReport of(const RunRecord& record);
};

/// Expected value of each histogram bar for Gaussian noise of the given mean and sigma (codes)
/// over count samples: per code, count times the probability of the code's interval
/// (code - 0.5, code + 0.5]; binned, the same over each window's codes lo .. hi, scaled by
/// BinWidth / CodesPerBin as the bars are. Bars the histogram does not show stay 0; with sigma 0
/// all samples lie at the mean.
std::array<double, CodeHistogram::BinCount> gaussianOverlay(const CodeHistogram& histogram,
                                                            std::int64_t minCode, double count,
                                                            double mean, double sigma);

/// The amplitude spectrum of evenly spaced samples (see AmplitudeSpectrum); fewer than two
/// samples give no bins.
AmplitudeSpectrum amplitudeSpectrum(const std::vector<double>& volts, double sampleRateHz);

/// The update rate of a sigma-delta run: its ConversionRate text (read with the run's decimal
/// separator or '.'), or, should that hold no positive number, 4096 / SF (4096 / (3 SF) with
/// chopping on); 0 when neither gives one.
double sdUpdateRateHz(const SdRunSettings& settings, char decimalPoint = '.');

/// A voltage for display: microvolts where smaller than 1 mV, volts from there on.
struct DisplayVolts {
    double value = 0.0;
    /// "\u00B5V" or "V", in UTF-8.
    std::string unit;
};
DisplayVolts displayVolts(double volts);

/// "4.883 µV" (three decimals) or "1.250001 V" (six decimals), rounded with halves to the even
/// neighbour, with the given decimal point.
std::string displayVoltsText(double volts, char decimalPoint = '.');

/// The figures as tab-separated rows, one figure a row and two columns per channel (codes, then
/// volts), which a spreadsheet pastes as a table. Numbers carry up to 15 significant digits with
/// the given decimal point, volts unscaled; an empty channel leaves its cells empty.
std::string reportTableText(const RunReport& report, char decimalPoint = '.');

/// The noise floor per bin of a spectrum, in its dB: the mean power of a bin above 0 Hz,
/// estimated from the median bin power divided by ln 2 (the median of white noise's
/// exponentially distributed bin power), so that hum or a test tone in a few bins does not raise
/// it. FloorDb without bins above 0 Hz.
double spectrumNoiseFloorDb(const AmplitudeSpectrum& spectrum);

/// One point of the Gaussian overlay drawn as a curve: `slot` counts bars from the left edge of
/// the first (bar i spans i .. i + 1, its centre at i + 0.5), `value` is on the bars' scale.
struct CurvePoint {
    double slot = 0.0;
    double value = 0.0;
};

/// The Gaussian overlay (see gaussianOverlay) as a smooth curve of `points` places evenly spread
/// over the bars shown: at each place the mass of the window of codes one bar counts, centred
/// there, so at the bars' centres it meets the overlay's values. Empty for an empty histogram.
std::vector<CurvePoint> gaussianCurve(const CodeHistogram& histogram, std::int64_t minCode,
                                      double count, double mean, double sigma, int points = 241);

/// A code as the report writes it: decimal, followed by the hexadecimal in parentheses where
/// the analysis window shows the code in hexadecimal, "2048 (800)".
std::string codeText(std::int64_t code);

/// One setting of a run as the analysis window shows it: its label and its text.
struct RunSettingRow {
    std::string label;
    std::string value;
};

/// The run's settings that the analysis reads, in the order the analysis window shows them: the
/// line speed, then the family's own (SAR: channel, reference, clocks and rate; sigma-delta:
/// filter, analog peripherals and each converter's settings).
std::vector<RunSettingRow> runSettingRows(const RunRecord& record);
