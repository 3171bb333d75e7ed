// The run commands of the evaluation and analysis windows (run files, the run report, pictures)
// and the report window itself.
#include "analysis/ReportPlots.h"
#include "analysis/RunActions.h"
#include "analysis/RunComparisonWindow.h"
#include "analysis/RunReportWindow.h"
#include "analysis/core/RunFile.h"
#include "analysis/core/RunReport.h"
#include "base/core/Catalogue.h"
#include "platform/BarChart.h"
#include "platform/FileDialog.h"
#include "platform/Notice.h"
#include "platform/Picture.h"
#include "platform/StripChart.h"
#include "run/zone_fixture.h"
#include "run_fixtures.h"
#include "shell/AnalysisWindow.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <initializer_list>
#include <numbers>

using Id = Windows::Id;
using namespace run_fixtures;

namespace {

// Replaces the file dialogs for each test: a request goes into asked, and answer comes back as the
// chosen file name. Files the tests write or save go into a temporary folder that is removed with
// the fixture.
class RunActionsTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The hook captures this, so it must be gone before the fixture is; TearDown clears it.
        FileDialog::setHook([this](const FileDialog::Request& r) {
            asked.append(r);
            // Read when the dialog is asked for, not when the hook is set, so a test may change
            // answer between two commands.
            return answer;
        });
    }
    void TearDown() override {
        // rightClick leaves its menu open. A popup still active here would be what the next test's
        // rightClick finds.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        FileDialog::setHook({});
        // The default locale belongs to the whole process; without this the German numbers of one
        // test would reach those after it.
        QLocale::setDefault(QLocale::c());
        ProgramFixture::TearDown();
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Returns the full path, ready to be used as answer. The file is closed when f goes out of
    // scope, so its bytes are on disk before the caller uses the path. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // A file that cannot be opened reads as empty, so comparing it with a run's text fails without
    // a separate check that it exists.
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The cast is to a reference: a window that is no QMainWindow throws std::bad_cast instead of
    // giving a null.
    static QMainWindow& window(Id id) { return dynamic_cast<QMainWindow&>(Windows::get(id)); }
    static QAction* action(QWidget& w, const char* name) {
        QAction* a = w.findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // Sends the event straight to the widget's centre and then takes whatever popup is active.
    // This works only with menus that open without blocking, since a menu run in its own loop
    // would not return here. The result is null if no popup is open or it is not a QMenu.
    static QMenu* rightClick(QWidget& w) {
        const QPoint at(w.width() / 2, w.height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.mapToGlobal(at));
        QApplication::sendEvent(&w, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Separators count as entries, so a position in this list is also the index into
    // menu.actions().
    static QStringList texts(const QMenu& menu) {
        QStringList out;
        for (const QAction* a : menu.actions())
            out << (a->isSeparator() ? QString("-") : a->text());
        return out;
    }
    // A shortcut fires only in the active window, hence the wait before the keys are sent. A
    // failed ASSERT leaves only this function, not the calling test.
    static void press(QWidget& w, QKeySequence keys) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keySequence(&w, keys);
    }

    QTemporaryDir dir;
    // Empty stands for a cancelled dialog, which is also the state each test starts in.
    QString answer;
    QList<FileDialog::Request> asked;
};

// 400 samples alternating between 2047 and 2049, so the mean is 2048 and the standard deviation
// exactly 1 code; the figures expected of the report rest on this.
const RunRecord kSar = sarRun(alternating(2047, 2049, 400));
// 200 samples per converter: the first cycles through the five codes 0x7FFFFE to 0x800002, the
// second through the three codes 0x400000 to 0x400002.
const RunRecord kSd = sdRun(
    "RKT70F1", 200, [](int i) { return 0x800000 + (i % 5) - 2; },
    [](int i) { return 0x400000 + (i % 3); });

TEST_F(RunActionsTest, EvaluationFileMenusHoldTheRunCommandsBeforeExit) {
    for (const auto& [id, model] : {std::pair{Id::SAR_MOTH, "RKT70C2"}, {Id::SD_MOTH, "RKT70F1"}}) {
        SCOPED_TRACE(model);
        Windows::destroyAll();
        Catalogue::setCurrentModel(model);
        QMainWindow& w = window(id);
        auto* file = w.findChild<QMenu*>("File");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(texts(*file), (QStringList{"Open Run...", "Save Run As...", "Run Report...",
                                             "Noise Table...", "-", "&Exit"}));
        EXPECT_EQ(action(w, "FileOpenRun")->shortcut(), QKeySequence("Ctrl+O"));
        EXPECT_EQ(action(w, "FileSaveRun")->shortcut(), QKeySequence("Ctrl+S"));
        EXPECT_EQ(action(w, "FileRunReport")->shortcut(), QKeySequence("Ctrl+R"));
        // Each strip chart has its picture menu.
        const auto charts = w.findChildren<StripChart*>();
        ASSERT_FALSE(charts.isEmpty());
        for (StripChart* chart : charts)
            EXPECT_EQ(chart->contextMenuPolicy(), Qt::CustomContextMenu);
    }
}

// The keyboard paths the README lists: Ctrl+O, Ctrl+S and Ctrl+R in both evaluation windows and
// both analysis windows (the dialogs cancelled).
TEST_F(RunActionsTest, ShortcutsWorkInEveryEvaluationAndAnalysisWindow) {
    struct Family {
        const char* model;
        Id evaluation;
        Id analysis;
        // A reference, which is valid because both runs are constants that outlive the list of
        // families.
        const RunRecord& run;
    };
    for (const Family& f : {Family{"RKT70C2", Id::SAR_MOTH, Id::SAR_MOTH_Analysis, kSar},
                            Family{"RKT70F1", Id::SD_MOTH, Id::SD_MOTH_Analysis, kSd}}) {
        Windows::destroyAll();
        Catalogue::setCurrentModel(f.model);
        // Saving and reporting need a shown run; without one they only give a message and no
        // dialog is asked for. The run is given to the analysis window, and the evaluation
        // window's commands must find it there.
        Windows::analysis(f.analysis).AnalyseData(f.run);
        for (const Id id : {f.evaluation, f.analysis}) {
            SCOPED_TRACE(std::string(f.model) + (id == f.analysis ? " analysis" : " evaluation"));
            // Cleared for each window, so that entries 0 and 1 are this window's Open and Save.
            asked.clear();
            answer.clear();
            press(window(id), QKeySequence("Ctrl+O"));
            press(window(id), QKeySequence("Ctrl+S"));
            ASSERT_EQ(asked.size(), 2);
            EXPECT_EQ(asked[0].mode, FileDialog::Mode::Open);
            EXPECT_EQ(asked[1].mode, FileDialog::Mode::Save);
            // The second window of a family finds the report the first one opened. Hiding it makes
            // the visibility check below depend on this key press; on the first pass there is no
            // report yet and the pointer is null.
            if (RunReportWindow* old = RunActions::reportWindow(f.analysis))
                old->hide();
            press(window(id), QKeySequence("Ctrl+R"));
            RunReportWindow* report = RunActions::reportWindow(f.analysis);
            ASSERT_NE(report, nullptr);
            EXPECT_TRUE(report->isVisible());
        }
    }
}

TEST_F(RunActionsTest, WithoutARunNothingIsAskedNorWritten) {
    Catalogue::setCurrentModel("RKT70C2");
    QMainWindow& sar = window(Id::SAR_MOTH);
    action(sar, "FileSaveRun")->trigger();
    action(sar, "FileRunReport")->trigger();
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(MessageRecorder::shown().size(), 2);
    EXPECT_TRUE(MessageRecorder::shown()[0].text.startsWith("There is no run to save yet."));
    EXPECT_TRUE(MessageRecorder::shown()[1].text.startsWith("There is no run to report yet."));
    // Asking for the report window does not make one: it stays null until a report has been shown.
    EXPECT_EQ(RunActions::reportWindow(Id::SAR_MOTH_Analysis), nullptr);
}

TEST_F(RunActionsTest, SaveWritesTheShownRunAsItsRunFile) {
    Catalogue::setCurrentModel("RKT70F1");
    Windows::analysis(Id::SD_MOTH_Analysis).AnalyseData(kSd);
    // A copy, so the files are compared with the run as it was before any command ran.
    const RunRecord shown = *Windows::analysis(Id::SD_MOTH_Analysis).shownRun();

    // By the shortcut in the evaluation window; a name without suffix gets ".csv".
    answer = path("first");
    press(window(Id::SD_MOTH), QKeySequence("Ctrl+S"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].mode, FileDialog::Mode::Save);
    EXPECT_EQ(read(path("first.csv")).toStdString(), runFileText(shown));

    // From the analysis window's context menu.
    answer = path("second.csv");
    QMenu* menu = rightClick(window(Id::SD_MOTH_Analysis));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(*menu),
              (QStringList{"Run Report...", "Save Run As...", "Open Run...", "-", "Save Picture...",
                           "Save Picture at Twice the Resolution...", "Copy Picture"}));
    // Entry 1 is "Save Run As..." in the list just checked.
    menu->actions()[1]->trigger();
    EXPECT_EQ(read(path("second.csv")).toStdString(), runFileText(shown));

    // Cancelled: no file.
    answer.clear();
    action(window(Id::SD_MOTH), "FileSaveRun")->trigger();
    // Only first.csv and second.csv; the cancelled save added nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // A failed write says so.
    MessageRecorder::clear();
    // The folder does not exist, so the file cannot be created.
    answer = path("no-such-folder/run.csv");
    action(window(Id::SD_MOTH), "FileSaveRun")->trigger();
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    // Only the start is compared, as the reason that follows may differ between systems.
    EXPECT_TRUE(MessageRecorder::shown()[0].text.startsWith("The run could not be saved: "));
    EXPECT_FALSE(QFile::exists(answer));
}

TEST_F(RunActionsTest, OpenShowsTheFamilysAnalysisWindowWithTheFilesRun) {
    // A sigma-delta file opened from the SAR window goes to the sigma-delta analysis.
    Catalogue::setCurrentModel("RKT70C2");
    answer = write("sd.csv", QByteArray::fromStdString(runFileText(kSd)));
    press(window(Id::SAR_MOTH), QKeySequence("Ctrl+O"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].mode, FileDialog::Mode::Open);
    // (Showing the sigma-delta windows without a board may warn about the port; nothing may be
    // said about the file.)
    for (const MessageBox::Shown& m : MessageRecorder::shown())
        EXPECT_FALSE(m.text.contains("sd.csv")) << m.text.toStdString();
    EXPECT_TRUE(Windows::get(Id::SD_MOTH_Analysis).isVisible());
    const RunRecord* shown = Windows::analysis(Id::SD_MOTH_Analysis).shownRun();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, kSd);
    EXPECT_FALSE(Windows::exists(Id::SAR_MOTH_Analysis) &&
                 Windows::get(Id::SAR_MOTH_Analysis).isVisible());
    // The caption names the file's model and the file, and so does the report of that run; a
    // run of the program shown next brings back the caption the window was made with.
    EXPECT_EQ(Windows::get(Id::SD_MOTH_Analysis).windowTitle(),
              "MOTH - RKT70F1 - ADC Noise Analysis - sd.csv");
    RunReportWindow* report = RunActions::showReport(Id::SD_MOTH_Analysis);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->windowTitle(), "MOTH - Run Report - sd.csv");
    Windows::analysis(Id::SD_MOTH_Analysis).AnalyseData(kSd);
    EXPECT_EQ(Windows::get(Id::SD_MOTH_Analysis).windowTitle(),
              "MOTH - RKT70C2 - ADC Noise Analysis");
    RunActions::showReport(Id::SD_MOTH_Analysis);
    EXPECT_EQ(report->windowTitle(), "MOTH - Run Report");
}

