// The noise table as a document and as a sweep folder's files: the datasheets of every figure,
// the runs with their files first, and the folder's CSV and web page as the table writes them.
#include "analysis/document/NoiseTableDocument.h"
#include "run_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three runs over a two by two grid of settings: ADCChan 1 with ConvTime 2 is left out, so a
// datasheet of this table has one empty cell. The sample counts are 3, 2 and 3.
NoiseTable twoSettingSarTable() {
    NoiseTable t;
    t.settings = {"ADCChan", "ConvTime"};
    t.rows = {{{"0", "1"}, "run-01-ADCChan-0-ConvTime-1.csv", run_fixtures::sarRun({10, 12, 11})},
              {{"0", "2"}, "run-02-ADCChan-0-ConvTime-2.csv", run_fixtures::sarRun({10, 14})},
              {{"1", "1"}, "run-03-ADCChan-1-ConvTime-1.csv", run_fixtures::sarRun({9, 13, 9})}};
    return t;
}

// Turns a row of the table's std::string cells into a QStringList, so that it compares directly
// with the document's headers and rows.
QStringList qTexts(const std::vector<std::string>& cells) {
    QStringList out;
    for (const std::string& c : cells)
        out << QString::fromStdString(c);
    return out;
}

} // namespace

TEST(NoiseTableDocument, HoldsEachFigureAsADatasheetThenTheRuns) {
    const NoiseTable t = twoSettingSarTable();
    const ReportDocument::Content c = NoiseTableDocument::content(t);
    EXPECT_EQ(c.heading, "Noise table: RKT70C2");
    EXPECT_EQ(c.lines, (QStringList{"Settings varied: ADCChan, ConvTime", "Runs: 3"}));
    // One datasheet for each of the four figures of the single converter, then two tables that
    // list the runs.
    ASSERT_EQ(c.tables.size(), 4u + 2u);
    const QString converter = QString::fromStdString(t.channelTitle(RunChannel::Sar));
    // With an empty title the caption checks below would only look for a leading ": ".
    ASSERT_FALSE(converter.isEmpty());
    // The order matters: index f picks both the figure's name here and its table in the document.
    const char* figures[] = {"rms_uv", "pp_uv", "effective_bits", "noise_free_bits"};
    for (std::size_t f = 0; f < 4; ++f) {
        SCOPED_TRACE(figures[f]);
        const ReportDocument::Table& sheet = c.tables[f];
        EXPECT_TRUE(sheet.caption.startsWith(converter + ": ")) << sheet.caption.toStdString();
        const auto expected = t.datasheet(RunChannel::Sar, figures[f]);
        // The datasheet's first row is its header, which the document keeps apart, so the row
        // counts differ by one. A mismatch stops the test before expected[r + 1] could run past
        // the end.
        ASSERT_EQ(sheet.rows.size() + 1, expected.size());
        EXPECT_EQ(sheet.header, qTexts(expected[0]));
        for (std::size_t r = 0; r < sheet.rows.size(); ++r)
            EXPECT_EQ(sheet.rows[r], qTexts(expected[r + 1]));
    }
    EXPECT_EQ(c.tables[0].caption, converter + QString::fromUtf8(": RMS noise (\u00B5V)"));
    // Rows the first setting's values, columns the second's; no run with ADCChan 1, ConvTime 2.
    EXPECT_EQ(c.tables[3].header, (QStringList{"ADCChan \\ ConvTime", "1", "2"}));
    // Column 0 holds the row's ADCChan value, so index 2 is the ConvTime 2 column.
    EXPECT_EQ(c.tables[3].rows[1].value(2), "");

    const auto cells = t.cells();
    const ReportDocument::Table& runs = c.tables[4];
    EXPECT_EQ(runs.caption, "Runs");
    EXPECT_EQ(runs.header,
              (QStringList{"file", "ADCChan", "ConvTime", "samples", "update_rate_hz"}));
    ASSERT_EQ(runs.rows.size(), 3u);
    // A row of cells() runs settings, file, samples, rate, so with two settings the rate is at
    // index 4. The document moves the file to the front.
    EXPECT_EQ(runs.rows[2], (QStringList{"run-03-ADCChan-1-ConvTime-1.csv", "1", "1", "3",
                                         QString::fromStdString(cells[2][4])}));
    const ReportDocument::Table& figuresOfRuns = c.tables[5];
    EXPECT_EQ(figuresOfRuns.caption, "Runs: " + converter);
    EXPECT_EQ(figuresOfRuns.header, (QStringList{"ADCChan", "ConvTime", "sar_rms_uv", "sar_pp_uv",
                                                 "sar_effective_bits", "sar_noise_free_bits"}));
    // After the rate at index 4, the four SAR figures take indexes 5 to 8.
    EXPECT_EQ(figuresOfRuns.rows[1],
              qTexts({"0", "2", cells[1][5], cells[1][6], cells[1][7], cells[1][8]}));
}

TEST(NoiseTableDocument, WritesTheFolderFilesAndNamesAFolderItCannotWriteIn) {
    const NoiseTable t = twoSettingSarTable();
    QTemporaryDir dir;
    ASSERT_EQ(NoiseTableDocument::writeFiles(dir.path(), t), std::nullopt);
    // Opened without text mode, so line endings are compared byte for byte too.
    auto bytesOf = [&](const char* name) {
        QFile f(QDir(dir.path()).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return f.readAll().toStdString();
    };
    EXPECT_EQ(bytesOf("noise-table.csv"), t.csv());
    EXPECT_EQ(bytesOf("noise-table.html"), t.html("Noise table: RKT70C2"));
    // A table without runs has a title that names no model.
    EXPECT_EQ(NoiseTableDocument::title(NoiseTable{}), "Noise table");

    const QString missing = QDir(dir.path()).filePath("gone");
    const std::optional<RunError> fault = NoiseTableDocument::writeFiles(missing, t);
    ASSERT_TRUE(fault);
    // The fault names the full path of the CSV file, not just the folder.
    EXPECT_TRUE(QString::fromStdString(fault->message)
                    .startsWith(QDir(missing).filePath("noise-table.csv") + ": "))
        << fault->message;
    // The failed write must not have created the folder.
    EXPECT_FALSE(QDir(missing).exists());
}
