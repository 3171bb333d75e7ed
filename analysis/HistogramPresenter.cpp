#include "analysis/HistogramPresenter.h"

#include "platform/BarChart.h"
#include "platform/Picture.h"
#include "platform/ScaleLabel.h"
#include "platform/StripChart.h"
#include "shell/AnalysisWindow.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>

HistogramPresenter::HistogramPresenter(BarChart& histogram, QLineEdit& minCodeField,
                                       QLineEdit& midCodeField, QLineEdit& maxCodeField,
                                       StripChart& graph, QLabel& graphMaxLabel,
                                       QLabel& graphMidLabel, QLabel& graphMinLabel)
    : histogram_(histogram), minCodeField_(minCodeField), midCodeField_(midCodeField),
      maxCodeField_(maxCodeField), graph_(graph), graphMaxLabel_(graphMaxLabel),
      graphMidLabel_(graphMidLabel), graphMinLabel_(graphMinLabel) {
    // A saved or copied chart names the run it shows and the units of its axes; the code texts
    // are the window's, in hexadecimal as the Min and Max Code fields beside it.
    Picture::setCaption(histogram_, [this] {
        return Picture::Caption{pictureTitle(histogram_, "histogram"),
                                "Code (hex)",
                                "Count (samples)",
                                {minCodeField_.text(), midCodeField_.text(), maxCodeField_.text()},
                                {}};
    });
    Picture::setCaption(graph_, [this] {
        return Picture::Caption{
            pictureTitle(graph_, "replay"),
            "Sample number",
            "Code (hex)",
            {"0", QString::number(graph_.pointsPerScreen() / 2),
             QString::number(std::max(graph_.pointsPerScreen() - 1, 0))},
            {graphMaxLabel_.text(), graphMidLabel_.text(), graphMinLabel_.text()}};
    });
}

QString HistogramPresenter::pictureTitle(const QWidget& chart, const char* what) {
    const auto* window = dynamic_cast<const AnalysisWindow*>(chart.window());
    const RunRecord* run = window ? window->shownRun() : nullptr;
    if (!run)
        return QString("No run, %1").arg(what);
    // The sigma-delta windows name their auxiliary charts "Aux...".
    const QString channel = run->family == RunFamily::Sar          ? "ADC"
                            : chart.objectName().startsWith("Aux") ? "Auxiliary ADC"
                                                                   : "Primary ADC";
    return QString("%1, %2, %3 %4")
        .arg(QString::fromStdString(run->model), QString::fromStdString(run->dateTime), channel,
             what);
}

// The order is top, middle, bottom, the same in which replaySamples passes the captions to write.
ScaleLabelSet HistogramPresenter::labels() const {
    return {graphMaxLabel_, graphMidLabel_, graphMinLabel_};
}

void HistogramPresenter::showHistogram(const CodeHistogram& h) {
    histogram_.setRowData(h.bins);
    // The column count is set in every mode: after a per-code run of five codes a binned run
    // must show all 50 columns again, and a run without samples shows none.
    histogram_.setColumnCount(h.columnsShown);
    const QColor colour(h.colour.red, h.colour.green, h.colour.blue);
    // Chart columns count from 1. With columnsShown at 0 the loop does not run and no colour is
    // set.
    for (int column = 1; column <= h.columnsShown; ++column)
        histogram_.setColumnColour(column, colour);
    // An empty text, not a null one: the chart's category axis drops a null category, and the
    // bars then spread over twice the plot width.
    histogram_.setRowLabel(QString(""));

    maxCodeField_.setText(QString::fromStdString(h.maxText));
    midCodeField_.setText(QString::fromStdString(h.midText));
    minCodeField_.setText(QString::fromStdString(h.minText));
}

// Serves 16-bit and 32-bit codes alike; a double holds every value of both types exactly, so the
// trace loses nothing.
template <typename Code>
void HistogramPresenter::replaySamples(const ReplayScale& scale, std::span<const Code> samples) {
    graph_.setMax(scale.max);
    graph_.setMin(scale.min);
    labels().write(scale.maxLabel.toStdString(), scale.midLabel.toStdString(),
                   scale.minLabel.toStdString());
    graph_.Clear();
    const int count = int(samples.size());
    // Both counts equal the run's length, so the trace fills the screen exactly once: 1000 samples
    // give 1000 points per trace and per screen. An empty run sets both to 0 and adds no point.
    graph_.setPointsPerTrace(count);
    graph_.setPointsPerScreen(count);
    for (const Code code : samples)
        graph_.AddPoint(0, double(code));
}

namespace {
// Copies the scale and captions as they stand at the call, so a later change of the live chart
// does not reach a replay already drawn.
ReplayScale scaleOf(const ReplaySource& live) {
    return {live.chart.Max(), live.chart.Min(), live.maxLabel.text(), live.midLabel.text(),
            live.minLabel.text()};
}
} // namespace

void HistogramPresenter::replay(const RunChartScale& live, std::span<const std::int16_t> samples) {
    replaySamples(ReplayScale{live.max, live.min, QString::fromStdString(live.maxLabel),
                              QString::fromStdString(live.midLabel),
                              QString::fromStdString(live.minLabel)},
                  samples);
}

void HistogramPresenter::replay(const ReplaySource& live, std::span<const std::int16_t> samples) {
    replaySamples(scaleOf(live), samples);
}

void HistogramPresenter::replay(const ReplaySource& live, std::span<const std::int32_t> samples) {
    replaySamples(scaleOf(live), samples);
}

void HistogramPresenter::replay(const ReplayScale& scale, std::span<const std::int32_t> samples) {
    replaySamples(scale, samples);
}

void HistogramPresenter::showSwitchedOff() {
    graph_.Clear();
    labels().clear();
    // The braces zero all the bins. Bar colour and row label stay as the last showHistogram left
    // them.
    histogram_.setRowData(std::array<std::int16_t, CodeHistogram::BinCount>{});
    minCodeField_.setText(QString());
    midCodeField_.setText(QString());
    maxCodeField_.setText(QString());
}
