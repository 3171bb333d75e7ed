#include "analysis/core/ChannelScale.h"
#include "analysis/core/RunFile.h"

#include "analysis/run_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace run_fixtures;

namespace {

// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// A fresh folder for the files of one test, removed at its end.
class RunFileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            fs::temp_directory_path() /
            ("moth_run_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
};

RunRecord sarNoise() {
    std::vector<std::int32_t> codes;
    for (int i = 0; i < 300; ++i)
        codes.push_back(2040 + (i * 7) % 17);
    return sarRun(codes);
}

// Sigma-delta runs of the shapes a run file must carry.
RunRecord d1BothConverters() {
    return sdRun(
        "RKT70D1", 200, [](int i) { return 0x7FFF00 + (i * 37) % 600; },
        [](int i) { return 0x7F00 + (i * 11) % 256; });
}

RunRecord f1BothConverters() {
    return sdRun(
        "RKT70F1", 200, [](int i) { return 0x800000 + (i * 97) % 300 - 150; },
        [](int i) { return 0x7FFFF0 + i % 40; });
}

} // namespace

// What the file says of itself, line by line, for a small SAR run: the keys every reader of the
// CSV relies on, the header row and a row of codes and volts (2048 of 4096 at 2.5 V is 1.25 V).
TEST(RunFileText, SarRunFileLayout) {
    RunRecord r = sarRun({2048, 0, 4095});
    const std::vector<std::string> lines = linesOf(runFileText(r));
    const std::vector<std::string> expected = {
        "# program: MOTH",
        "# version: 6.04",
        "# format: 1",
        "# date_time: 2026-12-18T19:14:39Z",
        "# model: RKT70C2",
        "# family: SAR",
        "# line_speed_baud: 57600",
        "# channel: ADC0",
        "# reference: Internal",
        "# reference_index: 0",
        "# conversion_clock: \"Mclk /4 \"",
        "# acquisition_time: 1 ADCclk",
        "# vref_v: 2.5",
        "# master_clock_mhz: 11.0592",
        "# sampling_rate_khz: 147.455999705088",
        "# conversion_time_us: 6.782",
        "# samples_asked: 3",
        "# sample_passes: 3",
        "# samples_received: 3",
        "index,primary_code,primary_volts",
        "0,2048,1.25",
        "1,0,0",
        // 4095 * 2.5 / 4096, as the shortest text that reads back to the same double.
        "2,4095,2.4993896484375",
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// The columns of each kind of sigma-delta run, and the volts of bipolar codes: mid-scale is 0 V.
TEST(RunFileText, SigmaDeltaColumnsFollowTheConvertersAndTheModel) {
    struct Case {
        std::string name;
        RunRecord record;
        std::string header;
        std::string firstRow;
    };
    RunRecord primaryOff = d1BothConverters();
    primaryOff.model = "RKT70E1";
    primaryOff.sd.primary.on = false;
    for (RunSample& s : primaryOff.samples)
        s.primary = s.primary24 = 0;
    const Case cases[] = {
        // 0x7FFF00 >> 8 = 0x7FFF, one code below mid-scale: -2.56 / 65536 V. The auxiliary
        // 0x7F00 lies 256 codes below its mid-scale: -256 * 2.5 / 65536 V.
        {"RKT70D1 keeps the three-byte value of its 16-bit codes", d1BothConverters(),
         "index,primary_code,primary_volts,primary_code_24bit,aux_code,aux_volts",
         "0,32767,-3.90625e-05,8388352,32512,-0.009765625"},
        // 150 codes of 2.56 / 2^24 V below mid-scale; 16 codes of 2.5 / 2^24 V.
        {"RKT70F1 has 24-bit codes on both converters", f1BothConverters(),
         "index,primary_code,primary_volts,aux_code,aux_volts",
         "0,8388458,-2.288818359375e-05,8388592,-2.384185791015625e-06"},
        {"a converter that was off has no columns", primaryOff, "index,aux_code,aux_volts",
         "0,32512,-0.009765625"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runFileFault(c.record), std::nullopt);
        const std::vector<std::string> lines = linesOf(runFileText(c.record));
        std::size_t header = 0;
        while (header < lines.size() && lines[header].starts_with("#"))
            ++header;
        ASSERT_LT(header + 1, lines.size());
        EXPECT_EQ(lines[header], c.header);
        EXPECT_EQ(lines[header + 1], c.firstRow);
    }
}

// Whatever the program's locale, numbers are written with '.'; iostreams would follow a locale
// with a decimal comma.
TEST(RunFileText, NumbersUseAPointWhateverTheLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
    const std::string text = runFileText(sarRun({2048, 1000, 4095}));
    std::locale::global(before);
    EXPECT_NE(text.find("\n0,2048,1.25\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1,1000,0.6103515625\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# samples_asked: 3\n"), std::string::npos);
}

// A file read back is the record that was written, for every shape of run, and writing it again
// gives the same text.
TEST(RunFileRoundTrip, EveryKindOfRunReadsBackExactly) {
    RunRecord skipped = sarNoise();
    // A block of 100 dropped whole and a record rejected: the positions stay, the samples go.
    skipped.samples.erase(skipped.samples.begin() + 100, skipped.samples.begin() + 200);
    skipped.samples.erase(skipped.samples.begin() + 4);
    skipped.samplesAsked = 250;

    RunRecord odd = sarNoise();
    odd.sar.reference = "External";
    odd.sar.referenceIndex = 1;
    // Texts a user can type, with blanks at the ends, quotes, a backslash, a tab, non-ASCII.
    odd.sar.vref = " 2,5 \"V\"\\\t\xC2\xB5";
    odd.sar.channel = "\"ADC1";
    odd.sar.samplingRate = "";
    odd.samplesAsked = 0; // what a negative count asks for

    // A window with a decimal comma: its texts as it showed them, read with its separator.
    RunRecord comma = sarNoise();
    comma.decimalPoint = ',';
    comma.sar.reference = "External";
    comma.sar.referenceIndex = 1;
    comma.sar.vref = "2,048";
    comma.sar.conversionClock = "16.77/4 ";
    comma.sar.samplingRate = "147,9";

    RunRecord timedOut = sdRun("RKT70D2", 0, [](int) { return 0; });
    timedOut.samplePasses = 2000; // every packet timed out
    timedOut.samplesAsked = 2000;

    RunRecord gaps = f1BothConverters();
    for (int i = 150; i >= 0; i -= 30)
        gaps.samples.erase(gaps.samples.begin() + i);
    gaps.sd.chopDisabled = true;
    gaps.sd.notchEnabled = true;
    gaps.sd.bufferIndex = 1;
    gaps.sd.dacOn = true;
    gaps.sd.dacData = "FFF";
    gaps.sd.dacPinIndex = 1;
    gaps.sd.dacRangeIndex = 1;
    gaps.sd.iexc1On = true;
    gaps.sd.iexc2On = true;
    gaps.sd.iexc2PinIndex = 1;
    gaps.sd.primary.modeIndex = 1;
    gaps.sd.aux.referenceIndex = 1;
    gaps.sd.primary.rangeIndex = -1; // a range list without a selection

    RunRecord e2 = d1BothConverters();
    e2.model = "RKT70E2";
    e2.sd.aux.on = false;
    for (RunSample& s : e2.samples)
        s.aux = 0;

    RunRecord later = sarNoise();
    later.extraKeys = {{"operator", "A. N. Engineer"}, {"board temperature (C)", " 25.5 "}};

    RunRecord interrupted = f1BothConverters();
    interrupted.interruptedBy = "SIGTERM";

    const std::pair<const char*, RunRecord> cases[] = {
        {"SAR", sarNoise()},
        {"SAR with skipped samples", skipped},
        {"SAR with texts that need quotes", odd},
        {"SAR of a window with a decimal comma", comma},
        {"sigma-delta without a sample", timedOut},
        {"RKT70D1, both converters", d1BothConverters()},
        {"RKT70E2, 16-bit primary only", e2},
        {"RKT70F1 with gaps and every option set", gaps},
        {"keys of a later version", later},
        {"a run a signal ended", interrupted},
    };
    for (const auto& [name, record] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(runFileFault(record), std::nullopt);
        const std::string text = runFileText(record);
        const RunFileRead read = readRunFileText(text);
        ASSERT_TRUE(read.ok()) << read.error.text();
        EXPECT_EQ(*read.record, record);
        EXPECT_EQ(runFileText(*read.record), text);
    }
}

// The key that says a signal ended the run is there only for such a run, before the counts;
// present, it says which signal.
TEST(RunFileText, OnlyAnInterruptedRunNamesItsSignal) {
    RunRecord run = sarRun({2048, 2049});
    EXPECT_EQ(runFileText(run).find("interrupted_by"), std::string::npos);
    run.interruptedBy = "SIGINT";
    const std::string text = runFileText(run);
    EXPECT_NE(text.find("# interrupted_by: SIGINT\n# samples_asked: "), std::string::npos) << text;
    std::string empty = text;
    empty.replace(empty.find("SIGINT"), 6, " ");
    const RunFileRead read = readRunFileText(empty);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error.message, "the value of interrupted_by is empty");
}

// What a later version or a spreadsheet may make of a file still reads: keys and columns it does
// not know, remarks, blank lines, CR LF, a byte-order mark, quoted numbers, blanks around fields.
TEST(RunFileRoundTrip, LaterVersionsAndSpreadsheetsAreRead) {
    const RunRecord original = sarRun({2048, 2049, 2047});
    std::vector<std::string> lines = linesOf(runFileText(original));
    // Keys a later version added, before and after the samples.
    lines.insert(lines.begin() + 6, "# firmware_build: 7.1 (beta)");
    lines.insert(lines.begin() + 7, "# a remark without a key");
    lines.insert(lines.begin() + 8, "");
    // A column a later version added.
    const auto header = std::find(lines.begin(), lines.end(), "index,primary_code,primary_volts");
    ASSERT_NE(header, lines.end());
    *header = "index,primary_code,temperature_c,primary_volts";
    lines[static_cast<std::size_t>(header - lines.begin()) + 1] = " 0 , \"2048\" ,21.5, 1.25";
    lines[static_cast<std::size_t>(header - lines.begin()) + 2] = "1,2049,21.5,1.25061035156250";
    lines[static_cast<std::size_t>(header - lines.begin()) + 3] = "2,2047,21.5,1.24938964843750";
    lines.push_back("# checksum: none");
    std::string text = "\xEF\xBB\xBF";
    for (const std::string& l : lines)
        text += l + "\r\n";

    const RunFileRead read = readRunFileText(text);
    ASSERT_TRUE(read.ok()) << read.error.text();
    RunRecord expected = original;
    expected.extraKeys = {{"firmware_build", "7.1 (beta)"}, {"checksum", "none"}};
    EXPECT_EQ(*read.record, expected);
}

// A file holds its date as the run stamped it: local time with its offset, as every run is
// stamped now, or local time without one, as earlier versions wrote it. Both open, and a save
// writes the date back as it came.
TEST(RunFileRoundTrip, DatesWithAndWithoutOffsetOpen) {
    for (const char* date : {"2027-01-03T22:15:00+01:00", "2027-01-03T22:15:00-05:30",
                             "2027-01-03T22:15:00Z", "2027-01-03T22:15:00"}) {
        SCOPED_TRACE(date);
        const RunRecord original = sarRun({2048, 2049, 2047});
        std::string text = runFileText(original);
        const std::string stamped = "# date_time: " + original.dateTime + "\n";
        const std::size_t at = text.find(stamped);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, stamped.size(), "# date_time: " + std::string(date) + "\n");

        const RunFileRead read = readRunFileText(text);
        ASSERT_TRUE(read.ok()) << read.error.text();
        EXPECT_EQ(read.record->dateTime, date);
        EXPECT_EQ(runFileText(*read.record), text);
    }
}

