/*
 * Pools the code counts of several SAR runs and shows the linearity worked out from them. start(),
 * addFile() and setInput() change the runs or the input kind and then call update(), which counts
 * again from the stored runs and refreshes the figures and both plots. linearity_ keeps the latest
 * result and is empty when there was none, which figuresText() and linearity() rely on.
 */
#include "analysis/LinearityWindow.h"

#include "analysis/ReportPlots.h"
#include "analysis/core/RunFile.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

LinearityWindow::LinearityWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("MOTH - Linearity");
    setObjectName("LinearityWindow");
    input_ = new QComboBox(this);
    input_->setObjectName("LinearityInput");
    input_->addItems({"Ramp input", "Sine input (arcsine-corrected)"});
    add_ = new QPushButton("Add Run File...", this);
    add_->setObjectName("LinearityAddFile");
    list_ = new QListWidget(this);
    list_->setObjectName("LinearityRuns");
    list_->setMaximumHeight(90);
    figures_ = new QLabel(this);
    figures_->setObjectName("LinearityFigures");
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dnl_ = new CodeFigurePlot(this);
    dnl_->setObjectName("LinearityDnlPlot");
    inl_ = new CodeFigurePlot(this);
    inl_->setObjectName("LinearityInlPlot");

    auto* top = new QHBoxLayout;
    top->addWidget(input_);
    top->addWidget(add_);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_);
    layout->addWidget(figures_);
    // Equal stretch lets the two plots share the spare height, while the list above is capped at
    // 90 pixels.
    layout->addWidget(dnl_, 1);
    layout->addWidget(inl_, 1);

    // activated comes only from a choice by the user, not from setCurrentIndex(), which is why
    // setInput() calls update() itself.
    connect(input_, &QComboBox::activated, this, [this] { update(); });
    connect(add_, &QPushButton::clicked, this, [this] { askForFile(); });
    resize(640, 620);
}

void LinearityWindow::start(const RunRecord* shownRun) {
    runs_.clear();
    list_->clear();
    // A null run or one of another family leaves the window with no runs.
    if (shownRun && shownRun->family == RunFamily::Sar) {
        // The record is copied, so the caller's pointer is not needed after this call. runs_ and
        // list_ get their entries together and stay in the same order.
        runs_.push_back({"the run shown", *shownRun});
        list_->addItem("The run shown (" + QString::number(shownRun->received()) + " samples)");
    }
    update();
}

void LinearityWindow::addFile(const QString& path) {
    const RunFileRead read =
        openRunFile(std::filesystem::path(QFile::encodeName(path).toStdString()));
    // An empty text means the run is accepted; otherwise it holds the read error or the reason
    // addRunHits() gave.
    std::string problem = read.ok() ? std::string() : read.error.text();
    if (read.ok()) {
        // Checked on a copy of the counts, so that a refused run adds nothing.
        std::vector<std::int64_t> hits(kLinearityCodes, 0);
        problem = addRunHits(*read.record, hits);
    }
    if (!problem.empty()) {
        MessageBox::show(QFileInfo(path).fileName() + ": " + QString::fromStdString(problem),
                         "MOTH");
        return;
    }
    // There is no check for duplicates: a file added twice counts twice, in the hits and in the
    // number of runs.
    runs_.push_back({path, *read.record});
    list_->addItem(QFileInfo(path).fileName() + " (" + QString::number(read.record->received()) +
                   " samples)");
    update();
}

void LinearityWindow::setInput(LinearityInput input) {
    input_->setCurrentIndex(input == LinearityInput::Ramp ? 0 : 1);
    update();
}

void LinearityWindow::askForFile() {
    const QString path = FileDialog::getFileName(
        this, {FileDialog::Mode::Open, "Add Run File", "Run files (*.csv);;All files (*)"});
    if (!path.isEmpty())
        addFile(path);
}

// Hides QWidget::update(): inside this class the name means a new calculation, not a repaint
// request.
void LinearityWindow::update() {
    // Counting starts from zero on each call, so repeated updates do not add the same run again.
    std::vector<std::int64_t> hits(kLinearityCodes, 0);
    for (const Named& r : runs_)
        addRunHits(r.run, hits);
    // Index 0 must stay the ramp, in step with the order of addItems() in the constructor and with
    // setInput().
    const LinearityInput input =
        input_->currentIndex() == 0 ? LinearityInput::Ramp : LinearityInput::Sine;
    const LinearityResult result = codeDensityLinearity(hits, input);
    linearity_ = result.linearity;
    if (!linearity_) {
        // With no runs the user gets a hint on what to add; with runs, the reason the calculation
        // gave. The empty vectors below clear both plots, so no old curve stays beside the
        // message.
        figures_->setText(runs_.empty() ? QString("Add SAR run files taken with a ramp or a "
                                                  "sine input.")
                                        : QString::fromStdString(result.error));
        dnl_->setValues({}, "DNL (LSB)");
        inl_->setValues({}, "End-point INL (LSB)");
        return;
    }
    figures_->setText(figuresText());
    dnl_->setValues(linearity_->dnl, "DNL (LSB)");
    inl_->setValues(linearity_->inl, "End-point INL (LSB)");
}

QString LinearityWindow::figuresText() const {
    // Without a result the label already holds the hint or the error, so that text is the answer.
    if (!linearity_)
        return figures_->text();
    const Linearity& l = *linearity_;
    const QLocale locale;
    auto lsb = [&locale](double v) { return locale.toString(v, 'f', 3); };
    QStringList missing;
    for (int code : l.missingCodes)
        missing << QString::number(code);
    // The single-value arg() calls fill %1 to %4 in turn; the last call fills %5 to %11 at once,
    // so its seven texts must keep this order.
    return QString("%1 samples of %2 runs, codes %3 to %4\n"
                   "DNL: %5 to %6 LSB\n"
                   "INL end-point: %7 to %8 LSB; best-fit: %9 to %10 LSB\n"
                   "Missing codes: %11")
        .arg(l.samples)
        .arg(runs_.size())
        .arg(l.firstCode)
        .arg(l.lastCode)
        .arg(lsb(l.dnlMin), lsb(l.dnlMax), lsb(l.inlMin), lsb(l.inlMax), lsb(l.inlBestFitMin),
             lsb(l.inlBestFitMax), missing.isEmpty() ? QString("none") : missing.join(' '));
}
