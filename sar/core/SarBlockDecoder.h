#pragma once

#include <string_view>
#include <vector>

// Decoding of one sample block of the SAR firmware: 100 records of 5
// characters, each a carriage return followed by the 12-bit code as four
// hexadecimal digits (high byte, then low byte). There is no checksum.

constexpr int kSarBlockRecords = 100;
constexpr int kSarRecordChars = 5;
constexpr int kSarBlockChars = kSarBlockRecords * kSarRecordChars;

enum class SarRecordOutcome {
    Stored,       // a well-formed record; its code goes to the sample array
    NoStartMark,  // the record does not begin with a carriage return
    NotHexDigits, // start mark there, but a digit position holds something else or is missing
    CodeTooLarge, // above 7FFF, which a 16-bit signed sample cannot hold
    Abandoned,    // a rejected record left no carriage return to resync on
};

struct SarRecord {
    int record = 0; // 0 to 99 within the block
    int index = 0;  // sample index of the run: samples before the block + record + 1
    int code = 0;   // the code read (also for CodeTooLarge), else 0
    SarRecordOutcome outcome = SarRecordOutcome::Stored;
    bool accepted() const { return outcome == SarRecordOutcome::Stored; }
};

/// Decodes the records 0 to 99 of one block, in order, for a run that had
/// sampleCount samples before this block. A record without its start mark
/// (also one that lies past the end of a cut text) is rejected, and the text
/// is cut to start at its first carriage return; later records are counted in
/// the cut text, so a block that lost characters near its start falls back
/// into step. A record whose start mark is there is stored only when its four
/// digit positions hold hexadecimal digits (either case): a line that delivers
/// NUL or FF bytes, other letters, or a cut text that ends inside the digits,
/// would otherwise read as a code the converter never produced. Such a record
/// is refused without cutting the text (its start mark was in place). When no
/// carriage return is left to cut at, the rest of the block is abandoned.
/// Always returns one entry per record.
std::vector<SarRecord> decodeSarBlock(std::string_view block, int sampleCount);
