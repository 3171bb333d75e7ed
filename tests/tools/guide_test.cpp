// The user guide's Python, run as a reader copies it from the page: the pandas line and the
// reading of the '#' lines as a dictionary give what the run file holds.
#include "analysis/core/RunFile.h"
#include "analysis/run_fixtures.h"
#include "support/CliProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The code blocks (lines indented by four blanks) of the guide's section with that id.
QStringList codeBlocksOf(const QString& sectionId) {
    QFile guide(QStringLiteral(MOTH_SOURCE_DIR) + "/docs/guide.md");
    EXPECT_TRUE(guide.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(guide.readAll()).split('\n');
    QStringList blocks;
    bool inSection = false;
    QString block;
    for (const QString& line : lines) {
        if (line.startsWith("## ")) {
            inSection = line.endsWith("{#" + sectionId + "}");
            continue;
        }
        if (!inSection)
            continue;
        if (line.startsWith("    ") || (line.isEmpty() && !block.isEmpty())) {
            block += line.mid(4) + "\n";
            continue;
        }
        if (!block.trimmed().isEmpty())
            blocks << block;
        block.clear();
    }
    if (!block.trimmed().isEmpty())
        blocks << block;
    return blocks;
}

// Debian's interpreter, which its python3-pandas package goes with, before another one found
// first on the path; run in the folder of the run file.
CliResult python(const QString& script, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {"-c", script});
    return finishProcess(p, "python3");
}

class GuidePython : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        blocks = codeBlocksOf("python");
        ASSERT_EQ(blocks.size(), 2) << "the pandas line and the dictionary of settings";
        // A run whose settings need every kind of writing: a quoted text with blanks at its
        // ends, quotes, a backslash, a tab and a non-ASCII character; a key of a later version;
        // the separator of a comma locale.
        run = run_fixtures::sarRun({2046, 2047, 2048, 2049, 2050, 2051, 2052});
        run.sar.referenceIndex = 1;
        run.sar.reference = "External";
        run.sar.vref = " 2,5 \"V\"\\\t\xC2\xB5";
        run.decimalPoint = ',';
        run.extraKeys = {{"operator", "A. N. Engineer"}};
        const std::string name = "RKT70C2-2026-12-18-214530.csv";
        ASSERT_EQ(writeRunFile(std::filesystem::path(dir.path().toStdString()) / name, run), std::nullopt);
        text = runFileText(run);
    }

    QTemporaryDir dir;
    QStringList blocks;
    RunRecord run;
    std::string text;
};

TEST_F(GuidePython, TheSettingsReadAsADictionaryOfTheFilesTexts) {
    const CliResult r = python(blocks[1] + "import json\nprint(json.dumps(run_settings("
                                     "\"RKT70C2-2026-12-18-214530.csv\")))\n",
                         dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList out = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 2) << r.out.toStdString();
    EXPECT_EQ(out[0], "RKT70C2 7");
    const QJsonObject settings = QJsonDocument::fromJson(out[1].toUtf8()).object();
    EXPECT_EQ(settings.value("model").toString(), "RKT70C2");
    EXPECT_EQ(settings.value("vref_v").toString().toStdString(), run.sar.vref);
    EXPECT_EQ(settings.value("operator").toString(), "A. N. Engineer");
    EXPECT_EQ(settings.value("decimal_separator").toString(), ",");
    EXPECT_EQ(settings.value("conversion_clock").toString(), "Mclk /4 ");
    EXPECT_EQ(settings.value("samples_received").toString(), "7");
    // One entry per '#' line of the file, none of the samples.
    int keys = 0;
    for (std::size_t at = 0; (at = text.find("\n# ", at)) != std::string::npos; ++at)
        ++keys;
    EXPECT_EQ(settings.size(), keys + 1); // the first line has no line end before it
}

TEST_F(GuidePython, PandasReadsTheSamplesInOneLine) {
    const CliResult r = python(blocks[0] + "print(len(samples), int(samples[\"primary_code\"].sum()), "
                                     "str(samples[\"primary_code\"].dtype))\n",
                         dir.path());
    if (r.exitCode != 0 && r.err.contains("No module named 'pandas'"))
        GTEST_SKIP() << "pandas is not installed (Debian: python3-pandas)";
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "7 14343 int64");
}

} // namespace
