#include "analysis/RunActions.h"

#include "analysis/LinearityWindow.h"

#include "analysis/RunReportWindow.h"
#include "analysis/core/RunFile.h"
#include "platform/BarChart.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Notice.h"
#include "platform/Picture.h"
#include "platform/SessionDriver.h"
#include "platform/StripChart.h"
#include "shell/AnalysisWindow.h"
#include "shell/MainWindow.h"
#include "shell/core/Global.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

namespace RunActions {
namespace {

const char kRunFilter[] = "Run files (*.csv);;All files (*)";

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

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

struct RunMenuActions {
    QAction* open;
    QAction* save;
    QAction* report;
};

// The stem of the run the analysis window shows; before any run, the current model and now.
QString shownRunStem(Windows::Id analysisId) {
    if (Windows::exists(analysisId))
        if (const RunRecord* run = Windows::analysis(analysisId).shownRun())
            return runFileStem(run->model, run->dateTime);
    return runFileStem(global::ModelName, {});
}

// A picture of a chart or window of the run: the run's stem and the name of what is drawn.
Picture::NameOf pictureName(Windows::Id analysisId, const QWidget& widget) {
    const QString what = widget.objectName();
    return [analysisId, what] { return shownRunStem(analysisId) + "-" + what; };
}

RunMenuActions makeRunActions(QWidget& window, Windows::Id analysisId) {
    QWidget* parent = &window;
    RunMenuActions a{};
    a.open = makeAction(window, "Open Run...", QKeySequence::Open, [parent] { openRun(parent); });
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

Windows::Id analysisOf(RunFamily family) {
    return family == RunFamily::Sar ? Windows::Id::SAR_MOTH_Analysis
                                    : Windows::Id::SD_MOTH_Analysis;
}

QString runFileStem(const std::string& model, const std::string& dateTime) {
    QDateTime when = QDateTime::fromString(QString::fromStdString(dateTime), Qt::ISODate);
    if (!when.isValid())
        when = QDateTime::currentDateTime();
    QString stem = QString::fromStdString(model);
    // A model text typed into the main window may hold anything; the name keeps it readable.
    for (QChar& c : stem)
        if (!c.isLetterOrNumber() && c != '-' && c != '_')
            c = '-';
    return (stem.isEmpty() ? QString("run") : stem) + "-" +
           when.toLocalTime().toString("yyyy-MM-dd-HHmmss");
}

void saveRun(QWidget* parent, Windows::Id analysisId) {
    const RunRecord* run = Windows::analysis(analysisId).shownRun();
    if (!run) {
        MessageBox::show("There is no run to save yet. Make a run, or open a run file, first.",
                         "MOTH");
        return;
    }
    QString path = FileDialog::getFileName(
        parent, {FileDialog::Mode::Save, "Save Run As", kRunFilter,
                 runFileStem(run->model, run->dateTime) + ".csv"});
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += ".csv";
    const std::string fault = writeRunFile(fsPath(path), *run);
    if (!fault.empty()) {
        MessageBox::show("The run could not be saved: " + QString::fromStdString(fault), "MOTH");
        return;
    }
    if (parent)
        Notice::show(*parent->window(),
                     "Run saved to " + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void openRun(QWidget* parent) {
    // A run going on ends by showing itself in its analysis window, which would replace the
    // opened run unasked; the file waits until the run is over. Every run is an exchange on
    // the main window's session driver.
    if (Windows::MOTH().Driver().busy()) {
        MessageBox::show(kOpenDuringRunMessage, "MOTH");
        return;
    }
    const QString path =
        FileDialog::getFileName(parent, {FileDialog::Mode::Open, "Open Run", kRunFilter});
    if (path.isEmpty())
        return;
    const RunFileRead read = openRunFile(fsPath(path));
    if (!read.ok()) {
        MessageBox::show(
            QString("%1 cannot be opened as a run: %2")
                .arg(QFileInfo(path).fileName(), QString::fromStdString(read.error.text())),
            "MOTH");
        return;
    }
    const Windows::Id id = analysisOf(read.record->family);
    Windows::show(id);
    Windows::analysis(id).showOpenedRun(*read.record, QFileInfo(path).fileName().toStdString());
}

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
    report->showRun(*run, QString::fromStdString(Windows::analysis(analysisId).openedFile()));
    report->show();
    report->raise();
    report->activateWindow();
    return report;
}

void installEvaluationMenus(QMainWindow& window, Windows::Id analysisId) {
    const RunMenuActions a = makeRunActions(window, analysisId);
    QMenu* file = window.findChild<QMenu*>("File");
    QAction* exit = window.findChild<QAction*>("FileExit");
    if (file) {
        file->insertActions(exit, {a.open, a.save, a.report});
        file->insertSeparator(exit);
    }
    for (StripChart* chart : window.findChildren<StripChart*>())
        Picture::installMenu(*chart, {}, pictureName(analysisId, *chart));
}

LinearityWindow* showLinearity() {
    // One window, made on first use and owned by the SAR analysis window (so it goes with it);
    // each opening starts again from the run shown.
    static QPointer<LinearityWindow> window;
    if (!window)
        window = new LinearityWindow(&Windows::get(Windows::Id::SAR_MOTH_Analysis));
    window->start(Windows::analysis(Windows::Id::SAR_MOTH_Analysis).shownRun());
    window->show();
    window->raise();
    return window;
}

void installAnalysisMenus(QMainWindow& window, Windows::Id analysisId) {
    const RunMenuActions a = makeRunActions(window, analysisId);
    // Added to the window, so that the shortcuts work in it without a menu bar.
    window.addActions({a.report, a.save, a.open});
    QWidget* target = &window;
    QAction* linearity = nullptr;
    if (analysisId == Windows::Id::SAR_MOTH_Analysis) {
        linearity = makeAction(window, "Linearity...", {}, [] { showLinearity(); });
        linearity->setObjectName("AnalysisLinearity");
    }
    auto runItems = [a](QMenu& menu) { menu.addActions({a.report, a.save, a.open}); };
    auto windowItems = [a, target, runItems, analysisId, linearity](QMenu& menu) {
        runItems(menu);
        if (linearity)
            menu.addAction(linearity);
        menu.addSeparator();
        Picture::addActions(menu, *target, pictureName(analysisId, *target));
    };
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&window, &QWidget::customContextMenuRequested, &window,
                     [target, windowItems](const QPoint& at) {
                         auto* menu = new QMenu(target);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         windowItems(*menu);
                         menu->popup(target->mapToGlobal(at));
                     });
    for (BarChart* chart : window.findChildren<BarChart*>())
        Picture::installMenu(*chart, runItems, pictureName(analysisId, *chart));
    for (StripChart* chart : window.findChildren<StripChart*>())
        Picture::installMenu(*chart, runItems, pictureName(analysisId, *chart));
}

} // namespace RunActions
