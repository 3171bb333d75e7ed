/*
 * Turns the command line into an Options value, or into one message saying what is wrong with it.
 * parseOptions() looks each name up in two tables: switches() holds the flags without a value,
 * valueOptions() the options with one, each with a setter that checks the text and stores the
 * result. The setters share the small readers at the top, which report failure by returning false.
 * Parsing stops at the first problem, when the arguments before it have already been applied, so
 * the options count only if no error is set.
 */
#include "sim/Options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

// Whole number in decimal, or hexadecimal with a 0x prefix; nothing may follow it.
bool readInteger(const std::string& text, long& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    int base = 10;
    // A bare "0x" is too short for this branch and fails as decimal, because the scan stops at the
    // x. Leading zeros do not mean octal: "010" is 10.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        first += 2;
        base = 16;
    }
    if (first == last)
        return false;
    // A number too large for a long sets ec, and text after the digits leaves end short of last.
    // In the second case value has already been written ("12x" stores 12), so callers must go by
    // the result alone.
    auto [end, ec] = std::from_chars(first, last, value, base);
    return ec == std::errc() && end == last;
}

// An upper limit, where there is one, is left to the caller, who tests it only after this returned
// true.
bool readCount(const std::string& text, long& value, long minimum) {
    return readInteger(text, value) && value >= minimum;
}

bool readReal(const std::string& text, double& value) {
    try {
        size_t used = 0;
        // stod throws on text without a number and on a value out of range; the catch turns both
        // into false. The used count shows up trailing text as in "1.5x", and isfinite() keeps out
        // "inf" and "nan", which stod accepts.
        value = std::stod(text, &used);
        return used == text.size() && std::isfinite(value);
    } catch (...) {
        return false;
    }
}

// "K" or "K+" (reply K, or K and every later one), then ":VALUE" when a
// value is wanted; K counts from 1.
bool readReplyRule(const std::string& text, bool withValue, long minimumValue, ReplyRule& rule) {
    std::string which = text;
    if (withValue) {
        // "3+:200" splits into the value 200 and "3+", which then gives first 3 and onwards true.
        // When no value is wanted, a colon stays in the text and makes the number invalid.
        const auto colon = text.find(':');
        if (colon == std::string::npos ||
            !readCount(text.substr(colon + 1), rule.value, minimumValue))
            return false;
        which = text.substr(0, colon);
    }
    // A lone "+" leaves an empty text behind, which readCount() refuses.
    rule.onwards = !which.empty() && which.back() == '+';
    if (rule.onwards)
        which.pop_back();
    return readCount(which, rule.first, 1);
}

// Fields split at ':'.
std::vector<std::string> fields(const std::string& text) {
    // Starts with one empty field, so even an empty text yields one and callers may read the first
    // without asking. Two colons in a row give an empty field, which readReal() refuses.
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == ':')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// ramp:LOW:HIGH:PERIOD or sine:CENTRE:AMPLITUDE:PERIOD, codes and conversions.
std::string readWaveform(const std::string& v, Options& o) {
    const std::vector<std::string> f = fields(v);
    Options::Waveform w;
    const bool ramp = f[0] == "ramp";
    const bool sine = f[0] == "sine";
    // The number of fields is tested before the later ones are read. All is gathered in a local
    // waveform, so o.sarInput changes only when every part is valid; a later --input replaces an
    // earlier one.
    if ((!ramp && !sine) || f.size() != 4 || !readReal(f[1], w.a) || !readReal(f[2], w.b) ||
        !readReal(f[3], w.period) || w.period < 2)
        return "must be ramp:LOW:HIGH:PERIOD or sine:CENTRE:AMPLITUDE:PERIOD, in codes and a "
               "period of 2 conversions or more";
    w.kind = ramp ? Options::Waveform::Kind::Ramp : Options::Waveform::Kind::Sine;
    o.sarInput = w;
    return "";
}

