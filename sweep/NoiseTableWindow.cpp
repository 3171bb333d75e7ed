/*
 * Sweeps one or two settings by working the evaluation window's own controls: it enters a run's
 * values, clicks that window's Run button, and waits on a timer until the analysis window shows
 * the result. startSweep checks the request and fixes the plan, startRun launches the run at
 * next_, and step watches it, has keepRun store it, then starts the next or calls finishSweep.
 * These share plan_, table_ and next_, which startSweep resets together before the first run. Both
 * sheets are redrawn from table_, and it is also what the two save buttons write out.
 */
#include "sweep/NoiseTableWindow.h"

#include "analysis/RunActions.h"
#include "analysis/core/RunFile.h"
#include "analysis/document/NoiseTableDocument.h"
#include "platform/ComboBox.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/SerialLine.h"
#include "shell/AnalysisWindow.h"
#include "shell/core/Global.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Besides being the timer's interval, this is what step adds to its wait counters on a tick. The
// waits are thus counted in ticks, not read from a clock: kStartMs of 3000 is 60 ticks of 50, and
// lasts longer if the event loop is held up.
constexpr int kPollMs = 50;
// A click on Run that starts nothing within this time (a message instead) ends the sweep; a run
// whose analysis has not come this long after its end is taken as the analysis window shows it.
constexpr int kStartMs = 3000;

// The focus leaving a control the user typed into, where the control takes its focus (a list
// box hands it to the toolkit's box inside): the window checks and corrects what was typed.
void leave(QWidget* control) {
    // Focus events go to the widget at the end of the proxy chain, so an event sent to the outer
    // control would miss the handlers that check the text.
    QWidget* holder = control;
    while (holder->focusProxy())
        holder = holder->focusProxy();
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // sendEvent delivers before it returns, so the event can live on the stack and the control's
    // corrections are done when leave returns. The real focus does not move.
    QApplication::sendEvent(holder, &out);
}

// Gives null when the window has no such button. startSweep tests for that; startRun and step use
// the result directly and rely on that test.
QPushButton* runButton(QWidget& window) {
    return window.findChild<QPushButton*>("RunButton");
}

// The first row holds the column heads and sets the column count, so no later row may be wider.
// Four rows in give three table rows, with rows[1] landing in table row 0. An empty list leaves a
// sheet of no rows and no columns.
void fill(QTableWidget& table, const std::vector<std::vector<std::string>>& rows) {
    table.clear();
    table.setRowCount(rows.empty() ? 0 : int(rows.size()) - 1);
    table.setColumnCount(rows.empty() ? 0 : int(rows.front().size()));
    if (rows.empty())
        return;
    QStringList heads;
    for (const std::string& h : rows.front())
        heads << QString::fromStdString(h);
    table.setHorizontalHeaderLabels(heads);
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            table.setItem(int(r) - 1, int(c),
                          new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    table.resizeColumnsToContents();
}

} // namespace