// A damaged or foreign file gives a message naming its line, and no record at all.
TEST(RunFileDamage, EachFaultNamesItsLine) {
    const std::string sar = runFileText(sarRun({2048, 2049, 2050, 2051}));
    const std::string d1 = runFileText(d1BothConverters());
    // Line numbers of the SAR file: keys 1 .. 19, header 20, samples 21 .. 24.
    auto edit = [](const std::string& text, int line, const std::string& replacement) {
        std::vector<std::string> l = linesOf(text);
        l[static_cast<std::size_t>(line - 1)] = replacement;
        return joined(l);
    };
    auto drop = [](const std::string& text, int line) {
        std::vector<std::string> l = linesOf(text);
        l.erase(l.begin() + (line - 1));
        return joined(l);
    };
    std::string binary = "\x89PNG\r\n\x1A\n";
    binary += std::string("\0\0\0\rIHDR", 8);
    std::string nulInside = sar;
    nulInside[sar.find("2049")] = '\0';

    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"empty", "", "line 1: the file is empty where a run file begins with \"# program: MOTH\""},
        {"another program's CSV", "time,value\n0,1.5\n1,1.6\n",
         "line 1: this is not a MOTH run file: it does not begin with \"# program: MOTH\""},
        {"a commented CSV of another program", "# exported by scope\ntime,value\n",
         "line 1: this is not a MOTH run file: it begins with \"# exported by scope\" where a run "
         "file has \"# program: MOTH\""},
        {"a run file of another program", "# program: Logger\n# format: 1\n",
         "line 1: this is a run file of Logger, not of MOTH"},
        {"binary", binary,
         "line 1: this is not a MOTH run file: it does not begin with "
         "\"# program: MOTH\""},
        {"a NUL byte among the samples", nulInside,
         "line 22: a byte 00 hex, which no run file holds"},
        {"cut short between rows", sar.substr(0, sar.find("2,2050")),
         "line 22: the file ends after 2 samples, but it says 4 were received: it is cut short"},
        {"cut short inside a row", sar.substr(0, sar.find("2,2050") + 4),
         "line 23: 2 fields where the header row has 3"},
        {"cut short in the keys", sar.substr(0, sar.find("# sample_passes")),
         "line 17: the file ends before the header row of the samples"},
        {"a code that is no number", edit(sar, 22, "1,12x,1.25"),
         "line 22: the code \"12x\" is not a whole number"},
        {"a SAR code beyond 12 bits", edit(sar, 22, "1,4096,2.5"),
         "line 22: the code 4096 is outside 0 .. 4095 (codes of RKT70C2)"},
        {"a negative code", edit(sar, 22, "1,-1,-0.0006103515625"),
         "line 22: the code -1 is outside 0 .. 4095 (codes of RKT70C2)"},
        {"infinite volts", edit(sar, 22, "1,2049,1e999"),
         "line 22: the volts \"1e999\" is not a number (with '.' as decimal point)"},
        {"a Vref beyond a double", edit(sar, 13, "# vref_v: 1e999"),
         "line 13: the value of vref_v, \"1e999\", reads as no finite number of volts"},
        {"a sigma-delta Vref beyond a double", edit(d1, 19, "# vref: -1E400V"),
         "line 19: the value of vref, \"-1E400V\", reads as no finite number of volts"},
        {"a negative count asked", edit(sar, 17, "# samples_asked: -5"),
         "line 17: the value of samples_asked, -5, is outside 0 .. 10000"},
        {"more asked than a run takes", edit(d1, 34, "# samples_asked: 2001"),
         "line 34: the value of samples_asked, 2001, is outside 0 .. 2000"},
        {"a negative count received", edit(sar, 19, "# samples_received: -1"),
         "line 19: the value of samples_received, -1, is outside 0 .. 10000"},
        {"a range position past the list", edit(d1, 12, "# primary_range_index: 8"),
         "line 12: the value of primary_range_index, 8, is outside -1 .. 7"},
        {"a clock divider past CD 3", edit(d1, 25, "# clock_divider: 4"),
         "line 25: the value of clock_divider, 4, is outside 0 .. 3"},
        {"a separator that is neither",
         edit(sar, 7, "# line_speed_baud: 57600\n# decimal_separator: ;"),
         "line 8: the value of decimal_separator, \";\", is neither . nor ,"},
        {"a primary code beyond the model's 16 bits",
         edit(d1, 38, "0,65536,-3.90625e-05,8388352,32512,-0.009765625"),
         "line 38: the primary code 65536 is outside 0 .. 65535 (codes of RKT70D1)"},
        {"volts that are not those of the code", edit(sar, 22, "1,2049,1.25"),
         "line 22: the volts 1.25 are not those of its code 2049 (1.2506103515625)"},
        {"volts with a decimal comma", edit(sar, 22, "1,2049,\"1,25\""),
         "line 22: 4 fields where the header row has 3"},
        {"an index out of order", edit(sar, 23, "0,2050,1.2512207031250"),
         "line 23: the index 0 does not follow the index 1 before it"},
        {"an index past the run", edit(sar, 24, "4,2051,1.25183105468750"),
         "line 24: the index 4 is not below the 4 sample positions of the run"},
        {"a row too many", sar + "4,2051,1.25183105468750\n",
         "line 25: a sample row beyond the 4 samples the file says were received"},
        {"a key missing", drop(sar, 18),
         "line 19: the header row comes before the key sample_passes"},
        {"a key twice", edit(sar, 8, "# model: RKT70C2"),
         "line 8: the key model comes a second time (first on line 5)"},
        {"a key after the header row", sar + "# model: RKT70C2\n",
         "line 25: the key model comes a second time (first on line 5)"},
        {"a known key first seen after the header row", drop(sar, 17) + "# samples_asked: 4\n",
         "line 19: the header row comes before the key samples_asked"},
        {"a newer format", edit(sar, 3, "# format: 2"),
         "line 3: the file is of run file format 2, newer than this program reads (1)"},
        {"an unknown model", edit(sar, 5, "# model: RKT99Z9"),
         "line 5: the model \"RKT99Z9\" is not one this program knows"},
        {"a family that is not the model's", edit(sar, 6, "# family: sigma-delta"),
         "line 6: the family sigma-delta is not that of RKT70C2 (SAR)"},
        {"a key of the other family", edit(sar, 8, "# primary_on: 1"),
         "line 8: the key primary_on belongs to sigma-delta runs, not to a run of RKT70C2"},
        {"a line speed that is no number", edit(sar, 7, "# line_speed_baud: fast"),
         "line 7: the value of line_speed_baud, \"fast\", is not a whole number"},
        {"more passes than a run takes", edit(sar, 18, "# sample_passes: 20000"),
         "line 18: the value of sample_passes, 20000, is outside 0 .. 10000"},
        {"a broken date", edit(sar, 4, "# date_time: yesterday"),
         "line 4: the date and time \"yesterday\" is not of the form 2026-12-18T19:14:39Z"},
        {"a quote not closed", edit(sar, 8, "# channel: \"ADC0"),
         "line 8: the value of channel opens a quote that is not closed, or holds a broken \\ "
         "escape"},
        {"a flag that is neither 0 nor 1", edit(d1, 8, "# primary_on: yes"),
         "line 8: the value of primary_on, \"yes\", is neither 0 nor 1"},
        {"a coding that is neither", edit(d1, 10, "# primary_coding: offset binary"),
         "line 10: the value of primary_coding, \"offset binary\", is neither bipolar nor "
         "unipolar"},
        {"a column missing", edit(d1, 37, "index,primary_code,primary_volts,aux_code,aux_volts"),
         "line 37: the header row lacks the column primary_code_24bit"},
        {"a column of a converter that was off", edit(d1, 14, "# aux_on: 0"),
         "line 37: the header row has the column aux_code for a converter that was off"},
        {"a 24-bit value that is not the 16-bit code's",
         edit(d1, 38, "0,32767,-3.90625e-05,8388608,32512,-0.009765625"),
         "line 38: the three-byte primary value 8388608 does not begin with the primary code "
         "32767"},
        {"an auxiliary code beyond 16 bits", edit(d1, 38, "0,32767,-3.90625e-05,8388352,65536,0"),
         "line 38: the auxiliary code 65536 is outside 0 .. 65535 (codes of RKT70D1)"},
        {"too large", std::string(kMaxRunFileBytes + 1, '#'),
         "the file holds 16777217 bytes; a run file is at most 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunFileRead read = readRunFileText(c.text);
        EXPECT_FALSE(read.record.has_value());
        EXPECT_EQ(read.error.text(), c.message);
    }
}

