/*
 * Turns a run record's settings into the scales that map codes to volts, gives codes, extremes and
 * date texts, and decides whether a record is a valid run. The family steers nearly everything:
 * channelScale sends a SAR record to sarChannelScale and a sigma-delta one to sdChannelScale,
 * which takes its word widths from the model. runRecordFault ties the rest together, using the
 * family lookup, the date check, the Vref reading and the channel scales to test settings first
 * and then each sample. The functions keep no state between calls and leave the record unchanged.
 */
#include "analysis/core/RunRecord.h"

#include "analysis/core/SdNoiseFigures.h"
#include "base/core/Catalogue.h"
#include "base/core/NumberText.h"
#include "sigmadelta/core/SdModels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The SAR converter: 12 bits over 0 .. Vref.
constexpr int SarBits = 12;
constexpr double SarInternalVref = 2.5;
// A 12-bit code; the run refuses a record above FFF hex, so no run holds a larger one.
constexpr std::int32_t SarLargestCode = 0xFFF;
constexpr std::int32_t Largest24BitCode = 0xFFFFFF;

// The shift is done in 64 bits, so a width of 31 still works where a 32-bit shift would overflow;
// wider codes would not fit the result. For 16 bits it gives 65535, for 24 bits 16777215.
std::int32_t largestCode(int bits) {
    return static_cast<std::int32_t>((std::int64_t{1} << bits) - 1);
}

// An empty text is no number, so it is refused here; all_of alone would accept it.
bool isDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only and few of them: nothing here checks for other characters or overflow.
// field() tests with isDigits first and is called with at most four digits.
int number(std::string_view s) {
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// "NN" at the given place, within lo .. hi.
bool field(std::string_view text, std::size_t at, std::size_t width, int lo, int hi) {
    // Tested before substr, which throws when the start lies past the end and silently shortens a
    // text that is too short.
    if (at + width > text.size())
        return false;
    const std::string_view digits = text.substr(at, width);
    if (!isDigits(digits))
        return false;
    const int v = number(digits);
    return v >= lo && v <= hi;
}

std::string channelName(RunChannel channel) {
    switch (channel) {
    case RunChannel::Sar:
        return "the code";
    case RunChannel::Primary:
        return "the primary code";
    case RunChannel::Auxiliary:
        return "the auxiliary code";
    }
    // Reached only for a value outside the three channels.
    return {};
}

} // namespace

// A sigma-delta converter counts only if it was on and still on at the end, so one switched off
// midway is left out even though earlier samples may hold its codes. The list can be empty; when
// both are present the primary comes first.
std::vector<RunChannel> RunRecord::channels() const {
    if (family == RunFamily::Sar)
        return {RunChannel::Sar};
    std::vector<RunChannel> out;
    if (sd.primary.on && !sd.primary.offAtEnd)
        out.push_back(RunChannel::Primary);
    if (sd.aux.on && !sd.aux.offAtEnd)
        out.push_back(RunChannel::Auxiliary);
    return out;
}

int maxSamplePasses(RunFamily family) {
    return family == RunFamily::Sar ? 10000 : 2000;
}

std::optional<RunFamily> runFamilyOf(std::string_view model) {
    const Catalogue::ModelEntry* entry = Catalogue::lookup(model);
    if (!entry)
        return std::nullopt;
    // Any catalogue kind other than SAR counts as sigma-delta, so a further kind in the catalogue
    // would need a case here.
    return entry->kind == Catalogue::ConverterKind::SAR ? RunFamily::Sar : RunFamily::SigmaDelta;
}

ChannelScale sarChannelScale(const SarRunSettings& settings, char decimalPoint) {
    ChannelScale s;
    s.bits = SarBits;
    s.codeBits = SarBits;
    // The Vref text is read only for a reference position other than 0. At 2.5 V one code is 2.5 /
    // 4096 = 0.0006103515625 V.
    s.fullScaleVolts =
        settings.referenceIndex == 0 ? SarInternalVref : Val(settings.vref, decimalPoint);
    s.voltsPerCode = s.fullScaleVolts / std::ldexp(1.0, SarBits);
    s.zeroCode = 0;
    s.maxCode = SarLargestCode;
    return s;
}

