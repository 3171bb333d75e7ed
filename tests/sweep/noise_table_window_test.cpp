// "Noise Table..." in the evaluation windows' File menu: the sweep of moth-cli sweep made in the
// sigma-delta window against the board simulator, with the window's own runs, and its table
// beside moth-cli's for the same sweep.
#include "platform/ComboBox.h"
#include "platform/FileDialog.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Catalogue.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/QStringPrint.h"
#include "support/ProgramFixture.h"
#include "support/WaitUntil.h"
#include "sweep/NoiseTableWindow.h"

#include "platform/SessionDriver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QLineEdit>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using Id = Windows::Id;

namespace {

QStringList menuTexts(QMainWindow& w) {
    QStringList out;
    for (const QAction* a : w.findChild<QMenu*>("File")->actions())
        out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

// The simulator's noise model in microvolts (sim/README.md), chopping off, range k of a 2.5 V
// reference.
double modelRmsMicrovolts(int sf, int range) {
    const double lsb24 = std::ldexp(2.0 * 2.5 / 125.0, range) / double(1 << 24);
    const double codes = std::hypot(3.0, 250e-9 / lsb24) * std::sqrt(69.0 / sf) * std::sqrt(3.0);
    return codes * lsb24 * 1e6;
}

class NoiseTableWindowTest : public ProgramFixture {};

} // namespace

TEST_F(NoiseTableWindowTest, BothEvaluationWindowsHaveItBeforeExit) {
    for (const auto& [id, model] : {std::pair{Id::SAR_MOTH, "RKT70C2"}, {Id::SD_MOTH, "RKT70F1"}}) {
        SCOPED_TRACE(model);
        Windows::destroyAll();
        Catalogue::setCurrentModel(model);
        auto& w = dynamic_cast<QMainWindow&>(Windows::get(id));
        EXPECT_EQ(menuTexts(w), (QStringList{"Open Run...", "Save Run As...", "Run Report...",
                                             "Noise Table...", "-", "&Exit"}));
        w.findChild<QAction*>("FileNoiseTable")->trigger();
        auto* table = w.findChild<NoiseTableWindow*>();
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(table->isVisible());
        // A sweep the command line would refuse is refused with its message, nothing runs.
        MessageRecorder::clear();
        table->choose(id == Id::SD_MOTH ? "SF" : "ADCChan", "1,1");
        EXPECT_FALSE(table->startSweep());
        ASSERT_EQ(MessageRecorder::shown().size(), 1);
        EXPECT_TRUE(MessageRecorder::shown()[0].text.contains("lists 1 twice"));
        EXPECT_FALSE(table->sweeping());
    }
}

// The window's sweep and moth-cli's, each against a fresh board with the same options: the
// same runs give the same table figure for figure, written by the same writer, so the two
// noise-table.csv files are byte-equal; the run files have moth-cli's names and differ from
// its files in nothing but the date.
TEST_F(NoiseTableWindowTest, SweepOfTheSigmaDeltaWindowGivesMothClisTable) {
    BoardSim board({"--start", "firmware-fxx", "--model", "F1"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    // moth-cli's sweep of the same settings on a board of its own, while the window sweeps.
    BoardSim cliBoard({"--start", "firmware-fxx", "--model", "F1"});
    ASSERT_TRUE(cliBoard.ok());
    QTemporaryDir dir;
    const QDir cliFolder(dir.filePath("cli"));
    // A folder that does not exist yet: the sweep makes it, as moth-cli does.
    const QDir ourFolder(dir.filePath("window/runs"));
    QProcess cli;
    cli.start(QStringLiteral(MOTH_BIN_DIR "/moth-cli"),
              {"sweep", "-p", cliBoard.devicePath(), "-m", "F1", "-n", "500", "--set",
               "chopEnChkBox=1", "--set", "CDBits=0", "--vary", "SF=0D,1A,34", "--vary",
               "PrimaryInputRange=0,7", "-o", cliFolder.path(), "-q"});

    Catalogue::setCurrentModel("RKT70F1");
    auto& w = dynamic_cast<QMainWindow&>(Windows::get(Id::SD_MOTH));
    w.show();
    ASSERT_TRUE(waitUntil([] { return !Windows::MOTH().Driver().busy(); }, 3000));
    for (const auto& [name, value] :
         {std::pair{"chopEnChkBox", "1"}, {"CDBits", "0"}, {"NumSamples", "500"}})
        EXPECT_EQ(NoiseTableWindow::applySetting(w, name, value), "") << name;
    ASSERT_TRUE(waitUntil([] { return !Windows::MOTH().Driver().busy(); }, 3000));

    w.findChild<QAction*>("FileNoiseTable")->trigger();
    auto* table = w.findChild<NoiseTableWindow*>();
    ASSERT_NE(table, nullptr);
    table->choose("SF", "0D,1A,34", "PrimaryInputRange", "0,7");
    // The folder chosen in the dialog "Choose..." opens.
    QStringList asked;
    FileDialog::setHook([&](const FileDialog::Request& r) {
        asked << r.caption;
        return r.mode == FileDialog::Mode::Folder ? ourFolder.path() : QString();
    });
    table->findChild<QPushButton*>("NoiseTableChooseFolder")->click();
    FileDialog::setHook({});
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(table->findChild<QLineEdit*>("NoiseTableFolder")->text(), ourFolder.path());
    ASSERT_TRUE(table->startSweep());
    ASSERT_TRUE(waitUntil([&] { return !table->sweeping(); }, 100000));
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    const NoiseTable& t = table->table();
    ASSERT_EQ(t.rows.size(), 6u) << table->findChild<QLabel*>("NoiseTableStatus")->text().toStdString();
    auto bytesOf = [](const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    };
    const QByteArray csv = bytesOf(cliFolder.filePath("noise-table.csv"));
    EXPECT_EQ(bytesOf(ourFolder.filePath("noise-table.csv")), csv);
    EXPECT_EQ(QByteArray::fromStdString(t.csv()), csv);
    const QStringList cliLines = QString::fromUtf8(csv).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(cliLines.size(), 7);
    EXPECT_EQ(cliLines[0], "SF,PrimaryInputRange,file,samples,update_rate_hz,primary_rms_uv,"
                           "primary_pp_uv,primary_effective_bits,primary_noise_free_bits");

    // Six run files of moth-cli's names, the same lines but the date.
    const QStringList files = cliFolder.entryList({"run-*.csv"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 6);
    EXPECT_EQ(ourFolder.entryList({"run-*.csv"}, QDir::Files, QDir::Name), files);
    auto withoutDate = [&](const QString& path) {
        QStringList lines = QString::fromUtf8(bytesOf(path)).split('\n');
        lines.removeIf([](const QString& l) { return l.startsWith("# date_time:"); });
        return lines;
    };
    for (const QString& f : files) {
        const QStringList ours = withoutDate(ourFolder.filePath(f));
        const QStringList theirs = withoutDate(cliFolder.filePath(f));
        EXPECT_EQ(ours.size(), theirs.size()) << f.toStdString();
        for (qsizetype i = 0; i < std::min(ours.size(), theirs.size()); ++i)
            EXPECT_EQ(ours[i], theirs[i]) << f.toStdString() << " line " << i;
    }

    const auto cells = t.cells();
    const int sfs[] = {13, 13, 26, 26, 52, 52};
    for (std::size_t r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(cells[r][2], files[qsizetype(r)].toStdString());
        EXPECT_EQ(cells[r][3], "500");
        // The RMS noise within 10 % of the simulator's model.
        const double model = modelRmsMicrovolts(sfs[r], r % 2 ? 7 : 0);
        EXPECT_NEAR(std::stod(cells[r][5]), model, 0.1 * model);
    }
    // Shown as a datasheet: rows SF, columns the range.
    const auto sheet = table->shownSheet();
    ASSERT_EQ(sheet.size(), 4u);
    EXPECT_EQ(sheet[0], (std::vector<std::string>{"SF \\ PrimaryInputRange", "0", "7"}));
    EXPECT_EQ(sheet[2], (std::vector<std::string>{"1A", cells[2][5], cells[3][5]}));

    // "Save Document...": the table as the run report's document, in both its formats.
    for (const QString name : {"table.html", "table.pdf"}) {
        const QString path = dir.filePath(name);
        FileDialog::setHook([&](const FileDialog::Request& r) {
            EXPECT_EQ(r.mode, FileDialog::Mode::Save);
            return path;
        });
        table->findChild<QPushButton*>("NoiseTableSaveDocument")->click();
        FileDialog::setHook({});
        EXPECT_TRUE(MessageRecorder::shown().isEmpty());
        const QByteArray document = bytesOf(path);
        if (name.endsWith(".pdf")) {
            EXPECT_TRUE(document.startsWith("%PDF")) << name.toStdString();
            continue;
        }
        for (const std::string& text :
             {std::string("Noise table: RKT70F1"), std::string("RMS noise (\u00B5V)"),
              std::string("Noise-free resolution (bits)"), cells[2][5], cells[5][8],
              files[5].toStdString()})
            EXPECT_TRUE(document.contains(QByteArray::fromStdString(text))) << text;
    }
}
