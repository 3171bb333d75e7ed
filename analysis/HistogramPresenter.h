#pragma once

#include "analysis/core/CodeHistogram.h"
#include "run/core/RunRecord.h"

#include <cstdint>
#include <span>

#include <QString>

class BarChart;
class QLabel;
class QLineEdit;
class QWidget;
struct ScaleLabelSet;
class StripChart;

/// The live strip chart of an acquisition window and its three scale labels (top, middle,
/// bottom): a replay takes its scale and its captions from them.
struct ReplaySource {
    const StripChart& chart;
    const QLabel& maxLabel;
    const QLabel& midLabel;
    const QLabel& minLabel;
};

/// A replay's scale and label captions given as values.
struct ReplayScale {
    double max = 0.0;
    double min = 0.0;
    QString maxLabel;
    QString midLabel;
    QString minLabel;
};

/// Draws one converter channel of an analysis window: the code histogram with the minimum,
/// middle and maximum code under it, and the replay of the run on a strip chart with its
/// three scale labels. The SAR window has one, the sigma-delta window one per converter.
/// The presenter holds references to the window's controls and keeps no state of its own.
class HistogramPresenter {
public:
    HistogramPresenter(BarChart& histogram, QLineEdit& minCodeField, QLineEdit& midCodeField,
                       QLineEdit& maxCodeField, StripChart& graph, QLabel& graphMaxLabel,
                       QLabel& graphMidLabel, QLabel& graphMinLabel);

    /// Gives the chart all 50 bins, shows the histogram's columns (Max - Min + 1 per code,
    /// 50 binned, none for a run without samples) in the histogram's colour, with no category
    /// text, and writes the three code texts (empty for a run without samples).
    void showHistogram(const CodeHistogram& histogram);

    /// Takes over the live chart's scale (maximum first, then minimum) and its label captions as
    /// they stand, clears the replay chart, makes the run span it and adds every sample in order
    /// to trace 0. `samples` are the run's codes only (see RunSamples).
    void replay(const ReplaySource& live, std::span<const std::int16_t> samples);
    void replay(const ReplaySource& live, std::span<const std::int32_t> samples);
    /// The same with the live chart's scale and labels as a run recorded them.
    void replay(const RunChartScale& live, std::span<const std::int16_t> samples);
    /// The same with the scale and captions as values.
    void replay(const ReplayScale& scale, std::span<const std::int32_t> samples);

    /// A converter that was switched off for the run: empty replay and labels, 50 zero bins
    /// with the number of columns shown left as it was, empty code texts.
    void showSwitchedOff();

private:
    ScaleLabelSet labels() const;
    /// "RKT70C2, 2026-12-18T19:14:39Z, ADC histogram": the run the chart's window shows.
    static QString pictureTitle(const QWidget& chart, const char* what);
    template <typename Code>
    void replaySamples(const ReplayScale& scale, std::span<const Code> samples);

    BarChart& histogram_;
    QLineEdit& minCodeField_;
    QLineEdit& midCodeField_;
    QLineEdit& maxCodeField_;
    StripChart& graph_;
    QLabel& graphMaxLabel_;
    QLabel& graphMidLabel_;
    QLabel& graphMinLabel_;
};