ChannelScale sdChannelScale(std::string_view model, const SdRunSettings& settings,
                            RunChannel channel, char decimalPoint) {
    const SdModelWidths widths = sdModel(model).widths;
    ChannelScale s;
    if (channel == RunChannel::Auxiliary) {
        const SdAuxScale aux = sdAuxScale(widths, settings.aux.referenceIndex, settings.vref,
                                          settings.aux.modeIndex, decimalPoint);
        s.bits = aux.w;
        s.codeBits = aux.w;
        s.fullScaleVolts = aux.fs;
        s.voltsPerCode = aux.lsb;
        // Bipolar codes are offset binary, so 0 V sits at half the code span: 32768 for 16-bit
        // codes, 8388608 for 24-bit ones. Unipolar codes count from 0.
        s.zeroCode = settings.aux.modeIndex == 0 ? std::int64_t{1} << (s.codeBits - 1) : 0;
    } else {
        const SdPrimaryScale primary =
            sdPrimaryScale(widths, settings.primary.referenceIndex, settings.vref,
                           settings.primary.rangeIndex, settings.primary.modeIndex, decimalPoint);
        s.bits = primary.n;
        // The width of the stored codes can differ from the converter's resolution in bits. Zero
        // code and largest code follow the stored width; taking them from bits would misplace 0 V
        // and refuse valid codes on a 16-bit converter that delivers three-byte values.
        s.codeBits = widths.primaryCodeBits;
        s.fullScaleVolts = primary.fs;
        s.voltsPerCode = primary.lsbCodes;
        s.zeroCode = settings.primary.modeIndex == 0 ? std::int64_t{1} << (s.codeBits - 1) : 0;
    }
    s.maxCode = largestCode(s.codeBits);
    return s;
}

ChannelScale channelScale(const RunRecord& record, RunChannel channel) {
    if (record.family == RunFamily::Sar)
        return sarChannelScale(record.sar, record.decimalPoint);
    return sdChannelScale(record.model, record.sd, channel, record.decimalPoint);
}

double runVrefVolts(const RunRecord& record) {
    return Val(record.family == RunFamily::Sar ? record.sar.vref : record.sd.vref,
               record.decimalPoint);
}

// Every channel but the auxiliary reads the primary field, which also carries SAR codes. A
// converter that was off leaves 0 here, which looks like a real code 0, so ask holdsChannel first.
std::int32_t sampleCode(const RunSample& sample, RunChannel channel) {
    return channel == RunChannel::Auxiliary ? sample.aux : sample.primary;
}

bool holdsChannel(const RunSample& sample, RunChannel channel) {
    return channel == RunChannel::Auxiliary ? !sample.auxOff : !sample.primaryOff;
}

std::optional<CodeRange> codeRange(const RunRecord& record, RunChannel channel) {
    std::optional<CodeRange> r;
    for (const RunSample& s : record.samples) {
        // Skipping these samples keeps their placeholder 0 from pulling the minimum down: codes
        // 2040 and 2050 with an off sample between them give 2040 .. 2050, not 0 .. 2050.
        if (!holdsChannel(s, channel))
            continue;
        const std::int32_t c = sampleCode(s, channel);
        // The first code held starts both extremes, so no artificial starting value can leak into
        // the range; with no such code the result stays empty.
        if (!r)
            r = CodeRange{c, c};
        r->min = std::min(r->min, c);
        r->max = std::max(r->max, c);
    }
    return r;
}

