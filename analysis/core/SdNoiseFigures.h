#pragma once

#include "sigmadelta/core/SdModels.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The figures of the sigma-delta noise-analysis window, worked out from the run's results and
// from the settings of the evaluation window, as the texts the window shows.
//
// The word widths N and W and the auxiliary divisor are the model's, from the sigma-delta model
// table (sdModel(name).widths).
//
// Primary ADC: the peak-to-peak figures come from the run's extreme codes at the width they are
// stored at (LSB_N = FS / 2^N, except on RKT70F3, see SdPrimaryScale::lsbCodes), the RMS figures
// from the full three-byte samples (LSB_24 = FS / 2^24), and both resolutions are held to N, marked
// by Star1, Star2 and the limitation note. The peak-to-peak resolution subtracts log2 of the spread
// from the width the spread is counted in: 16 on RKT70D1 and RKT70E2, whose extremes are 16-bit
// codes, 24 on the others (RKT70F3 included, whose 16-bit converter gives three-byte codes).
// Taking 24 on the 16-bit-coded models would overstate it by 8 bits (a spread of 4 codes would
// show 16 with the marker where the converter resolves 14). Auxiliary ADC: extremes, samples and AuxLSB throughout,
// never limited and never marked.
//
// Cases without a finite figure, decided here so that no field ever shows "nan" or "inf":
// - No code of the channel in this run (SampleCount 0, or the extremes still at their start
//   values with Min above Max because every packet timed out): the seven figure fields (codes,
//   noise, bits) are empty, as the histogram's code fields are, and no marker is shown. The
//   sample array then holds only codes of earlier runs, so it is not read.
// - RMS noise of zero (every sample equal): the resolution has no upper bound. The primary
//   shows N with Star2 and the limitation note; the auxiliary shows W, as its peak-to-peak
//   resolution does for a spread of 0.
// - A span FS of 0 (a reference text without a leading number): the microvolt fields show 0;
//   the bits do not depend on the span, FS / (RMSCodes * FS / 2^24) being 2^24 / RMSCodes, so
//   they are worked out from the codes alone. The same holds for a span so large that the
//   noise in volts overflows; a microvolt figure that is not finite shows an empty field.

/// Span of the primary ADC for the chosen reference, range and polarity.
struct SdPrimaryScale {
    int n = 24;
    /// Volts: 1.25 for reference index 0 (internal), else the leading number of the Vref text.
    double vref = 0.0;
    /// Volts: 2^k * 2 * Vref / 125 bipolar (mode index 0), 2^k * Vref / 125 unipolar.
    double fs = 0.0;
    /// FS / 2^N.
    double lsbN = 0.0;
    /// Width of the stored codes (SdModelWidths::primaryCodeBits), the width the spread of the
    /// extremes counts in.
    int codeBits = 24;
    double lsb24 = 0.0;
    /// FS / 2^(width of the stored codes): the volts of one step of the extremes, for the
    /// peak-to-peak noise. LSB_N on every model but RKT70F3, whose extremes are three-byte
    /// values: there FS / 2^16 would make the peak-to-peak noise 256 times what the same codes
    /// give as RMS noise with LSB_24.
    double lsbCodes = 0.0;
};

/// The Vref text is read as the evaluation window reads it for its range list: with the
/// platform's decimalPoint or '.' (see Val). The range index k is held to the eight entries
/// of the list, 0 .. 7 (a list without a selection reports -1).
SdPrimaryScale sdPrimaryScale(const SdModelWidths& widths, int referenceIndex,
                              std::string_view vrefText, int rangeIndex, int modeIndex,
                              char decimalPoint = '.');

/// Span of the auxiliary ADC: its one range follows the reference and the polarity only.
struct SdAuxScale {
    int w = 16;
    /// Volts: 1.25 for reference index 0 (internal), else the leading number of the Vref text.
    double vref = 0.0;
    /// Volts: 2 * AuxVref bipolar (mode index 0), AuxVref unipolar.
    double fs = 0.0;
    /// AuxFS / the model's divisor.
    double lsb = 0.0;
    double divisor = 65536.0;
};

SdAuxScale sdAuxScale(const SdModelWidths& widths, int referenceIndex, std::string_view vrefText,
                      int modeIndex, char decimalPoint = '.');

/// The codes of the passes that brought their packet, in acquisition order: element i of
/// samples for every i in 0 .. count - 1 with received[i] (count held to both spans). A pass
/// whose packet did not come leaves an earlier run's code in its element, which no figure,
/// histogram or replay may take.
std::vector<std::int32_t> sdReceivedCodes(std::span<const std::int32_t> samples,
                                          std::span<const bool> received, std::int16_t count);

/// The codes a channel's figures are worked out from.
struct SdChannelCodes {
    /// Primary: PrimarySamples24; auxiliary: AuxSamples. Elements 0 .. SampleCount - 1 are
    /// read (no more than the span holds).
    std::span<const std::int32_t> samples;
    std::int16_t sampleCount = 0;
    /// The run's extremes: primary at the model's width, auxiliary as stored.
    std::int32_t maxCode = 0;
    std::int32_t minCode = 0;
};

