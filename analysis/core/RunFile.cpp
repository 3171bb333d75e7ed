/*
 * Reads and writes a run as text: "# key: value" lines, a header row, then one comma-separated row
 * per sample. The Keys table drives both directions: runFileText walks it to write, and Reader
 * uses it to recognise, check and store values. Reading goes from openRunFile through
 * readRunFileText to Reader, which collects the keys, checks them together at the header row, and
 * only then can judge sample rows. Saving goes through writeRunFile, which checks the record,
 * builds the whole text, writes it to a temporary file beside the target and renames that into
 * place.
 */
#include "analysis/core/RunFile.h"

#include "analysis/core/ChannelScale.h"
#include "analysis/core/RunRecordFault.h"
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// The keys of a run file.

enum class Scope { All, Sar, SigmaDelta };
// The kind fixes the type behind a key's void pointer: Text is a std::string, Whole and Coding are
// an int, Flag is a bool. keyValueText and Reader::keyValue cast by it, so a key whose kind does
// not match its member would corrupt the record.
enum class Kind { Text, Whole, Flag, Coding };

// Where a key's value lives in a record; a null pointer for the keys that are checked but not
// kept (format, family, samples_received).
using FieldOf = void* (*)(RunRecord&);

// One line of the table. A key that is not optional is demanded of every file in its scope, so a
// new key added without the optional mark makes files saved earlier unreadable.
struct Key {
    std::string_view name;
    Scope scope;
    Kind kind;
    FieldOf field;
    // Written only when it says something (a value that is not empty, a flag that is set), and a
    // file may lack it.
    bool optional = false;
};

// Each key with this accessor needs a branch of its own in runFileText and in Reader::keyValue,
// ahead of the code that goes through the pointer.
constexpr void* none(RunRecord&) {
    return nullptr;
}

// Index of the keys the reader treats on their own.
enum SpecialKey { Program, Version, Format, DateTime, Model, Family, Baud, Separator };

// The order in which they are written; the reader takes them in any order.
constexpr std::array Keys{
    Key{"program", Scope::All, Kind::Text, [](RunRecord& r) -> void* { return &r.program; }},
    Key{"version", Scope::All, Kind::Text, [](RunRecord& r) -> void* { return &r.version; }},
    Key{"format", Scope::All, Kind::Whole, none},
    Key{"date_time", Scope::All, Kind::Text, [](RunRecord& r) -> void* { return &r.dateTime; }},
    Key{"model", Scope::All, Kind::Text, [](RunRecord& r) -> void* { return &r.model; }},
    Key{"family", Scope::All, Kind::Text, none},
    Key{"line_speed_baud", Scope::All, Kind::Whole, [](RunRecord& r) -> void* { return &r.baud; }},
    // Written only for a run whose window wrote its numbers with ','; without it the setting
    // texts hold their numbers with '.'.
    Key{"decimal_separator", Scope::All, Kind::Text, none, true},

    Key{"channel", Scope::Sar, Kind::Text, [](RunRecord& r) -> void* { return &r.sar.channel; }},
    Key{"reference", Scope::Sar, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sar.reference; }},
    Key{"reference_index", Scope::Sar, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.sar.referenceIndex; }},
    Key{"conversion_clock", Scope::Sar, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sar.conversionClock; }},
    Key{"acquisition_time", Scope::Sar, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sar.acquisitionTime; }},
    Key{"vref_v", Scope::Sar, Kind::Text, [](RunRecord& r) -> void* { return &r.sar.vref; }},
    Key{"master_clock_mhz", Scope::Sar, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sar.masterClock; }},
    Key{"sampling_rate_khz", Scope::Sar, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sar.samplingRate; }},
    Key{"conversion_time_us", Scope::Sar, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sar.conversionTime; }},

    Key{"primary_on", Scope::SigmaDelta, Kind::Flag,
        [](RunRecord& r) -> void* { return &r.sd.primary.on; }},
    Key{"primary_reference_index", Scope::SigmaDelta, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.sd.primary.referenceIndex; }},
    Key{"primary_coding", Scope::SigmaDelta, Kind::Coding,
        [](RunRecord& r) -> void* { return &r.sd.primary.modeIndex; }},
    Key{"primary_channel", Scope::SigmaDelta, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sd.primary.inputChannel; }},
    Key{"primary_range_index", Scope::SigmaDelta, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.sd.primary.rangeIndex; }},
    Key{"primary_range", Scope::SigmaDelta, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sd.primary.inputRange; }},
    Key{"primary_off_at_end", Scope::SigmaDelta, Kind::Flag,
        [](RunRecord& r) -> void* { return &r.sd.primary.offAtEnd; }, true},
    Key{"aux_on", Scope::SigmaDelta, Kind::Flag,
        [](RunRecord& r) -> void* { return &r.sd.aux.on; }},
    Key{"aux_reference_index", Scope::SigmaDelta, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.sd.aux.referenceIndex; }},
    Key{"aux_coding", Scope::SigmaDelta, Kind::Coding,
        [](RunRecord& r) -> void* { return &r.sd.aux.modeIndex; }},
    Key{"aux_channel", Scope::SigmaDelta, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sd.aux.inputChannel; }},
    Key{"aux_range", Scope::SigmaDelta, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sd.aux.inputRange; }},
    Key{"aux_off_at_end", Scope::SigmaDelta, Kind::Flag,
        [](RunRecord& r) -> void* { return &r.sd.aux.offAtEnd; }, true},
    Key{"vref", Scope::SigmaDelta, Kind::Text, [](RunRecord& r) -> void* { return &r.sd.vref; }},
    Key{"sf_hex", Scope::SigmaDelta, Kind::Text, [](RunRecord& r) -> void* { return &r.sd.sf; }},
    Key{"update_rate_hz", Scope::SigmaDelta, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sd.updateRate; }},
    Key{"chop_disabled", Scope::SigmaDelta, Kind::Flag,
        [](RunRecord& r) -> void* { return &r.sd.chopDisabled; }},
    Key{"notch_enabled", Scope::SigmaDelta, Kind::Flag,
        [](RunRecord& r) -> void* { return &r.sd.notchEnabled; }},
    Key{"buffer_index", Scope::SigmaDelta, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.sd.bufferIndex; }},
    Key{"clock_divider", Scope::SigmaDelta, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.sd.clockDivider; }},
    Key{"dac_on", Scope::SigmaDelta, Kind::Flag, [](RunRecord& r) -> void* { return &r.sd.dacOn; }},
    Key{"dac_data_hex", Scope::SigmaDelta, Kind::Text,
        [](RunRecord& r) -> void* { return &r.sd.dacData; }},
    Key{"dac_pin_index", Scope::SigmaDelta, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.sd.dacPinIndex; }},
    Key{"dac_range_index", Scope::SigmaDelta, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.sd.dacRangeIndex; }},
    Key{"iexc1_on", Scope::SigmaDelta, Kind::Flag,
        [](RunRecord& r) -> void* { return &r.sd.iexc1On; }},
    Key{"iexc1_pin_index", Scope::SigmaDelta, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.sd.iexc1PinIndex; }},
    Key{"iexc2_on", Scope::SigmaDelta, Kind::Flag,
        [](RunRecord& r) -> void* { return &r.sd.iexc2On; }},
    Key{"iexc2_pin_index", Scope::SigmaDelta, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.sd.iexc2PinIndex; }},

    Key{"interrupted_by", Scope::All, Kind::Text,
        [](RunRecord& r) -> void* { return &r.interruptedBy; }, true},
    Key{"samples_asked", Scope::All, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.samplesAsked; }},
    Key{"sample_passes", Scope::All, Kind::Whole,
        [](RunRecord& r) -> void* { return &r.samplePasses; }},
    Key{"samples_received", Scope::All, Kind::Whole, none},
    // The sample positions without a sample (sample_passes - samples_received), written when
    // there are any: blocks or records, packets or slots that did not come whole and readable.
    Key{"samples_missing", Scope::All, Kind::Whole, none, true},
};