std::string runDateTimeText(std::chrono::sys_seconds when, int utcOffsetMinutes) {
    using namespace std::chrono;
    // Shifting before the split lets the date roll over: 23:30 UTC on 18 December with an offset
    // of 60 becomes 00:30 on the 19th.
    const sys_seconds local = when + minutes(utcOffsetMinutes);
    // floor rounds towards the past, so the time of day stays non-negative for moments before 1970
    // too.
    const sys_days day = floor<days>(local);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> time(local - day);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    std::string text = buf;
    if (utcOffsetMinutes == 0)
        return text + "Z";
    // The sign is written on its own because dividing a negative offset would lose it below one
    // hour: -30 gives "-00:30", and -330 gives "-05:30".
    const int m = std::abs(utcOffsetMinutes);
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", utcOffsetMinutes < 0 ? '-' : '+', m / 60, m % 60);
    return text + buf;
}

bool isRunDateTime(std::string_view t) {
    // 2026-12-18T19:14:39 and then Z or +HH:MM / -HH:MM.
    if (t.size() < 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':')
        return false;
    if (!field(t, 0, 4, 0, 9999) || !field(t, 5, 2, 1, 12) || !field(t, 8, 2, 1, 31) ||
        !field(t, 11, 2, 0, 23) || !field(t, 14, 2, 0, 59) || !field(t, 17, 2, 0, 60))
        return false;
    // The length test above guarantees at least one character here, and this part must match in
    // full, so trailing text is refused.
    const std::string_view zone = t.substr(19);
    if (zone == "Z")
        return true;
    return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' &&
           field(zone, 1, 2, 0, 23) && field(zone, 4, 2, 0, 59);
}