/// The seven figure fields of a channel frame.
struct SdFigureTexts {
    std::string maxCode;      // hexadecimal
    std::string minCode;      // hexadecimal
    std::string ppNoiseCodes; // decimal
    std::string rmsNoiseUv;
    std::string rmsNoiseBits;
    std::string ppNoiseUv;
    std::string ppNoiseBits;
    bool operator==(const SdFigureTexts&) const = default;
};

/// Star1 beside the peak-to-peak bits, Star2 beside the RMS bits and the limitation note below
/// the frames; they concern the primary ADC only.
struct SdResolutionMarkers {
    bool star1 = false;
    bool star2 = false;
    bool limitation = false;
    bool operator==(const SdResolutionMarkers&) const = default;
};

struct SdPrimaryFigures {
    SdFigureTexts texts;
    SdResolutionMarkers markers;
};

/// Primary figures. PPNoise = PPCodes * lsbCodes, RMSNoise = RMSCodes * LSB_24. Microvolts are
/// rounded to 3 decimals and bits to 2, halves to the even neighbour, and written as the
/// shortest decimal text with decimalPoint as separator.
/// PPRes = codeBits - log2(PPCodes) is held to N when it is above N before rounding (Star1 and
/// the note); a spread of 0 shows N with Star1 only. RMSRes = log2(FS / RMSNoise) is held to N
/// when it is above N after rounding to 2 decimals (Star2 and the note).
SdPrimaryFigures sdPrimaryFigures(const SdPrimaryScale& scale, const SdChannelCodes& codes,
                                  char decimalPoint = '.');

/// Auxiliary figures: microvolts rounded to 1 decimal, bits to 2; AuxPPRes = W - log2(AuxPP),
/// W for a spread of 0; the RMS bits log2(AuxFS / AuxRMSNoise) have no upper limit.
SdFigureTexts sdAuxFigures(const SdAuxScale& scale, const SdChannelCodes& codes,
                           char decimalPoint = '.');

/// "Int 1.25V" for reference index 0, else "Ext " followed by the Vref text as typed.
std::string sdReferenceText(int referenceIndex, std::string_view vrefText);

/// The pin the DAC drives, as the model's DACPin item at that position names it: "12" for
/// "Pin 12", "3" for "Pin 3", "14" and "13" on the F models. Without a selection (-1) the first
/// item, the pin the configuration message then chooses.
std::string sdDacPin(std::string_view modelName, int pinIndex);

/// The "Analog Peripherals" frame. DAC: "Code <DACData> at pin<pin>" naming the pin chosen
/// (sdDacPin). IEXC1: pin 3 for pin index 0, else pin 4; IEXC2 the other way round. A source
/// that is off reads "Disabled".
std::string sdDacText(bool on, std::string_view dacDataText, std::string_view pin);
std::string sdIexc1Text(bool on, int pinIndex);
std::string sdIexc2Text(bool on, int pinIndex);

/// What the analysis reads of one converter channel in the evaluation window and the run.
struct SdChannelInput {
    bool on = false;
    int referenceIndex = 0;
    int modeIndex = 0;
    /// Primary only: the selected index of its range list.
    int rangeIndex = 7;
    std::string inputChannelText;
    std::string inputRangeText;
    SdChannelCodes codes;
};

/// Everything one analysis reads. The filter texts (SF and update rate) are shown as they
/// stand and need nothing from here.
struct SdAnalysisInput {
    std::string modelName;
    /// The evaluation window's VrefTextbox, used by both channels, as the window showed it.
    std::string vrefText;
    /// The separator the evaluation window read the Vref text with (see Val).
    char vrefDecimalPoint = '.';
    SdChannelInput primary;
    SdChannelInput aux;
    bool dacOn = false;
    std::string dacDataText;
    int dacPinIndex = 0;
    bool iexc1On = false;
    int iexc1PinIndex = 0;
    bool iexc2On = false;
    int iexc2PinIndex = 0;
};

/// The ten fields of a channel frame, in the order of its rows.
struct SdChannelTexts {
    std::string reference;
    std::string inputChannel;
    std::string inputRange;
    SdFigureTexts figures;

    /// A channel that was switched off shows "0" in all ten fields.
    static SdChannelTexts switchedOff();
    bool operator==(const SdChannelTexts&) const = default;
};

/// The texts and markers of one analysis of a sigma-delta run.
struct SdNoiseFigures {
    std::string dacText;   // Text13
    std::string iexc1Text; // Text7
    std::string iexc2Text; // Text8
    SdChannelTexts primary;
    /// Empty when the primary ADC was off: the markers then keep what the last analysis left.
    std::optional<SdResolutionMarkers> markers;
    SdChannelTexts aux;

    /// decimalPoint: the platform's separator, for the figures; the Vref text is read with
    /// in.vrefDecimalPoint.
    static SdNoiseFigures analyse(const SdAnalysisInput& in, char decimalPoint = '.');
};
