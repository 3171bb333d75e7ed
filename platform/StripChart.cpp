#include "platform/StripChart.h"

#include "platform/StripEnvelope.h"
#include "run/core/SampleLimits.h"

#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QRect>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace {

const QColor kBackground(12, 12, 12);
const QColor kGrid(64, 64, 64);
const QColor kFrame(110, 110, 110);
// Trace 0 carries the samples of a run: a bright green that stands out on the dark plot area and
// beside the red scale labels.
const QColor kTraceColours[] = {QColor(0, 230, 0), QColor(255, 220, 0), QColor(0, 200, 255),
                                QColor(255, 80, 255)};

const QColor kProgressText(220, 220, 220);
const QColor kProgressBox(12, 12, 12, 200);
constexpr int kProgressMargin = 4;
constexpr int kProgressPadding = 2;

constexpr int kVerticalDivisions = 10;
// Four rows, so that the middle grid line is the middle of the scale.
constexpr int kHorizontalDivisions = 4;

// A run holds up to kSarMaxSamples samples: room for them from the start keeps AddPoint from
// copying the trace in the middle of a run.
constexpr std::size_t kReservedPoints = kSarMaxSamples;

} // namespace

StripChart::StripChart(QWidget* parent) : QWidget(parent) {
    for (int t = 0; t < kMaxTraces; ++t)
        colours_[t] = t < int(std::size(kTraceColours)) ? kTraceColours[t] : QColor(Qt::white);
    setAttribute(Qt::WA_OpaquePaintEvent);
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(kRepaintIntervalMs);
    connect(&repaintTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void StripChart::Clear() {
    // clear() keeps the capacity, so the next run appends without reallocating.
    for (auto& points : points_)
        points.clear();
    progressText_.clear();
    scheduleRepaint();
}

void StripChart::setProgressText(const QString& text) {
    if (text == progressText_)
        return;
    progressText_ = text;
    scheduleRepaint();
}

int StripChart::newestX() const {
    const std::size_t shown = std::size_t(std::min(pointsPerTrace_, pointsPerScreen_));
    int newest = -1;
    for (const auto& points : points_) {
        if (points.empty())
            continue;
        // Point i of the drawn part sits at i * width / pointsPerScreen.
        const long long drawn = (long long)std::min(points.size(), shown);
        newest = std::max(newest, int((drawn - 1) * width() / pointsPerScreen_));
    }
    return newest;
}

QRect StripChart::progressRect() const {
    if (progressText_.isEmpty())
        return {};
    const QFontMetrics metrics(font());
    const QSize box(metrics.horizontalAdvance(progressText_) + 2 * kProgressPadding,
                    metrics.height() + 2 * kProgressPadding);
    const bool right = newestX() < width() / 2;
    const int x = right ? width() - kProgressMargin - box.width() : kProgressMargin;
    return QRect(QPoint(std::max(0, x), kProgressMargin), box);
}

void StripChart::setMax(double value) {
    max_ = value;
    scheduleRepaint();
}

void StripChart::setMin(double value) {
    min_ = value;
    scheduleRepaint();
}

void StripChart::AddPoint(int trace, double value) {
    if (!isTrace(trace))
        return;
    auto& points = points_[trace];
    if (points.capacity() == 0)
        points.reserve(kReservedPoints);
    points.push_back(value);
    scheduleRepaint();
}

void StripChart::setPointsPerTrace(int points) {
    pointsPerTrace_ = std::max(1, points);
    scheduleRepaint();
}

void StripChart::setPointsPerScreen(int points) {
    pointsPerScreen_ = std::max(1, points);
    scheduleRepaint();
}

int StripChart::pointCount(int trace) const {
    return isTrace(trace) ? int(points_[trace].size()) : 0;
}

double StripChart::point(int trace, int index) const {
    if (!isTrace(trace) || index < 0 || index >= int(points_[trace].size()))
        return std::numeric_limits<double>::quiet_NaN();
    return points_[trace][std::size_t(index)];
}

QColor StripChart::traceColour(int trace) const {
    return isTrace(trace) ? colours_[trace] : QColor();
}

void StripChart::setTraceColour(int trace, QColor colour) {
    if (!isTrace(trace))
        return;
    colours_[trace] = colour;
    scheduleRepaint();
}

void StripChart::scheduleRepaint() {
    // The first change after a repaint arms the timer; later ones ride on it. So repaints come
    // at least 40 ms apart, and a burst of points costs one repaint.
    if (!repaintTimer_.isActive())
        repaintTimer_.start();
}

double StripChart::yOf(double value, int height) const {
    const double bottom = height - 1;
    if (!(max_ > min_))
        return std::round(bottom / 2);
    const double t = (max_ - value) / (max_ - min_);
    return std::round(std::clamp(t, 0.0, 1.0) * bottom);
}

void StripChart::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);

    QVector<QLine> grid;
    for (int i = 1; i < kVerticalDivisions; ++i) {
        const int x = i * w / kVerticalDivisions;
        grid.append(QLine(x, 0, x, h - 1));
    }
    for (int j = 1; j < kHorizontalDivisions; ++j) {
        const int y = j * (h - 1) / kHorizontalDivisions;
        grid.append(QLine(0, y, w - 1, y));
    }
    painter.setPen(QPen(kGrid, 0));
    painter.drawLines(grid);
    painter.setPen(QPen(kFrame, 0));
    painter.drawRect(0, 0, w - 1, h - 1);

    // A trace shows its last points, no more than pointsPerTrace and no more than fill the width.
    const std::size_t shown = std::size_t(std::min(pointsPerTrace_, pointsPerScreen_));
    QVector<QLine> lines;
    QVector<QRect> strokes;
    lines.reserve(w);
    strokes.reserve(w);
    for (int t = 0; t < kMaxTraces; ++t) {
        const auto& points = points_[t];
        if (points.empty())
            continue;
        const std::size_t first = points.size() > shown ? points.size() - shown : 0;
        const auto columns = stripEnvelope(std::span(points).subspan(first), pointsPerScreen_, w);

        // Each column is a vertical stroke from its smallest to its largest value, joined to the
        // previous column that holds points from that one's last value to this one's first. With
        // fewer points than pixels this is a polyline through the points; with more, the
        // envelope. A column next to its neighbour needs no join: its stroke reaches over to the
        // neighbour's last value instead. The strokes go out as one-pixel-wide rectangles in one
        // call: 700 tall strokes of a noisy 10000-sample run cost about 0.4 ms that way and
        // about 2 ms drawn as lines.
        lines.clear();
        strokes.clear();
        int previousX = -1;
        int previousY = 0;
        for (int x = 0; x < w; ++x) {
            const EnvelopeColumn& c = columns[std::size_t(x)];
            if (c.count == 0)
                continue;
            int top = int(yOf(c.max, h));
            int bottom = int(yOf(c.min, h));
            if (previousX >= 0 && previousX == x - 1) {
                top = std::min(top, previousY);
                bottom = std::max(bottom, previousY);
            } else if (previousX >= 0) {
                lines.append(QLine(previousX, previousY, x, int(yOf(c.first, h))));
            }
            strokes.append(QRect(x, top, 1, bottom - top + 1));
            previousX = x;
            previousY = int(yOf(c.last, h));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours_[t]);
        painter.drawRects(strokes);
        painter.setPen(QPen(colours_[t], 0));
        painter.drawLines(lines);
    }

    if (!progressText_.isEmpty()) {
        const QRect box = progressRect();
        painter.fillRect(box, kProgressBox);
        painter.setPen(kProgressText);
        painter.drawText(box, Qt::AlignCenter, progressText_);
    }
}