// The dialogs propose the run's model and local time as its name and start where the last file
// was chosen; after a save a note over the window says where the file went.
TEST_F(RunActionsTest, DialogsProposeTheRunsNameInTheLastFolderAndTheSaveIsConfirmed) {
    // Central European time: the run's end at 20:45:30 UTC is 21:45:30 there.
    const TimeZoneAs zone("CET-1CEST,M3.5.0,M10.5.0/3");
    RunRecord run = kSar;
    run.dateTime = "2026-12-18T20:45:30Z";
    Catalogue::setCurrentModel("RKT70C2");
    Windows::analysis(Id::SAR_MOTH_Analysis).AnalyseData(run);
    QMainWindow& sar = window(Id::SAR_MOTH);
    sar.show();

    answer = path("kept.csv");
    action(sar, "FileSaveRun")->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].proposedName, "RKT70C2-2026-12-18-214530.csv");
    // No file chosen yet in this run of the program: the working folder.
    EXPECT_EQ(asked[0].start, QDir::current().filePath("RKT70C2-2026-12-18-214530.csv"));
    EXPECT_EQ(read(answer).toStdString(), runFileText(run));
    const QLabel* note = Notice::current(sar);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "Run saved to " + QDir::toNativeSeparators(answer));
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(sar.rect().contains(note->geometry()));

    // The open dialog and a picture's save dialog start in that folder; the picture's name is
    // the run's and the chart's.
    answer.clear();
    action(sar, "FileOpenRun")->trigger();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(QDir(asked[1].start), QDir(dir.path()));
    QMenu* menu = rightClick(*window(Id::SAR_MOTH_Analysis).findChild<BarChart*>("Histogram"));
    ASSERT_NE(menu, nullptr);
    menu->actions()[0]->trigger();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[2].proposedName, "RKT70C2-2026-12-18-214530-Histogram.png");
    EXPECT_EQ(asked[2].start, path("RKT70C2-2026-12-18-214530-Histogram.png"));
    menu->close();
    // A run file opened shows its own run: its name, in the folder it came from.
    QDir(dir.path()).mkdir("other");
    RunRecord older = kSar;
    older.dateTime = "2026-07-01T08:00:05+02:00";
    answer = write("other/older.csv", QByteArray::fromStdString(runFileText(older)));
    action(sar, "FileOpenRun")->trigger();
    answer.clear();
    action(window(Id::SAR_MOTH_Analysis), "FileSaveRun")->trigger();
    ASSERT_EQ(asked.size(), 5);
    EXPECT_EQ(asked[4].start, path("other/RKT70C2-2026-07-01-080005.csv"));
}

