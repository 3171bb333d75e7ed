// "Noise Table..." in the evaluation windows' File menu: the sweep of moth-cli sweep made in the
// sigma-delta window against the board simulator, with the window's own runs, and its table
// beside moth-cli's for the same sweep.
#include "base/core/Catalogue.h"
#include "platform/ComboBox.h"
#include "platform/FileDialog.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrint.h"
#include "support/WaitUntil.h"
#include "sweep/NoiseTableWindow.h"

#include "platform/SessionDriver.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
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

// One sweep made twice: in an evaluation window against one board and by moth-cli against a
// fresh board with the same options, at the same time.
struct SweepCase {
    QStringList board;
    Id window;
    const char* model; // the catalogue's name
    /// moth-cli sweep's options but the port and the folder.
    QStringList cli;
    /// The window's controls set before the sweep, as the --set options do.
    std::vector<std::pair<QString, QString>> sets;
    QString first, firstValues, second = {}, secondValues = {};
};

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Opens the noise table of the case's window and makes the sweep there, writing into `ours`
// (chosen with "Choose..."), while moth-cli makes it into `theirs`. Both must end well.
void sweepBoth(const SweepCase& c, const QDir& ours, const QDir& theirs, NoiseTableWindow*& made) {
    BoardSim board(c.board);
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    BoardSim cliBoard(c.board);
    ASSERT_TRUE(cliBoard.ok());
    QProcess cli;
    cli.start(QStringLiteral(MOTH_BIN_DIR "/moth-cli"),
              QStringList{"sweep", "-p", cliBoard.devicePath()} + c.cli +
                  QStringList{"-o", theirs.path(), "-q"});

    Catalogue::setCurrentModel(c.model);
    auto& w = dynamic_cast<QMainWindow&>(Windows::get(c.window));
    w.show();
    ASSERT_TRUE(waitUntil([] { return !ProgramFixture::line().driver().busy(); }, 3000));
    for (const auto& [name, value] : c.sets)
        EXPECT_EQ(NoiseTableWindow::applySetting(w, name, value), "") << name.toStdString();
    ASSERT_TRUE(waitUntil([] { return !ProgramFixture::line().driver().busy(); }, 3000));

    w.findChild<QAction*>("FileNoiseTable")->trigger();
    auto* table = w.findChild<NoiseTableWindow*>();
    ASSERT_NE(table, nullptr);
    table->choose(c.first, c.firstValues, c.second, c.secondValues);
    QStringList asked;
    FileDialog::setHook([&](const FileDialog::Request& r) {
        asked << r.caption;
        return r.mode == FileDialog::Mode::Folder ? ours.path() : QString();
    });
    table->findChild<QPushButton*>("NoiseTableChooseFolder")->click();
    FileDialog::setHook({});
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(table->findChild<QLineEdit*>("NoiseTableFolder")->text(), ours.path());
    ASSERT_TRUE(table->startSweep());
    ASSERT_TRUE(waitUntil([&] { return !table->sweeping(); }, 100000));
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    made = table;
}

// The two folders hold the same files: the table's CSV and web page byte for byte, and run files of
// the same names whose lines differ in nothing but the date. Gives the run files' names.
QStringList expectSameFolders(const QDir& ours, const QDir& theirs) {
    // Byte for byte, shown as text when they differ.
    for (const char* table : {"noise-table.csv", "noise-table.html"})
        EXPECT_EQ(QString::fromLatin1(bytesOf(ours.filePath(table))),
                  QString::fromLatin1(bytesOf(theirs.filePath(table))))
            << table;
    const QStringList files = theirs.entryList({"run-*.csv"}, QDir::Files, QDir::Name);
    EXPECT_EQ(ours.entryList({"run-*.csv"}, QDir::Files, QDir::Name), files);
    auto withoutDate = [](const QString& path) {
        QStringList lines = QString::fromUtf8(bytesOf(path)).split('\n');
        lines.removeIf([](const QString& l) { return l.startsWith("# date_time:"); });
        return lines;
    };
    for (const QString& f : files) {
        const QStringList a = withoutDate(ours.filePath(f));
        const QStringList b = withoutDate(theirs.filePath(f));
        EXPECT_EQ(a.size(), b.size()) << f.toStdString();
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            EXPECT_EQ(a[i], b[i]) << f.toStdString() << " line " << i;
    }
    return files;
}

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
    QTemporaryDir dir;
    // A folder that does not exist yet: the sweep makes it, as moth-cli does.
    const QDir ourFolder(dir.filePath("window/runs"));
    const QDir cliFolder(dir.filePath("cli"));
    NoiseTableWindow* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        sweepBoth({{"--start", "firmware-fxx", "--model", "F1"},
                   Id::SD_MOTH,
                   "RKT70F1",
                   {"-m", "F1", "-n", "500", "--set", "chopEnChkBox=1", "--set", "CDBits=0",
                    "--vary", "SF=0D,1A,34", "--vary", "PrimaryInputRange=0,7"},
                   {{"chopEnChkBox", "1"}, {"CDBits", "0"}, {"NumSamples", "500"}},
                   "SF",
                   "0D,1A,34",
                   "PrimaryInputRange",
                   "0,7"},
                  ourFolder, cliFolder, table));

    const NoiseTable& t = table->table();
    ASSERT_EQ(t.rows.size(), 6u);
    const QStringList files = expectSameFolders(ourFolder, cliFolder);
    ASSERT_EQ(files.size(), 6);
    const QByteArray csv = bytesOf(cliFolder.filePath("noise-table.csv"));
    EXPECT_EQ(QString::fromStdString(t.csv()), QString::fromUtf8(csv));
    const QStringList cliLines = QString::fromUtf8(csv).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(cliLines.size(), 7);
    EXPECT_EQ(cliLines[0], "SF,PrimaryInputRange,file,samples,update_rate_hz,primary_rms_uv,"
                           "primary_pp_uv,primary_effective_bits,primary_noise_free_bits");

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

