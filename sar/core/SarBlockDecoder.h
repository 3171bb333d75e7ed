#pragma once

#include <string_view>
#include <vector>

// Decoding of one sample block of the SAR firmware: 100 records of 5
// characters, each a carriage return followed by the 12-bit code as four
// hexadecimal digits (high byte, then low byte). There is no checksum.

constexpr int kSarBlockRecords = 100;
constexpr int kSarRecordChars = 5;
constexpr int kSarBlockChars = kSarBlockRecords * kSarRecordChars;
/// The largest code of the 12-bit converter.
constexpr int kSarLargestCode = 0xFFF;

enum class SarRecordOutcome {
    Stored,       // a well-formed record; its code goes to the sample array
    NoStartMark,  // the record does not begin with a carriage return
    NotHexDigits, // start mark there, but a digit position holds something else or is missing
    CodeTooLarge, // above FFF, which the 12-bit converter cannot send
};

struct SarRecord {
    int record = 0; // 0 to 99 within the block
    int index = 0;  // sample index of the run: samples before the block + record + 1
    int code = 0;   // the code read (also for CodeTooLarge), else 0
    SarRecordOutcome outcome = SarRecordOutcome::Stored;
    bool accepted() const { return outcome == SarRecordOutcome::Stored; }
};

/// Decodes the records 0 to 99 of one block, in order, for a run that had
/// sampleCount samples before this block. A block is exactly 500 characters,
/// so record k has its fixed place at characters 5k to 5k + 4 (from 0): a
/// record whose start mark is not there (also one past the end of a shorter
/// text) is rejected alone, and every other record keeps its own index. A
/// record whose start mark is there is stored only when its four digit
/// positions hold hexadecimal digits (either case) and their code is one the
/// 12-bit converter can send (0 to FFF): a line that delivers NUL or FF
/// bytes, other letters, or a text that ends inside the digits, would
/// otherwise read as a code the converter never produced. Always returns one
/// entry per record.
std::vector<SarRecord> decodeSarBlock(std::string_view block, int sampleCount);