TEST_F(RunActionsTest, ADamagedFileIsToldWithItsLineAndChangesNothing) {
    const std::string good = runFileText(kSar);
    std::string wrongNumber = good;
    // Both strings are 6 characters long, so the text keeps its length and one digit is the only
    // damage. The last match is taken, so the reader has to get through the lines before it first.
    // Had the fixture no 2049, rfind would give npos and replace would throw.
    wrongNumber.replace(wrongNumber.rfind(",2049,"), 6, ",20x9,");
    // The binary case passes its length of 16, since without it the array would end at the first
    // zero byte.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut short", QByteArray::fromStdString(good.substr(0, good.size() / 2))},
        {"wrong number", QByteArray::fromStdString(wrongNumber)},
        {"another program's CSV", "time,voltage\n0.0,1.25\n0.1,1.26\n"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
    Catalogue::setCurrentModel("RKT70C2");
    Windows::analysis(Id::SAR_MOTH_Analysis).AnalyseData(kSar);
    // Hidden beforehand, so that a failed open which still brought the window up would be noticed.
    Windows::get(Id::SAR_MOTH_Analysis).hide();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder::clear();
        answer = write("damaged.csv", c.bytes);
        action(window(Id::SAR_MOTH), "FileOpenRun")->trigger();
        // The expected text comes from the reader itself: this test checks that its error is
        // passed on in full, not how it is worded.
        const RunFileRead expected = readRunFileText(c.bytes.toStdString());
        ASSERT_FALSE(expected.ok());
        ASSERT_EQ(MessageRecorder::shown().size(), 1);
        EXPECT_EQ(MessageRecorder::shown()[0].text,
                  "damaged.csv cannot be opened as a run: " +
                      QString::fromStdString(expected.error.text()));
        EXPECT_TRUE(expected.error.line > 0) << expected.error.text();
        EXPECT_EQ(*Windows::analysis(Id::SAR_MOTH_Analysis).shownRun(), kSar);
        EXPECT_FALSE(Windows::get(Id::SAR_MOTH_Analysis).isVisible());
        // Not even made: a file that fails to read must not choose a family.
        EXPECT_FALSE(Windows::exists(Id::SD_MOTH_Analysis));
    }
}