// The SAR window's sweep: its noise is drawn conversion by conversion in the order the blocks
// are asked for, so the same runs on fresh boards give moth-cli's table too.
TEST_F(NoiseTableWindowTest, SweepOfTheSarWindowGivesMothClisTable) {
    QTemporaryDir dir;
    const QDir ourFolder(dir.filePath("window"));
    const QDir cliFolder(dir.filePath("cli"));
    NoiseTableWindow* table = nullptr;
    ASSERT_NO_FATAL_FAILURE(sweepBoth({{"--start", "firmware", "--model", "C2", "--noise", "1.5"},
                                       Id::SAR_MOTH,
                                       "RKT70C2",
                                       {"-m", "C2", "-n", "1000", "--vary", "ADCChan=0,1,2"},
                                       {{"NumSamples", "1000"}},
                                       "ADCChan",
                                       "0,1,2"},
                                      ourFolder, cliFolder, table));
    ASSERT_EQ(table->table().rows.size(), 3u);
    EXPECT_EQ(expectSameFolders(ourFolder, cliFolder).size(), 3);
    const auto cells = table->table().cells();
    // Noise there is: a table of equal zeros would prove nothing.
    for (const auto& row : cells)
        EXPECT_GT(std::stod(row.at(4)), 0.0);
    EXPECT_NE(cells[0][4], cells[1][4]);
}

// A run file that cannot be written (a folder stands where it goes) ends the sweep after the run
// before it with a message; the folder's table holds the runs whose files were written.
TEST_F(NoiseTableWindowTest, ARunFileThatCannotBeWrittenEndsTheSweepWithTheRunsBefore) {
    BoardSim board({"--start", "firmware-fxx", "--model", "F1"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ASSERT_TRUE(folder.mkpath("run-02-SF-0E.csv"));
    Catalogue::setCurrentModel("RKT70F1");
    auto& w = dynamic_cast<QMainWindow&>(Windows::get(Id::SD_MOTH));
    w.show();
    ASSERT_TRUE(waitUntil([] { return !line().driver().busy(); }, 3000));
    for (const auto& [name, value] :
         {std::pair{"chopEnChkBox", "1"}, {"CDBits", "0"}, {"NumSamples", "100"}})
        EXPECT_EQ(NoiseTableWindow::applySetting(w, name, value), "") << name;
    ASSERT_TRUE(waitUntil([] { return !line().driver().busy(); }, 3000));
    w.findChild<QAction*>("FileNoiseTable")->trigger();
    auto* table = w.findChild<NoiseTableWindow*>();
    ASSERT_NE(table, nullptr);
    table->choose("SF", "0D,0E,0F");
    table->findChild<QLineEdit*>("NoiseTableFolder")->setText(folder.path());
    ASSERT_TRUE(table->startSweep());
    ASSERT_TRUE(waitUntil([&] { return !table->sweeping(); }, 30000));

    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_TRUE(MessageRecorder::shown()[0].text.startsWith("The run file could not be written"))
        << MessageRecorder::shown()[0].text.toStdString();
    EXPECT_EQ(table->findChild<QLabel*>("NoiseTableStatus")->text(),
              "Run 2 could not be kept; the table holds the runs before it.");
    ASSERT_EQ(table->table().rows.size(), 1u);
    EXPECT_EQ(folder.entryList({"run-*.csv"}, QDir::Files), QStringList{"run-01-SF-0D.csv"});
    const QStringList lines = QString::fromUtf8(bytesOf(folder.filePath("noise-table.csv")))
                                  .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("0D,run-01-SF-0D.csv,100,")) << lines[1].toStdString();
}

// A folder that cannot be made (a file stands in its path) refuses the sweep: no run starts.
TEST_F(NoiseTableWindowTest, AFolderThatCannotBeMadeRefusesTheSweep) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Catalogue::setCurrentModel("RKT70F1");
    auto& w = dynamic_cast<QMainWindow&>(Windows::get(Id::SD_MOTH));
    w.findChild<QAction*>("FileNoiseTable")->trigger();
    auto* table = w.findChild<NoiseTableWindow*>();
    ASSERT_NE(table, nullptr);
    table->choose("SF", "0D,0E");
    table->findChild<QLineEdit*>("NoiseTableFolder")->setText(dir.filePath("file/runs"));
    MessageRecorder::clear();
    EXPECT_FALSE(table->startSweep());
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_EQ(MessageRecorder::shown()[0].text,
              "The folder " + dir.filePath("file/runs") + " cannot be made.");
    EXPECT_FALSE(table->sweeping());
}
