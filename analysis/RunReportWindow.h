#pragma once

#include "analysis/core/RunReport.h"

#include <optional>

#include <QWidget>

#include <vector>

class HistogramPlot;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class SpectrumPlot;

/// The run report "MOTH - Run Report" of one run: per converter the figures (samples received
/// of asked, mean, standard deviation, extremes, peak-to-peak, each in codes and in volts, the
/// effective and noise-free resolution and the 6.6 sigma a Gaussian noise would show), its
/// histogram with the Gaussian laid over it and, for sigma-delta runs, its amplitude spectrum.
/// Texts follow the locale. "Copy" puts the figures on the clipboard as a tab-separated table.
/// Escape closes it, as Close does. Shown, it fits its screen's free area (down to 1366 x 768 with
/// both converters' plots) and lies wholly on it.
class RunReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit RunReportWindow(QWidget* parent = nullptr);

    /// Works out the report of the run and shows its figures and plots; the same run again
    /// keeps what is shown, worked out once. The caption names the run file the run came from,
    /// if any ("MOTH - Run Report - run.csv").
    void showRun(const RunRecord& run, const QString& openedFile = {});

    /// Fits the window to a free screen area (in the screen's coordinates), as showing it does
    /// with its own screen's.
    void fitToScreen(const QRect& available);
    const RunReport& report() const { return report_; }

    QLabel& Summary() { return *summary_; }
    QTableWidget& Figures() { return *figures_; }
    QPushButton& CopyButton() { return *copy_; }
    QPushButton& CloseButton() { return *close_; }
    const std::vector<HistogramPlot*>& histograms() const { return histograms_; }
    const std::vector<SpectrumPlot*>& spectra() const { return spectra_; }

    /// The figures as the clipboard gets them: tab-separated, numbers with the locale's decimal
    /// point.
    QString tableText() const;
    void Copy_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    RunReport report_;
    // The run report_ was made of.
    std::optional<RunRecord> shownRun_;
    QLabel* summary_ = nullptr;
    QTableWidget* figures_ = nullptr;
    QWidget* plots_ = nullptr;
    QVBoxLayout* plotRows_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* close_ = nullptr;
    std::vector<HistogramPlot*> histograms_;
    std::vector<SpectrumPlot*> spectra_;
};
