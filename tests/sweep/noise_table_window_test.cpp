// "Noise Table..." in the evaluation windows' File menu: the sweep of moth-cli sweep made in the
// sigma-delta window against the board simulator, with the window's own runs, and its table
// beside moth-cli's for the same sweep.
#include "base/core/Catalogue.h"
#include "platform/ComboBox.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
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

TEST_F(NoiseTableWindowTest, SweepOfTheSigmaDeltaWindowGivesMothClisTable) {
    BoardSim board({"--start", "firmware-fxx", "--model", "F1"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    // moth-cli's sweep of the same settings on a board of its own, while the window sweeps.
    BoardSim cliBoard({"--start", "firmware-fxx", "--model", "F1"});
    ASSERT_TRUE(cliBoard.ok());
    QTemporaryDir dir;
    QProcess cli;
    cli.start(QStringLiteral(MOTH_BIN_DIR "/moth-cli"),
              {"sweep", "-p", cliBoard.devicePath(), "-m", "F1", "-n", "500", "--set",
               "chopEnChkBox=1", "--set", "CDBits=0", "--vary", "SF=0D,1A,34", "--vary",
               "PrimaryInputRange=0,7", "-o", dir.path(), "-q"});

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
    ASSERT_TRUE(table->startSweep());
    ASSERT_TRUE(waitUntil([&] { return !table->sweeping(); }, 100000));
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());

    const NoiseTable& t = table->table();
    ASSERT_EQ(t.rows.size(), 6u);
    const auto cells = t.cells();
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    QFile csv(QDir(dir.path()).filePath("noise-table.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList cliLines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(cliLines.size(), 7);
    const QStringList header = cliLines[0].split(',');
    std::vector<std::string> ours = t.header();
    EXPECT_EQ(header.size(), qsizetype(ours.size()));
    for (std::size_t c = 0; c < ours.size(); ++c)
        EXPECT_EQ(header.value(qsizetype(c)).toStdString(), ours[c]);

    const int sfs[] = {13, 13, 26, 26, 52, 52};
    for (std::size_t r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        const QStringList theirs = cliLines[qsizetype(r) + 1].split(',');
        // The same settings, samples and update rate as moth-cli's row; no run file.
        for (std::size_t c : {0u, 1u, 3u, 4u})
            EXPECT_EQ(cells[r][c], theirs.value(qsizetype(c)).toStdString())
                << header[qsizetype(c)].toStdString();
        EXPECT_EQ(cells[r][2], "");
        // The RMS noise of both within 10 % of the simulator's model.
        const double model = modelRmsMicrovolts(sfs[r], r % 2 ? 7 : 0);
        EXPECT_NEAR(std::stod(cells[r][5]), model, 0.1 * model);
        EXPECT_NEAR(theirs.value(5).toDouble(), model, 0.1 * model);
    }
    // Shown as a datasheet: rows SF, columns the range.
    const auto sheet = table->shownSheet();
    ASSERT_EQ(sheet.size(), 4u);
    EXPECT_EQ(sheet[0], (std::vector<std::string>{"SF \\ PrimaryInputRange", "0", "7"}));
    EXPECT_EQ(sheet[2], (std::vector<std::string>{"1A", cells[2][5], cells[3][5]}));
}