// Saving writes the file whole or not at all, and opening refuses what is no run file before
// reading it.
TEST_F(RunFileFolder, SavesAndOpensFiles) {
    const RunRecord run = f1BothConverters();
    const fs::path path = dir / "run.csv";
    ASSERT_EQ(writeRunFile(path, run), std::nullopt);
    // Nothing beside it: the temporary file became the run file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_EQ(slurp(path), runFileText(run));
    const RunFileRead read = openRunFile(path);
    ASSERT_TRUE(read.ok()) << read.error.text();
    EXPECT_EQ(*read.record, run);

    // Saving over an earlier run replaces it.
    const RunRecord second = sarNoise();
    ASSERT_EQ(writeRunFile(path, second), std::nullopt);
    EXPECT_EQ(slurp(path), runFileText(second));

    // A record that would not read back is not written, and the earlier file stays.
    RunRecord broken = second;
    broken.samples[3].index = 2;
    EXPECT_EQ(writeRunFile(path, broken),
              RunError{"the run cannot be saved: sample 2: its index does not follow index 2"});
    EXPECT_EQ(slurp(path), runFileText(second));

    const std::optional<RunError> noFolder = writeRunFile(dir / "no such folder" / "run.csv", run);
    ASSERT_TRUE(noFolder);
    EXPECT_NE(noFolder->message.find("cannot write"), std::string::npos) << *noFolder;

    // A file far too large is refused from its size alone.
    const fs::path huge = dir / "huge.csv";
    { std::ofstream(huge) << "# program: MOTH\n"; }
    fs::resize_file(huge, 64u * 1024u * 1024u);
    EXPECT_EQ(openRunFile(huge).error.text(),
              "the file holds 67108864 bytes; a run file is at most 16777216 bytes");
    EXPECT_EQ(openRunFile(dir).error.text(), dir.string() + " is not a file");
    EXPECT_FALSE(openRunFile(dir / "missing.csv").ok());
}