TEST_F(RunActionsTest, ReportOpensFromTheFileMenuTheShortcutAndTheContextMenus) {
    Catalogue::setCurrentModel("RKT70C2");
    Windows::analysis(Id::SAR_MOTH_Analysis).AnalyseData(kSar);
    action(window(Id::SAR_MOTH), "FileRunReport")->trigger();
    RunReportWindow* report = RunActions::reportWindow(Id::SAR_MOTH_Analysis);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->windowTitle(), "MOTH - Run Report");
    // Hidden after each way of opening it, so the next check of isVisible proves the next way.
    report->hide();

    press(window(Id::SAR_MOTH_Analysis), QKeySequence("Ctrl+R"));
    EXPECT_TRUE(report->isVisible());
    report->hide();

    // The histogram's context menu: its pictures, then the window's run commands.
    auto& histogram = *window(Id::SAR_MOTH_Analysis).findChild<BarChart*>("Histogram");
    QMenu* menu = rightClick(histogram);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(*menu),
              (QStringList{"Save Picture...", "Save Picture at Twice the Resolution...",
                           "Copy Picture", "-", "Run Report...", "Save Run As...", "Open Run..."}));
    // Entry 4 is "Run Report...": three picture commands and the separator come before it.
    menu->actions()[4]->trigger();
    EXPECT_TRUE(report->isVisible());
    // The same one window each time.
    EXPECT_EQ(RunActions::reportWindow(Id::SAR_MOTH_Analysis), report);
}

// On a 1366 x 768 screen (its free area under a 32-pixel panel) the report of both converters,
// with its plots, fits, buttons and all, and lies wholly on the screen wherever it was before.
// Escape closes it.
TEST_F(RunActionsTest, ReportFitsA1366By768ScreenAndEscapeClosesIt) {
    Catalogue::setCurrentModel("RKT70F1");
    Windows::analysis(Id::SD_MOTH_Analysis).AnalyseData(kSd);
    RunReportWindow* report = RunActions::showReport(Id::SD_MOTH_Analysis);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->spectra().size(), 2u);
    const QRect screen(0, 0, 1366, 736);
    for (const QPoint at : {QPoint(0, 0), QPoint(900, 400), QPoint(-50, -20)}) {
        SCOPED_TRACE(at.x());
        report->move(at);
        report->resize(900, 760);
        report->fitToScreen(screen);
        QApplication::processEvents();
        // With the frame the window system gives it (the offscreen platform's is thin).
        const QRect framed = report->frameGeometry();
        EXPECT_TRUE(screen.contains(framed))
            << framed.x() << "," << framed.y() << " " << framed.width() << "x" << framed.height();
        for (QWidget* w : std::initializer_list<QWidget*>{&report->CopyButton(),
                                                          &report->CloseButton()}) {
            const QRect in(w->mapTo(report, QPoint(0, 0)), w->size());
            EXPECT_TRUE(report->rect().contains(in)) << w->objectName().toStdString();
        }
        for (QWidget* plot : report->findChildren<HistogramPlot*>())
            EXPECT_GE(plot->height(), 100);
        for (QWidget* plot : report->findChildren<SpectrumPlot*>())
            EXPECT_GE(plot->height(), 100);
    }

    report->show();
    ASSERT_TRUE(report->isVisible());
    QTest::keyClick(&report->CopyButton(), Qt::Key_Escape);
    EXPECT_FALSE(report->isVisible());
}