// As a child of the evaluation window it is destroyed with it, while Qt::Window still makes it a
// window of its own. The serial line is kept by reference and must outlive it.
NoiseTableWindow::NoiseTableWindow(QMainWindow& evaluation, Windows::Id analysisId,
                                   SerialLine& line)
    : QWidget(&evaluation, Qt::Window), evaluation_(evaluation), analysisId_(analysisId),
      line_(line) {
    // applySetting searches everything below the evaluation window, and that includes this
    // window's controls. Names given here must therefore differ from the setting names, or a sweep
    // could set its own form.
    setObjectName("NoiseTableWindow");
    setWindowTitle("MOTH - Noise Table");
    const QString model = QString::fromStdString(global::ModelName);
    QStringList names;
    for (const std::string& n : settingNames(global::ModelName))
        names << QString::fromStdString(n);

    firstName_ = new QComboBox(this);
    firstName_->setObjectName("NoiseTableFirstSetting");
    firstName_->addItems(names);
    firstValues_ = new QLineEdit(this);
    firstValues_->setObjectName("NoiseTableFirstValues");
    firstValues_->setPlaceholderText("values, e.g. 0D,1A,34");
    secondName_ = new QComboBox(this);
    secondName_->setObjectName("NoiseTableSecondSetting");
    // This entry moves the settings one place down, so index 0 means no second setting; startSweep
    // tests for an index above 0.
    secondName_->addItem("(none)");
    secondName_->addItems(names);
    secondValues_ = new QLineEdit(this);
    secondValues_->setObjectName("NoiseTableSecondValues");
    figure_ = new QComboBox(this);
    figure_->setObjectName("NoiseTableFigure");
    // Items go in by the order of kNoiseTableFigures, because shownSheet uses the list index to
    // look up the figure's column there.
    for (const NoiseTableFigure& f : kNoiseTableFigures)
        figure_->addItem(QString::fromUtf8(f.text.data(), qsizetype(f.text.size())));
    run_ = new QPushButton("Run Sweep", this);
    run_->setObjectName("NoiseTableRun");
    stop_ = new QPushButton("Stop After This Run", this);
    stop_->setObjectName("NoiseTableStop");
    stop_->setEnabled(false);
    save_ = new QPushButton("Save Table...", this);
    save_->setObjectName("NoiseTableSave");
    saveDocument_ = new QPushButton("Save Document...", this);
    saveDocument_->setObjectName("NoiseTableSaveDocument");
    folder_ = new QLineEdit(this);
    folder_->setObjectName("NoiseTableFolder");
    folder_->setPlaceholderText("none: no run files are written");
    auto* chooseFolder = new QPushButton("Choose...", this);
    chooseFolder->setObjectName("NoiseTableChooseFolder");
    status_ = new QLabel(this);
    status_->setObjectName("NoiseTableStatus");
    sheet_ = new QTableWidget(this);
    sheet_->setObjectName("NoiseTableSheet");
    sheet_->verticalHeader()->hide();
    runs_ = new QTableWidget(this);
    runs_->setObjectName("NoiseTableRuns");
    runs_->verticalHeader()->hide();
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);

    auto* form = new QFormLayout;
    auto* first = new QHBoxLayout;
    first->addWidget(firstName_);
    first->addWidget(firstValues_, 1);
    auto* second = new QHBoxLayout;
    second->addWidget(secondName_);
    second->addWidget(secondValues_, 1);
    form->addRow("Rows:", first);
    form->addRow("Columns:", second);
    form->addRow("Figure:", figure_);
    // A folder for the runs' files and the table's, as moth-cli sweep --output writes them.
    auto* files = new QHBoxLayout;
    files->addWidget(folder_, 1);
    files->addWidget(chooseFolder);
    form->addRow("Run files:", files);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run_);
    buttons->addWidget(stop_);
    buttons->addWidget(save_);
    buttons->addWidget(saveDocument_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(model + ": the window's settings, with these varied; the number "
                                         "of samples as the window has it.",
                                 this));
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    layout->addWidget(sheet_, 1);
    layout->addWidget(runs_, 1);
    resize(720, 560);

    connect(run_, &QPushButton::clicked, this, [this] { startSweep(); });
    connect(stop_, &QPushButton::clicked, this, [this] { stopAfterRun(); });
    connect(save_, &QPushButton::clicked, this, [this] { saveTable(); });
    connect(saveDocument_, &QPushButton::clicked, this, [this] { saveDocument(); });
    connect(chooseFolder, &QPushButton::clicked, this, [this] {
        const QString chosen = FileDialog::getFileName(
            this, {FileDialog::Mode::Folder, "Folder for the run files", {}});
        if (!chosen.isEmpty())
            folder_->setText(QDir::toNativeSeparators(chosen));
    });
    // activated comes only from a choice by the user. Code that changes the index has to call
    // showTable itself.
    connect(figure_, &QComboBox::activated, this, [this] { showTable(); });
    connect(poll_, &QTimer::timeout, this, [this] { step(); });
}

void NoiseTableWindow::installMenu(QMainWindow& evaluation, Windows::Id analysisId,
                                   SerialLine& line) {
    QMenu* file = evaluation.findChild<QMenu*>("File");
    QAction* exit = evaluation.findChild<QAction*>("FileExit");
    if (!file)
        return;
    auto* action = new QAction("Noise Table...", &evaluation);
    action->setObjectName("FileNoiseTable");
    QMainWindow* window = &evaluation;
    // The action keeps the line by reference, so the line has to live as long as the evaluation
    // window. With that window as context, the connection ends when it is destroyed.
    QObject::connect(action, &QAction::triggered, &evaluation, [window, analysisId, &line] {
        // One window per evaluation window, kept with it.
        auto* table = window->findChild<NoiseTableWindow*>();
        if (!table)
            table = new NoiseTableWindow(*window, analysisId, line);
        table->show();
        table->raise();
    });
    // After the run commands, before the separator above Exit.
    QAction* before = exit;
    const QList<QAction*> actions = file->actions();
    const qsizetype at = actions.indexOf(exit);
    if (at > 0 && actions[at - 1]->isSeparator())
        before = actions[at - 1];
    // With the actions ending in a separator and Exit, the new one goes in above the separator. If
    // there is no Exit action, before is null and insertAction appends to the end of the menu.
    file->insertAction(before, action);
}

