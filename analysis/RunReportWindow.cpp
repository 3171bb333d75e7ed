/*
 * Shows the report of one run as a summary line, a table of figures and a row of plots per
 * converter. showRun keeps a copy of the run, works out the report from it and rebuilds table and
 * plots; an equal run is recognised and left as it is. Copying takes its text from the stored
 * report, not from the table's cells. Closing only hides the window, so the report is still there
 * when it is shown again.
 */
#include "analysis/RunReportWindow.h"

#include "analysis/ReportPlots.h"
#include "analysis/RunActions.h"
#include "platform/Design.h"
#include "platform/Picture.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// The table text takes a single char, so a decimal point that is longer or not ASCII falls back to
// '.'; a comma locale gives ','.
char localeDecimalPoint() {
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 0x80 ? char(point[0].unicode()) : '.';
}

// displayVolts picks the unit. In "V" the value gets six decimals, as in "1.250000 V"; in another
// unit three, so 12.3456 reads 12.346.
QString voltsText(double volts) {
    const DisplayVolts v = displayVolts(volts);
    const bool micro = v.unit != "V";
    return QLocale().toString(v.value, 'f', micro ? 3 : 6) + " " + QString::fromStdString(v.unit);
}

QString codesText(double codes, int decimals) {
    return QLocale().toString(codes, 'f', decimals);
}

// With 16 bits, held, and a width of 16 the text is "16.00 bits (held to the 16-bit width)"; the
// decimal point follows the locale.
QString bitsText(double bits, bool held, int width) {
    QString t = QLocale().toString(bits, 'f', 2) + " bits";
    if (held)
        t += QString(" (held to the %1-bit width)").arg(width);
    return t;
}

} // namespace

RunReportWindow::RunReportWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("RunReport");
    setWindowTitle("MOTH - Run Report");
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName("Summary");
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary_);

    figures_ = new QTableWidget(this);
    figures_->setObjectName("Figures");
    figures_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // For reading; Copy takes the whole table.
    figures_->setSelectionMode(QAbstractItemView::NoSelection);
    figures_->setFocusPolicy(Qt::NoFocus);
    figures_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    figures_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(figures_);

    plots_ = new QWidget(this);
    plotRows_ = new QVBoxLayout(plots_);
    plotRows_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plots_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    copy_ = new QPushButton("Copy", this);
    copy_->setObjectName("Copy");
    copy_->setToolTip("Puts the figures on the clipboard as a table that pastes into a "
                      "spreadsheet");
    close_ = new QPushButton("Close", this);
    close_->setObjectName("Close");
    buttons->addWidget(copy_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(copy_, &QPushButton::clicked, this, &RunReportWindow::Copy_Click);
    // Hides instead of closing, so the worked-out report is kept for the next showRun.
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
    resize(900, 760);
}

void RunReportWindow::fitToScreen(const QRect& available) {
    // The layout's minimum first, so that the window can shrink to it.
    if (layout())
        layout()->activate();
    Design::keepOnScreen(this, available);
}

// showReport calls showRun before show, so the table height and plots of the new run are already
// in place when the window is fitted. A window that is already visible gets no show event from
// another show call and keeps its place.
void RunReportWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (const QScreen* s = screen())
        fitToScreen(s->availableGeometry());
}