// An analysis window shown again opens wholly on its screen, also when it was left past an edge
// (moved there, or placed on a larger screen before).
TEST_F(RunActionsTest, AnalysisWindowsOpenWhollyOnTheScreen) {
    for (const auto& [id, model] :
         {std::pair{Id::SAR_MOTH_Analysis, "RKT70C2"}, {Id::SD_MOTH_Analysis, "RKT70F1"}}) {
        SCOPED_TRACE(model);
        Windows::destroyAll();
        Catalogue::setCurrentModel(model);
        QMainWindow& w = window(id);
        Windows::show(id);
        const QRect available = w.screen()->availableGeometry();
        w.hide();
        w.move(available.right() - 100, available.bottom() - 80);
        Windows::show(id);
        QApplication::processEvents();
        const QRect framed = w.frameGeometry();
        EXPECT_TRUE(available.contains(framed))
            << framed.x() << "," << framed.y() << " " << framed.width() << "x" << framed.height()
            << " on " << available.width() << "x" << available.height();
    }
}

TEST_F(RunActionsTest, ReportShowsTheFiguresInTheLocalesNumbers) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 2047 and 2049 alternating: mean 2048, sigma 1 code, spread 2 codes; one code is
    // 2.5 V / 4096 = 610.352 uV.
    RunReportWindow w;
    w.showRun(kSar);
    const QTableWidget& t = w.Figures();
    ASSERT_EQ(t.columnCount(), 2);
    auto cell = [&](const char* label, int column) {
        for (int row = 0; row < t.rowCount(); ++row)
            if (t.verticalHeaderItem(row)->text() == label)
                return t.item(row, column)->text();
        ADD_FAILURE() << label;
        return QString();
    };
    EXPECT_EQ(cell("Samples received", 0), "400 of 400");
    EXPECT_EQ(cell("Mean", 0), "2.048,000");
    EXPECT_EQ(cell("Mean", 1), "1,250000 V");
    EXPECT_EQ(cell("Standard deviation", 0), "1,000");
    EXPECT_EQ(cell("Standard deviation", 1), "610,352 \u00B5V");
    // The extremes as the analysis window shows them, in hexadecimal, beside the decimal.
    EXPECT_EQ(cell("Minimum", 0), "2.047 (7FF)");
    EXPECT_EQ(cell("Maximum", 0), "2.049 (801)");
    EXPECT_EQ(cell("Peak-to-peak", 0), "2");
    EXPECT_EQ(cell("Peak-to-peak", 1), "0,001221 V"); // 1.22 mV: volts from 1 mV on
    EXPECT_EQ(cell("Gaussian peak-to-peak (6.6 \u03C3)", 0), "6,600");
    EXPECT_EQ(cell("Effective resolution", 0), "12,00 bits");
    EXPECT_EQ(cell("Noise-free resolution", 0), "11,00 bits");
    EXPECT_TRUE(w.Summary().text().contains("400 of 400 samples received"));

    // Copy: the clipboard gets the tab-separated table with the locale's decimal comma.
    QApplication::clipboard()->clear();
    w.CopyButton().click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              reportTableText(RunReport::of(kSar), ','));
}