// A file of lines "CODE WIDTH" (code 1..4094, width in LSB, 0 or more); '#' starts a comment.
std::string readCodeWidths(const std::string& path, Options& o) {
    std::ifstream in(path);
    if (!in)
        return "cannot be read";
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Without a '#' find() gives npos, and substr() then keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string codeText, widthText, extra;
        // Blank lines and pure comments are skipped but still counted, so the number in a message
        // matches the file.
        if (!(words >> codeText))
            continue;
        long code = 0;
        double width = 0;
        // A third word is an error too: "100 1.5" and "100 1.5 # wide" pass, "100 1.5 2" does not.
        if (!(words >> widthText) || (words >> extra) || !readInteger(codeText, code) || code < 1 ||
            code > 4094 || !readReal(widthText, width) || width < 0 || width > 100)
            return "line " + std::to_string(lineNumber) +
                   " must be CODE WIDTH, code 1..4094 and width 0..100 LSB";
        // The last line for a code wins. Lines before a faulty one have already been stored when
        // the message is returned.
        o.codeWidths[int(code)] = width;
    }
    return "";
}

// Reads the value of one option into o; returns an empty text or what is wrong.
using Setter = std::function<std::string(const std::string&, Options&)>;

// The identify reply has the model at characters 6-7 and the version at 12-13, so a text of
// another length would shift everything behind it.
std::string needTwoCharacters(const std::string& v) {
    return v.size() == 2 ? "" : "needs exactly two characters";
}