// The temporary names a save of run.csv may write through, restated: ".run.csv.1.moth-save" to
// ".run.csv.16.moth-save", and the ".part" name earlier versions used.
std::vector<fs::path> temporaryNames(const fs::path& dir) {
    std::vector<fs::path> names{dir / "run.csv.part"};
    for (int k = 1; k <= 16; ++k)
        names.push_back(dir / (".run.csv." + std::to_string(k) + ".moth-save"));
    return names;
}

// A symlink planted at a temporary name would aim the save at its target: the save never opens
// a name it did not create, so the target stays as it was, whether the save finds a free name
// or none is left.
TEST_F(RunFileFolder, SymlinksAtTheTemporaryNamesLeaveTheirTargetsAlone) {
    const fs::path victim = dir / "victim.txt";
    { std::ofstream(victim) << "someone else's file\n"; }
    const fs::path path = dir / "run.csv";
    const std::vector<fs::path> names = temporaryNames(dir);
    // Windows makes symbolic links only with a privilege, and MinGW's library not at all.
    std::error_code noLinks;
    fs::create_symlink(victim, dir / "probe", noLinks);
    if (noLinks)
        GTEST_SKIP() << "no symbolic links on this system: " << noLinks.message();
    fs::remove(dir / "probe");
    const RunRecord run = sarNoise();

    // All taken: the save fails with a message, and writes nothing anywhere.
    for (const fs::path& n : names)
        fs::create_symlink(victim, n);
    const std::optional<RunError> fault = writeRunFile(path, run);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->message.find("are all taken"), std::string::npos) << *fault;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(slurp(victim), "someone else's file\n");

    // One name free (in the middle, and the last), and a dangling symlink among the others: the
    // save goes through the free one; the planted links and their target stay as they were.
    for (const std::size_t freed : {std::size_t(8), names.size() - 1}) {
        SCOPED_TRACE(names[freed].filename().string());
        fs::remove(names[freed]);
        fs::remove(names[3]);
        fs::create_symlink(dir / "nothing-here", names[3]);
        ASSERT_EQ(writeRunFile(path, run), std::nullopt);
        EXPECT_EQ(slurp(path), runFileText(run));
        EXPECT_EQ(slurp(victim), "someone else's file\n");
        EXPECT_FALSE(fs::exists(dir / "nothing-here"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(names[freed])));
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i != freed)
                EXPECT_TRUE(fs::is_symlink(names[i])) << names[i];
        }
        fs::create_symlink(victim, names[freed]);
    }

    // The run file itself a symlink: the save replaces the link, not what it leads to.
    fs::remove(path);
    fs::remove(names.back());
    fs::create_symlink(victim, path);
    ASSERT_EQ(writeRunFile(path, run), std::nullopt);
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(slurp(victim), "someone else's file\n");
}