TEST_F(RunActionsTest, ReportPlotsTheHistogramWithItsGaussianAndTheSpectrumPeak) {
    // RKT70F1, both converters on, 256 samples at the run's rate; the primary carries a sine in
    // bin 20 (plus a constant offset), so its strongest bin above 0 Hz is bin 20.
    const double rate = 19.7874396135266;
    // 20 whole periods fit into the 256 samples, so the sine falls exactly on a bin. Bins are rate
    // / n = 0.0773 Hz apart, which puts the peak at about 1.546 Hz.
    const int n = 256;
    const RunRecord run = sdRun(
        "RKT70F1", n,
        [&](int i) {
            return 0x800000 + 100 +
                   int(std::lround(400.0 * std::sin(2.0 * std::numbers::pi * 20.0 * i / n)));
        },
        [](int i) { return 0x400000 + (i % 7); });
    RunReportWindow w;
    w.showRun(run);
    ASSERT_EQ(w.histograms().size(), 2u);
    ASSERT_EQ(w.spectra().size(), 2u);
    EXPECT_DOUBLE_EQ(w.spectra()[0]->peakHz(), 20.0 * rate / n);
    EXPECT_LE(w.spectra()[0]->peakDb(), w.spectra()[0]->axisTopDb());
    // Together with the line above, the peak must lie inside the plot and within 10 dB of its top.
    EXPECT_GT(w.spectra()[0]->peakDb(), w.spectra()[0]->axisTopDb() - 10.0);

    const ChannelReport& primary = w.report().channels[0];
    const HistogramPlot& plot = *w.histograms()[0];
    ASSERT_EQ(int(plot.bars().size()), primary.histogram.columnsShown);
    // Columns count from 1 in the histogram but from 0 in the plot's vectors, hence k - 1.
    for (int k = 1; k <= primary.histogram.columnsShown; ++k) {
        EXPECT_EQ(plot.bars()[std::size_t(k - 1)], primary.histogram.bin(k));
        EXPECT_EQ(plot.gaussian()[std::size_t(k - 1)], primary.gaussian[std::size_t(k - 1)]);
        EXPECT_GE(plot.axisTop(), plot.bars()[std::size_t(k - 1)]);
        EXPECT_GE(plot.axisTop(), plot.gaussian()[std::size_t(k - 1)]);
    }
    // A SAR run has no spectrum; a second report in the same window drops the old plots.
    w.showRun(kSar);
    EXPECT_EQ(w.histograms().size(), 1u);
    EXPECT_TRUE(w.spectra().empty());
    // Before the event loop runs again: no old plot is left under the new ones.
    EXPECT_EQ(w.findChildren<HistogramPlot*>().size(), 1);
    EXPECT_TRUE(w.findChildren<SpectrumPlot*>().isEmpty());
    EXPECT_EQ(w.Figures().columnCount(), 2);
}

TEST_F(RunActionsTest, AnalysisChartsAndTheReportsPlotsHavePictureMenus) {
    Catalogue::setCurrentModel("RKT70F1");
    QMainWindow& analysis = window(Id::SD_MOTH_Analysis);
    int charts = 0;
    for (QWidget* chart : analysis.findChildren<QWidget*>()) {
        if (!qobject_cast<BarChart*>(chart) && !qobject_cast<StripChart*>(chart))
            continue;
        // Counted so that a chart missing from the window fails the test instead of being passed
        // over.
        ++charts;
        EXPECT_EQ(chart->contextMenuPolicy(), Qt::CustomContextMenu)
            << chart->objectName().toStdString();
    }
    EXPECT_EQ(charts, 4); // two histograms, two replays

    // A right click on a label of the window opens the window's menu, whose pictures show the
    // whole window.
    analysis.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&analysis));
    // value(0) gives null when there is no label, which the next line reports.
    auto* label = analysis.findChildren<QLabel*>().value(0);
    ASSERT_NE(label, nullptr);
    // The label does not take the event itself; Qt hands it on to the parents until the window
    // opens its menu.
    QMenu* windowMenu = rightClick(*label);
    ASSERT_NE(windowMenu, nullptr);
    ASSERT_EQ(texts(*windowMenu).value(4), "Save Picture...");
    answer = path("window.png");
    windowMenu->actions()[4]->trigger();
    // Pictures are in device pixels: a window of 800 x 600 on a screen with a factor of 2 gives
    // 1600 x 1200. A file that was not written loads as a null image of size 0 x 0 and fails here
    // too.
    EXPECT_EQ(QImage(answer).size(), analysis.size() * analysis.screen()->devicePixelRatio());
    // Closed so that the next rightClick cannot return this menu if its own fails to open.
    windowMenu->close();
    Windows::analysis(Id::SD_MOTH_Analysis).AnalyseData(kSd);
    RunReportWindow* report = RunActions::showReport(Id::SD_MOTH_Analysis);
    ASSERT_NE(report, nullptr);
    QMenu* menu = rightClick(*report->spectra()[0]);
    ASSERT_NE(menu, nullptr);
    // Unlike the histogram in the analysis window, a plot of the report offers its pictures only,
    // without the run commands.
    EXPECT_EQ(texts(*menu),
              (QStringList{"Save Picture...", "Save Picture at Twice the Resolution...",
                           "Copy Picture"}));
    answer = path("spectrum.png");
    MessageRecorder::clear();
    menu->actions()[0]->trigger();
    EXPECT_EQ(QImage(answer).size(),
              report->spectra()[0]->size() * report->screen()->devicePixelRatio());
}

} // namespace