// Names match without regard to case. findText gives -1 for an unknown name, which leaves that
// list with nothing selected.
void NoiseTableWindow::choose(const QString& first, const QString& firstValues,
                              const QString& second, const QString& secondValues) {
    firstName_->setCurrentIndex(firstName_->findText(first, Qt::MatchFixedString));
    firstValues_->setText(firstValues);
    secondName_->setCurrentIndex(
        second.isEmpty() ? 0 : secondName_->findText(second, Qt::MatchFixedString));
    secondValues_->setText(secondValues);
}

bool NoiseTableWindow::sweeping() const {
    return poll_->isActive();
}

// Every check comes before the members are touched, so a refused start leaves the earlier table on
// show and ready to save. True means the first run was attempted: if applySetting refuses a value,
// startRun has already ended the sweep by the time this returns.
bool NoiseTableWindow::startSweep() {
    if (sweeping())
        return false;
    // A varied setting is passed as name=values, so a first setting X with 0D,1A,34 becomes
    // "X=0D,1A,34".
    std::vector<std::string> varies{firstName_->currentText().toStdString() + "=" +
                                    firstValues_->text().trimmed().toStdString()};
    if (secondName_->currentIndex() > 0)
        varies.push_back(secondName_->currentText().toStdString() + "=" +
                         secondValues_->text().trimmed().toStdString());
    auto* samples = evaluation_.findChild<ComboBox*>("NumSamples");
    SweepPlanResult r = sweepPlan(global::ModelName, {}, varies,
                                  samples ? samples->Text().toStdString() : std::string());
    if (!r.plan) {
        MessageBox::show("The sweep cannot run: " + QString::fromStdString(r.error), "MOTH");
        return false;
    }
    if (line_.driver().busy() || !runButton(evaluation_)) {
        MessageBox::show("A run is going on. Start the sweep once it has ended.", "MOTH");
        return false;
    }
    // No file is written unless a folder was given.
    const QString folder = QDir::fromNativeSeparators(folder_->text().trimmed());
    // mkpath also succeeds when the folder is already there, so a sweep can go into an existing
    // one.
    if (!folder.isEmpty() && !QDir().mkpath(folder)) {
        MessageBox::show("The folder " + folder + " cannot be made.", "MOTH");
        return false;
    }
    runFolder_ = folder;
    plan_ = std::move(*r.plan);
    table_ = NoiseTable{};
    table_.settings = plan_.names;
    next_ = 0;
    stopAfter_ = false;
    run_->setEnabled(false);
    stop_->setEnabled(true);
    showTable();
    startRun();
    return true;
}

// Only leaves a note for step, which reads it after the current run has been dealt with. During
// the last run it changes nothing, since step tests for the end of the plan first.
void NoiseTableWindow::stopAfterRun() {
    stopAfter_ = true;
    stop_->setEnabled(false);
}

void NoiseTableWindow::startRun() {
    const SweepRun& run = plan_.runs[next_];
    // values and plan_.names run in parallel. A refused value ends the sweep before the click, but
    // settings applied earlier in the loop stay as they are.
    for (std::size_t i = 0; i < run.values.size(); ++i) {
        const QString problem = applySetting(evaluation_, QString::fromStdString(plan_.names[i]),
                                             QString::fromStdString(run.values[i]));
        if (!problem.isEmpty()) {
            finishSweep(problem);
            return;
        }
    }
    status_->setText(QString("Run %1 of %2").arg(next_ + 1).arg(plan_.runs.size()));
    runSeen_ = false;
    waitedMs_ = 0;
    endedMs_ = 0;
    // Must be taken before the click, as step recognises the new run by its difference from this
    // one. It is a copy because the analysis window may replace the record it shows.
    const RunRecord* shown = Windows::analysis(analysisId_).shownRun();
    before_ = shown ? std::optional<RunRecord>(*shown) : std::nullopt;
    // click() runs the button's handlers before it returns, so time spent in a modal message
    // opened there does not count towards kStartMs; polling begins afterwards.
    runButton(evaluation_)->click();
    poll_->start();
}

