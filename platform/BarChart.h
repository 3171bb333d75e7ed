#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <QWidget>

#include <array>
#include <cstdint>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QValueAxis;

/// Bar chart of one data row of 50 columns, one bar per column side by side, as the code
/// histograms use it. Only the leading ColumnCount columns are drawn; the value axis runs from 0
/// (or a round step below the smallest negative value shown) to one round step above the largest
/// value shown, ticking on whole round numbers (see CountAxis). No legend.
class BarChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 50;

    explicit BarChart(QWidget* parent = nullptr);

    /// The values of data row 1, column 1 first. A shorter vector leaves the remaining columns
    /// at 0; values past column 50 are ignored.
    void setRowData(const std::array<int16_t, kColumns>& values);
    void setRowData(const QVector<double>& values);

    /// Shows the leading n columns, n clamped to 0..50; 0 leaves an empty chart.
    void setColumnCount(int n);
    int ColumnCount() const { return columnCount_; }

    /// The fill colour of the bars of one column (1 to 50); it is kept for a column not shown
    /// now and used once it is.
    void setColumnColour(int column, QColor colour);
    QColor columnColour(int column) const;

    /// The label of data row 1, shown under the bars; the empty text shows none.
    void setRowLabel(const QString& label);
    QString rowLabel() const { return rowLabel_; }

    void setTitle(const QString& title);
    QString title() const;

    /// The value of a column (1 to 50), shown or not; 0 outside.
    double value(int column) const;

    QChart* chart() const { return chart_; }

private:
    void rebuild();
    void updateValues();
    void updateAxis();

    std::array<double, kColumns> values_{};
    std::array<QColor, kColumns> colours_;
    // One bar set per column, made once and children of the series: the shown
    // columns are the first columnCount_ of them, in the series.
    std::array<QBarSet*, kColumns> sets_{};
    int columnCount_ = kColumns;
    QString rowLabel_;

    QChartView* view_;
    QChart* chart_;
    QBarSeries* series_;
    QBarCategoryAxis* categories_;
    QValueAxis* valueAxis_;
};
