#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One finished acquisition as a value: who made it, the chip, the line speed, every setting the
// noise analysis reads, and the samples that arrived. The run files are written from it and read
// back into it, and the run report works on it alone, so a saved run is analysed exactly as the
// live one was.
//
// Setting texts are held exactly as the evaluation window showed them: a design text keeps its
// '.' ("16.77/4 ", "2.5"), a number the window worked out or the user typed keeps the separator it
// was written with. The record names the separator the window read and wrote its numbers with
// (decimalPoint), so the volts worked out from a Vref text are those the window meant.

/// The program that makes run files and its version, written into every new record.
inline constexpr std::string_view kRunProgram = "MOTH";
inline constexpr std::string_view kRunProgramVersion = "6.04";

enum class RunFamily { Sar, SigmaDelta };

/// A converter channel of a run: the one SAR converter, or one of the two sigma-delta converters.
enum class RunChannel { Sar, Primary, Auxiliary };

/// A live strip chart as a run left it: its scale and the texts of its three scale labels (top,
/// middle, bottom), which the replay of the analysis takes over.
struct RunChartScale {
    double max = 0.0;
    double min = 0.0;
    std::string maxLabel;
    std::string midLabel;
    std::string minLabel;
    bool operator==(const RunChartScale&) const = default;
};

/// What the SAR analysis reads of the evaluation window, as the window's texts.
struct SarRunSettings {
    std::string channel = "ADC0";             ///< ADCChan
    std::string reference = "Internal";       ///< ADCRef text
    int referenceIndex = 0;                   ///< ADCRef position: 0 internal, 1 external
    std::string conversionClock = "Mclk /4 "; ///< ConvTime item (the ADC clock divider)
    std::string acquisitionTime = "1 ADCclk"; ///< AcqTime
    std::string vref = "2.5";                 ///< VrefTextbox, volts
    std::string masterClock = "11.0592";      ///< MasterClockTextbox, MHz
    std::string samplingRate;                 ///< SampFreqTextbox, kHz
    std::string conversionTime;               ///< ConversionTimeTextbox, microseconds
    /// The live chart at the end of the run; empty for a run read from a file, whose replay
    /// then spans its extremes.
    std::optional<RunChartScale> chart;
    bool operator==(const SarRunSettings&) const = default;
};

/// One sigma-delta converter as the analysis reads it.
struct SdChannelSettings {
    bool on = false;
    /// 0 is the internal 1.25 V reference; any other position uses the VrefTextbox value.
    int referenceIndex = 0;
    /// 0 bipolar (offset binary, mid-scale is 0 V), 1 unipolar.
    int modeIndex = 0;
    std::string inputChannel; ///< the channel list's text
    /// Primary only: position in the range list, 0 the narrowest, each twice the one before.
    int rangeIndex = 7;
    std::string inputRange; ///< the range list's (primary) or range field's (auxiliary) text
    bool operator==(const SdChannelSettings&) const = default;
};

/// What the sigma-delta analysis reads of the evaluation window, and the sampling options.
struct SdRunSettings {
    SdChannelSettings primary;
    SdChannelSettings aux;
    std::string vref = "2.5V"; ///< VrefTextbox, the external reference of both converters
    std::string sf = "45";     ///< SF, the filter word in hexadecimal
    std::string updateRate;    ///< ConversionRate, Hz
    bool chopDisabled = false; ///< chopEnChkBox ("Chop Disable") checked
    bool notchEnabled = false; ///< notchEnChkBox checked
    int bufferIndex = 0;       ///< bufCfgCBox: 0 fully buffered, 1 bypassed
    int clockDivider = 0;      ///< CD 0 .. 3, the core clock divider last sent
    bool dacOn = false;
    std::string dacData = "0"; ///< DACData, hexadecimal
    int dacPinIndex = 0;
    int dacRangeIndex = 0;
    bool iexc1On = false;
    int iexc1PinIndex = 0;
    bool iexc2On = false;
    int iexc2PinIndex = 0;
    bool operator==(const SdRunSettings&) const = default;
};

/// One sample that arrived.
struct RunSample {
    /// Position in the run, counting from 0 (the SAR arrays hold it at index + 1).
    std::int32_t index = 0;
    /// SAR: the code. Sigma-delta: the primary code at the model's word width; 0 (as primary24)
    /// when the primary converter was off.
    std::int32_t primary = 0;
    /// Sigma-delta: the primary sample as its full three bytes, from which the RMS figures are
    /// worked out. It equals primary except on the models with 16-bit primary codes (RKT70D1,
    /// RKT70E2), whose third byte is kept only here. SAR: equal to primary.
    std::int32_t primary24 = 0;
    /// Sigma-delta with the auxiliary converter on: its code; 0 otherwise.
    std::int32_t aux = 0;
    bool operator==(const RunSample&) const = default;
};

/// What a channel's live strip chart showed at the end of a live run: the extremes the run kept,
/// the chart's scale and its three label texts. The replay of the analysis takes them over; a
/// run read from a file has none, and its replay is worked out from the samples.
struct RunLiveChannel {
    std::int32_t maxCode = 0;
    std::int32_t minCode = 0;
    double scaleMax = 0.0;
    double scaleMin = 0.0;
    std::string maxLabel;
    std::string midLabel;
    std::string minLabel;
    bool operator==(const RunLiveChannel&) const = default;
};