// A run file replaced keeps its permission bits; a save cut short leaves a hidden temporary file
// that is never taken for a run.
TEST_F(RunFileFolder, ReplacedFilesKeepTheirPermissionsAndLeftoversAreNoRuns) {
    const fs::path path = dir / "run.csv";
    ASSERT_EQ(writeRunFile(path, sarNoise()), std::nullopt);
#ifndef _WIN32
    // Windows has no permission bits beyond read-only.
    const auto shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(path, shared);
#endif
    ASSERT_EQ(writeRunFile(path, f1BothConverters()), std::nullopt);
#ifndef _WIN32
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, shared);
#endif
    EXPECT_EQ(slurp(path), runFileText(f1BothConverters()));

    // What a save killed before its rename leaves: the whole text under a temporary name.
    const fs::path leftover = dir / ".run.csv.1.moth-save";
    { std::ofstream(leftover, std::ios::binary) << runFileText(sarNoise()); }
    EXPECT_EQ(openRunFile(leftover).error.text(),
              ".run.csv.1.moth-save is the temporary file of a save that did not finish, not a "
              "run file");
    // It does not stand in the next save's way, nor is it taken up by it.
    ASSERT_EQ(writeRunFile(path, sarNoise()), std::nullopt);
    EXPECT_EQ(slurp(path), runFileText(sarNoise()));
    EXPECT_TRUE(fs::exists(leftover));
    // A run file whose own name merely looks alike is still a run.
    const fs::path alike = dir / "run.1.moth-save.csv";
    ASSERT_EQ(writeRunFile(alike, sarNoise()), std::nullopt);
    EXPECT_TRUE(openRunFile(alike).ok());
}