// Built on the first call and shared by later ones. The setters capture nothing and work on the
// Options handed to them. A new option needs an entry here and a line in usageText(), since
// nothing ties the two together.
const std::map<std::string, Setter>& valueOptions() {
    static const std::map<std::string, Setter> table = {
        {"--link",
         [](const std::string& v, Options& o) -> std::string {
             if (v.empty())
                 return "needs a path";
             o.linkPath = v;
             return "";
         }},
        {"--model",
         [](const std::string& v, Options& o) -> std::string {
             // Stored before it is checked; a wrong length still ends the parse, because the
             // returned text becomes the error.
             o.model = v;
             return needTwoCharacters(v);
         }},
        {"--version",
         [](const std::string& v, Options& o) -> std::string {
             o.version = v;
             return needTwoCharacters(v);
         }},
        {"--start",
         [](const std::string& v, Options& o) -> std::string {
             if (v == "download")
                 o.start = Options::Start::Download;
             else if (v == "firmware")
                 o.start = Options::Start::Firmware;
             else if (v == "firmware-sd")
                 o.start = Options::Start::FirmwareSd;
             else if (v == "firmware-fxx")
                 o.start = Options::Start::FirmwareFxx;
             else
                 return "must be download, firmware, firmware-sd or firmware-fxx";
             return "";
         }},
        {"--level",
         [](const std::string& v, Options& o) -> std::string {
             // "3=2048" sets input 3 to code 2048. The missing '=' has to be tested first, since
             // npos + 1 wraps to 0 and would make the whole text the code.
             const auto eq = v.find('=');
             long input = 0, code = 0;
             if (eq == std::string::npos || !readInteger(v.substr(0, eq), input) ||
                 !readInteger(v.substr(eq + 1), code) || input < 0 || input > 7 || code < 0 ||
                 code > 4095)
                 return "must be n=CODE with n 0..7 and CODE 0..4095";
             // Appended, so repeated options are kept in the order given, even for the same input.
             o.levels.emplace_back(int(input), int(code));
             return "";
         }},
        {"--noise",
         [](const std::string& v, Options& o) -> std::string {
             if (!readReal(v, o.noise) || o.noise < 0)
                 return "must be a number of codes, 0 or more";
             return "";
         }},
        {"--seed",
         [](const std::string& v, Options& o) -> std::string {
             long s = 0;
             if (!readCount(v, s, 0))
                 return "must be a whole number";
             o.seed = static_cast<unsigned long>(s);
             return "";
         }},
        {"--sd-level",
         [](const std::string& v, Options& o) -> std::string {
             // Reads straight into the field, so a code outside the range is left there alongside
             // the error.
             if (!readInteger(v, o.sdLevel) || o.sdLevel < 0 || o.sdLevel > 0xFFFFFF)
                 return "must be a 24-bit code, 0..16777215 (or 0x0..0xFFFFFF)";
             return "";
         }},
        {"--sd-aux-level",
         [](const std::string& v, Options& o) -> std::string {
             if (!readInteger(v, o.sdAuxLevel) || o.sdAuxLevel < 0 || o.sdAuxLevel > 0xFFFFFF)
                 return "must be a 24-bit code, 0..16777215 (or 0x0..0xFFFFFF)";
             return "";
         }},
        {"--sd-noise",
         [](const std::string& v, Options& o) -> std::string {
             double sigma = 0;
             if (!readReal(v, sigma) || sigma < 0)
                 return "must be a number of codes, 0 or more";
             // 0 asks for no noise at all, which differs from leaving the option out: then the
             // model sets the noise.
             o.sdNoise = sigma;
             return "";
         }},
        {"--sd-white-noise",
         [](const std::string& v, Options& o) -> std::string {
             if (!readReal(v, o.sdWhiteNoise) || o.sdWhiteNoise < 0)
                 return "must be a number of codes, 0 or more";
             return "";
         }},
        {"--sd-input-noise",
         [](const std::string& v, Options& o) -> std::string {
             if (!readReal(v, o.sdInputNoiseNv) || o.sdInputNoiseNv < 0)
                 return "must be a number of nanovolts, 0 or more";
             return "";
         }},
        {"--sd-vref",
         [](const std::string& v, Options& o) -> std::string {
             if (!readReal(v, o.sdVref) || o.sdVref <= 0 || o.sdVref > 10)
                 return "must be a reference voltage above 0 and at most 10";
             return "";
         }},
        {"--input", readWaveform},
        {"--code-widths", readCodeWidths},
        {"--sd-silent-after",
         [](const std::string& v, Options& o) -> std::string {
             long k = 0;
             if (!readCount(v, k, 0))
                 return "must be 0 or more";
             o.sdSilentAfter = k;
             return "";
         }},
        {"--sd-garbage-every",
         [](const std::string& v, Options& o) -> std::string {
             long k = 0;
             // Every 0th has no meaning, so this count starts at 1 where --sd-silent-after accepts
             // 0.
             if (!readCount(v, k, 1))
                 return "must be 1 or more";
             o.sdGarbageEvery = k;
             return "";
         }},
        {"--sd-filled-packet",
         [](const std::string& v, Options& o) -> std::string {
             ReplyRule rule;
             // "2+:0xFF" gives first 2, onwards true and value 255. The upper limit is looked at
             // only once the whole rule was read. Repeated options add further rules in the order
             // given.
             if (!readReplyRule(v, true, 0, rule) || rule.value > 0xFF)
                 return "must be K:BYTE or K+:BYTE with K 1 or more and BYTE 0..255 (or 0x0..0xFF)";
             o.sdFilledPackets.push_back(rule);
             return "";
         }},
        {"--sd-trickle",
         [](const std::string& v, Options& o) -> std::string {
             long ms = 0;
             if (!readCount(v, ms, 1) || ms > 60000)
                 return "must be 1..60000 milliseconds";
             o.sdTrickleMs = ms;
             return "";
         }},
        {"--identify-length",
         [](const std::string& v, Options& o) -> std::string {
             long n = 0;
             if (!readCount(v, n, 0) || n > 4096)
                 return "must be 0..4096";
             // What counts is that a length is set, not which: 0 asks for an empty reply, and 25,
             // the reply's natural length, still makes the bootloader send it as one burst.
             o.identifyLength = int(n);
             return "";
         }},
        {"--refuse-record",
         [](const std::string& v, Options& o) -> std::string {
             long k = 0;
             if (!readCount(v, k, 1))
                 return "must be 1 or more";
             // Holds one number, so a later option replaces an earlier one. Bootloader::packet()
             // compares it with its count of write packets, the first being 1.
             o.refuseRecord = k;
             return "";
         }},
        {"--hangup-after",
         [](const std::string& v, Options& o) -> std::string {
             long k = 0;
             if (!readCount(v, k, 0))
                 return "must be 0 or more";
             o.hangupAfter = k;
             return "";
         }},
        {"--missing-mark",
         [](const std::string& v, Options& o) -> std::string {
             const auto colon = v.find(':');
             long block = 0, record = 0;
             // Blocks count from 1 but records from 0, so "1:0" is the lowest pair accepted.
             if (colon == std::string::npos || !readCount(v.substr(0, colon), block, 1) ||
                 !readCount(v.substr(colon + 1), record, 0) || record > 99)
                 return "must be B:R with B 1 or more and R 0..99";
             o.missingMarks.emplace(block, int(record));
             return "";
         }},
        {"--long-block",
         [](const std::string& v, Options& o) -> std::string {
             long b = 0;
             if (!readCount(v, b, 1))
                 return "must be 1 or more";
             o.longBlocks.insert(b);
             return "";
         }},
        {"--short-block",
         [](const std::string& v, Options& o) -> std::string {
             const auto colon = v.find(':');
             long block = 0, keep = 0;
             if (colon == std::string::npos || !readCount(v.substr(0, colon), block, 1) ||
                 !readCount(v.substr(colon + 1), keep, 0) || keep > 499)
                 return "must be B:N with B 1 or more and N 0..499";
             // A second option for the same block replaces the number given before.
             o.shortBlocks[block] = keep;
             return "";
         }},
        {"--record-digits",
         [](const std::string& v, Options& o) -> std::string {
             const char* wrong = "must be B:R:HHHHHHHH with B 1 or more, R 0..99 or *, and the "
                                 "four bytes as eight hex digits";
             const auto first = v.find(':');
             // Without a first colon there must be no second search: npos + 1 is 0, and it would
             // start over at the beginning.
             const auto second = first == std::string::npos ? first : v.find(':', first + 1);
             // The record stays -1 for '*'. readCount() refuses negative numbers below, so no
             // typed record can be mistaken for it.
             long block = 0, record = -1;
             if (second == std::string::npos || !readCount(v.substr(0, first), block, 1))
                 return wrong;
             const std::string which = v.substr(first + 1, second - first - 1);
             if (which != "*" && (!readCount(which, record, 0) || record > 99))
                 return wrong;
             const std::string hex = v.substr(second + 1);
             std::array<std::uint8_t, 4> bytes{};
             for (std::size_t i = 0; i < bytes.size(); ++i) {
                 long b = 0;
                 // The length is tested before the text is indexed. Both characters must be hex
                 // digits because readInteger() alone would take a sign, reading "0x-5" as -5. The
                 // casts are needed since isxdigit() is undefined for negative char values.
                 if (hex.size() != 8 || !std::isxdigit(static_cast<unsigned char>(hex[2 * i])) ||
                     !std::isxdigit(static_cast<unsigned char>(hex[2 * i + 1])) ||
                     !readInteger("0x" + hex.substr(2 * i, 2), b))
                     return wrong;
                 // "0A1B2C3D" becomes the bytes 0A 1B 2C 3D, in the order typed.
                 bytes[i] = std::uint8_t(b);
             }
             o.recordDigits[{block, int(record)}] = bytes;
             return "";
         }},
        {"--silent-after",
         [](const std::string& v, Options& o) -> std::string {
             long b = 0;
             if (!readCount(v, b, 0))
                 return "must be 0 or more";
             o.silentAfter = b;
             return "";
         }},
        {"--hangup-after-block",
         [](const std::string& v, Options& o) -> std::string {
             long b = 0;
             if (!readCount(v, b, 1))
                 return "must be 1 or more";
             o.hangupAfterBlock = b;
             return "";
         }},
        {"--garble-reply",
         [](const std::string& v, Options& o) -> std::string {
             ReplyRule rule;
             // No value is wanted, so "2+" passes, "2:5" fails and the minimum of 0 is not looked
             // at.
             if (!readReplyRule(v, false, 0, rule))
                 return "must be K or K+ with K 1 or more";
             o.garbleReplies.push_back(rule);
             return "";
         }},
        {"--garbage-in-reply",
         [](const std::string& v, Options& o) -> std::string {
             ReplyRule rule;
             if (!readReplyRule(v, true, 1, rule) || rule.value > 65536)
                 return "must be K:N or K+:N with K 1 or more and N 1..65536";
             o.garbageInReplies.push_back(rule);
             return "";
         }},
        {"--late-reply",
         [](const std::string& v, Options& o) -> std::string {
             ReplyRule rule;
             // A delay of 0 is accepted here, unlike in the two options below; the limit is ten
             // minutes.
             if (!readReplyRule(v, true, 0, rule) || rule.value > 600000)
                 return "must be K:MS or K+:MS with K 1 or more and MS 0..600000";
             o.lateReplies.push_back(rule);
             return "";
         }},
        {"--trickle-reply",
         [](const std::string& v, Options& o) -> std::string {
             ReplyRule rule;
             if (!readReplyRule(v, true, 1, rule) || rule.value > 10000)
                 return "must be K:MS or K+:MS with K 1 or more and MS 1..10000";
             o.trickleReplies.push_back(rule);
             return "";
         }},
        {"--split-reply",
         [](const std::string& v, Options& o) -> std::string {
             ReplyRule rule;
             if (!readReplyRule(v, true, 1, rule) || rule.value > 10000)
                 return "must be K:MS or K+:MS with K 1 or more and MS 1..10000";
             o.splitReplies.push_back(rule);
             return "";
         }},
        {"--babble-after",
         [](const std::string& v, Options& o) -> std::string {
             long k = 0;
             if (!readCount(v, k, 0))
                 return "must be 0 or more";
             o.babbleAfter = k;
             return "";
         }},
        {"--hangup-after-sent",
         [](const std::string& v, Options& o) -> std::string {
             long k = 0;
             if (!readCount(v, k, 1))
                 return "must be 1 or more";
             o.hangupAfterSent = k;
             return "";
         }},
        {"--drop-received",
         [](const std::string& v, Options& o) -> std::string {
             long k = 0;
             if (!readCount(v, k, 1))
                 return "must be 1 or more";
             // Each use adds one more count, so the option can be given several times.
             o.dropReceived.insert(k);
             return "";
         }},
        {"--usb-latency",
         [](const std::string& v, Options& o) -> std::string {
             long ms = 0;
             // The range of an adapter's latency timer.
             if (!readCount(v, ms, 1) || ms > 255)
                 return "must be 1..255 milliseconds";
             o.usbLatencyMs = ms;
             return "";
         }},
        {"--rx-dump",
         [](const std::string& v, Options& o) -> std::string {
             // An empty name, as from "--rx-dump=", is refused because it would act like no option
             // at all: EventLog::open() skips empty names.
             o.rxDump = v;
             return v.empty() ? "needs a file" : "";
         }},
        {"--tx-dump",
         [](const std::string& v, Options& o) -> std::string {
             o.txDump = v;
             return v.empty() ? "needs a file" : "";
         }},
        {"--events",
         [](const std::string& v, Options& o) -> std::string {
             o.events = v;
             return v.empty() ? "needs a file" : "";
         }},
        {"--code-dump",
         [](const std::string& v, Options& o) -> std::string {
             // Likewise the bootloader writes no dump when this name is empty.
             o.codeDump = v;
             return v.empty() ? "needs a file" : "";
         }},
    };
    return table;
}

