#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

/// A fault that applies to one reply of the board, or to every reply from one
/// on. Replies count from 1 since the simulator started: each piece a mode of
/// the board hands to the line (an identify reply, an acknowledge or refusal,
/// a SAR block, a sigma-delta packet) is one reply.
struct ReplyRule {
    long first = 1;
    bool onwards = false; // also every later reply
    long value = 0;       // what the fault needs: a byte count, milliseconds

    bool covers(long reply) const { return reply == first || (onwards && reply > first); }
};

/// Everything the command line can set. Unset counters mean "fault off".
struct Options {
    enum class Start { Download, Firmware, FirmwareSd, FirmwareFxx };

    std::string linkPath;
    std::string model = "C2";
    std::string version = "21";
    Start start = Start::Download;
    // Off for soak runs: no wire timing in either direction, and sigma-delta
    // conversions back to back instead of at the filter's rate.
    bool paced = true;

    // Signal model.
    std::vector<std::pair<int, int>> levels; // ADCn input, code
    double noise = 0.6;                      // standard deviation in codes
    unsigned long seed = 20240611;

    // Sigma-delta signal, in codes of a 24-bit converter (a 16-bit converter
    // reads the top 16 bits). The primary sits a little above mid-scale; the
    // auxiliary in the same 256-code page of a 16-bit code, so that both read
    // sensibly when they share a packet byte.
    long sdLevel = 0x800480;
    long sdAuxLevel = 0x80A080;
    // Fixed noise in 24-bit codes whatever the settings; unset, the converter's
    // noise model below decides it from SF, range, chop and buffer.
    std::optional<double> sdNoise;
    double sdWhiteNoise = 3.0;   // modulator noise in 24-bit codes at SF 69, chopped, buffered
    double sdInputNoiseNv = 250; // input-referred noise in nV RMS at SF 69, chopped, buffered
    double sdVref = 2.5;         // volts on REFIN, for a reference other than the internal one

    // What the SAR converter's external inputs see instead of their DC levels.
    struct Waveform {
        enum class Kind { Level, Ramp, Sine };
        Kind kind = Kind::Level;
        // Ramp: from `a` to `b` in codes over `period` conversions, then again
        // from `a`. Sine: centre `a`, amplitude `b` in codes, `period` conversions.
        double a = 0, b = 0, period = 1;
    };
    Waveform sarInput;
    // The SAR converter's code widths in LSB where they differ from 1 (0: a missing code).
    std::map<int, double> codeWidths;

    // Answers identify as a chip does, without the simulator's mark: the
    // program must not write the simulator's images to it.
    bool unmarked = false;

    // Bootloader faults.
    bool noIdentify = false;
    std::optional<int> identifyLength;
    bool refuseErase = false;
    std::optional<long> refuseRecord; // 1-based write packet
    bool refuseRun = false;
    std::optional<long> hangupAfter; // bytes received in total

    // SAR firmware faults; blocks counted from 1, records from 0.
    std::set<std::pair<long, int>> missingMarks;
    std::set<long> longBlocks;
    std::optional<long> silentAfter;
    std::optional<long> hangupAfterBlock;
    std::map<long, long> shortBlocks; // block, characters it keeps
    // (block, record or -1 for every record): the four bytes sent in place of the digits.
    std::map<std::pair<long, int>, std::array<std::uint8_t, 4>> recordDigits;

    // Sigma-delta firmware faults; packets counted from 1.
    std::optional<long> sdSilentAfter;
    std::optional<long> sdGarbageEvery;
    std::vector<ReplyRule> sdFilledPackets; // value: the byte in all twelve digit positions
    std::optional<long> sdTrickleMs;        // milliseconds from one character to the next

    // Line faults, in every mode of the board.
    std::vector<ReplyRule> garbleReplies;    // replaced by as many random bytes
    std::vector<ReplyRule> garbageInReplies; // value: random bytes put inside
    std::vector<ReplyRule> lateReplies;      // value: milliseconds of delay
    std::vector<ReplyRule> trickleReplies;   // value: milliseconds between single bytes
    std::vector<ReplyRule> splitReplies;     // value: milliseconds between pieces of 62 bytes
    std::optional<long> babbleAfter;         // replies before the endless babble
    std::optional<long> hangupAfterSent;     // bytes sent to the program in all
    std::set<long> dropReceived;             // bytes from the program lost on the line

    // A USB serial adapter's latency timer in milliseconds, between the
    // board's UART and the program; unset: the board's bytes come straight.
    std::optional<long> usbLatencyMs;

    // Logs for the tests.
    std::string rxDump;
    std::string txDump;
    std::string events;
    // The code memory, written whole when the run command comes.
    std::string codeDump;
};

/// Result of reading the command line: options, or a message for stderr.
struct ParsedOptions {
    Options options;
    bool help = false;
    std::string error;
};

ParsedOptions parseOptions(const std::vector<std::string>& args);

/// The text printed by --help.
std::string usageText();