void RunReportWindow::keyPressEvent(QKeyEvent* event) {
    // Only the bare key hides the window; Escape with a modifier goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The numbers use the user's decimal point, so that a spreadsheet with the same settings reads
// them as numbers.
QString RunReportWindow::tableText() const {
    return QString::fromStdString(reportTableText(report_, localeDecimalPoint()));
}

void RunReportWindow::Copy_Click() {
    QApplication::clipboard()->setText(tableText());
}

// Fills the window but does not show it; the caller does that.
void RunReportWindow::showRun(const RunRecord& run, const QString& openedFile) {
    // Set before the check for an equal run, because the same run may now come from a file, or
    // from one with another name.
    setWindowTitle(openedFile.isEmpty() ? QString("MOTH - Run Report")
                                        : "MOTH - Run Report - " + openedFile);
    // The report of a run is worked out once: showing the same run again
    // (another click on "Run Report...") finds it on the window already.
    if (shownRun_ && *shownRun_ == run)
        return;
    // The copy is what the next call compares with, so it must be set together with the report.
    shownRun_ = run;
    report_ = RunReport::of(run);
    // Fixed for the plots made below, unlike the names in RunActions that follow the shown run;
    // that fits, as these plots are replaced with each new run.
    const QString stem = RunActions::runFileStem(run.model, run.dateTime);
    const QLocale locale;
    summary_->setText(QString("%1, run of %2: %3 of %4 samples received")
                          .arg(QString::fromStdString(report_.model),
                               QString::fromStdString(report_.dateTime),
                               locale.toString(qulonglong(report_.received)),
                               locale.toString(report_.samplesAsked)));

    // Two columns per converter, codes then volts, as on the clipboard.
    struct Row {
        const char* label;
        // Set for all rows, while `volts` is null for figures without a voltage, such as counts
        // and resolutions, whose second cell stays blank.
        std::function<QString(const ChannelReport&)> codes;
        std::function<QString(const ChannelReport&)> volts;
    };
    // The order matters: row 0 must stay "Samples received", because the filling loop treats that
    // index specially. The first entry refers to `locale` and `report_` by reference, which holds
    // because the rows are used only within this call.
    const std::vector<Row> rows = {
        {"Samples received",
         [&](const ChannelReport& c) {
             return QString("%1 of %2")
                 .arg(locale.toString(qulonglong(c.received)),
                      locale.toString(report_.samplesAsked));
         },
         nullptr},
        {"Mean", [](const ChannelReport& c) { return codesText(c.meanCodes, 3); },
         [](const ChannelReport& c) { return voltsText(c.meanVolts); }},
        {"Standard deviation", [](const ChannelReport& c) { return codesText(c.sigmaCodes, 3); },
         [](const ChannelReport& c) { return voltsText(c.sigmaVolts); }},
        {"Minimum", [](const ChannelReport& c) { return codesText(c.minCode, 0); },
         [](const ChannelReport& c) { return voltsText(c.minVolts); }},
        {"Maximum", [](const ChannelReport& c) { return codesText(c.maxCode, 0); },
         [](const ChannelReport& c) { return voltsText(c.maxVolts); }},
        {"Peak-to-peak", [](const ChannelReport& c) { return codesText(double(c.ppCodes), 0); },
         [](const ChannelReport& c) { return voltsText(c.ppVolts); }},
        {"Gaussian peak-to-peak (6.6 \u03C3)",
         [](const ChannelReport& c) { return codesText(c.gaussianPpCodes, 3); },
         [](const ChannelReport& c) { return voltsText(c.gaussianPpVolts); }},
        {"Effective resolution",
         [](const ChannelReport& c) {
             return bitsText(c.effectiveBits, c.effectiveHeld, c.scale.bits);
         },
         nullptr},
        {"Noise-free resolution",
         [](const ChannelReport& c) {
             return bitsText(c.noiseFreeBits, c.noiseFreeHeld, c.scale.bits);
         },
         nullptr},
    };
    figures_->clear();
    figures_->setRowCount(int(rows.size()));
    // Converter 0 fills columns 0 and 1, converter 1 columns 2 and 3.
    figures_->setColumnCount(int(report_.channels.size()) * 2);
    QStringList header;
    for (const ChannelReport& c : report_.channels) {
        const QString title = QString::fromStdString(c.title);
        header << title + " (codes)" << title + " (volts)";
    }
    figures_->setHorizontalHeaderLabels(header);
    QStringList labels;
    for (const Row& r : rows)
        labels << QString::fromUtf8(r.label);
    figures_->setVerticalHeaderLabels(labels);
    for (int row = 0; row < int(rows.size()); ++row) {
        for (int ch = 0; ch < int(report_.channels.size()); ++ch) {
            const ChannelReport& c = report_.channels[std::size_t(ch)];
            // A converter without data still shows its count in row 0; its other cells stay blank,
            // so no mean or deviation of nothing appears.
            const bool any = !c.empty() || row == 0;
            auto put = [&](int column, const QString& text) {
                auto* item = new QTableWidgetItem(text);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                figures_->setItem(row, column, item);
            };
            put(ch * 2,
                any && rows[std::size_t(row)].codes ? rows[std::size_t(row)].codes(c) : QString());
            put(ch * 2 + 1, any && !c.empty() && rows[std::size_t(row)].volts
                                ? rows[std::size_t(row)].volts(c)
                                : QString());
        }
    }
    // The table shows all its rows without a scroll bar.
    int height = figures_->horizontalHeader()->sizeHint().height() + 2 * figures_->frameWidth();
    for (int row = 0; row < figures_->rowCount(); ++row)
        height += figures_->verticalHeader()->sectionSizeHint(row);
    figures_->setFixedHeight(height);

    // One row of plots per converter: its histogram, and beside it its spectrum.
    // Gone at once, not later: a report shown again before the event loop runs (a second click
    // queued behind the first) must not paint the old plots under the new ones.
    for (HistogramPlot* h : histograms_)
        delete h;
    for (SpectrumPlot* s : spectra_)
        delete s;
    // The pointers are dead after the deletes above and must go before new ones are added.
    histograms_.clear();
    spectra_.clear();
    // Deleting the plots leaves their empty row layouts behind. takeAt hands each over to the
    // caller, so it is deleted here; the loop ends when nothing is left at index 0.
    while (QLayoutItem* item = plotRows_->takeAt(0))
        delete item;
    for (const ChannelReport& c : report_.channels) {
        auto* row = new QHBoxLayout;
        // The plots belong to `plots_` from the start; the row layout only places them and does
        // not own them.
        auto* histogram = new HistogramPlot(plots_);
        histogram->setObjectName(QString::fromStdString(c.title + " histogram"));
        histogram->setChannel(c);
        Picture::installMenu(*histogram, {},
                             [stem, h = histogram] { return stem + "-" + h->objectName(); });
        histograms_.push_back(histogram);
        row->addWidget(histogram, 1);
        // Spectra are matched by channel, not by position. A converter without one gets its
        // histogram across the full width.
        for (const AmplitudeSpectrum& s : report_.spectra) {
            if (s.channel != c.channel)
                continue;
            auto* spectrum = new SpectrumPlot(plots_);
            spectrum->setObjectName(QString::fromStdString(c.title + " spectrum"));
            spectrum->setSpectrum(s, QString::fromStdString(c.title + " amplitude spectrum"));
            Picture::installMenu(*spectrum, {},
                                 [stem, p = spectrum] { return stem + "-" + p->objectName(); });
            spectra_.push_back(spectrum);
            row->addWidget(spectrum, 1);
        }
        plotRows_->addLayout(row, 1);
    }
}