struct RunRecord {
    std::string program{kRunProgram};
    std::string version{kRunProgramVersion};
    /// ISO 8601 date and time of the end of the run, "2026-12-18T19:14:39Z" or with an offset
    /// "+01:00" (see runDateTimeText).
    std::string dateTime;
    std::string model;
    RunFamily family = RunFamily::Sar;
    int baud = 57600;
    /// The decimal separator of the evaluation window's numbers, '.' or ',' (the platform's when
    /// the run was made): the setting texts hold their numbers with it or with '.', and are read
    /// as the window read them (see Val).
    char decimalPoint = '.';
    /// Settings of the family of the run; the other one is left at its defaults.
    SarRunSettings sar;
    SdRunSettings sd;
    /// The signal that ended the run before its end ("SIGINT" for Ctrl+C, "SIGTERM", "SIGHUP"):
    /// the board was told to stop and the samples that had come are those kept. Empty for a run
    /// that ran to its end or was stopped with Stop.
    std::string interruptedBy;
    /// The sample count the run asked for, 0 .. the family's largest run (a negative count typed
    /// asks for none, a larger one for the largest run).
    int samplesAsked = 0;
    /// Positions the run went through (SampleCount): SAR in blocks of 100, sigma-delta one per
    /// packet wait, also for a packet that never came.
    int samplePasses = 0;
    /// The samples that arrived, by increasing index, each below samplePasses.
    std::vector<RunSample> samples;
    /// Keys of a run file that this version does not know (a later version wrote them), in the
    /// order of the file; written back unchanged when the record is saved again.
    std::vector<std::pair<std::string, std::string>> extraKeys;
    /// The live charts of a live run (not kept in run files): the primary (or SAR) channel and
    /// the auxiliary one.
    std::optional<RunLiveChannel> livePrimary;
    std::optional<RunLiveChannel> liveAux;

    bool operator==(const RunRecord&) const = default;

    std::size_t received() const { return samples.size(); }
    /// The channels the run recorded: SAR its one converter; sigma-delta those that were on.
    std::vector<RunChannel> channels() const;
};

/// The largest run the acquisitions take: 10000 SAR samples, 2000 sigma-delta samples.
int maxSamplePasses(RunFamily family);

/// The SAR or sigma-delta family of a catalogue model, or nothing for a name the catalogue does
/// not hold.
std::optional<RunFamily> runFamilyOf(std::string_view model);

/// How a channel's codes turn into volts: volts = (code - zeroCode) * voltsPerCode.
struct ChannelScale {
    /// Width of the converter in bits, the bound of its resolution figures.
    int bits = 12;
    /// Width of the codes as stored (the sigma-delta RKT70F3 has a 16-bit converter whose codes
    /// come as three-byte values).
    int codeBits = 12;
    /// Volts the codes span: Vref for the SAR converter, FS for the sigma-delta ones.
    double fullScaleVolts = 0.0;
    double voltsPerCode = 0.0;
    /// The code of 0 V: mid-scale (2^(codeBits - 1)) for a bipolar converter, 0 for unipolar.
    /// Counting from it keeps the volts of codes near mid-scale exact.
    std::int64_t zeroCode = 0;
    /// Largest code a sample of the channel can hold.
    std::int32_t maxCode = 0;

    double volts(std::int64_t code) const {
        return static_cast<double>(code - zeroCode) * voltsPerCode;
    }
};

/// SAR: a 12-bit unipolar converter spanning 0 .. Vref, 4096 codes (maxCode 4095); Vref is
/// 2.5 V for the internal reference (the value the window shows while its Vref field is disabled)
/// and the leading number of the Vref text for the external one, read with decimalPoint or '.'.
ChannelScale sarChannelScale(const SarRunSettings& settings, char decimalPoint = '.');

/// Sigma-delta: the span FS of the analysis window (reference, range, polarity; see
/// sdPrimaryScale and sdAuxScale), one code being FS over 2 to the width of the stored codes
/// (the auxiliary: over the model's divisor), counted from mid-scale when bipolar.
ChannelScale sdChannelScale(std::string_view model, const SdRunSettings& settings,
                            RunChannel channel, char decimalPoint = '.');

/// The scale of a channel of the record's family.
ChannelScale channelScale(const RunRecord& record, RunChannel channel);

/// The code of a sample for a channel: the primary (or SAR) code or the auxiliary code.
std::int32_t sampleCode(const RunSample& sample, RunChannel channel);

/// Smallest and largest code of a channel over the samples received; nothing without samples.
/// These are the extremes the acquisitions store (only samples that arrived move them).
struct CodeRange {
    std::int32_t min = 0;
    std::int32_t max = 0;
};
std::optional<CodeRange> codeRange(const RunRecord& record, RunChannel channel);

/// "YYYY-MM-DDTHH:MM:SS" for the given moment shifted by the offset, followed by "Z" for an
/// offset of 0 or by "+HH:MM" / "-HH:MM".
std::string runDateTimeText(std::chrono::sys_seconds when, int utcOffsetMinutes = 0);

/// Whether a text has the form runDateTimeText writes, with fields in their ranges.
bool isRunDateTime(std::string_view text);

/// Volts of the Vref text of a run as the evaluation window reads it (Val with the record's
/// separator); the analysis works with it whatever the reference chosen.
double runVrefVolts(const RunRecord& record);

/// What keeps a record from being a run: empty when it is one. Checks the model against the
/// catalogue and its family, the separator, a Vref text that reads as a finite number of volts,
/// the sample counts against the family's largest run, and every sample:
/// indices rising and below the passes, codes within the channel's width, the 16-bit primary codes
/// equal to the top two bytes of their three-byte values.
std::string runRecordFault(const RunRecord& record);
