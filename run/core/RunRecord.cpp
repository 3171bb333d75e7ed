/*
 * Answers questions about a run value that it does not store: the channels it shows, a sample's
 * code for a channel, the extremes of those codes. For the extremes, codeRange asks holdsChannel
 * about each sample before it takes the code from sampleCode. The time stamp starts in
 * runDateTimeNow, which gets the offset from localUtcOffsetMinutes and has runDateTimeText write
 * both; isRunDateTime checks such a text by position with the digit helpers. Nothing here keeps
 * state between calls.
 */
#include "run/core/RunRecord.h"

#include "base/core/Catalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>

namespace {

bool isDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Needs a text that isDigits has passed, since other characters would be summed as if they were
// digits. The widths used here, 2 and 4, cannot overflow an int.
int number(std::string_view s) {
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// "NN" at the given place, within lo .. hi.
bool field(std::string_view text, std::size_t at, std::size_t width, int lo, int hi) {
    // Comes before substr, which throws when the start lies beyond the end.
    if (at + width > text.size())
        return false;
    const std::string_view digits = text.substr(at, width);
    if (!isDigits(digits))
        return false;
    const int v = number(digits);
    return v >= lo && v <= hi;
}

} // namespace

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
    return family == RunFamily::Sar ? kSarMaxSamples : kSdMaxSamples;
}

std::optional<RunFamily> runFamilyOf(std::string_view model) {
    const Catalogue::ModelEntry* entry = Catalogue::lookup(model);
    if (!entry)
        return std::nullopt;
    // Every catalogue kind other than SAR counts as sigma-delta.
    return entry->kind == Catalogue::ConverterKind::SAR ? RunFamily::Sar : RunFamily::SigmaDelta;
}

std::int32_t sampleCode(const RunSample& sample, RunChannel channel) {
    // Sar and Primary share the primary field, so SAR needs no case of its own.
    return channel == RunChannel::Auxiliary ? sample.aux : sample.primary;
}

bool holdsChannel(const RunSample& sample, RunChannel channel) {
    return channel == RunChannel::Auxiliary ? !sample.auxOff : !sample.primaryOff;
}

std::optional<CodeRange> codeRange(const RunRecord& record, RunChannel channel) {
    std::optional<CodeRange> r;
    for (const RunSample& s : record.samples) {
        if (!holdsChannel(s, channel))
            continue;
        const std::int32_t c = sampleCode(s, channel);
        // The first code held seeds both ends. Starting from 0 would stretch the range: codes 5,
        // 9, 7 must give 5 .. 9.
        if (!r)
            r = CodeRange{c, c};
        r->min = std::min(r->min, c);
        r->max = std::max(r->max, c);
    }
    return r;
}

std::string runDateTimeText(std::chrono::sys_seconds when, int utcOffsetMinutes) {
    using namespace std::chrono;
    const sys_seconds local = when + minutes(utcOffsetMinutes);
    // floor rounds to the earlier day, also before 1970, so the time of day below is never
    // negative.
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
    // The sign is written on its own because whole hours can lose it: -30 gives "-00:30", -330
    // gives "-05:30".
    const int m = std::abs(utcOffsetMinutes);
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", utcOffsetMinutes < 0 ? '-' : '+', m / 60, m % 60);
    return text + buf;
}

bool isRunDateTime(std::string_view t) {
    // 2026-12-18T19:14:39 and then Z, +HH:MM / -HH:MM or nothing.
    if (t.size() < 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':')
        return false;
    if (!field(t, 0, 4, 0, 9999) || !field(t, 5, 2, 1, 12) || !field(t, 8, 2, 1, 31) ||
        !field(t, 11, 2, 0, 23) || !field(t, 14, 2, 0, 59) || !field(t, 17, 2, 0, 60))
        return false;
    const std::string_view zone = t.substr(19);
    if (zone.empty() || zone == "Z")
        return true;
    // The size is tested first, so the indexing after it stays inside the text.
    return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' &&
           field(zone, 1, 2, 0, 23) && field(zone, 4, 2, 0, 59);
}

int localUtcOffsetMinutes(std::chrono::sys_seconds when) {
    using namespace std::chrono;
    const std::time_t t = static_cast<std::time_t>(when.time_since_epoch().count());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    // The local fields read as if they were UTC, less the moment itself.
    const sys_days localDay = year(local.tm_year + 1900) / month(unsigned(local.tm_mon + 1)) /
                              std::chrono::day(unsigned(local.tm_mday));
    // With local time an hour ahead, 12:00 UTC has the fields 13:00; read as UTC they lie 3600
    // seconds later, which gives 60.
    const sys_seconds asUtc =
        localDay + hours(local.tm_hour) + minutes(local.tm_min) + seconds(local.tm_sec);
    return static_cast<int>(duration_cast<minutes>(asUtc - when).count());
}

std::string runDateTimeNow() {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // The same moment serves both calls, so the offset fits the stamp even around a clock change.
    return runDateTimeText(now, localUtcOffsetMinutes(now));
}

std::string acquisitionStoppedText(std::string_view why, long long received,
                                   std::optional<long long> asked) {
    std::string text(why);
    text += " The acquisition stopped after " + std::to_string(received);
    // Tests for presence, not for zero: a count of 0 still gives " of 0".
    if (asked)
        text += " of " + std::to_string(*asked);
    return text + " samples.";
}

std::ostream& operator<<(std::ostream& out, const RunError& error) {
    return out << error.message;
}
