#include "link/core/HexFile.h"
#include "link/core/HexLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using HexFile::CheckHexFile;
using HexFile::HexFault;
using HexFile::HexRecord;
using HexFile::HexWrites;
using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

namespace {

const std::string kEnd = ":00000001FF";
// Sixteen bytes 10..1F at 0x0000, 0x0010, 0x1FF0 (ends at 8192) and 0x1FF1.
const std::string kAt0000 = ":10000000101112131415161718191A1B1C1D1E1F78";
const std::string kAt0010 = ":10001000101112131415161718191A1B1C1D1E1F68";
const std::string kAt1FF0 = ":101FF000101112131415161718191A1B1C1D1E1F69";
const std::string kAt1FF1 = ":101FF100101112131415161718191A1B1C1D1E1F68";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A record line of the given type, address and bytes, with its checksum.
std::string record(int type, unsigned address, const Bytes& data) {
    Bytes bytes{std::uint8_t(data.size()), std::uint8_t(address >> 8), std::uint8_t(address),
                std::uint8_t(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    bytes.push_back(std::uint8_t(256 - sum % 256));
    static const char* digits = "0123456789ABCDEF";
    std::string line = ":";
    for (std::uint8_t b : bytes)
        line += std::string{digits[b >> 4], digits[b & 15]};
    return line;
}

// A record of n zero bytes at 0x0000.
std::string zeroRecord(int n) {
    return record(0, 0, Bytes(std::size_t(n), 0));
}

// n bytes 0, 1, 2, ...
Bytes counting(std::size_t n) {
    Bytes data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = std::uint8_t(i);
    return data;
}

// ---------------------------------------------------------------------------
// Splitting a file's text into lines

struct SplitCase {
    const char* name;
    std::string content;
    Lines lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitLines : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, GivesTheLinesALineReaderSees) {
    EXPECT_EQ(HexLines::splitLines(GetParam().content), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SplitLines,
    testing::Values(SplitCase{"CrLf", ":A\r\n:B\r\n", {":A", ":B"}},
                    SplitCase{"Lf", ":A\n:B\n", {":A", ":B"}},
                    SplitCase{"MixedEndings", ":A\r\n:B\n:C\r\n", {":A", ":B", ":C"}},
                    SplitCase{"LastLineWithoutNewline", ":A\r\n:B", {":A", ":B"}},
                    SplitCase{"LoneTrailingCrDropped", ":A\r\n:B\r", {":A", ":B"}},
                    SplitCase{"CrInsideALineKept", ":A\r:B\n", {":A\r:B"}},
                    SplitCase{"BlankLinesKept", ":A\r\n\r\n\n:B\n", {":A", "", "", ":B"}},
                    SplitCase{"OnlyANewline", "\r\n", {""}}, SplitCase{"Empty", "", {}}),
    [](const auto& info) { return info.param.name; });

TEST(ReadLines, ReadsAFileAsBytesIntoLines) {
    const std::string path = testing::TempDir() + "moth_read_lines.hex";
    {
        std::ofstream out(path, std::ios::binary);
        out << kAt0000 << "\r\n" << kEnd << "\r\n";
    }
    const auto lines = HexLines::readLines(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (Lines{kAt0000, kEnd}));
    std::filesystem::remove(path);
}

// The file's size is looked at before it is read: one over the limit is not
// read at all, one at the limit is read whole.
TEST(ReadFile, RefusesAFileOverTheLimitAndReadsOneAtIt) {
    const std::string path = testing::TempDir() + "moth_read_file.hex";
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(99, '\n') << '\x1A';
    }
    const auto at = HexLines::readFile(path, 100);
    EXPECT_EQ(at.status, HexLines::ReadStatus::Read);
    EXPECT_EQ(at.text, std::string(99, '\n') + '\x1A');
    const auto over = HexLines::readFile(path, 99);
    EXPECT_EQ(over.status, HexLines::ReadStatus::TooBig);
    EXPECT_TRUE(over.text.empty());
    EXPECT_EQ(HexLines::readFile(testing::TempDir() + "moth_no_such_file.hex").status,
              HexLines::ReadStatus::Unreadable);
    EXPECT_EQ(HexLines::readFile(testing::TempDir()).status, HexLines::ReadStatus::Unreadable);
    std::filesystem::remove(path);
}

TEST(ReadLines, MissingFileOrFolderGivesNothing) {
    EXPECT_FALSE(HexLines::readLines(testing::TempDir() + "moth_no_such_file.hex").has_value());
    EXPECT_FALSE(HexLines::readLines(testing::TempDir()).has_value());
}

// ---------------------------------------------------------------------------
// The check

// The box a fault shows, and a piece of its cause line (empty: any).
enum class Box { None, Invalid, TooBig };

struct CheckCase {
    std::string name;
    Lines lines;
    Box box;
    std::string cause = {};
    std::int16_t limit = 8192;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

::testing::AssertionResult faultIs(const std::optional<HexFault>& fault, Box box,
                                   const std::string& cause) {
    const char* texts[] = {"", "Invalid Hex File", "Hex File too big"};
    const char* titles[] = {"", "Warning", "Warning Hex File"};
    if (box == Box::None) {
        if (!fault)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "refused: " << fault->text << " / " << fault->cause;
    }
    if (!fault)
        return ::testing::AssertionFailure() << "passed";
    if (fault->text != texts[int(box)] || fault->title != titles[int(box)])
        return ::testing::AssertionFailure() << fault->title << ": " << fault->text;
    // One line, said in words.
    if (fault->cause.empty() || fault->cause.find_first_of("\r\n") != std::string::npos)
        return ::testing::AssertionFailure() << "cause line: " << fault->cause;
    if (fault->cause.find(cause) == std::string::npos)
        return ::testing::AssertionFailure() << "cause: " << fault->cause;
    return ::testing::AssertionSuccess();
}

class Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Check, GivesTheFirstFaultOrNone) {
    EXPECT_TRUE(faultIs(CheckHexFile(GetParam().lines, GetParam().limit), GetParam().box,
                        GetParam().cause));
}

INSTANTIATE_TEST_SUITE_P(
    Records, Check,
    testing::Values(
        CheckCase{"SixteenBytesAtZero", {kAt0000, kEnd}, Box::None},
        CheckCase{"ChecksumOneOff",
                  {":10000000101112131415161718191A1B1C1D1E1F79", kEnd},
                  Box::Invalid,
                  "Line 1 has a bad checksum (its bytes sum to 01 modulo 256, not 00)."},
        CheckCase{
            "DataByteChanged", {":10000000101112131415161718191A1B1C1D1E2F78", kEnd}, Box::Invalid},
        CheckCase{"TypeInTheSum",
                  {":10000001101112131415161718191A1B1C1D1E1F78", kEnd},
                  Box::Invalid,
                  "Line 1 is an end record (type 01) other than :00000001FF."},
        CheckCase{"NoColon",
                  {kAt0000.substr(1), kEnd},
                  Box::Invalid,
                  "Line 1 does not begin with \":\"."},
        CheckCase{"OtherFirstCharacter", {";" + kAt0000.substr(1), kEnd}, Box::Invalid},
        CheckCase{"EmptyLineInTheMiddle", {kAt0000, "", kAt0010, kEnd}, Box::Invalid, "Line 2 "},
        CheckCase{"LowerCaseDigits", {lower(kAt0000), kEnd}, Box::None},
        CheckCase{"ZeroLengthRecord", {":0000000000", kEnd}, Box::None},
        CheckCase{"LaterLinesChecked",
                  {kAt0000, kAt0010, ":0100000000FE", kEnd},
                  Box::Invalid,
                  "Line 3 "}),
    [](const auto& info) { return info.param.name; });

// A character that is no hexadecimal digit refuses the file in whichever
// field it stands (the loader as first written read "0G" as 00 and wrote it).
// Made from kAt0000 with one character replaced; the cause names it.
std::vector<CheckCase> nonHexCases() {
    struct Field {
        const char* name;
        std::size_t at; // 0-based
    };
    const Field fields[] = {{"Count", 2},     {"AddressHigh", 3}, {"AddressLow", 6},
                            {"Type", 8},      {"FirstData", 9},   {"MiddleData", 20},
                            {"LastData", 40}, {"Checksum", 42}};
    struct Character {
        const char* name;
        char c;
        const char* shown;
    };
    const Character characters[] = {{"G", 'G', "\"G\""},
                                    {"Blank", ' ', "a blank"},
                                    {"Nul", '\0', "\\x00"},
                                    {"Latin1", '\xE9', "\\xE9"},
                                    {"Colon", ':', "\":\""}};
    std::vector<CheckCase> cases;
    for (const Field& f : fields) {
        for (const Character& c : characters) {
            std::string line = kAt0000;
            line[f.at] = c.c;
            cases.push_back({std::string(f.name) + c.name,
                             {kAt0000, line, kEnd},
                             Box::Invalid,
                             "Line 2 has " + std::string(c.shown) + " at character " +
                                 std::to_string(f.at + 1) + ", which is no hexadecimal digit."});
        }
    }
    // The example of a data byte that was read as 02 00 60 32.
    cases.push_back({"ReadAsAShortByteBefore",
                     {":10000000020G6032000000000000000000000000000047", kEnd},
                     Box::Invalid,
                     "\"G\" at character 13"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(NonHexCharacters, Check, testing::ValuesIn(nonHexCases()),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    SizeLimit, Check,
    testing::Values(CheckCase{"EndsAt8192", {kAt1FF0, kEnd}, Box::None},
                    CheckCase{"EndsAt8193",
                              {kAt0000, kAt1FF1, kEnd},
                              Box::TooBig,
                              "The chip's code memory holds 8192 bytes (addresses 0000 to 1FFF); "
                              "the file uses addresses up to 2000 (Line 2 is the first beyond)."},
                    // The highest address of the whole file, not of the first record beyond.
                    CheckCase{"HighestAddressOfTheWholeFile",
                              {kAt1FF1, kAt0000, record(0, 0x7FF0, counting(16)), kAt0010, kEnd},
                              Box::TooBig,
                              "uses addresses up to 7FFF (Line 1 is the first beyond)"},
                    CheckCase{"LimitFromArgumentFits",
                              {":1000F000101112131415161718191A1B1C1D1E1F88", kEnd},
                              Box::None,
                              {},
                              0x100},
                    CheckCase{"LimitFromArgumentExceeded",
                              {":1000F100101112131415161718191A1B1C1D1E1F87", kEnd},
                              Box::TooBig,
                              "holds 256 bytes (addresses 0000 to 00FF); the file uses addresses "
                              "up to 0100",
                              0x100}),
    [](const auto& info) { return info.param.name; });

// One fault ends the check; per line the order is ':', characters, length,
// type, size, checksum, a byte written before.
INSTANTIATE_TEST_SUITE_P(
    FirstFault, Check,
    testing::Values(
        CheckCase{"TooBigBeforeLaterBadLines",
                  {kAt1FF1, "", "junk", kEnd},
                  Box::TooBig,
                  "up to 2000 (Line 1"},
        CheckCase{"BadLineBeforeTooBig", {"", kAt1FF1, kEnd}, Box::Invalid, "Line 1 "},
        CheckCase{"TooBigBeforeChecksum",
                  {":101FF100101112131415161718191A1B1C1D1E1F00", kEnd},
                  Box::TooBig},
        CheckCase{"ShortLineIsNoRecord",
                  {":20FF", kEnd},
                  Box::Invalid,
                  "Line 1 has 5 characters, fewer than the 11 of a record without data."},
        CheckCase{"LengthBeforeSize",
                  {":10FFFF0000", kEnd},
                  Box::Invalid,
                  "Line 1 has 11 characters where its count of 16 data bytes makes 43."},
        CheckCase{"FaultBeforeMissingEnd", {kAt1FF1, kAt0000}, Box::TooBig}),
    [](const auto& info) { return info.param.name; });

// The end record is skipped wherever it stands; the last line is never looked at
// as a record.
INSTANTIATE_TEST_SUITE_P(
    EndRecord, Check,
    testing::Values(
        CheckCase{"OnlyTheEndRecord", {kEnd}, Box::None},
        CheckCase{"EndInTheMiddleSkipped", {kAt0000, kEnd, kAt0010, kEnd}, Box::None},
        CheckCase{
            "LinesAfterAMiddleEndChecked", {kAt0000, kEnd, ":0100000000FE", kEnd}, Box::Invalid},
        CheckCase{"BlankLinesAfterTheEndIgnored", {kAt0000, kEnd, "", "  ", "\t"}, Box::None},
        CheckCase{"BlankLineBeforeTheEnd", {kAt0000, "", kEnd}, Box::Invalid}),
    [](const auto& info) { return info.param.name; });

// Lines the loader as first written passed although the download would then
// have sent other bytes than those checked, or dropped a record unreported.
INSTANTIATE_TEST_SUITE_P(
    Mended, Check,
    testing::Values(
        // Sums to 0 with the missing checksum read as 0; the download would
        // take -1 data bytes from it.
        CheckCase{"ShorterThanARecord", {":00000000", kEnd}, Box::Invalid},
        // Checked as 12 34 B8; the download would send 12 34 B8 00.
        CheckCase{"LongerThanItsCount", {":020000001234B800", kEnd}, Box::Invalid},
        // Checked as 12 EC with the checksum past the end; the download would send 12.
        CheckCase{"ShorterThanItsCount", {":0200000012EC", kEnd}, Box::Invalid},
        CheckCase{"OddLength", {":0100000000FF0", kEnd}, Box::Invalid},
        // Records up to the count's 255 bytes: longer than a write packet
        // takes, they go in more than one.
        CheckCase{"Record251Bytes", {zeroRecord(251), kEnd}, Box::None},
        CheckCase{"Record255Bytes", {zeroRecord(255), kEnd}, Box::None},
        // Without an end record the last data record is the never-read last line.
        CheckCase{"NoEndRecord",
                  {kAt0000, kAt0010},
                  Box::Invalid,
                  "Line 2 is the last, and it is not the end record :00000001FF."},
        CheckCase{"OnlyADataRecord", {kAt0000}, Box::Invalid},
        CheckCase{"OnlyBlankLines", {"", ""}, Box::Invalid},
        CheckCase{"EmptyFile", {}, Box::Invalid, "The file holds no record."},
        // Flash takes one write of a byte after the erase: a second one would
        // leave the AND of both.
        CheckCase{"AByteWrittenTwice",
                  {kAt0000, record(0, 0x000F, {0x55, 0x66}), kEnd},
                  Box::Invalid,
                  "Line 2 writes address 000F again, which line 1 wrote: flash takes one write "
                  "of a byte after the erase."},
        CheckCase{"ARecordRepeated",
                  {kAt0010, kAt0000, kAt0010, kEnd},
                  Box::Invalid,
                  "Line 3 writes address 0010 again, which line 1 wrote"},
        CheckCase{"AdjacentRecordsDoNotOverlap",
                  {record(0, 0x000F, {0x55}), kAt0010, record(0, 0x0020, {0x66}), kEnd},
                  Box::None}),
    [](const auto& info) { return info.param.name; });

// Files as other tools write them: lower-case digits, blanks or the DOS
// end-of-file mark after the end record. Each is also checked as text, the
// way the download reads a file.
INSTANTIATE_TEST_SUITE_P(
    OtherTools, Check,
    testing::Values(
        CheckCase{"EndRecordInLowerCase", {kAt0000, lower(kEnd)}, Box::None},
        CheckCase{"AllInLowerCase", {lower(kAt0000), lower(kAt1FF0), lower(kEnd)}, Box::None},
        CheckCase{"BlanksAfterTheEndRecord", {kAt0000, kEnd + " \t "}, Box::None},
        CheckCase{"EofMarkAfterTheEndRecord", {kAt0000, kEnd + "\x1A"}, Box::None},
        CheckCase{"EofMarkOnALineOfItsOwn", {kAt0000, kEnd, "\x1A"}, Box::None},
        CheckCase{
            "LowerCaseEndInTheMiddleSkipped", {kAt0000, lower(kEnd), kAt0010, kEnd}, Box::None},
        // Still refused: something else after the end record, an end record
        // with more digits, an end-of-file mark before the end, a lower-case
        // record past the code space.
        CheckCase{"TextAfterTheEndRecord", {kAt0000, kEnd + " x"}, Box::Invalid},
        CheckCase{"EndRecordWithMoreDigits", {kAt0000, kEnd + "0"}, Box::Invalid},
        CheckCase{"EofMarkBeforeTheEnd", {kAt0000, "\x1A", kEnd}, Box::Invalid},
        CheckCase{"EofMarkInsideARecord", {kAt0000 + "\x1A", kEnd}, Box::Invalid},
        CheckCase{"LowerCaseTooBig", {lower(kAt1FF1), kEnd}, Box::TooBig}),
    [](const auto& info) { return info.param.name; });

// The text a download reads gives the lines' result and records, also with
// CR LF, a DOS end-of-file mark and blank lines at the end.
TEST_P(Check, TheFileTextGivesTheSameResultAndRecordsAsItsLines) {
    for (const char* ending : {"\n", "\r\n"}) {
        std::string text;
        for (const std::string& line : GetParam().lines)
            text += line + ending;
        for (const std::string& tail :
             {std::string(), std::string("\x1A"), std::string("\r\n \r\n")}) {
            SCOPED_TRACE(testing::PrintToString(ending + tail));
            const std::string file = text + tail;
            const auto fromText = HexFile::checkHexFile(file, GetParam().limit);
            const auto fromLines = HexFile::checkHexFile(GetParam().lines, GetParam().limit);
            EXPECT_EQ(fromText.fault, fromLines.fault);
            EXPECT_EQ(fromText.code, fromLines.code);
            const auto downloadText = HexFile::downloadRecords(file);
            const auto downloadLines = HexFile::downloadRecords(GetParam().lines);
            EXPECT_EQ(downloadText.lineCount, downloadLines.lineCount);
            EXPECT_EQ(downloadText.lines, downloadLines.lines);
        }
    }
}

TEST(Check, CrLfAndLfFilesGiveTheSameResult) {
    const std::string good = kAt0000 + "\r\n" + kAt0010 + "\r\n" + kEnd + "\r\n";
    std::string goodLf = good;
    std::erase(goodLf, '\r');
    EXPECT_EQ(CheckHexFile(HexLines::splitLines(good), 8192), std::nullopt);
    EXPECT_EQ(CheckHexFile(HexLines::splitLines(goodLf), 8192), std::nullopt);
    EXPECT_EQ(HexFile::downloadRecords(HexLines::splitLines(good)).lines,
              HexFile::downloadRecords(HexLines::splitLines(goodLf)).lines);

    const std::string cut = kAt0000 + "\r\n" + kAt0010 + "\r\n";
    EXPECT_TRUE(faultIs(CheckHexFile(HexLines::splitLines(cut), 8192), Box::Invalid, "Line 2 "));
}

// ---------------------------------------------------------------------------
// Record types: what the check passes, the code it finds and the writes the
// download makes of each line.

struct TypeCase {
    const char* name;
    Lines lines; // the end record follows
    Box box;
    std::string cause;
    // Accepted: the code bytes from 0000 that differ from FF, as (address, bytes).
    std::vector<std::pair<unsigned, Bytes>> code = {};
    // Accepted: the writes of each handled line.
    std::vector<HexWrites> writes = {};
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordType : public testing::TestWithParam<TypeCase> {};

TEST_P(RecordType, IsReadAsItsTypeSays) {
    const TypeCase& c = GetParam();
    Lines lines = c.lines;
    lines.push_back(kEnd);
    const auto check = HexFile::checkHexFile(lines, 8192);
    ASSERT_TRUE(faultIs(check.fault, c.box, c.cause));
    if (c.box != Box::None) {
        EXPECT_TRUE(check.code.empty());
        return;
    }
    Bytes expected(8192, 0xFF);
    for (const auto& [address, bytes] : c.code)
        std::copy(bytes.begin(), bytes.end(), expected.begin() + address);
    EXPECT_EQ(check.code, expected);
    const auto download = HexFile::downloadRecords(lines);
    ASSERT_EQ(download.lines.size(), c.writes.size());
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
        ASSERT_TRUE(download.lines[i].has_value()) << "line " << i + 1;
        EXPECT_EQ(*download.lines[i], c.writes[i]) << "line " << i + 1;
    }
}

const Bytes kTwo = {0x12, 0x34};

INSTANTIATE_TEST_SUITE_P(
    Types, RecordType,
    testing::Values(
        // srec_cat's default output starts with the extended linear address 0.
        TypeCase{"ExtendedLinearZero",
                 {record(4, 0, {0, 0}), record(0, 0, kTwo)},
                 Box::None,
                 {},
                 {{0, kTwo}},
                 {{}, {{0, kTwo}}}},
        TypeCase{"ExtendedSegmentZero",
                 {record(2, 0, {0, 0}), record(0, 0x10, kTwo)},
                 Box::None,
                 {},
                 {{0x10, kTwo}},
                 {{}, {{0x10, kTwo}}}},
        // A segment of 0100 is address 1000: inside the chip.
        TypeCase{"ExtendedSegmentInsideTheChip",
                 {record(0, 0, kTwo), record(2, 0, {0x01, 0x00}), record(0, 0x0004, kTwo)},
                 Box::None,
                 {},
                 {{0, kTwo}, {0x1004, kTwo}},
                 {{{0, kTwo}}, {}, {{0x1004, kTwo}}}},
        // Start addresses are no code: nothing written at 0000 after the code.
        TypeCase{"StartLinearAddress",
                 {record(0, 0, kTwo), record(5, 0, {0, 0, 0, 0})},
                 Box::None,
                 {},
                 {{0, kTwo}},
                 {{{0, kTwo}}, {}}},
        TypeCase{"StartSegmentAddress",
                 {record(0, 0, kTwo), record(3, 0, {0, 0, 0x12, 0x34})},
                 Box::None,
                 {},
                 {{0, kTwo}},
                 {{{0, kTwo}}, {}}},
        // The base goes back to 0: code at 0 after an empty block at 10000.
        TypeCase{"BaseMovedBackToZero",
                 {record(4, 0, {0, 1}), record(4, 0, {0, 0}), record(0, 0, kTwo)},
                 Box::None,
                 {},
                 {{0, kTwo}},
                 {{}, {}, {{0, kTwo}}}},
        // Code beyond the chip: refused before the erase, the limit and the
        // highest address named.
        TypeCase{"ExtendedLinearOne",
                 {record(4, 0, {0, 1}), record(0, 0, kTwo)},
                 Box::TooBig,
                 "holds 8192 bytes (addresses 0000 to 1FFF); the file uses addresses up to 10001 "
                 "(Line 2 is the first beyond)."},
        TypeCase{"BlockAbove64KBesideCodeAtZero",
                 {record(0, 0, kTwo), record(4, 0, {0, 2}), record(0, 0x0100, kTwo)},
                 Box::TooBig,
                 "up to 20101 (Line 3"},
        TypeCase{"ExtendedSegmentBeyondTheChip",
                 {record(2, 0, {0x02, 0x00}), record(0, 0, kTwo)},
                 Box::TooBig,
                 "up to 2001 (Line 2"},
        TypeCase{"UnknownType",
                 {record(6, 0, kTwo)},
                 Box::Invalid,
                 "Line 1 has the record type 06, which is none of 00 to 05."},
        TypeCase{"ExtendedAddressOfFourBytes",
                 {record(4, 0, {0, 0, 0, 0})},
                 Box::Invalid,
                 "Line 1 is an extended linear address record (type 04) of 4 bytes; it has 2."},
        TypeCase{"StartAddressOfTwoBytes",
                 {record(5, 0, {0, 0})},
                 Box::Invalid,
                 "Line 1 is a start linear address record (type 05) of 2 bytes; it has 4."}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The download pass

std::vector<std::uint8_t> bytes10To1F() {
    std::vector<std::uint8_t> data;
    for (int b = 0x10; b <= 0x1F; ++b)
        data.push_back(static_cast<std::uint8_t>(b));
    return data;
}

TEST(DownloadPass, GivesAddressAndDataOfEachRecordInFileOrder) {
    const auto download = HexFile::downloadRecords({kAt0010, ":020100001234B7", kAt0000, kEnd});
    EXPECT_EQ(download.lineCount, 4);
    ASSERT_EQ(download.lines.size(), 3u);
    EXPECT_EQ(download.lines[0], (HexWrites{{0x0010, bytes10To1F()}}));
    EXPECT_EQ(download.lines[1], (HexWrites{{0x0100, {0x12, 0x34}}}));
    EXPECT_EQ(download.lines[2], (HexWrites{{0x0000, bytes10To1F()}}));
}

TEST(DownloadPass, EndRecordInTheMiddleIsAStepWithoutWrites) {
    const auto download = HexFile::downloadRecords({kAt0000, kEnd, ":01020000AB52", kEnd});
    EXPECT_EQ(download.lineCount, 4);
    ASSERT_EQ(download.lines.size(), 3u);
    EXPECT_EQ(download.lines[0], (HexWrites{{0x0000, bytes10To1F()}}));
    EXPECT_EQ(download.lines[1], HexWrites());
    EXPECT_EQ(download.lines[2], (HexWrites{{0x0200, {0xAB}}}));
}

TEST(DownloadPass, LowerCaseRecordsGiveTheBytesOfTheirUpperCaseTwins) {
    const Lines upper = {kAt0010, ":020100001234B7", kEnd, kAt0000, kEnd};
    Lines lowered;
    for (const std::string& line : upper)
        lowered.push_back(lower(line));
    const auto download = HexFile::downloadRecords(lowered);
    EXPECT_EQ(download.lines, HexFile::downloadRecords(upper).lines);
    ASSERT_EQ(download.lines.size(), 4u);
    EXPECT_EQ(download.lines[2], HexWrites()); // the end record in the middle
}

// A record longer than one write packet takes goes as consecutive packets of
// at most 251 bytes at their own addresses; one of 251 is one packet, as
// before.
TEST(DownloadPass, ARecordLongerThanAPacketIsSplitAtItsAddresses) {
    const Bytes data = counting(255);
    const auto download =
        HexFile::downloadRecords({record(0, 0x0100, data), record(0, 0x0300, counting(251)), kEnd});
    ASSERT_EQ(download.lines.size(), 2u);
    EXPECT_EQ(download.lines[0], (HexWrites{{0x0100, Bytes(data.begin(), data.begin() + 251)},
                                            {0x01FB, Bytes(data.begin() + 251, data.end())}}));
    EXPECT_EQ(download.lines[1], (HexWrites{{0x0300, counting(251)}}));
}

// Lines the check refuses cannot be sent: the download pass marks them rather
// than guessing at their bytes.
TEST(DownloadPass, ALineThatIsNoRecordIsMarkedUnsendable) {
    const auto download =
        HexFile::downloadRecords({":010000001GFE", record(6, 0, kTwo), record(4, 0, {0, 1}),
                                  record(0, 0xFFFF, kTwo), kAt0000, kEnd});
    ASSERT_EQ(download.lines.size(), 5u);
    EXPECT_EQ(download.lines[0], std::nullopt);
    EXPECT_EQ(download.lines[1], std::nullopt);
    EXPECT_EQ(download.lines[2], HexWrites());
    // Beyond 16-bit addresses, as every data record after a base of 10000.
    EXPECT_EQ(download.lines[3], std::nullopt);
    EXPECT_EQ(download.lines[4], std::nullopt);
}

struct CountCase {
    const char* name;
    Lines lines;
    int lineCount;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class DownloadLineCount : public testing::TestWithParam<CountCase> {};

// The progress bar runs to lineCount - 1 and steps once per handled line, so
// it ends full exactly when the two agree.
TEST_P(DownloadLineCount, ProgressMaximumIsTheNumberOfHandledLines) {
    const auto download = HexFile::downloadRecords(GetParam().lines);
    EXPECT_EQ(download.lineCount, GetParam().lineCount);
    EXPECT_EQ(download.lines.size(), static_cast<std::size_t>(std::max(0, download.lineCount - 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DownloadLineCount,
    testing::Values(CountCase{"TwoRecords", {kAt0000, kAt0010, kEnd}, 3},
                    CountCase{"BlankLinesAfterTheEndNotCounted", {kAt0000, kEnd, "", " "}, 2},
                    CountCase{"OneLineSendsNothing", {kEnd}, 1}, CountCase{"Empty", {}, 0}),
    [](const auto& info) { return info.param.name; });

} // namespace
