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
using Lines = std::vector<std::string>;

namespace {

const std::string kEnd = ":00000001FF";
// Sixteen bytes 10..1F at 0x0000, 0x0010, 0x1FF0 (ends at 8192) and 0x1FF1.
const std::string kAt0000 = ":10000000101112131415161718191A1B1C1D1E1F78";
const std::string kAt0010 = ":10001000101112131415161718191A1B1C1D1E1F68";
const std::string kAt1FF0 = ":101FF000101112131415161718191A1B1C1D1E1F69";
const std::string kAt1FF1 = ":101FF100101112131415161718191A1B1C1D1E1F68";

const HexFault kInvalid{"Invalid Hex File", "Warning"};
const HexFault kTooBig{"Hex File too big", "Warning Hex File"};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A record of n zero bytes at 0x0000: count + checksum must sum to 0x100.
std::string zeroRecord(int n) {
    static const char* digits = "0123456789ABCDEF";
    const int checksum = (256 - n) % 256;
    return std::string(":") + digits[n >> 4] + digits[n & 15] + "000000" +
           std::string(2 * static_cast<std::size_t>(n), '0') + digits[checksum >> 4] +
           digits[checksum & 15];
}

// ---------------------------------------------------------------------------
// Splitting a file's text into lines

struct SplitCase {
    const char* name;
    std::string content;
    Lines lines;
};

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

struct CheckCase {
    const char* name;
    Lines lines;
    std::optional<HexFault> fault;
    std::int16_t limit = 8192;
};

class Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Check, GivesTheFirstFaultOrNone) {
    EXPECT_EQ(CheckHexFile(GetParam().lines, GetParam().limit), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Check,
    testing::Values(
        CheckCase{"SixteenBytesAtZero", {kAt0000, kEnd}, std::nullopt},
        CheckCase{
            "ChecksumOneOff", {":10000000101112131415161718191A1B1C1D1E1F79", kEnd}, kInvalid},
        CheckCase{
            "DataByteChanged", {":10000000101112131415161718191A1B1C1D1E2F78", kEnd}, kInvalid},
        CheckCase{"TypeInTheSum", {":10000001101112131415161718191A1B1C1D1E1F78", kEnd}, kInvalid},
        CheckCase{"NoColon", {kAt0000.substr(1), kEnd}, kInvalid},
        CheckCase{"OtherFirstCharacter", {";" + kAt0000.substr(1), kEnd}, kInvalid},
        CheckCase{"EmptyLineInTheMiddle", {kAt0000, "", kAt0010, kEnd}, kInvalid},
        CheckCase{"LowerCaseDigits", {lower(kAt0000), kEnd}, std::nullopt},
        // The type field only enters the sum: an extended address record is
        // taken as two data bytes at 0x0000.
        CheckCase{"OtherTypeIsData", {":020000040000FA", kEnd}, std::nullopt},
        CheckCase{"ZeroLengthRecord", {":0000000000", kEnd}, std::nullopt},
        // Non-hex characters end a number early: "1G" is 1, "G1" is 0.
        CheckCase{"LenientPairEndsEarly", {":010000001GFE", kEnd}, std::nullopt},
        CheckCase{"LenientPairStartsBad", {":01000000G1FF", kEnd}, std::nullopt},
        CheckCase{"LaterLinesChecked", {kAt0000, kAt0010, ":0100000000FE", kEnd}, kInvalid}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    SizeLimit, Check,
    testing::Values(CheckCase{"EndsAt8192", {kAt1FF0, kEnd}, std::nullopt},
                    CheckCase{"EndsAt8193", {kAt0000, kAt1FF1, kEnd}, kTooBig},
                    CheckCase{"LimitFromArgumentFits",
                              {":1000F000101112131415161718191A1B1C1D1E1F88", kEnd},
                              std::nullopt,
                              0x100},
                    CheckCase{"LimitFromArgumentExceeded",
                              {":1000F100101112131415161718191A1B1C1D1E1F87", kEnd},
                              kTooBig,
                              0x100}),
    [](const auto& info) { return info.param.name; });

// One fault ends the check; per line the order is ':' , size, length, checksum
// (a short line's missing fields read 0 in the size test).
INSTANTIATE_TEST_SUITE_P(
    FirstFault, Check,
    testing::Values(CheckCase{"TooBigBeforeLaterBadLines", {kAt1FF1, "", "junk", kEnd}, kTooBig},
                    CheckCase{"BadLineBeforeTooBig", {"", kAt1FF1, kEnd}, kInvalid},
                    CheckCase{"TooBigBeforeChecksum",
                              {":101FF100101112131415161718191A1B1C1D1E1F00", kEnd},
                              kTooBig},
                    CheckCase{"TooBigBeforeShort", {":FFFFFF00", kEnd}, kTooBig},
                    CheckCase{"TooBigBeforeLength", {":10FFFF0000", kEnd}, kTooBig},
                    CheckCase{"ShortLineFieldsPastItsEndReadZero", {":20FF", kEnd}, kTooBig},
                    CheckCase{"FaultBeforeMissingEnd", {kAt1FF1, kAt0000}, kTooBig}),
    [](const auto& info) { return info.param.name; });

// The end record is skipped wherever it stands; the last line is never looked at
// as a record.
INSTANTIATE_TEST_SUITE_P(
    EndRecord, Check,
    testing::Values(
        CheckCase{"OnlyTheEndRecord", {kEnd}, std::nullopt},
        CheckCase{"EndInTheMiddleSkipped", {kAt0000, kEnd, kAt0010, kEnd}, std::nullopt},
        CheckCase{"LinesAfterAMiddleEndChecked", {kAt0000, kEnd, ":0100000000FE", kEnd}, kInvalid},
        CheckCase{"BlankLinesAfterTheEndIgnored", {kAt0000, kEnd, "", "  ", "\t"}, std::nullopt},
        CheckCase{"BlankLineBeforeTheEnd", {kAt0000, "", kEnd}, kInvalid}),
    [](const auto& info) { return info.param.name; });

// Lines the loader as first written passed although the download would then
// have sent other bytes than those checked, or dropped a record unreported.
INSTANTIATE_TEST_SUITE_P(
    Mended, Check,
    testing::Values(
        // Sums to 0 with the missing checksum read as 0; the download would
        // take -1 data bytes from it.
        CheckCase{"ShorterThanARecord", {":00000000", kEnd}, kInvalid},
        // Checked as 12 34 B8; the download would send 12 34 B8 00.
        CheckCase{"LongerThanItsCount", {":020000001234B800", kEnd}, kInvalid},
        // Checked as 12 EC with the checksum past the end; the download would send 12.
        CheckCase{"ShorterThanItsCount", {":0200000012EC", kEnd}, kInvalid},
        CheckCase{"OddLength", {":0100000000FF0", kEnd}, kInvalid},
        CheckCase{"Record251BytesFitsAPacket", {zeroRecord(251), kEnd}, std::nullopt},
        CheckCase{"Record252BytesDoesNot", {zeroRecord(252), kEnd}, kInvalid},
        // Without an end record the last data record is the never-read last line.
        CheckCase{"NoEndRecord", {kAt0000, kAt0010}, kInvalid},
        CheckCase{"OnlyADataRecord", {kAt0000}, kInvalid},
        CheckCase{"OnlyBlankLines", {"", ""}, kInvalid}, CheckCase{"EmptyFile", {}, kInvalid}),
    [](const auto& info) { return info.param.name; });

// Files as other tools write them: lower-case digits, blanks or the DOS
// end-of-file mark after the end record. Each is also checked as text, the
// way the download reads a file.
INSTANTIATE_TEST_SUITE_P(
    OtherTools, Check,
    testing::Values(
        CheckCase{"EndRecordInLowerCase", {kAt0000, lower(kEnd)}, std::nullopt},
        CheckCase{"AllInLowerCase", {lower(kAt0000), lower(kAt1FF0), lower(kEnd)}, std::nullopt},
        CheckCase{"BlanksAfterTheEndRecord", {kAt0000, kEnd + " \t "}, std::nullopt},
        CheckCase{"EofMarkAfterTheEndRecord", {kAt0000, kEnd + "\x1A"}, std::nullopt},
        CheckCase{"EofMarkOnALineOfItsOwn", {kAt0000, kEnd, "\x1A"}, std::nullopt},
        CheckCase{
            "LowerCaseEndInTheMiddleSkipped", {kAt0000, lower(kEnd), kAt0010, kEnd}, std::nullopt},
        // Still refused: something else after the end record, an end record
        // with more digits, an end-of-file mark before the end, a lower-case
        // record past the code space.
        CheckCase{"TextAfterTheEndRecord", {kAt0000, kEnd + " x"}, kInvalid},
        CheckCase{"EndRecordWithMoreDigits", {kAt0000, kEnd + "0"}, kInvalid},
        CheckCase{"EofMarkBeforeTheEnd", {kAt0000, "\x1A", kEnd}, kInvalid},
        CheckCase{"EofMarkInsideARecord", {kAt0000 + "\x1A", kEnd}, kInvalid},
        CheckCase{"LowerCaseTooBig", {lower(kAt1FF1), kEnd}, kTooBig}),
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
            EXPECT_EQ(CheckHexFile(file, GetParam().limit), GetParam().fault);
            const auto fromText = HexFile::downloadRecords(file);
            const auto fromLines = HexFile::downloadRecords(GetParam().lines);
            EXPECT_EQ(fromText.lineCount, fromLines.lineCount);
            EXPECT_EQ(fromText.lines, fromLines.lines);
            EXPECT_EQ(HexFile::downloadLineCount(file), fromLines.lineCount);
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
    EXPECT_EQ(CheckHexFile(HexLines::splitLines(cut), 8192), kInvalid);
}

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
    EXPECT_EQ(download.lines[0], (HexRecord{0x0010, bytes10To1F()}));
    EXPECT_EQ(download.lines[1], (HexRecord{0x0100, {0x12, 0x34}}));
    EXPECT_EQ(download.lines[2], (HexRecord{0x0000, bytes10To1F()}));
}

TEST(DownloadPass, EndRecordInTheMiddleIsAStepWithoutRecord) {
    const auto download = HexFile::downloadRecords({kAt0000, kEnd, ":01020000AB52", kEnd});
    EXPECT_EQ(download.lineCount, 4);
    ASSERT_EQ(download.lines.size(), 3u);
    EXPECT_EQ(download.lines[0], (HexRecord{0x0000, bytes10To1F()}));
    EXPECT_EQ(download.lines[1], std::nullopt);
    EXPECT_EQ(download.lines[2], (HexRecord{0x0200, {0xAB}}));
}

TEST(DownloadPass, LowerCaseRecordsGiveTheBytesOfTheirUpperCaseTwins) {
    const Lines upper = {kAt0010, ":020100001234B7", kEnd, kAt0000, kEnd};
    Lines lowered;
    for (const std::string& line : upper)
        lowered.push_back(lower(line));
    const auto download = HexFile::downloadRecords(lowered);
    EXPECT_EQ(download.lines, HexFile::downloadRecords(upper).lines);
    ASSERT_EQ(download.lines.size(), 4u);
    EXPECT_EQ(download.lines[2], std::nullopt); // the end record in the middle
}

struct CountCase {
    const char* name;
    Lines lines;
    int lineCount;
};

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

struct RecordCase {
    const char* name;
    std::string line;
    HexRecord record;
};

class DownloadRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(DownloadRecord, ReadsTheLineAsTheCheckDoes) {
    const auto download = HexFile::downloadRecords({GetParam().line, kEnd});
    ASSERT_EQ(download.lines.size(), 1u);
    EXPECT_EQ(download.lines[0], GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DownloadRecord,
    testing::Values(RecordCase{"AddressHighByteFirst", ":01020000AB52", {0x0200, {0xAB}}},
                    RecordCase{"LowerCase", ":0100ab00cd87", {0x00AB, {0xCD}}},
                    // The same byte the check summed: "1G" is 1.
                    RecordCase{"LenientByte", ":010000001GFE", {0x0000, {0x01}}},
                    RecordCase{"OtherTypeSentAsData", ":020000040000FA", {0x0000, {0x00, 0x00}}},
                    // Data length from the line length, not the count (the check refuses
                    // such a line).
                    RecordCase{
                        "DataFromLineLength", ":020000001234B800", {0x0000, {0x12, 0x34, 0xB8}}},
                    RecordCase{"TooShortGivesNoData", ":00000000", {0x0000, {}}}),
    [](const auto& info) { return info.param.name; });

} // namespace