void NoiseTableWindow::step() {
    QPushButton* button = runButton(evaluation_);
    // isVisibleTo asks whether the button would show if the evaluation window did. A hidden
    // evaluation window is therefore not mistaken for a run in progress.
    const bool going = line_.driver().busy() || !button->isVisibleTo(&evaluation_);
    // First phase: wait for the run to begin. Once seen, runSeen_ stays set and later ticks wait
    // for the end instead. The counter is raised before the test, so the sweep gives up on the
    // 60th tick without a start.
    if (!runSeen_) {
        runSeen_ = going;
        waitedMs_ += kPollMs;
        if (!runSeen_ && waitedMs_ >= kStartMs)
            finishSweep(QString("Run %1 did not start; the table holds the runs before it.")
                            .arg(next_ + 1));
        return;
    }
    if (going)
        return;
    // The Run button comes back before the analysis window has the run: the evaluation window
    // hands it over from the event loop afterwards. Until then the analysis window still shows
    // the run before, which must not be taken for this one.
    const RunRecord* shown = Windows::analysis(analysisId_).shownRun();
    // Records are compared by value, so a repeat equal to the run before does not count as fresh
    // and goes on only after the wait: 60 ticks raise endedMs_ to 3000 and the 61st passes.
    const bool fresh = shown && (!before_ || !(*shown == *before_));
    if (!fresh && endedMs_ < kStartMs) {
        endedMs_ += kPollMs;
        return;
    }
    // Stopped before anything below can open a message box, whose event loop would otherwise let
    // the timer call step again for the same run. startRun starts it again.
    poll_->stop();
    if (shown && !shown->samples.empty()) {
        const QString fault = keepRun(*shown);
        if (!fault.isEmpty()) {
            MessageBox::show(fault, "MOTH");
            finishSweep(QString("Run %1 could not be kept; the table holds the runs before it.")
                            .arg(next_ + 1));
            return;
        }
    }
    showTable();
    // A run without samples adds no row but still uses up its place in the plan. Of six runs with
    // one empty, the closing status counts five, the rows in the table.
    ++next_;
    if (next_ >= plan_.runs.size())
        finishSweep(QString("%1 runs done.").arg(table_.rows.size()));
    else if (stopAfter_)
        finishSweep(QString("Stopped after %1 of %2 runs.").arg(next_).arg(plan_.runs.size()));
    else
        startRun();
}

// Ends the sweep from step or from a refused setting in startRun. The evaluation window's controls
// keep the values of the last run; nothing here puts the earlier ones back.
void NoiseTableWindow::finishSweep(const QString& status) {
    poll_->stop();
    status_->setText(status);
    run_->setEnabled(true);
    stop_->setEnabled(false);
    showTable();
}

// Returns an empty string on success, else the text to show. The run file is written before the
// row is added, so a row names its file only once that file has been written.
QString NoiseTableWindow::keepRun(const RunRecord& run) {
    const SweepRun& planned = plan_.runs[next_];
    if (runFolder_.isEmpty()) {
        table_.rows.push_back({planned.values, std::string(), run});
        return {};
    }
    // The run file and the table's files as moth-cli sweep writes them into its folder.
    const QString path = QDir(runFolder_).filePath(QString::fromStdString(planned.fileName));
    if (const std::optional<RunError> error =
            writeRunFile(QFile::encodeName(path).toStdString(), run))
        return "The run file could not be written: " + path + ": " +
               QString::fromStdString(error->message);
    table_.rows.push_back({planned.values, planned.fileName, run});
    // Done after each kept run rather than at the end, so the folder already has the table's files
    // when a sweep is stopped early.
    if (const std::optional<RunError> fault = NoiseTableDocument::writeFiles(runFolder_, table_))
        return "The noise table could not be written: " + QString::fromStdString(fault->message);
    return {};
}

std::vector<std::vector<std::string>> NoiseTableWindow::shownSheet() const {
    const std::vector<RunChannel> channels = table_.channels();
    if (channels.empty())
        return {};
    // The index is -1 when nothing is selected; it is raised to 0 to stay inside the array. Only
    // the first channel gets this sheet, while runs_ shows the rows of the whole table.
    const auto figure = std::size_t(std::max(0, figure_->currentIndex()));
    return table_.datasheet(channels.front(), std::string(kNoiseTableFigures[figure].column));
}