// A saved picture of a report plot explains itself: the title line names model, run date and
// channel, the axes their units, the histogram's codes in decimal with their hexadecimal as in
// the table beside it. Written through the code that saves every picture.
TEST_F(RunActionsTest, SavedReportPicturesCarryTitleAndAxesWithUnits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const RunRecord run = sdRun(
        "RKT70F1", 256, [](int i) { return 0x800000 + (i * 37) % 101; },
        [](int i) { return 0x400000 + (i % 7); });
    RunReportWindow w;
    w.showRun(run);
    ASSERT_EQ(w.histograms().size(), 2u);
    ASSERT_EQ(w.spectra().size(), 2u);
    struct Case {
        QWidget* plot;
        QStringList texts;
    };
    const ChannelReport& primary = w.report().channels[0];
    const Case cases[] = {
        {w.histograms()[0],
         {"RKT70F1, 2026-12-18T20:14:39+01:00, Primary ADC histogram", "Count (samples per bar)",
          "Code (decimal, hexadecimal in parentheses)",
          QString::fromStdString(codeText(primary.minCode)),
          QString::fromStdString(codeText(primary.maxCode))}},
        {w.spectra()[1],
         {"RKT70F1, 2026-12-18T20:14:39+01:00, Auxiliary ADC amplitude spectrum",
          "dBFS (0 dB = full-scale sine)", "Frequency (Hz)", "dBFS per bin, bin width"}},
    };
    for (const Case& c : cases) {
        c.plot->resize(520, 280);
        const QString path = dir.filePath(c.plot->objectName() + ".svg");
        ASSERT_EQ(Picture::save(*c.plot, path, 1), "");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(file.readAll()).toHtmlEscaped();
        for (const QString& t : c.texts)
            EXPECT_TRUE(svg.contains(t.toHtmlEscaped())) << t.toStdString();
    }
}

// "Save Report..." writes the document by the name the dialog gives; a name without a suffix
// gets ".pdf".
TEST_F(RunActionsTest, SaveReportWritesTheDocument) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RunReportWindow w;
    w.showRun(kSar, "kept.csv");
    const QString chosen = dir.filePath("report");
    FileDialog::setHook([&](const FileDialog::Request& r) {
        EXPECT_EQ(r.caption, "Save Report");
        EXPECT_TRUE(r.proposedName.startsWith("RKT70C2-2026-12-18-"))
            << r.proposedName.toStdString();
        EXPECT_TRUE(r.proposedName.endsWith(".pdf")) << r.proposedName.toStdString();
        return chosen;
    });
    w.SaveReportAction().trigger();
    FileDialog::setHook({});
    QFile pdf(chosen + ".pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // The document holds the figures as the window's table shows them, and the run file's name.
    QProcess text;
    text.start("pdftotext", {chosen + ".pdf", "-"});
    ASSERT_TRUE(text.waitForFinished(30000)) << "pdftotext (poppler-utils) is needed";
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    const QTableWidget& t = w.Figures();
    for (int row = 0; row < t.rowCount(); ++row)
        for (int column = 0; column < t.columnCount(); ++column)
            if (!t.item(row, column)->text().isEmpty())
                EXPECT_TRUE(page.contains(t.item(row, column)->text()))
                    << t.item(row, column)->text().toStdString();
    EXPECT_TRUE(page.contains("run file kept.csv"));
    EXPECT_NE(w.saveReport(dir.filePath("report.txt")), "");
}