#ifndef _WIN32
// A pipe named as the output (a script reading the run as it is saved, as /dev/null or
// /dev/stdout would be) is written into; a file renamed over it would leave a plain file where
// the pipe was, as it would over a device.
TEST_F(RunFileFolder, APipeNamedAsTheFileIsWrittenIntoNotReplaced) {
    const fs::path fifo = dir / "run.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reading end is open before the save, so the save's opening does not wait for one;
    // the run's text fits in the pipe's buffer.
    const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(in, 0);
    const std::string text = runFileText(sarNoise());
    ASSERT_LT(text.size(), 16384u);
    EXPECT_EQ(writeRunFile(fifo, sarNoise()), std::nullopt);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    std::string got(text.size() + 1, '\0');
    const ssize_t n = ::read(in, got.data(), got.size());
    ::close(in);
    got.resize(n > 0 ? std::size_t(n) : 0);
    EXPECT_EQ(got, text);
    // Nothing was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A link to a pipe or a device names that pipe or device, as /dev/stdout (a link to
// /proc/self/fd/1) does: the text goes into it, and the link is not replaced by a plain file
// (as root, `-o /dev/stdout` would otherwise put a plain file in /dev in its place).
TEST_F(RunFileFolder, ALinkToAPipeIsWrittenThroughNotReplaced) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path link = dir / "stdout";
    fs::create_symlink(fifo, link);
    const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(in, 0);
    const std::string text = runFileText(sarNoise());
    ASSERT_LT(text.size(), 16384u);
    const std::optional<RunError> fault = writeRunFile(link, sarNoise());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)))
        << "replaced; the save said \"" << fault.value_or(RunError{}) << "\"";
    std::string got(text.size() + 1, '\0');
    const ssize_t n = ::read(in, got.data(), got.size());
    ::close(in);
    got.resize(n > 0 ? std::size_t(n) : 0);
    EXPECT_TRUE(got == text) << got.size() << " of " << text.size() << " bytes came through";
}
#endif