void NoiseTableWindow::showTable() {
    fill(*sheet_, shownSheet());
    std::vector<std::vector<std::string>> all{table_.header()};
    for (auto& row : table_.cells())
        all.push_back(std::move(row));
    // A table without runs is passed on as an empty list, so that the header does not stand alone
    // above nothing.
    fill(*runs_, table_.rows.empty() ? std::vector<std::vector<std::string>>{} : all);
}

void NoiseTableWindow::saveTable() {
    if (table_.rows.empty()) {
        MessageBox::show("There is no run in the table yet.", "MOTH");
        return;
    }
    const QString path = FileDialog::getFileName(
        this, {FileDialog::Mode::Save, "Save Table", "Noise table (*.csv);;Web page (*.html)"});
    if (path.isEmpty())
        return;
    // The ending of the name decides the format, not the filter picked in the dialog: "a.HTM" is
    // written as a web page, "a.txt" or a bare "a" as CSV.
    const bool html =
        path.endsWith(".html", Qt::CaseInsensitive) || path.endsWith(".htm", Qt::CaseInsensitive);
    const std::string text =
        html ? table_.html(NoiseTableDocument::title(table_).toStdString()) : table_.csv();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        MessageBox::show("The table could not be saved: " + file.errorString(), "MOTH");
}

void NoiseTableWindow::saveDocument() {
    if (table_.rows.empty()) {
        MessageBox::show("There is no run in the table yet.", "MOTH");
        return;
    }
    const ReportDocument::Content content = NoiseTableDocument::content(table_);
    // The content is built now and captured by value, so the writer depends neither on this
    // function's locals nor on table_, which a later sweep replaces.
    RunActions::saveReportAsked(
        *this, [content](const QString& path) { return ReportDocument::write(content, path); },
        "noise-table.pdf");
}

// Returns an empty string when the value was entered, else a sentence for the status line. The
// first control that matches in both name and kind is taken; a label of the same name is passed
// over.
QString NoiseTableWindow::applySetting(QWidget& window, const QString& name, const QString& value) {
    QWidget* control = nullptr;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 &&
            (qobject_cast<ComboBox*>(w) || qobject_cast<QCheckBox*>(w) ||
             qobject_cast<QLineEdit*>(w))) {
            control = w;
            break;
        }
    if (!control)
        return name + " is no control this window can set.";
    const QString v = value.trimmed();
    if (auto* box = qobject_cast<ComboBox*>(control)) {
        if (box->isEditable()) {
            // A word equal in value to one of the list's items picks that item, as moth-cli's
            // --set takes it ("d" and "0x0d" pick "0D", and the notch box follows the pick);
            // any other word is typed, without the 0x, and left, so the window corrects it.
            const QString word = v.startsWith("0x", Qt::CaseInsensitive) ? v.mid(2) : v;
            bool hex = false;
            const uint wordValue = word.toUInt(&hex, 16);
            for (int i = 0; hex && i < box->count(); ++i) {
                bool itemHex = false;
                // toUInt gives 0 for text that is not hexadecimal, so the values alone would let
                // the word "0" pick an item such as "--". itemHex rules that out.
                if (box->itemText(i).trimmed().toUInt(&itemHex, 16) == wordValue && itemHex) {
                    box->setListIndex(i);
                    return {};
                }
            }
            box->setText(word);
            leave(box);
            return {};
        }
        // Text is tried before position. With items 1, 2 and 4, the value "2" picks the item
        // reading 2, at index 1; "0" matches no text and so picks index 0, the item reading 1.
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i).trimmed().compare(v, Qt::CaseInsensitive) == 0) {
                box->setListIndex(i);
                return {};
            }
        bool number = false;
        const int index = v.toInt(&number);
        if (number && index >= 0 && index < box->count()) {
            box->setListIndex(index);
            return {};
        }
        return name + " has no item " + value + ".";
    }
    if (auto* check = qobject_cast<QCheckBox*>(control)) {
        if (v != "0" && v != "1")
            return name + " takes 0 or 1, not " + value + ".";
        // click() rather than setChecked, so that handlers of the clicked signal run as they do
        // for a user. It toggles, hence the test for a difference first.
        if (check->isChecked() != (v == "1"))
            check->click();
        return {};
    }
    // The search above accepted only three kinds of control and two have been handled, so this
    // cast cannot give null.
    auto* field = qobject_cast<QLineEdit*>(control);
    field->setText(v);
    leave(field);
    return {};
}
