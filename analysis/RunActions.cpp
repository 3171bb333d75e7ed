/*
 * Connects menus, shortcuts and dialogs to the run that an analysis window shows. The two install
 * functions build their actions with makeRunActions; a triggered action looks up the analysis
 * window by its id and takes the run shown at that moment, so no run is stored here. Run files
 * come in through readRunTold and go on to an analysis window or to the comparison window. Report
 * and comparison windows are found again among their owner's children, and the linearity window
 * through a static pointer, so later calls reuse them.
 */
#include "analysis/RunActions.h"

#include "analysis/LinearityWindow.h"
#include "analysis/RunComparisonWindow.h"
#include "analysis/RunReportWindow.h"
#include "analysis/core/RunFile.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Notice.h"
#include "platform/Picture.h"
#include "platform/SerialLine.h"
#include "platform/StripChart.h"
#include "run/core/RunRecord.h"
#include "shell/AnalysisWindow.h"
#include "shell/core/Global.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <optional>

namespace RunActions {
namespace {

// Shared by the save, open and compare dialogs; the double semicolon separates the two filters.
const char kRunFilter[] = "Run files (*.csv);;All files (*)";

// The run file functions take a std::filesystem path, so the Qt path is first turned into bytes in
// the encoding Qt uses for file names.
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The owner is both the action's parent and the context of the connection, so both end with the
// window. The action is in no menu yet, and its shortcut works only once the caller has added it
// to a widget or menu. An empty key sequence leaves it without a shortcut, as for "Linearity...".
QAction* makeAction(QWidget& owner, const QString& text, QKeySequence keys,
                    std::function<void()> work) {
    auto* action = new QAction(text, &owner);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        // Also while the focus is in a field of the window.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    QObject::connect(action, &QAction::triggered, &owner, std::move(work));
    return action;
}

// The window owns the three actions; these are plain pointers that may be copied into menu
// lambdas. The File menu lists them as open, save, report, the context menus the other way round.
struct RunMenuActions {
    QAction* open;
    QAction* save;
    QAction* report;
};

// The stem of the run the analysis window shows; before any run, the current model and now.
QString shownRunStem(Windows::Id analysisId) {
    // Existence is asked first, so that naming a picture looks up the analysis window only when
    // there is one.
    if (Windows::exists(analysisId))
        if (const RunRecord* run = Windows::analysis(analysisId).shownRun())
            return runFileStem(run->model, run->dateTime);
    // The empty date and time does not parse, which makes runFileStem use the current moment.
    return runFileStem(global::ModelName, {});
}

// A picture of a chart or window of the run: the run's stem and the name of what is drawn.
Picture::NameOf pictureName(Windows::Id analysisId, const QWidget& widget) {
    // The widget's name is copied now, but the run's stem is worked out each time a name is asked
    // for. A menu installed once therefore follows the runs shown later.
    const QString what = widget.objectName();
    return [analysisId, what] { return shownRunStem(analysisId) + "-" + what; };
}

// The open action keeps a reference to the line, so the line must outlive the window. Open and
// save pass the window on as the parent of their dialogs; the report needs only the id, since its
// window belongs to the analysis window.
RunMenuActions makeRunActions(QWidget& window, Windows::Id analysisId, SerialLine& line) {
    QWidget* parent = &window;
    RunMenuActions a{};
    a.open = makeAction(window, "Open Run...", QKeySequence::Open,
                        [parent, &line] { openRun(parent, line); });
    a.open->setObjectName("FileOpenRun");
    a.save = makeAction(window, "Save Run As...", QKeySequence(Qt::CTRL | Qt::Key_S),
                        [parent, analysisId] { saveRun(parent, analysisId); });
    a.save->setObjectName("FileSaveRun");
    a.report = makeAction(window, "Run Report...", QKeySequence(Qt::CTRL | Qt::Key_R),
                          [analysisId] { showReport(analysisId); });
    a.report->setObjectName("FileRunReport");
    return a;
}

} // namespace

// Each family other than Sar gets the sigma-delta window.
Windows::Id analysisOf(RunFamily family) {
    return family == RunFamily::Sar ? Windows::Id::SAR_MOTH_Analysis
                                    : Windows::Id::SD_MOTH_Analysis;
}

// The model "A/B 1" with "2026-12-18T21:45:30" gives "A-B-1-2026-12-18-214530". A time without an
// offset is read as local and stays as it is; one with an offset or "Z" is shifted to local time.
// Letters and digits of all scripts are kept, so the stem is not limited to ASCII.
QString runFileStem(const std::string& model, const std::string& dateTime) {
    QDateTime when = QDateTime::fromString(QString::fromStdString(dateTime), Qt::ISODate);
    // An empty text ends up here too, not just a malformed one.
    if (!when.isValid())
        when = QDateTime::currentDateTime();
    QString stem = QString::fromStdString(model);
    // A model text typed into the main window may hold anything; the name keeps it readable.
    for (QChar& c : stem)
        if (!c.isLetterOrNumber() && c != '-' && c != '_')
            c = '-';
    // An empty model still gives a usable name, starting with "run".
    return (stem.isEmpty() ? QString("run") : stem) + "-" +
           when.toLocalTime().toString("yyyy-MM-dd-HHmmss");
}

void saveRun(QWidget* parent, Windows::Id analysisId) {
    const RunRecord* run = Windows::analysis(analysisId).shownRun();
    // Checked before the dialog, so the user is not asked for a name when there is nothing to
    // write.
    if (!run) {
        MessageBox::show("There is no run to save yet. Make a run, or open a run file, first.",
                         "MOTH");
        return;
    }
    QString path = FileDialog::getFileName(
        parent, {FileDialog::Mode::Save, "Save Run As", kRunFilter,
                 runFileStem(run->model, run->dateTime) + ".csv"});
    // An empty path means that no name was picked; nothing is written and nothing is said.
    if (path.isEmpty())
        return;
    // "noise" becomes "noise.csv", while "noise.txt" keeps its ending. In "run.1" the "1" counts
    // as a suffix, so nothing is added there either.
    if (QFileInfo(path).suffix().isEmpty())
        path += ".csv";
    // The optional holds the error, so a value here means failure and an empty one success.
    if (const std::optional<RunError> fault = writeRunFile(fsPath(path), *run)) {
        MessageBox::show("The run could not be saved: " + QString::fromStdString(fault->message),
                         "MOTH");
        return;
    }
    // The note needs a window to lie over; without a parent a successful save stays silent.
    if (parent)
        Notice::show(*parent->window(),
                     "Run saved to " + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// Reads a run file; one that cannot be read is told in a message naming it.
std::optional<RunRecord> readRunTold(const QString& path) {
    // The record is moved out of the local result, so callers own it. On failure they get nullopt
    // after the user has been told, and need no message of their own.
    RunFileRead read = openRunFile(fsPath(path));
    if (read.ok())
        return std::move(*read.record);
    MessageBox::show(
        QString("%1 cannot be opened as a run: %2")
            .arg(QFileInfo(path).fileName(), QString::fromStdString(read.error.text())),
        "MOTH");
    return std::nullopt;
}

// The menu bar is a child of the window and sits in the layout's menu bar place, above the other
// contents. "Save Report..." is the first item of the returned menu, which RunComparisonWindow
// relies on to find it.
QMenu* addReportFileMenu(QWidget& window, QLayout& layout,
                         std::function<QString(const QString&)> write,
                         std::function<QString()> proposedName) {
    auto* menus = new QMenuBar(&window);
    QMenu* file = menus->addMenu("&File");
    file->setObjectName("File");
    QAction* save = file->addAction("Save Report...");
    save->setObjectName("SaveReport");
    QWidget* owner = &window;
    // Both functions are copied into the connection and live as long as it does. The proposed name
    // is asked for at each click, so it can follow what the window shows; without such a function
    // the dialog gets an empty proposal.
    QObject::connect(save, &QAction::triggered, owner, [owner, write, proposedName] {
        saveReportAsked(*owner, write, proposedName ? proposedName() : QString());
    });
    layout.setMenuBar(menus);
    return file;
}

void saveReportAsked(QWidget& parent, const std::function<QString(const QString&)>& write,
                     const QString& proposedName) {
    QString path = FileDialog::getFileName(&parent, {FileDialog::Mode::Save, "Save Report",
                                                     "PDF document (*.pdf);;HTML page (*.html)",
                                                     proposedName});
    if (path.isEmpty())
        return;
    // "report" becomes "report.pdf"; a name that already has a suffix is left alone.
    if (QFileInfo(path).suffix().isEmpty())
        path += ".pdf";
    // An empty text from `write` means success, which is not announced.
    if (const QString fault = write(path); !fault.isEmpty())
        MessageBox::show(fault, "MOTH");
}

// All files are read and checked before a window is touched, so a refusal leaves an earlier
// comparison as it was. The runs keep the order in which the dialog returned the files.
RunComparisonWindow* compareRuns(QWidget* parent) {
    const QStringList paths =
        FileDialog::getFileNames(parent, {FileDialog::Mode::Open, "Compare Runs", kRunFilter});
    if (paths.isEmpty())
        return nullptr;
    std::vector<ReportRun> runs;
    for (const QString& path : paths) {
        std::optional<RunRecord> record = readRunTold(path);
        if (!record)
            return nullptr;
        // The report must be worked out before the next line moves the record away.
        const RunReport report = RunReport::of(*record);
        runs.push_back({std::move(*record), report, QFileInfo(path).fileName()});
    }
    // The number of files is judged here too, so even a single picked file is read first.
    if (const QString fault = ReportDocument::comparisonFault(runs); !fault.isEmpty()) {
        MessageBox::show(fault, "MOTH");
        return nullptr;
    }
    // The window hangs on the top-level window of `parent`, so calls from different widgets of one
    // window find the same comparison.
    QWidget* owner = parent ? parent->window() : nullptr;
    auto* window =
        owner ? owner->findChild<RunComparisonWindow*>(QString(), Qt::FindDirectChildrenOnly)
              : nullptr;
    if (!window)
        window = new RunComparisonWindow(owner);
    window->showRuns(std::move(runs));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Works from refusals to effects: line busy, no name picked, file unreadable. No window changes
// until all three are passed.
void openRun(QWidget* parent, SerialLine& line) {
    // A run going on ends by showing itself in its analysis window, which would replace the
    // opened run unasked; the file waits until the run is over. Every run is an exchange on
    // the line's session driver.
    if (line.driver().busy()) {
        MessageBox::show(kOpenDuringRunMessage, "MOTH");
        return;
    }
    const QString path =
        FileDialog::getFileName(parent, {FileDialog::Mode::Open, "Open Run", kRunFilter});
    if (path.isEmpty())
        return;
    const std::optional<RunRecord> record = readRunTold(path);
    if (!record)
        return;
    // The file decides the window, not the place the action was used from: a sigma-delta run
    // opened from the SAR window goes to the sigma-delta one.
    const Windows::Id id = analysisOf(record->family);
    Windows::show(id);
    Windows::analysis(id).showOpenedRun(*record, QFileInfo(path).fileName().toStdString());
}

// Never creates anything: null means either no analysis window or no report made yet.
RunReportWindow* reportWindow(Windows::Id analysisId) {
    if (!Windows::exists(analysisId))
        return nullptr;
    return Windows::get(analysisId)
        .findChild<RunReportWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

RunReportWindow* showReport(Windows::Id analysisId) {
    const RunRecord* run = Windows::analysis(analysisId).shownRun();
    if (!run) {
        MessageBox::show("There is no run to report yet. Make a run, or open a run file, first.",
                         "MOTH");
        return nullptr;
    }
    RunReportWindow* report = reportWindow(analysisId);
    if (!report) {
        // Kept beside its analysis window, and gone with it.
        report = new RunReportWindow(&Windows::get(analysisId));
    }
    // Also called for a report already open, so it follows the run now shown; RunReportWindow does
    // no work again for an equal run.
    report->showRun(*run, QString::fromStdString(Windows::analysis(analysisId).openedFile()));
    report->show();
    report->raise();
    report->activateWindow();
    return report;
}

// A live chart's picture: the model, the moment the picture was taken, the channel (the SAR
// window's input channel; the sigma-delta window's converter), and the chart's scale labels.
static Picture::Caption liveChartCaption(const QMainWindow& window, const StripChart& chart) {
    // The scale labels are found by the chart's own object name plus an ending such as "MaxLabel".
    // A label that is not there gives an empty text.
    const QString name = chart.objectName();
    auto label = [&](const char* which) {
        const auto* l = window.findChild<QLabel*>(name + which);
        return l ? l->text() : QString();
    };
    // The name prefix gives only a default; a combo box called "ADCChan" in the window takes
    // precedence with its current text.
    QString channel = name.startsWith("Aux") ? "Auxiliary ADC" : "Primary ADC";
    if (const auto* adc = window.findChild<ComboBox*>("ADCChan"))
        channel = adc->Text();
    const QString title = QString("%1, %2, %3 live chart")
                              .arg(QString::fromStdString(global::ModelName),
                                   QString::fromStdString(runDateTimeNow()), channel);
    // With 100 points per screen the sample ticks read 0, 50 and 99; the maximum keeps the last
    // one from going below 0.
    return {title,
            "Sample number",
            "Code (hex)",
            {"0", QString::number(chart.pointsPerScreen() / 2),
             QString::number(std::max(chart.pointsPerScreen() - 1, 0))},
            {label("MaxLabel"), label("MidLabel"), label("MinLabel")}};
}

void installEvaluationMenus(QMainWindow& window, Windows::Id analysisId, SerialLine& line) {
    const RunMenuActions a = makeRunActions(window, analysisId, line);
    QMenu* file = window.findChild<QMenu*>("File");
    QAction* exit = window.findChild<QAction*>("FileExit");
    if (file) {
        // With no exit action, a null position makes Qt append the items at the end of the menu.
        file->insertActions(exit, {a.open, a.save, a.report});
        file->insertSeparator(exit);
    }
    for (StripChart* chart : window.findChildren<StripChart*>()) {
        Picture::installMenu(*chart, {}, pictureName(analysisId, *chart));
        // A function instead of a fixed caption, because the model, the time and the scale labels
        // can change between pictures.
        Picture::setCaption(*chart, [chart, &window] { return liveChartCaption(window, *chart); });
    }
}

LinearityWindow* showLinearity() {
    // One window, made on first use and owned by the SAR analysis window (so it goes with it);
    // each opening starts again from the run shown.
    static QPointer<LinearityWindow> window;
    // The QPointer turns null when the analysis window deletes its child, so the next call makes a
    // new window instead of using a dead pointer.
    if (!window)
        window = new LinearityWindow(&Windows::get(Windows::Id::SAR_MOTH_Analysis));
    window->start(Windows::analysis(Windows::Id::SAR_MOTH_Analysis).shownRun());
    window->show();
    window->raise();
    return window;
}

void installAnalysisMenus(QMainWindow& window, Windows::Id analysisId, SerialLine& line) {
    const RunMenuActions a = makeRunActions(window, analysisId, line);
    // Added to the window, so that the shortcuts work in it without a menu bar.
    window.addActions({a.report, a.save, a.open});
    QWidget* target = &window;
    QAction* linearity = nullptr;
    if (analysisId == Windows::Id::SAR_MOTH_Analysis) {
        linearity = makeAction(window, "Linearity...", {}, [] { showLinearity(); });
        linearity->setObjectName("AnalysisLinearity");
    }
    // The menus share the same three QAction objects, which stay owned by the window.
    auto runItems = [a](QMenu& menu) { menu.addActions({a.report, a.save, a.open}); };
    // Captures by value, since it runs at each right click, long after this function has returned.
    auto windowItems = [a, target, runItems, analysisId, linearity](QMenu& menu) {
        runItems(menu);
        if (linearity)
            menu.addAction(linearity);
        menu.addSeparator();
        Picture::addActions(menu, *target, pictureName(analysisId, *target));
    };
    // With this policy Qt emits customContextMenuRequested for a right click, which the connection
    // below answers.
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&window, &QWidget::customContextMenuRequested, &window,
                     [target, windowItems](const QPoint& at) {
                         // popup returns at once, so the menu cannot live on the stack; it deletes
                         // itself on closing. The run actions survive that, as their parent is the
                         // window and not the menu.
                         auto* menu = new QMenu(target);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         windowItems(*menu);
                         menu->popup(target->mapToGlobal(at));
                     });
    // Charts get the run items but not "Linearity..." or the pictures of the whole window.
    for (BarChart* chart : window.findChildren<BarChart*>())
        Picture::installMenu(*chart, runItems, pictureName(analysisId, *chart));
    for (StripChart* chart : window.findChildren<StripChart*>())
        Picture::installMenu(*chart, runItems, pictureName(analysisId, *chart));
}

} // namespace RunActions
