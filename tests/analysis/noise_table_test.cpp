// The noise table of a sweep from run values: its columns follow the converters that were on in
// any run, cells stay empty where a converter was off, CSV quotes what needs it, and the
// datasheet form puts each run's figure where its two values meet.
#include "analysis/core/NoiseTable.h"

#include <gtest/gtest.h>

namespace {

RunRecord sdRun(bool auxOn, std::int32_t spread) {
    RunRecord r;
    r.model = "RKT70F1";
    r.family = RunFamily::SigmaDelta;
    r.sd.primary.on = true;
    r.sd.primary.referenceIndex = 1; // REFIN, 2.5 V: range 7 spans 5.12 V
    r.sd.aux.on = auxOn;
    r.sd.sf = "45";
    r.sd.updateRate = "19.7874396135266";
    r.samplesAsked = r.samplePasses = 4;
    for (std::int32_t i = 0; i < 4; ++i) {
        const std::int32_t code = 0x800000 + (i % 2 ? spread : -spread);
        r.samples.push_back({i, code, code, auxOn ? code : 0});
    }
    return r;
}

} // namespace

TEST(NoiseTable, ColumnsForEveryConverterOnAndEmptyCellsWhereOneWasOff) {
    NoiseTable t;
    t.settings = {"AuxillaryADCButton", "PrimaryInputRange"};
    t.rows = {{{"0", "+/- 2.56V"}, "run-01.csv", sdRun(false, 1)},
              {{"1", "+/- 2.56V"}, "run-02.csv", sdRun(true, 2)}};
    const std::vector<std::string> header = t.header();
    ASSERT_EQ(header.size(), 2u + 3u + 8u);
    EXPECT_EQ(header[5], "primary_rms_uv");
    EXPECT_EQ(header[9], "aux_rms_uv");
    const auto cells = t.cells();
    EXPECT_EQ(cells[0][3], "4");
    EXPECT_EQ(cells[0][4], "19.7874396135266");
    // sigma 1 code of FS 5.12 V / 2^24: 0.305 uV; peak-to-peak 2 codes.
    EXPECT_EQ(cells[0][5], "0.305");
    EXPECT_EQ(cells[0][6], "0.610");
    EXPECT_EQ(cells[0][9], "");
    EXPECT_NE(cells[1][9], "");
    // A cell holding a comma or a quote is quoted; the rest stand as they are.
    t.rows[0].values[1] = "2,5 \"V\"";
    const std::string csv = t.csv();
    EXPECT_NE(csv.find("\n0,\"2,5 \"\"V\"\"\",run-01.csv,4,"), std::string::npos) << csv;
}

TEST(NoiseTable, SarRunsGiveTheSamplingRateInHertzAndTheirConverterColumns) {
    RunRecord sar;
    sar.model = "RKT70C2";
    sar.sar.vref = "2.5";
    sar.sar.samplingRate = "493.339911198816"; // kHz, as the SAR window shows it
    sar.samplesAsked = sar.samplePasses = 2;
    sar.samples = {{0, 2047, 2047, 0}, {1, 2049, 2049, 0}};
    NoiseTable t;
    t.settings = {"ConvTime"};
    t.rows = {{{"0"}, "run-01.csv", sar}};
    EXPECT_EQ(t.header()[3], "update_rate_hz");
    EXPECT_EQ(t.header()[4], "sar_rms_uv");
    // 15 significant digits: not the 493339.91119881603 that the product in binary gives.
    EXPECT_EQ(t.cells()[0][3], "493339.911198816");
    // One code of 2.5 V / 4096 either side of the mean.
    EXPECT_EQ(t.cells()[0][4], "610.352");
}

TEST(NoiseTable, DatasheetPutsEachFigureWhereItsValuesMeet) {
    NoiseTable t;
    t.settings = {"SF", "PrimaryInputRange"};
    // Three of the four combinations: the one that did not run stays empty.
    t.rows = {{{"0D", "0"}, "a.csv", sdRun(false, 1)},
              {{"0D", "7"}, "b.csv", sdRun(false, 2)},
              {{"1A", "7"}, "c.csv", sdRun(false, 4)}};
    const auto sheet = t.datasheet(RunChannel::Primary, "rms_uv");
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[0], (std::vector<std::string>{"SF \\ PrimaryInputRange", "0", "7"}));
    EXPECT_EQ(sheet[1], (std::vector<std::string>{"0D", "0.305", "0.610"}));
    EXPECT_EQ(sheet[2], (std::vector<std::string>{"1A", "", "1.221"}));
    // The page: the datasheet under the converter's title, then every run.
    const std::string page = t.html("Noise table: RKT70F1");
    EXPECT_NE(page.find("<h2>Primary ADC: RMS noise (\xC2\xB5V)</h2>\n<table>\n"
                        "<tr><th>SF \\ PrimaryInputRange</th><th>0</th><th>7</th></tr>\n"
                        "<tr><th>0D</th><td>0.305</td><td>0.610</td></tr>\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<tr><td>1A</td><td>7</td><td>c.csv</td>"), std::string::npos);
    // One setting: one column of the figure.
    t.settings = {"SF"};
    for (NoiseTableRow& row : t.rows)
        row.values.resize(1);
    t.rows.pop_back();
    t.rows.pop_back();
    EXPECT_EQ(t.datasheet(RunChannel::Primary, "rms_uv"),
              (std::vector<std::vector<std::string>>{{"SF", "rms_uv"}, {"0D", "0.305"}}));
    EXPECT_TRUE(t.datasheet(RunChannel::Auxiliary, "rms_uv").empty());
}
