#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

/// Live strip chart: traces of real values drawn left to right between the scale minimum (bottom
/// edge) and maximum (top edge) on a dark plot area with a light grid. It draws no labels; the
/// window puts the scale labels beside it.
///
/// Every point added is kept (point() reads it back). What is drawn:
/// - `pointsPerScreen` points fill the width, so point i of the drawn part sits at
///   x = i * width / pointsPerScreen;
/// - a trace shows at most its last `pointsPerTrace` points, and never more than fill the width:
///   once a trace holds more, the older points scroll off the left edge.
/// Setting both to the number of points of a run makes the whole run span the chart; left at 100
/// (their start value) the chart scrolls, showing the last 100 points across its width. The
/// scale starts at 0 to 100.
/// Values outside Min..Max are drawn on the nearer edge.
///
/// Adding a point costs O(1) and never paints: changes are gathered and the chart repaints from a
/// single-shot timer, at most 25 times a second however fast points come. A repaint reduces each
/// trace to the min/max envelope of each pixel column, so its drawing cost depends on the width,
/// not on the number of points.
class StripChart : public QWidget {
    Q_OBJECT
public:
    explicit StripChart(QWidget* parent = nullptr);

    /// Traces beyond this are ignored by AddPoint and setTraceColour.
    static constexpr int kMaxTraces = 8;
    /// The shortest time between two repaints caused by changes: 40 ms, 25 a second.
    static constexpr int kRepaintIntervalMs = 40;

    /// Removes every point of every trace and the progress text; the scale, the settings and the
    /// colours stay.
    void Clear();

    /// A line on how far a run has got ("120 / 2000, 5 min 51 s left"), drawn in a top corner of
    /// the plot area: the right one while the newest point lies in the left half, the left one
    /// once it has passed the middle, so it never covers the newest points. Empty: none.
    void setProgressText(const QString& text);
    QString progressText() const { return progressText_; }
    /// Where the progress text is drawn at the chart's present size and points; empty without
    /// a text.
    QRect progressRect() const;

    double Max() const { return max_; }
    void setMax(double value);
    double Min() const { return min_; }
    void setMin(double value);

    /// Appends a point to a trace (0 to kMaxTraces - 1).
    void AddPoint(int trace, double value);

    /// Point-count settings; values below 1 are taken as 1.
    int pointsPerTrace() const { return pointsPerTrace_; }
    void setPointsPerTrace(int points);
    int pointsPerScreen() const { return pointsPerScreen_; }
    void setPointsPerScreen(int points);

    /// Points held by a trace (0 for a trace that has none), and one of them by its index from 0
    /// in the order added (NaN outside the trace).
    int pointCount(int trace) const;
    double point(int trace, int index) const;

    QColor traceColour(int trace) const;
    void setTraceColour(int trace, QColor colour);

    QSize sizeHint() const override { return {700, 280}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRepaint();
    static bool isTrace(int trace) { return trace >= 0 && trace < kMaxTraces; }
    double yOf(double value, int height) const;
    /// The x of the newest point drawn (of any trace), -1 without points.
    int newestX() const;

    std::vector<double> points_[kMaxTraces];
    QColor colours_[kMaxTraces];
    double max_ = 100.0;
    double min_ = 0.0;
    int pointsPerTrace_ = 100;
    int pointsPerScreen_ = 100;
    QTimer repaintTimer_;
    QString progressText_;
};