// The flags without a value. --no-pacing is the one that clears its field; the others set theirs.
// parseOptions() looks here first, so a name entered in both tables would count as a switch.
const std::map<std::string, std::function<void(Options&)>>& switches() {
    static const std::map<std::string, std::function<void(Options&)>> table = {
        {"--no-identify", [](Options& o) { o.noIdentify = true; }},
        {"--unmarked", [](Options& o) { o.unmarked = true; }},
        {"--no-pacing", [](Options& o) { o.paced = false; }},
        {"--refuse-erase", [](Options& o) { o.refuseErase = true; }},
        {"--refuse-run", [](Options& o) { o.refuseRun = true; }},
    };
    return table;
}

} // namespace

// Expects the arguments without the program's own name, which would be taken for an unknown
// option. An empty list gives the default options.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions result;
    // Help wins wherever it stands, also where an option expects its value
    // ("--link --help" makes no link named --help).
    for (const std::string& arg : args) {
        // Only these exact words count. Returning before any option is read leaves the defaults in
        // place, and mistakes elsewhere on the line raise no error.
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only names beginning with "--" are split, and only at the first '=': "--level=3=2048"
        // gives "--level" and "3=2048". "--link=" gives a value that is present but empty, which
        // is left to the setter to judge.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (auto s = switches().find(name); s != switches().end()) {
            if (value) {
                result.error = name + " takes no value";
                return result;
            }
            s->second(result.options);
            continue;
        }
        auto v = valueOptions().find(name);
        if (v == valueOptions().end()) {
            result.error = "unknown option " + name;
            return result;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                result.error = name + " needs a value";
                return result;
            }
            // The next argument is taken as it stands, even if it looks like an option: "--link
            // --unmarked" names the link "--unmarked". Moving i on keeps the loop from reading it
            // again as a name.
            value = args[++i];
        }
        // The setters word their texts to follow the option's name, as in: --seed must be a whole
        // number (got "x").
        if (const std::string problem = v->second(*value, result.options); !problem.empty()) {
            result.error = name + " " + problem + " (got \"" + *value + "\")";
            return result;
        }
    }
    return result;
}