// The analysis windows' charts saved or copied as pictures: a title line with model, run date
// and channel, and axes named with their units around the chart, the codes in hexadecimal as in
// the Min and Max Code fields beside the histogram. A chart without a caption is pictured alone.
TEST_F(RunActionsTest, AnalysisChartPicturesNameTheRunAndTheirAxes) {
    Windows::analysis(Id::SAR_MOTH_Analysis).AnalyseData(kSar);
    Windows::analysis(Id::SD_MOTH_Analysis).AnalyseData(kSd);
    struct Case {
        Id window;
        const char* chart;
        QStringList texts;
    };
    const QString sarTitle = QString::fromStdString(kSar.model + ", " + kSar.dateTime + ", ADC");
    const QString sdTitle =
        QString::fromStdString(kSd.model + ", " + kSd.dateTime + ", Auxiliary ADC");
    const Case cases[] = {
        {Id::SAR_MOTH_Analysis,
         "Histogram",
         {sarTitle + " histogram", "Code (hex)", "Count (samples)", "7FF", "801"}},
        {Id::SAR_MOTH_Analysis, "Graph", {sarTitle + " replay", "Sample number", "Code (hex)"}},
        {Id::SD_MOTH_Analysis, "AuxGraph", {sdTitle + " replay", "Sample number"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chart);
        QWidget* chart = Windows::get(c.window).findChild<QWidget*>(c.chart);
        ASSERT_NE(chart, nullptr);
        const QString file = path(QString("%1.svg").arg(c.chart));
        ASSERT_EQ(Picture::save(*chart, file, 1), "");
        const QString svg = QString::fromUtf8(read(file));
        for (const QString& t : c.texts)
            EXPECT_TRUE(svg.contains(">" + t.toHtmlEscaped() + "<")) << t.toStdString();
        // The copy holds the chart with the caption's room around it.
        EXPECT_GT(Picture::image(*chart, 1).width(),
                  chart->width() * chart->devicePixelRatioF() + 40);
    }
}

// The evaluation windows' live charts pictured with the model, the moment in local time with its
// offset (as every run is stamped), the channel and the scale labels the window shows beside them.
TEST_F(RunActionsTest, LiveChartPicturesNameTheModelChannelAndScale) {
    // Central European time: +01:00 in winter, +02:00 in summer, never Z.
    const TimeZoneAs zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        Id id;
        const char* model;
        const char* chart;
        const char* channel;
    };
    const Case cases[] = {{Id::SAR_MOTH, "RKT70C2", "Graph", "ADC0"},
                          {Id::SD_MOTH, "RKT70F1", "AuxGraph", "Auxiliary ADC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Windows::destroyAll();
        Catalogue::setCurrentModel(c.model);
        QMainWindow& w = window(c.id);
        auto* chart = w.findChild<StripChart*>(c.chart);
        ASSERT_NE(chart, nullptr);
        const QString top = w.findChild<QLabel*>(QString(c.chart) + "MaxLabel")->text();
        ASSERT_FALSE(top.isEmpty());
        const QString file = path(QString("%1.svg").arg(c.chart));
        ASSERT_EQ(Picture::save(*chart, file, 1), "");
        const QString svg = QString::fromUtf8(read(file));
        EXPECT_TRUE(svg.contains(
            QRegularExpression(QString(">%1, \\d{4}-\\d\\d-\\d\\dT[0-9:]{8}\\+0[12]:00, %2 live chart<")
                                   .arg(c.model, c.channel))))
            << svg.left(3000).toStdString();
        for (const QString& t : {QString("Sample number"), QString("Code (hex)"), top})
            EXPECT_TRUE(svg.contains(">" + t.toHtmlEscaped() + "<")) << t.toStdString();
    }
}

// "Compare Runs..." in the report window's File menu: three saved SAR runs, one with another
// input channel, side by side (a column each, that setting marked, one overlaid histogram);
// a SAR run with a sigma-delta run, or a single file, is refused with the reason.
TEST_F(RunActionsTest, CompareRunsFromTheReportWindow) {
    RunRecord other = kSar;
    other.sar.channel = "ADC5";
    const std::pair<const char*, const RunRecord*> files[] = {
        {"a.csv", &kSar}, {"b.csv", &other}, {"c.csv", &kSar}, {"sd.csv", &kSd}};
    for (const auto& [name, record] : files)
        ASSERT_EQ(writeRunFile(path(name).toStdString(), *record), std::nullopt);
    RunReportWindow report;
    report.showRun(kSar);
    answer = QStringList{path("a.csv"), path("b.csv"), path("c.csv")}.join('\n');
    report.CompareRunsAction().trigger();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.back().caption, "Compare Runs");
    auto* compare = report.findChild<RunComparisonWindow*>();
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->windowTitle(), "MOTH - Run Comparison");
    QTableWidget& settings = compare->Settings();
    ASSERT_EQ(settings.columnCount(), 3);
    EXPECT_EQ(settings.horizontalHeaderItem(1)->text(), "2: b.csv");
    QStringList marked;
    for (int r = 0; r < settings.rowCount(); ++r)
        if (settings.verticalHeaderItem(r)->text().startsWith("* "))
            marked << settings.verticalHeaderItem(r)->text();
    EXPECT_EQ(marked, QStringList{"* Input Channel"});
    EXPECT_EQ(compare->Figures().columnCount(), 3);
    EXPECT_EQ(compare->plotCount(), 1);
    const QString html = path("compare.html");
    EXPECT_EQ(compare->saveReport(html), "");
    EXPECT_TRUE(read(html).contains("2: b.csv"));

    struct Refused {
        QStringList files;
        const char* said;
    };
    const Refused refused[] = {
        {{path("a.csv"), path("sd.csv")}, "only runs of one family can be compared"},
        {{path("a.csv")}, "Two to eight runs can be compared side by side, not 1."},
    };
    for (const Refused& c : refused) {
        MessageRecorder::clear();
        answer = c.files.join('\n');
        RunReportWindow fresh;
        fresh.CompareRunsAction().trigger();
        ASSERT_EQ(MessageRecorder::shown().size(), 1);
        EXPECT_TRUE(MessageRecorder::shown()[0].text.contains(c.said))
            << MessageRecorder::shown()[0].text.toStdString();
        EXPECT_EQ(fresh.findChild<RunComparisonWindow*>(), nullptr);
    }
}