// Returns the first fault found, so order matters: later checks rely on earlier ones. The model
// and family come first because the limits and scales depend on them, and the separator comes
// before the Vref text that is read with it.
std::string runRecordFault(const RunRecord& r) {
    const std::optional<RunFamily> family = runFamilyOf(r.model);
    if (!family)
        return "the model \"" + r.model + "\" is not one this program knows";
    if (*family != r.family)
        return "the model " + r.model + " is not of the family the run names";
    if (!isRunDateTime(r.dateTime))
        return "the date and time \"" + r.dateTime + "\" is not of the form 2026-12-18T19:14:39Z";
    if (r.baud <= 0)
        return "a line speed of " + std::to_string(r.baud) + " baud";
    if (r.decimalPoint != '.' && r.decimalPoint != ',')
        return std::string("a decimal separator \"") + r.decimalPoint + "\" other than . or ,";
    // An infinite Vref gives infinite (or undefined) volts: no file could hold them.
    if (!std::isfinite(runVrefVolts(r)))
        return "the Vref text \"" + (r.family == RunFamily::Sar ? r.sar.vref : r.sd.vref) +
               "\" reads as no finite number of volts";
    if (r.samplesAsked < 0 || r.samplesAsked > maxSamplePasses(r.family))
        return "the run asked for " + std::to_string(r.samplesAsked) + " samples; a run of " +
               r.model + " asks for 0 .. " + std::to_string(maxSamplePasses(r.family));
    // sdChannelScale puts 0 V at code 0 for any mode index but 0, so a stray value such as 2 would
    // otherwise pass as unipolar.
    if (r.family == RunFamily::SigmaDelta &&
        (r.sd.primary.modeIndex < 0 || r.sd.primary.modeIndex > 1 || r.sd.aux.modeIndex < 0 ||
         r.sd.aux.modeIndex > 1))
        return "a coding other than bipolar (0) or unipolar (1)";
    // The range list has eight entries (-1: none selected, read as the narrowest); the core
    // clock divider CD is 0 .. 3.
    if (r.family == RunFamily::SigmaDelta &&
        (r.sd.primary.rangeIndex < -1 || r.sd.primary.rangeIndex > 7))
        return "a primary range position " + std::to_string(r.sd.primary.rangeIndex) +
               " outside the range list (-1 .. 7)";
    if (r.family == RunFamily::SigmaDelta && (r.sd.clockDivider < 0 || r.sd.clockDivider > 3))
        return "a clock divider of " + std::to_string(r.sd.clockDivider) + " (CD is 0 .. 3)";
    // The DAC and each current source choose one of two pins.
    for (const int pin : {r.sd.dacPinIndex, r.sd.iexc1PinIndex, r.sd.iexc2PinIndex})
        if (r.family == RunFamily::SigmaDelta && (pin < -1 || pin > 1))
            return "a pin position " + std::to_string(pin) + " outside its two-pin list (-1 .. 1)";
    // A negative count must be refused before the size comparison below, where the cast to an
    // unsigned type would turn it into a huge number and let any sample count through.
    if (r.samplePasses < 0 || r.samplePasses > maxSamplePasses(r.family))
        return "the run went through " + std::to_string(r.samplePasses) +
               " sample positions; a run of " + r.model + " takes 0 .. " +
               std::to_string(maxSamplePasses(r.family));
    if (r.samples.size() > static_cast<std::size_t>(r.samplePasses))
        return "more samples than sample positions";

    const bool sd = r.family == RunFamily::SigmaDelta;
    const bool primaryOn = !sd || r.sd.primary.on;
    const bool auxOn = sd && r.sd.aux.on;
    const ChannelScale primary = channelScale(r, sd ? RunChannel::Primary : RunChannel::Sar);
    // For a SAR record this is just the SAR scale again; it goes unused, as auxOn is false there.
    const ChannelScale aux = channelScale(r, RunChannel::Auxiliary);
    // With codes narrower than 24 bits, primary24 carries a byte that primary lacks; otherwise the
    // two must be equal.
    const bool separate24 = sd && primary.codeBits < 24;

    // Starting at -1 makes 0 the lowest index accepted. Duplicates and steps backwards are
    // refused, while gaps are allowed, since they mark samples that never came: 0, 1, 5 passes if
    // the run has at least 6 positions.
    std::int32_t previous = -1;
    for (const RunSample& s : r.samples) {
        const std::string at = "sample " + std::to_string(s.index) + ": ";
        if (s.index <= previous)
            return at + "its index does not follow index " + std::to_string(previous);
        if (s.index >= r.samplePasses)
            return at + "its index is not below the " + std::to_string(r.samplePasses) +
                   " sample positions of the run";
        previous = s.index;
        const RunChannel primaryChannel = sd ? RunChannel::Primary : RunChannel::Sar;
        if (!sd && (s.primaryOff || s.auxOff))
            return at + "a SAR sample without its code";
        // A converter off in the configuration, or switched off for this sample, has no code.
        const bool primaryHere = primaryOn && !s.primaryOff;
        const bool auxHere = auxOn && !s.auxOff;
        if (primaryHere && (s.primary < 0 || s.primary > primary.maxCode))
            return at + channelName(primaryChannel) + " " + std::to_string(s.primary) +
                   " is outside 0 .. " + std::to_string(primary.maxCode);
        // Off converters must hold zeros, so two records of the same run compare equal and no
        // stale code is mistaken for a measurement.
        if (!primaryHere && (s.primary != 0 || s.primary24 != 0))
            return at + "a primary code of a converter that was off";
        if (separate24 && primaryHere) {
            if (s.primary24 < 0 || s.primary24 > Largest24BitCode)
                return at + "the three-byte primary value " + std::to_string(s.primary24) +
                       " is outside 0 .. " + std::to_string(Largest24BitCode);
            // Dropping the low byte must give the stored code: 8393268 (801234 hex) belongs to
            // 32786 (8012 hex). The range test above has already ruled out negative values.
            if ((s.primary24 >> 8) != s.primary)
                return at + "the three-byte primary value " + std::to_string(s.primary24) +
                       " does not begin with the primary code " + std::to_string(s.primary);
        } else if (s.primary24 != s.primary) {
            return at + "the three-byte primary value differs from the primary code";
        }
        if (auxHere && (s.aux < 0 || s.aux > aux.maxCode))
            return at + "the auxiliary code " + std::to_string(s.aux) + " is outside 0 .. " +
                   std::to_string(aux.maxCode);
        if (!auxHere && s.aux != 0)
            return at + "an auxiliary code of a converter that was off";
    }
    return {};
}