namespace {

// Runs a Python script on a file and returns what it printed; nothing when the interpreter
// failed.
std::optional<std::string> python(const std::string& interpreter, const fs::path& script,
                                  const fs::path& file) {
    const std::string command =
        interpreter + " '" + script.string() + "' '" + file.string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return std::nullopt;
    std::string out;
    char buf[4096];
    while (const std::size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    if (pclose(p) != 0) {
        ADD_FAILURE() << command << " said: " << out;
        return std::nullopt;
    }
    return out;
}

bool interpreterHas(const std::string& interpreter, const std::string& module) {
    const std::string command = interpreter + " -c 'import " + module + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// What the file holds as "index code volts [aux_code aux_volts]" lines, from the record.
std::string expectedRows(const RunRecord& r) {
    std::string out;
    const ChannelScale p =
        channelScale(r, r.family == RunFamily::Sar ? RunChannel::Sar : RunChannel::Primary);
    const ChannelScale a = channelScale(r, RunChannel::Auxiliary);
    char buf[128];
    for (const RunSample& s : r.samples) {
        std::snprintf(buf, sizeof buf, "%d %d %.17g", s.index, s.primary, p.volts(s.primary));
        out += buf;
        if (r.family == RunFamily::SigmaDelta && r.sd.aux.on) {
            std::snprintf(buf, sizeof buf, " %d %.17g", s.aux, a.volts(s.aux));
            out += buf;
        }
        out += '\n';
    }
    return out;
}

} // namespace

// Python's csv module, past the '#' lines, reads the codes in order and the volts to the last
// bit, as the file stands.
TEST_F(RunFileFolder, PythonCsvModuleReadsTheFile) {
    if (!interpreterHas("python3", "csv"))
        GTEST_SKIP() << "no python3 with its csv module on this machine";
    const fs::path script = dir / "read.py";
    std::ofstream(script) << R"(import csv, sys
with open(sys.argv[1], newline="") as f:
    rows = csv.DictReader(line for line in f if not line.startswith("#"))
    for r in rows:
        out = [r["index"], r["primary_code"], repr(float(r["primary_volts"]))]
        if "aux_code" in r:
            out += [r["aux_code"], repr(float(r["aux_volts"]))]
        print(" ".join(out))
)";
    for (const RunRecord& run : {sarNoise(), f1BothConverters()}) {
        SCOPED_TRACE(run.model);
        const fs::path file = dir / (run.model + ".csv");
        ASSERT_EQ(writeRunFile(file, run), std::nullopt);
        const std::optional<std::string> out = python("python3", script, file);
        ASSERT_TRUE(out);
        // Python's repr and %.17g write the same double differently; compare the numbers.
        std::istringstream got(*out);
        std::istringstream want(expectedRows(run));
        std::string g;
        std::string w;
        int line = 0;
        while (std::getline(want, w)) {
            ++line;
            ASSERT_TRUE(std::getline(got, g)) << "Python stopped after " << line - 1 << " rows";
            std::istringstream gs(g);
            std::istringstream ws(w);
            long long gi = 0, wi = 0, gc = 0, wc = 0;
            double gv = 0, wv = 0;
            gs >> gi >> gc >> gv;
            ws >> wi >> wc >> wv;
            EXPECT_EQ(gi, wi) << g;
            EXPECT_EQ(gc, wc) << g;
            EXPECT_EQ(gv, wv) << g;
            if (run.sd.aux.on && run.family == RunFamily::SigmaDelta) {
                gs >> gc >> gv;
                ws >> wc >> wv;
                EXPECT_EQ(gc, wc) << g;
                EXPECT_EQ(gv, wv) << g;
            }
        }
        EXPECT_FALSE(std::getline(got, g)) << "Python read more rows: " << g;
    }
}

// pandas' read_csv(path, comment="#") reads it as it stands: whole numbers as integers, volts as
// floats, one row per sample received.
TEST_F(RunFileFolder, PandasReadsTheFile) {
    std::string interpreter;
    for (const char* candidate : {"python3", "/usr/bin/python3"})
        if (interpreterHas(candidate, "pandas")) {
            interpreter = candidate;
            break;
        }
    if (interpreter.empty())
        GTEST_SKIP() << "pandas is not installed (Debian: python3-pandas)";
    const fs::path script = dir / "read.py";
    std::ofstream(script) << R"(import sys
import pandas as pd
df = pd.read_csv(sys.argv[1], comment="#")
print(list(df.columns))
print(str(df["index"].dtype), str(df["primary_code"].dtype), str(df["primary_volts"].dtype))
print(len(df), int(df["primary_code"].sum()), ",".join(str(c) for c in df["primary_code"][:3]))
)";
    RunRecord run = d1BothConverters();
    run.samples.erase(run.samples.begin() + 10);
    // Quoted setting texts with a comma and quotes inside stay within their '#' lines.
    run.sd.vref = "2,5 \"V\" ";
    run.sd.primary.inputRange = "+/- 1.28V ";
    const fs::path file = dir / "d1.csv";
    ASSERT_EQ(writeRunFile(file, run), std::nullopt);
    const std::optional<std::string> out = python(interpreter, script, file);
    ASSERT_TRUE(out);
    long long sum = 0;
    for (const RunSample& s : run.samples)
        sum += s.primary;
    const std::string expected =
        "['index', 'primary_code', 'primary_volts', 'primary_code_24bit', 'aux_code', "
        "'aux_volts']\nint64 int64 float64\n" +
        std::to_string(run.samples.size()) + " " + std::to_string(sum) + " " +
        std::to_string(run.samples[0].primary) + "," + std::to_string(run.samples[1].primary) +
        "," + std::to_string(run.samples[2].primary) + "\n";
    EXPECT_EQ(*out, expected);
}
