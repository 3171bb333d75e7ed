#pragma once

#include "analysis/document/ReportDocument.h"

#include <QWidget>

#include <vector>

class QAction;
class QTableWidget;
class QVBoxLayout;

/// "MOTH - Run Comparison": two to eight runs of one family and model side by side, one column
/// per run in the settings table (settings that differ marked with a star and a tint) and in the
/// figures table, and per converter the runs' histograms overlaid in distinct colours with a
/// legend. File > "Save Report..." writes the same as one PDF or HTML document.
class RunComparisonWindow : public QWidget {
    Q_OBJECT
public:
    explicit RunComparisonWindow(QWidget* parent = nullptr);

    /// Shows the runs; they must pass ReportDocument::comparisonFault.
    void showRuns(std::vector<ReportRun> runs);

    QTableWidget& Settings() { return *settings_; }
    QTableWidget& Figures() { return *figures_; }
    /// The plots shown (one overlaid histogram per converter).
    int plotCount() const { return plotCount_; }
    /// File > "Save Report...": asks for a .pdf or .html name and writes the report there
    /// (RunActions::saveReportAsked).
    QAction& SaveReportAction() { return *saveReport_; }
    /// Writes the comparison as a document; returns what went wrong, or an empty text.
    QString saveReport(const QString& path) const;

private:
    std::vector<ReportRun> runs_;
    QTableWidget* settings_ = nullptr;
    QTableWidget* figures_ = nullptr;
    QWidget* plots_ = nullptr;
    QVBoxLayout* plotRows_ = nullptr;
    QAction* saveReport_ = nullptr;
    int plotCount_ = 0;
};