// These two are counted from the end of the table, so samples_missing must stay last with
// samples_received just before it.
constexpr std::size_t SamplesReceivedKey = Keys.size() - 2;
constexpr std::size_t SamplesMissingKey = Keys.size() - 1;
// Ties the fixed positions to the names in the table. A key put among the first eight, or after
// samples_received, stops the build here instead of sending a value to the wrong branch.
static_assert(Keys[Program].name == "program" && Keys[Format].name == "format" &&
              Keys[DateTime].name == "date_time" && Keys[Model].name == "model" &&
              Keys[Family].name == "family" && Keys[Baud].name == "line_speed_baud" &&
              Keys[Separator].name == "decimal_separator" &&
              Keys[SamplesReceivedKey].name == "samples_received" &&
              Keys[SamplesMissingKey].name == "samples_missing");

// The match is exact, capitals included. For commentLine a -1 means an extra key to be kept; for
// extraKeyFault it means the name is free.
int keyIndex(std::string_view name) {
    for (std::size_t i = 0; i < Keys.size(); ++i)
        if (Keys[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Compares two yes-or-no answers: a SigmaDelta key asks "not SAR" and so fits every family that is
// not SAR.
bool inScope(Scope scope, RunFamily family) {
    return scope == Scope::All || (scope == Scope::Sar) == (family == RunFamily::Sar);
}

std::string_view familyText(RunFamily family) {
    return family == RunFamily::Sar ? "SAR" : "sigma-delta";
}

// These words stand in the file for modeIndex, 0 being bipolar; the writer and the reader share
// them.
constexpr std::string_view BipolarText = "bipolar";
constexpr std::string_view UnipolarText = "unipolar";

// Column names.
constexpr std::string_view IndexColumn = "index";
// The reader finds columns by these exact names, so changing one makes files already saved fail as
// lacking the column.
constexpr std::string_view PrimaryCodeColumn = "primary_code";
constexpr std::string_view PrimaryVoltsColumn = "primary_volts";
constexpr std::string_view Primary24Column = "primary_code_24bit";
constexpr std::string_view AuxCodeColumn = "aux_code";
constexpr std::string_view AuxVoltsColumn = "aux_volts";

// ---------------------------------------------------------------------------------------------
// Texts and numbers.

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's text and lives no longer than it. A text of blanks alone
// comes back empty.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// For messages only: nothing inside is escaped, so the result is not meant to be decoded. Values
// for the file go through encodedValue.
std::string inQuotes(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

// The reader decodes a value only when it starts with a quote, so a quote or backslash further in
// can stay bare: a\b is written and read as it stands. The empty text is answered first, since
// front() and back() need a character.
bool needsQuotes(std::string_view v) {
    if (v.empty())
        return false;
    if (isBlank(v.front()) || isBlank(v.back()) || v.front() == '"')
        return true;
    for (const char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F)
            return true;
    }
    return false;
}

// The inverse of decodedQuoted: every escape written here must be known there. Control characters
// and bytes from 0x7F up become escapes, which keeps a line end in a value from splitting its
// line.
std::string encodedValue(std::string_view v) {
    if (!needsQuotes(v))
        return std::string(v);
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : v) {
        // Unsigned, because char may be signed and the shift below must give an index of 0 to 15.
        // Byte 0xB5 gives 11 and 5 and is written \xB5.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (u < 0x20 || u >= 0x7F) {
                out += "\\x";
                out += Hex[u >> 4];
                out += Hex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// The text of a quoted value, or nothing when its quotes or escapes are broken.
std::optional<std::string> decodedQuoted(std::string_view v) {
    // The caller has already seen the opening quote. The length test refuses a lone quote, which
    // would otherwise count as both the opening and the closing one.
    if (v.size() < 2 || v.back() != '"')
        return std::nullopt;
    v = v.substr(1, v.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        // A bare quote inside means the value closed earlier and something follows it.
        if (c == '"')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == v.size())
            return std::nullopt;
        switch (v[i]) {
        case '"':
        case '\\':
            out += v[i];
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            // i stands on the x, and both digits, at i + 1 and i + 2, must lie inside the value.
            if (i + 2 >= v.size())
                return std::nullopt;
            unsigned byte = 0;
            const auto [p, ec] = std::from_chars(v.data() + i + 1, v.data() + i + 3, byte, 16);
            // std::from_chars stops at the first character that is no hex digit, so \x4g would
            // read as 4; the test of the end pointer refuses it.
            if (ec != std::errc() || p != v.data() + i + 3)
                return std::nullopt;
            out += static_cast<char>(byte);
            // Steps over the two digits; the loop's own ++i then moves to the next character.
            i += 2;
            break;
        }
        default:
            // An unknown escape is refused rather than kept, so a value is never read as something
            // other than what was written.
            return std::nullopt;
        }
    }
    return out;
}

// A field of a row as a number: blanks around it and a pair of quotes a spreadsheet may add are
// dropped.
std::string_view numberField(std::string_view s) {
    // Trimmed twice, for blanks outside and inside the quotes: a field holding " 12 " in quotes
    // gives 12. A single stray quote stays and makes the number fail later.
    s = trimmed(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = trimmed(s.substr(1, s.size() - 2));
    return s;
}

// The whole text must be the number: "12.0", "12 " and "+5" are refused, "-3" is taken. A value
// too large for long long gives nothing as well.
std::optional<long long> wholeNumber(std::string_view s) {
    long long v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

// std::from_chars ignores the locale, so a decimal comma is refused, while 1e-3 is taken. It also
// accepts inf and nan, which the finite test turns away.
std::optional<double> realNumber(std::string_view s) {
    double v = 0.0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Without a precision std::to_chars gives the shortest text that reads back as the same double, so
// saving and reading a run again does not drift.
std::string realText(double v) {
    if (v == 0.0)
        return "0"; // also for -0
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// 24 characters hold the sign and the 19 digits a long long can have. Appending straight to out
// saves a string for each number of a long run.
void appendWhole(std::string& out, long long v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// Whether volts read from a file are those of its code. The writer's shortest texts read back
// exactly; the margin lets through a spreadsheet that saved them with 15 significant digits.
bool voltsMatch(double read, double expected, double voltsPerCode) {
    // The second term keeps the margin above zero where the expected volts are 0. For 2.5 V over
    // 24 bits a step is about 1.5e-7 V and the margin 2.5e-9 V, so neighbouring codes are still
    // told apart.
    const double margin = 1e-9 * (std::fabs(expected) + std::fabs(voltsPerCode));
    return std::fabs(read - expected) <= margin;
}

// ---------------------------------------------------------------------------------------------
// Columns of a run.

struct Columns {
    bool primary = false;   // primary_code, primary_volts
    bool primary24 = false; // primary_code_24bit
    bool aux = false;       // aux_code, aux_volts
};

// The writer and the reader both ask here which columns a run has, so they cannot disagree. It
// needs the settings filled in: the reader calls it only after all keys are stored. A SAR run uses
// the primary columns for its one converter.
Columns columnsOf(const RunRecord& r) {
    Columns c;
    if (r.family == RunFamily::Sar) {
        c.primary = true;
        return c;
    }
    c.primary = r.sd.primary.on;
    // A code of 24 bits already is the three-byte value, so the extra column comes only with
    // narrower codes.
    c.primary24 = c.primary && channelScale(r, RunChannel::Primary).codeBits < 24;
    c.aux = r.sd.aux.on;
    return c;
}

// For keys with a member behind them; a key using none() would be read through a null pointer. The
// const_cast is there because one accessor type serves the reader, which writes through it, and
// this function.
std::string keyValueText(const Key& key, const RunRecord& record) {
    auto& r = const_cast<RunRecord&>(record); // read only
    void* field = key.field(r);
    switch (key.kind) {
    case Kind::Text:
        return *static_cast<std::string*>(field);
    case Kind::Whole:
        return std::to_string(*static_cast<int*>(field));
    case Kind::Flag:
        return *static_cast<bool*>(field) ? "1" : "0";
    case Kind::Coding:
        return std::string(*static_cast<int*>(field) == 0 ? BipolarText : UnipolarText);
    }
    return {};
}

// A key this version writes itself cannot be an extra key, and an extra key must read back as
// itself: one line, no ':' (the end of the key), no blank at either end.
std::optional<RunError> extraKeyFault(std::string_view key) {
    // Such a key would not come back as an extra one: a second "model" line, for instance, makes
    // the reader refuse the file.
    if (keyIndex(key) >= 0)
        return RunError{"the extra key \"" + std::string(key) + "\" is one of the run's own keys"};
    if (key.empty() || trimmed(key) != key)
        return RunError{"an extra key that is empty or has a blank at either end"};
    for (const char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ':' || (u < 0x20 && c != '\t') || u == 0x7F)
            return RunError{"the extra key \"" + std::string(key) +
                            "\" holds a ':' or a control character"};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Reading.

class Reader {
public:
    // The text is not copied: text_, names_ and fields_ are views into the caller's buffer, which
    // must live as long as the reader. One Reader reads one text, since read() consumes the text
    // and moves the record out.
    explicit Reader(std::string_view text) : text_(text) {}

    // Either record or error is filled in. A record is handed out only after run() has passed
    // every check, so a caller never sees half a run.
    RunFileRead read() {
        RunFileRead out;
        if (text_.size() > kMaxRunFileBytes) {
            out.error = {0, "the file holds " + std::to_string(text_.size()) +
                                " bytes; a run file is at most " +
                                std::to_string(kMaxRunFileBytes) + " bytes"};
            return out;
        }
        // A spreadsheet may put a UTF-8 byte-order mark in front.
        if (text_.starts_with("\xEF\xBB\xBF"))
            text_.remove_prefix(3);
        if (!run()) {
            out.error = error_;
            return out;
        }
        out.record = std::move(record_);
        return out;
    }

private:
    // Returns false so that a check can end with "return fail(...)". The fault is placed at the
    // line being read; a fault found later in a key's value goes through keyFail instead.
    bool fail(std::string message) {
        error_ = {line_, std::move(message)};
        return false;
    }

    // The next line without its line end; false at the end of the text.
    bool nextLine(std::string_view& line) {
        // A line end at the very end of the text does not make another, empty line: "a\n" is one
        // line.
        if (pos_ >= text_.size())
            return false;
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(pos_, stop - pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        // Takes files with CR LF line ends. One CR is dropped; another left in the line is refused
        // by checkBytes.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++line_;
        return true;
    }

    // Keeps the order of a file: the program key on the first line, the other keys, the header
    // row, the samples. The first fault ends the reading, so error_ holds the earliest one found.
    bool run() {
        std::string_view line;
        if (!nextLine(line)) {
            line_ = 1;
            return fail("the file is empty where a run file begins with \"# program: MOTH\"");
        }
        // Comes before the test for '#', so a binary file is reported by its odd byte instead of
        // having its first line quoted in a message.
        if (!checkBytes(line))
            return false;
        if (!line.starts_with("#"))
            return fail("this is not a MOTH run file: it does not begin with \"# program: " +
                        std::string(kRunProgram) + "\"");
        if (!commentLine(line))
            return false;
        // commentLine has stored the key by now. A line other than 1, or 0 for none, means the
        // first line was a remark or some other key.
        if (seen_[Program].line != 1)
            return fail("this is not a MOTH run file: it begins with \"" + std::string(line) +
                        "\" where a run file has \"# program: " + std::string(kRunProgram) + "\"");
        if (seen_[Program].value != kRunProgram)
            return fail("this is a run file of " + seen_[Program].value + ", not of " +
                        std::string(kRunProgram));

        bool header = false;
        while (nextLine(line)) {
            if (!checkBytes(line))
                return false;
            // Blank lines are passed over anywhere after the first line, also between samples.
            if (trimmed(line).empty())
                continue;
            if (line.starts_with("#")) {
                if (!commentLine(line))
                    return false;
                continue;
            }
            if (!header) {
                // settings() must come first: headerRow compares the columns with expected_, which
                // settings() fills. The first line that is neither blank nor a '#' line is taken
                // as the header row.
                if (!settings() || !headerRow(line))
                    return false;
                header = true;
                continue;
            }
            if (!sampleRow(line))
                return false;
        }
        if (!header)
            return fail("the file ends before the header row of the samples");
        // Only too few rows can show here, since sampleRow refuses a row beyond received_.
        if (record_.samples.size() != received_)
            return fail("the file ends after " + std::to_string(record_.samples.size()) +
                        " samples, but it says " + std::to_string(received_) +
                        " were received: it is cut short");
        // Every row was checked as it was read; this catches a rule the rows do not check.
        if (const std::optional<RunError> fault = runRecordFault(record_))
            return fail(fault->message);
        return true;
    }

    // A run file is text: no control character but the tab.
    bool checkBytes(std::string_view line) {
        // Bytes from 0x80 up pass, so UTF-8 text may stand unescaped in a value although the
        // writer escapes it.
        for (const char c : line) {
            const auto u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t') || u == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X", u);
                return fail(std::string("a byte ") + hex + " hex, which no run file holds" +
                            (line_ == 1 ? ": this is not a MOTH run file" : ""));
            }
        }
        return true;
    }

    // Stores the value as text only; what it means is judged in settings(), once the family is
    // known. This lets the keys come in any order.
    bool commentLine(std::string_view line) {
        std::string_view rest = line.substr(1);
        if (rest.starts_with(" "))
            rest.remove_prefix(1);
        // The first colon ends the key, so the colons in a time such as 19:14:39 stay in the
        // value.
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            return true; // a remark
        const std::string_view key = trimmed(rest.substr(0, colon));
        if (key.empty())
            return true;
        // Just the one blank the writer puts after the colon is dropped. Other blanks belong to
        // the value, and number and flag keys trim them later.
        std::string_view raw = rest.substr(colon + 1);
        if (raw.starts_with(" "))
            raw.remove_prefix(1);
        std::string value;
        if (raw.starts_with("\"")) {
            const std::optional<std::string> v = decodedQuoted(raw);
            if (!v)
                return fail("the value of " + std::string(key) +
                            " opens a quote that is not closed, or holds a broken \\ escape");
            value = *v;
        } else {
            value = std::string(raw);
        }

        const int k = keyIndex(key);
        // Unknown keys are kept in their order, even twice or after the header row, and
        // runFileText writes them back, so a note added by hand survives reading and saving.
        if (k < 0) {
            record_.extraKeys.emplace_back(std::string(key), std::move(value));
            return true;
        }
        Seen& s = seen_[static_cast<std::size_t>(k)];
        if (s.line > 0)
            return fail("the key " + std::string(key) + " comes a second time (first on line " +
                        std::to_string(s.line) + ")");
        // The settings were taken at the header row, so a value arriving now would have no effect;
        // it is refused rather than dropped in silence.
        if (headerLine_ > 0)
            return fail("the key " + std::string(key) + " comes after the header row (line " +
                        std::to_string(headerLine_) + "); it belongs before it");
        s.line = line_;
        s.value = std::move(value);
        return true;
    }

    // The value of a key as a whole number, failing at its line.
    bool whole(std::size_t k, long long lo, long long hi, long long& out) {
        // The bounds are checked on the long long before a caller narrows it. On failure out is
        // left alone and the error names the key's line, not the header row's.
        const Seen& s = seen_[k];
        const std::optional<long long> v = wholeNumber(trimmed(s.value));
        if (!v) {
            error_ = {s.line, "the value of " + std::string(Keys[k].name) + ", " +
                                  inQuotes(s.value) + ", is not a whole number"};
            return false;
        }
        if (*v < lo || *v > hi) {
            error_ = {s.line, "the value of " + std::string(Keys[k].name) + ", " +
                                  std::to_string(*v) + ", is outside " + std::to_string(lo) +
                                  " .. " + std::to_string(hi)};
            return false;
        }
        out = *v;
        return true;
    }

    // settings() runs when the header row is reached, so fail() would blame that row; this places
    // the fault where the key was written.
    bool keyFail(std::size_t k, std::string message) {
        error_ = {seen_[k].line, std::move(message)};
        return false;
    }

    // All keys have been read once the header row comes: check them and fill the record.
    bool settings() {
        // From here on commentLine refuses the run's own keys.
        headerLine_ = line_;
        // These three are needed before any other: the format tells whether the file can be read
        // at all, and the model gives the family, which decides what other keys are due.
        for (const std::size_t k : {std::size_t(Format), std::size_t(Model), std::size_t(Family)})
            if (seen_[k].line == 0)
                return fail("the header row comes before the key " + std::string(Keys[k].name));

        long long format = 0;
        if (!whole(Format, 1, 1000000, format))
            return false;
        // Tested ahead of the model and the remaining keys, so a newer file is reported as newer
        // and not as faulty in some detail.
        if (format > kRunFileFormat)
            return keyFail(Format, "the file is of run file format " + std::to_string(format) +
                                       ", newer than this program reads (" +
                                       std::to_string(kRunFileFormat) + ")");

        const std::string& model = seen_[Model].value;
        const std::optional<RunFamily> family = runFamilyOf(model);
        if (!family)
            return keyFail(Model,
                           "the model " + inQuotes(model) + " is not one this program knows");
        const std::string& familyName = seen_[Family].value;
        if (familyName != familyText(RunFamily::Sar) &&
            familyName != familyText(RunFamily::SigmaDelta))
            return keyFail(Family, "the family " + inQuotes(familyName) + " is neither SAR nor " +
                                       "sigma-delta");
        if (familyName != familyText(*family))
            return keyFail(Family, "the family " + familyName + " is not that of " + model + " (" +
                                       std::string(familyText(*family)) + ")");
        // The family comes from the model; the family key only has to agree with it. It is stored
        // now because keyValue takes the limits for sample counts from it.
        record_.family = *family;

        // Keys of the other family are refused before missing ones are looked for, which gives the
        // clearer message for a file whose model was changed.
        for (std::size_t k = 0; k < Keys.size(); ++k)
            if (!inScope(Keys[k].scope, *family) && seen_[k].line > 0)
                return keyFail(
                    k, "the key " + std::string(Keys[k].name) + " belongs to " +
                           std::string(familyText(*family == RunFamily::Sar ? RunFamily::SigmaDelta
                                                                            : RunFamily::Sar)) +
                           " runs, not to a run of " + model);
        // Runs in the order of the table, not of the file. The check of samples_missing relies on
        // this, as it needs sample_passes and samples_received already stored.
        for (std::size_t k = 0; k < Keys.size(); ++k) {
            const Key& key = Keys[k];
            const Seen& s = seen_[k];
            if (!inScope(key.scope, *family) || (key.optional && s.line == 0))
                continue;
            if (s.line == 0)
                return fail("the header row comes before the key " + std::string(key.name));
            if (!keyValue(k))
                return false;
        }
        if (!isRunDateTime(record_.dateTime))
            return keyFail(DateTime, "the date and time " + inQuotes(record_.dateTime) +
                                         " is not of the form 2026-12-18T19:14:39Z");
        // Every volt of the file is worked out from the Vref: one beyond a double's range makes
        // them infinite, whichever reference the run used.
        if (!std::isfinite(runVrefVolts(record_))) {
            const std::size_t vref = static_cast<std::size_t>(
                keyIndex(record_.family == RunFamily::Sar ? "vref_v" : "vref"));
            return keyFail(vref, "the value of " + std::string(Keys[vref].name) + ", " +
                                     inQuotes(seen_[vref].value) +
                                     ", reads as no finite number of volts");
        }
        // These come from the filled record and stay fixed for all rows. scaleAux_ is worked out
        // for any run but used only where expected_.aux holds.
        expected_ = columnsOf(record_);
        scalePrimary_ = channelScale(
            record_, record_.family == RunFamily::Sar ? RunChannel::Sar : RunChannel::Primary);
        scaleAux_ = channelScale(record_, RunChannel::Auxiliary);
        return true;
    }

    // Checks one value and puts it into the record. The keys without a member are dealt with
    // first, each returning, so the pointer taken further down leads to a real member.
    bool keyValue(std::size_t k) {
        const Key& key = Keys[k];
        const Seen& s = seen_[k];
        if (k == Format || k == Family)
            return true; // checked above
        if (k == Separator) {
            const std::string_view v = trimmed(s.value);
            if (v != "." && v != ",")
                return keyFail(k, "the value of decimal_separator, " + inQuotes(s.value) +
                                      ", is neither . nor ,");
            record_.decimalPoint = v.front();
            return true;
        }
        if (k == SamplesReceivedKey) {
            long long v = 0;
            // The limit keeps a garbled count from passing; sampleRow later takes no more rows
            // than this number.
            if (!whole(k, 0, maxSamplePasses(record_.family), v))
                return false;
            received_ = static_cast<std::size_t>(v);
            return true;
        }
        if (k == SamplesMissingKey) {
            // Read after sample_passes and samples_received.
            const long long missing =
                static_cast<long long>(record_.samplePasses) - static_cast<long long>(received_);
            long long v = 0;
            if (!whole(k, 0, maxSamplePasses(record_.family), v))
                return false;
            // With 5000 passes and 4998 samples received, only 2 is accepted.
            if (v != missing)
                return keyFail(k, "the file says " + std::to_string(v) +
                                      " samples are missing where its passes and samples "
                                      "received leave " +
                                      std::to_string(missing));
            return true;
        }
        void* field = key.field(record_);
        switch (key.kind) {
        case Kind::Text:
            // An optional key that is there says something; empty, it would not be written back.
            if (key.optional && trimmed(s.value).empty())
                return keyFail(k, "the value of " + std::string(key.name) + " is empty");
            *static_cast<std::string*>(field) = s.value;
            return true;
        case Kind::Whole: {
            // The member is an int, so its range is the widest allowed; the keys below narrow it.
            // Without these limits the cast after whole() could change the number.
            long long lo = INT32_MIN;
            long long hi = INT32_MAX;
            if (k == Baud)
                lo = 1;
            if (key.name == "sample_passes" || key.name == "samples_asked") {
                lo = 0;
                hi = maxSamplePasses(record_.family);
            }
            // The range list's eight positions (-1: none selected); the clock divider CD.
            if (key.name == "primary_range_index") {
                lo = -1;
                hi = 7;
            }
            if (key.name == "clock_divider") {
                lo = 0;
                hi = 3;
            }
            // Two pins each (-1: none selected).
            if (key.name == "dac_pin_index" || key.name == "iexc1_pin_index" ||
                key.name == "iexc2_pin_index") {
                lo = -1;
                hi = 1;
            }
            long long v = 0;
            if (!whole(k, lo, hi, v))
                return false;
            *static_cast<int*>(field) = static_cast<int>(v);
            return true;
        }
        case Kind::Flag: {
            const std::string_view v = trimmed(s.value);
            if (v != "0" && v != "1")
                return keyFail(k, "the value of " + std::string(key.name) + ", " +
                                      inQuotes(s.value) + ", is neither 0 nor 1");
            *static_cast<bool*>(field) = v == "1";
            return true;
        }
        case Kind::Coding: {
            const std::string_view v = trimmed(s.value);
            if (v != BipolarText && v != UnipolarText)
                return keyFail(k, "the value of " + std::string(key.name) + ", " +
                                      inQuotes(s.value) + ", is neither bipolar nor unipolar");
            *static_cast<int*>(field) = v == BipolarText ? 0 : 1;
            return true;
        }
        }
        return true;
    }

    // Quotes have no meaning here: a comma always parts two fields. An empty line gives one empty
    // field and "a,,b" gives three. The vector is cleared and reused, which spares an allocation
    // for each row.
    static void split(std::string_view line, std::vector<std::string_view>& out) {
        out.clear();
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = line.find(',', start);
            if (comma == std::string_view::npos) {
                out.push_back(line.substr(start));
                return;
            }
            out.push_back(line.substr(start, comma - start));
            start = comma + 1;
        }
    }

    bool headerRow(std::string_view line) {
        split(line, fields_);
        names_.clear();
        // Columns are found by name, so they may stand in any order, and a column with an unknown
        // name is allowed. A repeated name is refused, as it would be unclear which of the two
        // counts.
        for (const std::string_view f : fields_) {
            const std::string_view name = numberField(f);
            for (const std::string_view n : names_)
                if (n == name)
                    return fail("the header row names the column " + inQuotes(name) + " twice");
            names_.push_back(name);
        }
        // Leaves the column's position in at, or -1 when it is absent. Both directions are
        // checked: a wanted column must be there, and one of a converter that was off must not be.
        auto column = [&](std::string_view name, bool wanted, int& at) {
            at = -1;
            for (std::size_t i = 0; i < names_.size(); ++i)
                if (names_[i] == name)
                    at = static_cast<int>(i);
            if (wanted && at < 0)
                return fail("the header row lacks the column " + std::string(name));
            if (!wanted && at >= 0)
                return fail("the header row has the column " + std::string(name) +
                            " for a converter that was off");
            return true;
        };
        // && stops at the first failure, so its message is the one reported. Later steps index
        // fields_ with these positions only where expected_ says the column is there.
        return column(IndexColumn, true, colIndex_) &&
               column(PrimaryCodeColumn, expected_.primary, colPrimary_) &&
               column(PrimaryVoltsColumn, expected_.primary, colPrimaryVolts_) &&
               column(Primary24Column, expected_.primary24, colPrimary24_) &&
               column(AuxCodeColumn, expected_.aux, colAux_) &&
               column(AuxVoltsColumn, expected_.aux, colAuxVolts_);
    }

    // The limits are tested before the value is narrowed to 32 bits, so a huge number cannot wrap
    // into a valid code.
    bool code(int column, std::string_view what, std::int32_t largest, std::int32_t& out) {
        const std::string_view f = numberField(fields_[static_cast<std::size_t>(column)]);
        const std::optional<long long> v = wholeNumber(f);
        if (!v)
            return fail("the " + std::string(what) + " " + inQuotes(f) + " is not a whole number");
        if (*v < 0 || *v > largest)
            return fail("the " + std::string(what) + " " + std::to_string(*v) +
                        " is outside 0 .. " + std::to_string(largest) + " (codes of " +
                        record_.model + ")");
        out = static_cast<std::int32_t>(*v);
        return true;
    }

    bool volts(int column, std::string_view what, std::int32_t codeValue,
               const ChannelScale& scale) {
        const std::string_view f = numberField(fields_[static_cast<std::size_t>(column)]);
        const std::optional<double> v = realNumber(f);
        if (!v)
            return fail("the " + std::string(what) + " " + inQuotes(f) +
                        " is not a number (with '.' as decimal point)");
        // The volts are not stored in the sample: they follow from the code and the settings. They
        // are compared to catch an edited code, edited volts or a changed Vref.
        const double expected = scale.volts(codeValue);
        if (!voltsMatch(*v, expected, scale.voltsPerCode))
            return fail("the " + std::string(what) + " " + std::string(f) +
                        " are not those of its code " + std::to_string(codeValue) + " (" +
                        realText(expected) + ")");
        return true;
    }

    // Whether the fields of one converter (columns of -1 are absent) are all empty; some empty
    // and some not is a fault of the row, left in error_.
    bool emptyFields(std::initializer_list<int> columns) {
        // An answer of false has two meanings: the fields are filled, or the row is faulty. The
        // caller tells them apart by looking at error_.
        int empty = 0;
        int present = 0;
        for (const int c : columns) {
            if (c < 0)
                continue;
            ++present;
            empty += numberField(fields_[static_cast<std::size_t>(c)]).empty() ? 1 : 0;
        }
        if (empty != 0 && empty != present)
            fail("a converter's fields of which some are empty and some not");
        // With no column present at all the converter does not count as switched off.
        return present > 0 && empty == present;
    }

    bool sampleRow(std::string_view line) {
        split(line, fields_);
        // Tested first, because every column position was taken from the header row and must exist
        // in this row as well.
        if (fields_.size() != names_.size())
            return fail(std::to_string(fields_.size()) + " fields where the header row has " +
                        std::to_string(names_.size()));
        // Tested before the row is stored, so the samples can never outnumber received_.
        if (record_.samples.size() == received_)
            return fail("a sample row beyond the " + std::to_string(received_) +
                        " samples the file says were received");

        RunSample s;
        const std::string_view indexText =
            numberField(fields_[static_cast<std::size_t>(colIndex_)]);
        const std::optional<long long> index = wholeNumber(indexText);
        if (!index)
            return fail("the index " + inQuotes(indexText) + " is not a whole number");
        // Starting from -1 lets the first index be 0. Gaps are allowed: after index 1 a row with
        // index 4 means that positions 2 and 3 brought no sample.
        const long long previous = record_.samples.empty() ? -1 : record_.samples.back().index;
        if (*index <= previous)
            return fail("the index " + std::to_string(*index) + " does not follow the index " +
                        std::to_string(previous) + " before it");
        if (*index >= record_.samplePasses)
            return fail("the index " + std::to_string(*index) + " is not below the " +
                        std::to_string(record_.samplePasses) + " sample positions of the run");
        s.index = static_cast<std::int32_t>(*index);

        // A SAR run has no converter to switch off, so an empty code field there falls through to
        // code() and is refused.
        const bool sar = record_.family == RunFamily::Sar;
        // Sigma-delta: a converter switched off for this sample leaves its fields empty.
        if (!sar && expected_.primary)
            s.primaryOff = emptyFields({colPrimary_, colPrimaryVolts_, colPrimary24_});
        if (!sar && expected_.aux)
            s.auxOff = emptyFields({colAux_, colAuxVolts_});
        // error_ is empty until the first fault, and a fault ends the reading, so a message here
        // can only come from the two calls just made.
        if (!error_.message.empty())
            return false;
        if (expected_.primary && !s.primaryOff) {
            const std::string_view name = sar ? "code" : "primary code";
            if (!code(colPrimary_, name, scalePrimary_.maxCode, s.primary) ||
                !volts(colPrimaryVolts_, sar ? "volts" : "primary volts", s.primary, scalePrimary_))
                return false;
            // Without a three-byte column the code itself is kept as the value; with one, the next
            // step replaces it.
            s.primary24 = s.primary;
        }
        if (expected_.primary24 && !s.primaryOff) {
            if (!code(colPrimary24_, "three-byte primary value", 0xFFFFFF, s.primary24))
                return false;
            // Dropping the low byte must give back the code: 8388370 is 0x7FFF12, and shifted
            // right by 8 it is 0x7FFF, which is code 32767.
            if ((s.primary24 >> 8) != s.primary)
                return fail("the three-byte primary value " + std::to_string(s.primary24) +
                            " does not begin with the primary code " + std::to_string(s.primary));
        }
        if (expected_.aux && !s.auxOff) {
            if (!code(colAux_, "auxiliary code", scaleAux_.maxCode, s.aux) ||
                !volts(colAuxVolts_, "auxiliary volts", s.aux, scaleAux_))
                return false;
        }
        record_.samples.push_back(s);
        return true;
    }

    struct Seen {
        // 0 means that the key has not come; lines count from 1.
        int line = 0;
        std::string value;
    };

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 0;
    // Stays 0 until the header row is reached.
    int headerLine_ = 0;
    // An empty message means that nothing has failed so far.
    RunFileError error_;
    RunRecord record_;
    std::array<Seen, Keys.size()> seen_{};
    std::size_t received_ = 0;
    Columns expected_;
    ChannelScale scalePrimary_;
    ChannelScale scaleAux_;
    // The names of the header row, in file order; each sample row must have as many fields.
    std::vector<std::string_view> names_;
    std::vector<std::string_view> fields_;
    int colIndex_ = -1;
    int colPrimary_ = -1;
    int colPrimaryVolts_ = -1;
    int colPrimary24_ = -1;
    int colAux_ = -1;
    int colAuxVolts_ = -1;
};

} // namespace

std::string RunFileError::text() const {
    if (line <= 0)
        return message;
    return "line " + std::to_string(line) + ": " + message;
}

// Asks whether the record would read back after saving. Another program's name would fail at the
// reader's first line, and a bad extra key would be lost or mistaken for one of the run's own.
std::optional<RunError> runFileFault(const RunRecord& record) {
    if (record.program != kRunProgram)
        return RunError{"a run of " + inQuotes(record.program) + " rather than of " +
                        std::string(kRunProgram)};
    if (std::optional<RunError> fault = runRecordFault(record))
        return fault;
    for (const auto& [key, value] : record.extraKeys)
        if (std::optional<RunError> fault = extraKeyFault(key))
            return fault;
    return std::nullopt;
}

// Checks nothing: a record that runFileFault refuses may give a text that cannot be read again, so
// writeRunFile asks that function first. The volts are worked out from the codes, as the record
// does not hold them.
std::string runFileText(const RunRecord& r) {
    std::string out;
    // Only an estimate to spare regrowth; the text may become longer.
    out.reserve(256 + r.samples.size() * 64);
    for (std::size_t k = 0; k < Keys.size(); ++k) {
        const Key& key = Keys[k];
        if (!inScope(key.scope, r.family))
            continue;
        std::string value;
        // The keys without a member get their values here. An empty text for the separator or the
        // missing samples makes the optional test below leave the key out.
        if (k == Format)
            value = std::to_string(kRunFileFormat);
        else if (k == Separator)
            value = r.decimalPoint == '.' ? std::string() : std::string(1, r.decimalPoint);
        else if (k == Family)
            value = familyText(r.family);
        else if (k == SamplesReceivedKey)
            value = std::to_string(r.samples.size());
        else if (k == SamplesMissingKey)
            value = r.samples.size() < static_cast<std::size_t>(r.samplePasses)
                        ? std::to_string(static_cast<long long>(r.samplePasses) -
                                         static_cast<long long>(r.samples.size()))
                        : std::string();
        else
            value = keyValueText(key, r);
        // A key that is not optional is written even when empty, since the reader demands its
        // line.
        if (key.optional && (value.empty() || (key.kind == Kind::Flag && value == "0")))
            continue;
        out += "# ";
        out += key.name;
        out += ": ";
        out += encodedValue(value);
        out += '\n';
    }
    // Ahead of the header row and in their order, whatever place they had in the file they were
    // read from.
    for (const auto& [key, value] : r.extraKeys) {
        out += "# ";
        out += key;
        out += ": ";
        out += encodedValue(value);
        out += '\n';
    }

    const Columns c = columnsOf(r);
    out += IndexColumn;
    if (c.primary) {
        out += ',';
        out += PrimaryCodeColumn;
        out += ',';
        out += PrimaryVoltsColumn;
    }
    if (c.primary24) {
        out += ',';
        out += Primary24Column;
    }
    if (c.aux) {
        out += ',';
        out += AuxCodeColumn;
        out += ',';
        out += AuxVoltsColumn;
    }
    out += '\n';

    const ChannelScale primary =
        channelScale(r, r.family == RunFamily::Sar ? RunChannel::Sar : RunChannel::Primary);
    const ChannelScale aux = channelScale(r, RunChannel::Auxiliary);
    // A code and its volts; a converter whose switch was off when the sample came has both
    // fields empty.
    const auto codeAndVolts = [&out](bool off, std::int32_t code, const ChannelScale& scale) {
        // The comma comes first because the index already stands in the row. With index 7, the
        // primary off, no three-byte column and an auxiliary code of 120, the row begins 7,,,120,
        // and the commas keep the fields in place.
        out += ',';
        if (!off)
            appendWhole(out, code);
        out += ',';
        if (!off)
            out += realText(scale.volts(code));
    };
    for (const RunSample& s : r.samples) {
        appendWhole(out, s.index);
        if (c.primary)
            codeAndVolts(s.primaryOff, s.primary, primary);
        if (c.primary24) {
            out += ',';
            // Must be left empty together with the code and volts, as the reader refuses a
            // converter whose fields are only partly empty.
            if (!s.primaryOff)
                appendWhole(out, s.primary24);
        }
        if (c.aux)
            codeAndVolts(s.auxOff, s.aux, aux);
        out += '\n';
    }
    return out;
}

RunFileRead readRunFileText(std::string_view text) {
    return Reader(text).read();
}

RunFileRead openRunFile(const std::filesystem::path& path) {
    RunFileRead out;
    // Refused by name alone, before the disk is touched: such a file may have been cut off in the
    // middle of a write.
    if (isSaveTemporaryFile(path)) {
        out.error = {0, path.filename().string() +
                            " is the temporary file of a save that did not finish, not a run "
                            "file"};
        return out;
    }
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) {
        out.error = {0, "cannot open " + path.string() + ": " + ec.message()};
        return out;
    }
    // status() follows links, so a link to a run file is fine. A directory or a pipe is turned
    // away before the open, which on a pipe could wait for a writer.
    if (!std::filesystem::is_regular_file(status)) {
        out.error = {0, path.string() + " is not a file"};
        return out;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Refused before the buffer is made. Should the size be unavailable, the reading goes on with
    // the largest allowed size as its limit.
    if (!ec && size > kMaxRunFileBytes) {
        out.error = {0, "the file holds " + std::to_string(size) +
                            " bytes; a run file is at most " + std::to_string(kMaxRunFileBytes) +
                            " bytes"};
        return out;
    }
    // Binary, so that line ends reach the reader as they are; nextLine deals with CR LF itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.error = {0, "cannot open " + path.string() + ": " + std::strerror(errno)};
        return out;
    }
    // One byte more than the size taken tells a file that grew since; it is read no further.
    const std::size_t expected =
        ec ? static_cast<std::size_t>(kMaxRunFileBytes) : static_cast<std::size_t>(size);
    std::string text(expected + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Asking for one byte more than expected normally runs into the end of the file, which sets
    // the stream's fail and eof bits. Only bad() means a real read error.
    if (in.bad()) {
        out.error = {0, "cannot read " + path.string() + ": " + std::strerror(errno)};
        return out;
    }
    // Cuts off the zero bytes left from the buffer, which checkBytes would otherwise refuse.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > expected) {
        out.error = {0, path.string() + " changed while it was read"};
        return out;
    }
    return readRunFileText(text);
}

namespace {

// saveTemporaryName builds names with this ending and isSaveTemporaryFile recognises them by it,
// so the two functions must change together.
constexpr std::string_view SaveSuffix = ".moth-save";

// For runs/a.txt and k = 1 this gives runs/.a.txt.1.moth-save. It lies in the target's own folder,
// so the final rename stays within one file system.
std::filesystem::path saveTemporaryName(const std::filesystem::path& target, int k) {
    std::string file = ".";
    file += target.filename().string();
    file += '.';
    file += std::to_string(k);
    file += SaveSuffix;
    std::filesystem::path name = target;
    name.replace_filename(file);
    return name;
}

// errno holds only until another call changes it, so this has to be asked before any closing or
// removing.
std::string lastError() {
    return std::strerror(errno);
}

// Creates the file anew, for writing: an existing file or symlink of that name (even one that
// leads nowhere) makes it fail with EEXIST, so nothing of someone else's is ever opened.
int createExclusive(const std::filesystem::path& p) {
#ifdef _WIN32
    // Binary mode keeps the line ends as runFileText wrote them, so the bytes are the same on each
    // platform.
    int fd = -1;
    if (_wsopen_s(&fd, p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0)
        return -1;
    return fd;
#else
    // The umask takes its bits off 0666, so a new run file gets the permissions usual for the
    // user.
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
#endif
}

// One write may take only part of the text, so the loop cuts off what went out and goes on with
// the rest.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
#ifdef _WIN32
        // _write returns an int, so a chunk is held to 1 GiB, whose count still fits.
        const int chunk = static_cast<int>(std::min<std::size_t>(text.size(), 1u << 30));
        const int n = _write(fd, text.data(), static_cast<unsigned>(chunk));
#else
        const ssize_t n = ::write(fd, text.data(), text.size());
#endif
        // A signal arrived before anything was written: the same bytes are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure too; otherwise the loop would never end.
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The bytes on the disk before the file takes the target's place, so that a crash leaves either
// the earlier file or the whole new one under the name.
bool syncAndClose(int fd) {
#ifdef _WIN32
    // The outcome of the sync is kept aside so that the file is closed even when the sync failed.
    const bool synced = _commit(fd) == 0;
    return _close(fd) == 0 && synced;
#else
    // As above, close() runs in either case, so callers must not close the descriptor again.
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
#endif
}

// For paths that already have a fault to report: the outcome of closing is dropped.
void closeQuietly(int fd) {
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
}

// The file replaced keeps its permission bits (a run file shared read-only with a group stays
// so); a new one gets those the user's umask gives.
void keepPermissions(int fd, const std::filesystem::path& target) {
#ifdef _WIN32
    (void)fd;
    (void)target;
#else
    // Only the nine read, write and execute bits are carried over, not the set-user-ID kind. With
    // no regular file under the target's name, the mode from createExclusive stays.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd, st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
#endif
}

} // namespace

bool isSaveTemporaryFile(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.size() <= 1 || name.front() != '.' || !name.ends_with(SaveSuffix))
        return false;
    // ".<name>.<k>.moth-save"
    const std::string_view rest = std::string_view(name).substr(0, name.size() - SaveSuffix.size());
    // The last dot counts, as the run's own name may hold some: .a.txt.12.moth-save leaves
    // .a.txt.12, whose last part is 12.
    const std::size_t dot = rest.rfind('.');
    // A dot at position 0 means there is no file name before the number, as in .5.moth-save; a dot
    // at the end means there is no number.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size())
        return false;
    const std::string_view k = rest.substr(dot + 1);
    return std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<RunError> writeRunFile(const std::filesystem::path& path, const RunRecord& record) {
    // Asked before the disk is touched, so a record that cannot be saved leaves an earlier file as
    // it was.
    if (const std::optional<RunError> fault = runFileFault(record))
        return RunError{"the run cannot be saved: " + fault->message};
    const std::string text = runFileText(record);

#ifndef _WIN32
    // A device or a pipe named as the output, itself or through a link (/dev/null, a FIFO a
    // script reads, /dev/stdout), is written into as it is: renaming a file over the name would
    // put a plain file where the device or the link was. So is a file reached through the
    // system's links to open files (/dev/stdout, /dev/fd/1, /proc/self/fd/1 when the output is
    // redirected to a file): those links are no place to leave a file of its own.
    struct stat st {};
    struct stat own {};
    // stat() looks at what the name leads to and lstat() at the name itself; both are needed to
    // tell a link from its target.
    const bool exists = ::stat(path.c_str(), &st) == 0;
    const bool isLink = ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    // Normalised by its text alone, without following links, so that a detour such as
    // /tmp/../dev/stdout is seen as /dev/stdout.
    const std::string name = path.lexically_normal().string();
    const bool systemLink = isLink && (name.starts_with("/dev/") || name.starts_with("/proc/"));
    // A directory is left to the ordinary way below, where the rename reports the fault.
    if (exists && !S_ISDIR(st.st_mode) && (!S_ISREG(st.st_mode) || systemLink)) {
        // Without O_CREAT, since the target was found to exist. Only a regular file is cut to
        // length 0; O_NOCTTY keeps a terminal from becoming the process's controlling one.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY |
                                                (S_ISREG(st.st_mode) ? O_TRUNC : 0));
        if (fd < 0)
            return RunError{"cannot write " + path.string() + ": " + lastError()};
        if (!writeAll(fd, text)) {
            const std::string reason = lastError();
            closeQuietly(fd);
            return RunError{"cannot write " + path.string() + ": " + reason};
        }
        // close() may report a write error that was held back, so its result counts here.
        if (::close(fd) != 0)
            return RunError{"cannot write " + path.string() + ": " + lastError()};
        return std::nullopt;
    }
#endif

    std::filesystem::path part;
    int fd = -1;
    // Goes on only while names are taken; errno is looked at only after a failed attempt. Any
    // other fault, such as a folder that cannot be written, ends the save at once, as the next
    // name would fare no better.
    for (int k = 1; k <= kSaveTemporaryNames && fd < 0; ++k) {
        part = saveTemporaryName(path, k);
        fd = createExclusive(part);
        // Taken (a save going on, a leftover, or something planted there): the next name.
        if (fd < 0 && errno != EEXIST)
            return RunError{"cannot write " + part.string() + ": " + lastError()};
    }
    if (fd < 0)
        return RunError{"cannot save " + path.string() + ": the names " +
                        saveTemporaryName(path, 1).filename().string() + " to " +
                        saveTemporaryName(path, kSaveTemporaryNames).filename().string() +
                        " beside it, which a save writes through, are all taken"};

    // Done on the open file before the rename, so the target's name never shows the new file with
    // other permissions.
    keepPermissions(fd, path);
    // On failure the temporary file is removed, which frees its name for the next save. A fault in
    // removing it is ignored so that the first reason is the one reported; the target has not been
    // touched.
    if (!writeAll(fd, text)) {
        const std::string reason = lastError();
        closeQuietly(fd);
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return RunError{"cannot write " + part.string() + ": " + reason};
    }
    // The descriptor is closed by now whatever the result, so only the file remains to be removed.
    if (!syncAndClose(fd)) {
        const std::string reason = lastError();
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return RunError{"cannot write " + part.string() + ": " + reason};
    }
    std::error_code ec;
    // The one step that changes the target. An ordinary link of that name is itself replaced by
    // the file; what it led to stays as it was.
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return RunError{"cannot replace " + path.string() + ": " + ec.message()};
    }
    return std::nullopt;
}
