#include "platform/BarChart.h"

#include "platform/CountAxis.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <span>

namespace {
const QColor kDefaultBarColour(0, 0, 128);
} // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
    colours_.fill(kDefaultBarColour);

    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->setMargins(QMargins(4, 4, 4, 4));

    series_ = new QBarSeries;
    // The 50 columns share one category and stand side by side in it; with no gap between them
    // they read as a histogram.
    series_->setBarWidth(1.0);
    chart_->addSeries(series_);
    for (int c = 0; c < kColumns; ++c) {
        sets_[std::size_t(c)] = new QBarSet(QString::number(c + 1), series_);
        *sets_[std::size_t(c)] << 0.0;
        sets_[std::size_t(c)]->setColor(kDefaultBarColour);
        sets_[std::size_t(c)]->setBorderColor(kDefaultBarColour);
    }

    categories_ = new QBarCategoryAxis;
    chart_->addAxis(categories_, Qt::AlignBottom);
    series_->attachAxis(categories_);

    valueAxis_ = new QValueAxis;
    valueAxis_->setLabelFormat("%.0f");
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    series_->attachAxis(valueAxis_);

    view_ = new QChartView(chart_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    rebuild();
}

void BarChart::setRowData(const std::array<int16_t, kColumns>& values) {
    std::copy(values.begin(), values.end(), values_.begin());
    updateValues();
}

void BarChart::setRowData(const QVector<double>& values) {
    values_.fill(0.0);
    std::copy_n(values.begin(), std::min<qsizetype>(values.size(), kColumns), values_.begin());
    updateValues();
}

void BarChart::setColumnCount(int n) {
    n = std::clamp(n, 0, kColumns);
    if (n == columnCount_)
        return;
    columnCount_ = n;
    rebuild();
}

void BarChart::setColumnColour(int column, QColor colour) {
    if (column < 1 || column > kColumns)
        return;
    colours_[std::size_t(column - 1)] = colour;
    QBarSet* set = sets_[std::size_t(column - 1)];
    set->setColor(colour);
    set->setBorderColor(colour);
}

QColor BarChart::columnColour(int column) const {
    if (column < 1 || column > kColumns)
        return {};
    return colours_[std::size_t(column - 1)];
}

void BarChart::setRowLabel(const QString& label) {
    // A null text makes the category axis drop its one category, and the bars
    // then spread over twice the plot width: keep an empty, non-null text.
    rowLabel_ = label.isNull() ? QString("") : label;
    categories_->setCategories({rowLabel_});
}

void BarChart::setTitle(const QString& title) {
    chart_->setTitle(title);
}

QString BarChart::title() const {
    return chart_->title();
}

double BarChart::value(int column) const {
    if (column < 1 || column > kColumns)
        return 0.0;
    return values_[std::size_t(column - 1)];
}

void BarChart::rebuild() {
    // Each column is one bar set holding the single value of row 1, so each column has a fill
    // colour of its own. The sets are made once and only taken out of the series and put back:
    // Qt Charts 6.4 keeps some 4 KB for every bar set ever appended to a series, deleted or
    // not, so making new sets at every change of the column count (every analysis whose spread
    // differs) grew the program without end. Missing sets go in as one list: appended one by
    // one, each costs the chart a new layout, some 2 ms apiece.
    //
    // The series leaves the chart while its sets change and comes back once: in the chart, every
    // set taken or put in lays the chart out anew (some 16 ms for 50 columns, which held the
    // window's events at the end of every run); out of it, one layout when it returns.
    chart_->removeSeries(series_);
    for (int c = int(series_->count()) - 1; c >= columnCount_; --c)
        series_->take(sets_[std::size_t(c)]);
    QList<QBarSet*> missing;
    for (int c = int(series_->count()); c < columnCount_; ++c) {
        sets_[std::size_t(c)]->replace(0, values_[std::size_t(c)]);
        missing.append(sets_[std::size_t(c)]);
    }
    if (!missing.isEmpty())
        series_->append(missing);
    chart_->addSeries(series_);
    series_->attachAxis(categories_);
    series_->attachAxis(valueAxis_);
    categories_->setCategories({rowLabel_});
    updateAxis();
}

void BarChart::updateValues() {
    const auto sets = series_->barSets();
    for (int c = 0; c < int(sets.size()); ++c)
        sets[c]->replace(0, values_[std::size_t(c)]);
    updateAxis();
}

void BarChart::updateAxis() {
    const auto shown = std::span(values_).first(std::size_t(columnCount_));
    double low = 0.0;
    double high = 0.0;
    for (double v : shown) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Set in full every time: Qt's own nice numbers start from the tick count in force, so a
    // count fitted to an empty chart would stay with every later one.
    const CountAxis axis = countAxis(low, high);
    valueAxis_->setRange(axis.min, axis.max);
    valueAxis_->setTickCount(axis.tickCount());
}