std::string usageText() {
    // Returned as it stands, line breaks and spaces included. A closing bracket directly followed
    // by a double quote would end the literal, so the text must not contain that pair. Names,
    // limits and defaults are written out by hand and have to follow the tables above and the
    // defaults in Options, just as the 8192 bytes follow Bootloader::kImageSize.
    return R"(usage: moth-board [options]
Stands in for the evaluation board on a pseudo-terminal. The first line on
stdout is the device path of the terminal to open.

  --link PATH              also make a symlink PATH to the device
  --model XX               model code in the identify reply (default C2)
  --version MN             bootloader version digits (default 21)
  --start WHERE            download (default), firmware (SAR),
                           firmware-sd or firmware-fxx (sigma-delta)
  --level n=CODE           DC level of input ADCn (repeatable)
  --noise SIGMA            Gaussian noise in codes (default 0.6)
  --sd-level CODE          sigma-delta primary level, 24-bit code (default 0x800480)
  --sd-aux-level CODE      sigma-delta auxiliary level, 24-bit code (default 0x80A080)
  --sd-noise SIGMA         fixed sigma-delta noise in 24-bit codes (default: the model)
  --sd-white-noise CODES   modulator noise at SF 69 in 24-bit codes (default 3)
  --sd-input-noise NV      input noise at SF 69 in nV RMS (default 250)
  --sd-vref V              external reference in volts (default 2.5)
  --input ramp:LOW:HIGH:PERIOD | sine:CENTRE:AMPLITUDE:PERIOD
                           SAR inputs: a waveform in codes instead of DC levels
  --code-widths FILE       SAR code widths in LSB, lines "CODE WIDTH"
  --seed S                 noise generator seed (default 20240611)
  --no-pacing              no wire timing, conversions back to back (soak runs)
  --usb-latency MS         hand the board's bytes over as a USB serial adapter
                           does: pieces of up to 62 bytes, each when full or
                           MS milliseconds (1..255) after its first byte
  --unmarked               identify without the simulator's mark, as a chip does
faults:
  --no-identify  --identify-length N  --refuse-erase  --refuse-record K
  --refuse-run  --hangup-after K  --missing-mark B:R  --long-block B
  --silent-after B  --hangup-after-block B  --short-block B:N
  --record-digits B:R:HHHHHHHH  --sd-silent-after K
  --sd-garbage-every K  --sd-filled-packet K:BYTE  --sd-trickle MS
line faults (K counts replies from 1; K+ means K and every later one):
  --garble-reply K  --garbage-in-reply K:N  --late-reply K:MS
  --trickle-reply K:MS  --split-reply K:MS
  --babble-after K  --hangup-after-sent K  --drop-received K
logs:
  --rx-dump FILE  --tx-dump FILE  --events FILE
  --code-dump FILE         the 8192 bytes of code memory, written at each run command
See the manual page moth-board(1) for the details: man moth-board
)";
}
