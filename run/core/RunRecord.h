#pragma once

#include "run/core/SampleLimits.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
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
    /// The configuration the run sent switched the converter on: the chip converted it, and the
    /// samples hold its codes (but where a sample says its switch was off).
    bool on = false;
    /// 0 is the internal 1.25 V reference; any other position uses the VrefTextbox value.
    int referenceIndex = 0;
    /// 0 bipolar (offset binary, mid-scale is 0 V), 1 unipolar.
    int modeIndex = 0;
    std::string inputChannel; ///< the channel list's text
    /// Primary only: position in the range list, 0 the narrowest, each twice the one before.
    int rangeIndex = 7;
    std::string inputRange; ///< the range list's (primary) or range field's (auxiliary) text
    /// Its switch was off as the run ended: the analysis shows the converter greyed out with
    /// zeros, whatever codes the run stored before.
    bool offAtEnd = false;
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
    /// Sigma-delta, for a converter that the run's configuration switched on: its switch was off
    /// when this sample's packet came, so the run stored none of its codes (they are 0 here).
    bool primaryOff = false;
    bool auxOff = false;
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
    /// ISO 8601 date and time of the end of the run in the local time of the machine that made
    /// it, with its offset from UTC: "2027-01-03T22:15:00+01:00", "Z" where local time is UTC
    /// (runDateTimeNow). A file of an earlier version may hold a local time without offset.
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
    /// The channels the run shows: SAR its one converter; sigma-delta those that were on in its
    /// configuration and whose switch was still on at its end.
    std::vector<RunChannel> channels() const;
};

/// The code of a sample for a channel: the primary (or SAR) code or the auxiliary code.
std::int32_t sampleCode(const RunSample& sample, RunChannel channel);

/// Whether a sample holds a code of the channel: not where the converter's switch was off when
/// its packet came.
bool holdsChannel(const RunSample& sample, RunChannel channel);

/// Smallest and largest code of a channel over the samples received that hold it; nothing
/// without such samples.
/// These are the extremes the acquisitions store (only samples that arrived move them).
struct CodeRange {
    std::int32_t min = 0;
    std::int32_t max = 0;
};
std::optional<CodeRange> codeRange(const RunRecord& record, RunChannel channel);

/// "YYYY-MM-DDTHH:MM:SS" for the given moment shifted by the offset, followed by "Z" for an
/// offset of 0 or by "+HH:MM" / "-HH:MM".
std::string runDateTimeText(std::chrono::sys_seconds when, int utcOffsetMinutes = 0);

/// The local time's offset from UTC in minutes at the given moment, as the system's time zone
/// (TZ) has it: 60 for Central European winter time, -300 for New York's.
int localUtcOffsetMinutes(std::chrono::sys_seconds when);

/// The stamp of a run that ends now: local time with its offset (runDateTimeText).
std::string runDateTimeNow();

/// Whether a text has the form runDateTimeText writes, with fields in their ranges, or the same
/// date and time without an offset (a local time of unknown offset, as earlier run files hold).
bool isRunDateTime(std::string_view text);

/// The largest run of a family: kSarMaxSamples SAR samples, kSdMaxSamples sigma-delta samples.
int maxSamplePasses(RunFamily family);

/// The SAR or sigma-delta family of a catalogue model, or nothing for a name the catalogue does
/// not hold.
std::optional<RunFamily> runFamilyOf(std::string_view model);

/// Why a run value cannot be taken or written as it stands, in the words the program shows.
struct RunError {
    std::string message;
    bool operator==(const RunError&) const = default;
};
/// The message alone, as a log or a failed check shows it.
std::ostream& operator<<(std::ostream& out, const RunError& error);

/// The sentence of a run that ended before its count: "<why> The acquisition stopped after
/// <received> samples.", or with the count asked for "... after <received> of <asked> samples."
std::string acquisitionStoppedText(std::string_view why, long long received,
                                   std::optional<long long> asked = std::nullopt);
