/*
 * Paints three kinds of plot with QPainter: a histogram with a Gaussian over it, an amplitude
 * spectrum, and a figure per code. In each widget a setter stores the data, works out the axis
 * limits and asks for a repaint; paintEvent() then only reads that state and scales it to the
 * current size. The setters keep the axis spans above zero, because painting divides by them. The
 * helpers at the top give all three the same margins, title and frame.
 */
#include "analysis/ReportPlots.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Room around the plot area for the axis texts, in pixels.
constexpr int kLeft = 58;
constexpr int kRight = 12;
constexpr int kTop = 22;
// Holds two text lines of 16 pixels, starting 2 and 16 pixels below the plot area and ending at
// 32.
constexpr int kBottom = 34;

// A widget smaller than its margins still gets an area of 1 by 1 pixel, so width and height do not
// turn negative.
QRectF plotArea(const QWidget& w) {
    return QRectF(kLeft, kTop, std::max(1, w.width() - kLeft - kRight),
                  std::max(1, w.height() - kTop - kBottom));
}

// Leaves the pen dark grey, so callers set their own before drawing text.
void drawFrame(QPainter& p, const QWidget& w, const QString& title, const QRectF& area) {
    p.fillRect(w.rect(), Qt::white);
    p.setPen(Qt::black);
    QFont bold = p.font();
    bold.setBold(true);
    // Keeps the bold font to the title; the axis texts that follow use the normal one.
    p.save();
    p.setFont(bold);
    p.drawText(QRectF(0, 2, w.width(), kTop - 4), Qt::AlignCenter, title);
    p.restore();
    p.setPen(QColor(90, 90, 90));
    p.drawRect(area);
}

// A round step (1, 2 or 5 times a power of ten) of at least span / 5.
double roundStep(double span) {
    // Written as a negation so that NaN is caught as well as zero and negative spans, none of
    // which log10 could use.
    if (!(span > 0.0))
        return 1.0;
    // For a span of 12, raw is 2.4 and power is 1; 1 and 2 are too small, so the step is 5. For
    // 37, raw is 7.4 and the step is 10.
    const double raw = span / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    // Ten times the power is enough by arithmetic; this line covers rounding in log10 or pow.
    return 10.0 * power;
}

} // namespace

HistogramPlot::HistogramPlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 180);
}

void HistogramPlot::setChannel(const ChannelReport& channel) {
    title_ = QString::fromStdString(channel.title + " histogram");
    const CodeHistogram& h = channel.histogram;
    colour_ = QColor(h.colour.red, h.colour.green, h.colour.blue);
    bars_.clear();
    gaussian_.clear();
    // bin() counts from 1 and the gaussian array from 0. Both vectors get one entry per shown
    // column, so equal indexes belong to the same bar.
    for (int k = 1; k <= h.columnsShown; ++k) {
        bars_.push_back(h.bin(k));
        gaussian_.push_back(channel.gaussian[static_cast<std::size_t>(k - 1)]);
    }
    minText_ = QString::fromStdString(h.minText);
    midText_ = QString::fromStdString(h.midText);
    maxText_ = QString::fromStdString(h.maxText);
    double highest = 0.0;
    for (double v : bars_)
        highest = std::max(highest, v);
    // The overlay can peak above the tallest bar, so it counts for the axis too.
    for (double v : gaussian_)
        highest = std::max(highest, v);
    // One round step above the tallest bar or the overlay's peak.
    const double step = roundStep(highest);
    // Adding 1 after floor keeps the top strictly above the data: 37 with step 10 gives 40, and 40
    // gives 50. With nothing to show the top is 1, as painting divides by it.
    top_ = highest > 0.0 ? (std::floor(highest / step) + 1.0) * step : 1.0;
    update();
}

void HistogramPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plotArea(*this);
    drawFrame(p, *this, title_, area);
    const QLocale locale;

    // Count axis: 0 and the top, with the middle.
    p.setPen(Qt::black);
    for (double v : {0.0, top_ / 2.0, top_}) {
        const double y = area.bottom() - v / top_ * area.height();
        p.drawText(QRectF(0, y - 8, kLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   locale.toString(v, 'g', 6));
    }
    // Returns before the width is divided by the number of bars.
    if (bars_.empty()) {
        p.drawText(area, Qt::AlignCenter, "No samples");
        return;
    }
    const double slot = area.width() / double(bars_.size());
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const double h = bars_[i] / top_ * area.height();
        // A bar fills 80% of its slot with a tenth free on either side: 50 bars on 350 pixels give
        // slots of 7 and bars of 5.6 pixels.
        p.drawRect(
            QRectF(area.left() + slot * double(i) + slot * 0.1, area.bottom() - h, slot * 0.8, h));
    }
    QPainterPath curve;
    for (std::size_t i = 0; i < gaussian_.size(); ++i) {
        // The half slot puts each point over the middle of its bar.
        const QPointF at(area.left() + slot * (double(i) + 0.5),
                         area.bottom() - gaussian_[i] / top_ * area.height());
        // The path has to be moved to its first point, or it would start with a line from the
        // widget's corner.
        if (i == 0)
            curve.moveTo(at);
        else
            curve.lineTo(at);
    }
    // The bar brush is still set and would fill the area under the curve.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 120, 0), 2.0));
    p.drawPath(curve);

    p.setPen(Qt::black);
    const QRectF codes(area.left(), area.bottom() + 2, area.width(), 16);
    p.drawText(codes, Qt::AlignLeft | Qt::AlignTop, minText_);
    p.drawText(codes, Qt::AlignHCenter | Qt::AlignTop, midText_);
    p.drawText(codes, Qt::AlignRight | Qt::AlignTop, maxText_);
    p.drawText(QRectF(area.left(), area.bottom() + 16, area.width(), 16), Qt::AlignCenter,
               "Code (hex); line: Gaussian of the mean and \u03C3");
}

SpectrumPlot::SpectrumPlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 180);
}

void SpectrumPlot::setSpectrum(const AmplitudeSpectrum& spectrum, const QString& title) {
    spectrum_ = spectrum;
    title_ = title;
    peakHz_ = 0.0;
    // These values stay if no bin lies above the floor.
    peakDb_ = AmplitudeSpectrum::FloorDb;
    double lowest = 0.0;
    bool any = false;
    // Bin 0 holds what is left of the mean once it is removed: nothing to look at.
    for (std::size_t k = 1; k < spectrum_.amplitudeDb.size(); ++k) {
        const double db = spectrum_.amplitudeDb[k];
        // Bins at the floor count neither as peak nor as lowest value, so they do not stretch the
        // axis.
        if (db <= AmplitudeSpectrum::FloorDb)
            continue;
        // Of equally strong bins the first one is kept, because a later bin must be greater to
        // replace it.
        if (!any || db > peakDb_) {
            peakDb_ = db;
            peakHz_ = spectrum_.frequencyHz[k];
        }
        lowest = any ? std::min(lowest, db) : db;
        any = true;
    }
    if (any) {
        // A peak of -23.4 dB gives a top of -20. With a lowest bin of -131 the bottom is -140;
        // with -190 it stops at -160, which is 140 below the top.
        topDb_ = std::ceil(peakDb_ / 10.0) * 10.0;
        // At most 140 dB below the top: the window's side lobes and rounding lie beneath.
        bottomDb_ = std::max(std::floor(lowest / 10.0) * 10.0, topDb_ - 140.0);
        // When all counted bins sit on one multiple of ten, say -40, top and bottom coincide; the
        // bottom then moves to -50 so that the span is not zero.
        if (bottomDb_ >= topDb_)
            bottomDb_ = topDb_ - 10.0;
    } else {
        topDb_ = 0.0;
        bottomDb_ = -120.0;
    }
    update();
}

void SpectrumPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plotArea(*this);
    drawFrame(p, *this, title_, area);
    const QLocale locale;
    const double span = topDb_ - bottomDb_;
    const double nyquist = spectrum_.sampleRateHz / 2.0;

    p.setPen(Qt::black);
    for (double db : {topDb_, bottomDb_ + span / 2.0, bottomDb_}) {
        const double y = area.top() + (topDb_ - db) / span * area.height();
        p.drawText(QRectF(0, y - 8, kLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   locale.toString(db, 'f', 0) + " dB");
    }
    const QRectF axis(area.left(), area.bottom() + 2, area.width(), 16);
    p.drawText(axis, Qt::AlignLeft | Qt::AlignTop, "0 Hz");
    p.drawText(axis, Qt::AlignHCenter | Qt::AlignTop,
               locale.toString(nyquist / 2.0, 'f', 2) + " Hz");
    p.drawText(axis, Qt::AlignRight | Qt::AlignTop, locale.toString(nyquist, 'f', 2) + " Hz");
    // Guards the division by nyquist further down, and NaN fails the test too. The axis texts are
    // already drawn by then.
    if (spectrum_.amplitudeDb.size() < 2 || !(nyquist > 0.0)) {
        p.drawText(area, Qt::AlignCenter, "Too few samples for a spectrum");
        return;
    }
    p.drawText(QRectF(area.left(), area.bottom() + 16, area.width(), 16), Qt::AlignCenter,
               QString("Strongest: %1 dB at %2 Hz")
                   .arg(locale.toString(peakDb_, 'f', 1), locale.toString(peakHz_, 'f', 2)));

    // A thousand bins on a few hundred pixels: each pixel column is drawn as the span of its
    // bins (their lowest and highest dB), so the cost follows the width, not the run's length,
    // and no peak between two pixels is lost.
    const int columns = std::max(1, int(area.width()));
    std::vector<double> low(std::size_t(columns), 0.0);
    std::vector<double> high(std::size_t(columns), 0.0);
    std::vector<bool> used(std::size_t(columns), false);
    for (std::size_t k = 1; k < spectrum_.amplitudeDb.size(); ++k) {
        // Bins below the axis, including those at the floor, are drawn along its bottom edge, so
        // the line stays inside the frame.
        const double db = std::clamp(spectrum_.amplitudeDb[k], bottomDb_, topDb_);
        // Maps 0 Hz to the first column and nyquist to the last, rounded to the nearest: on 350
        // columns half of nyquist gives 0.5 * 349 + 0.5 = 175. The clamp keeps the index inside
        // the vectors.
        const auto c = std::size_t(std::clamp(
            int(spectrum_.frequencyHz[k] / nyquist * (columns - 1) + 0.5), 0, columns - 1));
        // The first bin of a column replaces the initial 0.0, which would otherwise pass for a
        // real 0 dB.
        low[c] = used[c] ? std::min(low[c], db) : db;
        high[c] = used[c] ? std::max(high[c], db) : db;
        used[c] = true;
    }
    QPolygonF line;
    auto y = [&](double db) { return area.top() + (topDb_ - db) / span * area.height(); };
    for (int c = 0; c < columns; ++c) {
        if (!used[std::size_t(c)])
            continue;
        const double x = area.left() + c;
        // Two points per column make a vertical stroke from highest to lowest, and the polyline
        // joins it to the next used column across any empty ones.
        line << QPointF(x, y(high[std::size_t(c)])) << QPointF(x, y(low[std::size_t(c)]));
    }
    // Keeps the one-pixel strokes crisp instead of blending them into neighbouring columns.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 70, 170), 1.0));
    p.drawPolyline(line);
}

CodeFigurePlot::CodeFigurePlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 160);
}

void CodeFigurePlot::setValues(const std::vector<std::optional<double>>& values,
                               const QString& title) {
    title_ = title;
    values_ = values;
    first_ = 0;
    // A last code below the first means that no code has a value; the loop below and paintEvent()
    // both test for this.
    last_ = -1;
    // Starting from half an LSB either way keeps zero on the axis and the span at 1 or more, even
    // for flat or empty data.
    top_ = 0.5;
    bottom_ = -0.5;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (!values[k])
            continue;
        // True only until the first value is found, so first_ is set once while last_ moves on
        // with each value.
        if (last_ < first_)
            first_ = int(k);
        last_ = int(k);
        top_ = std::max(top_, *values[k]);
        bottom_ = std::min(bottom_, *values[k]);
    }
    // A round step above and below.
    const double step = roundStep(top_ - bottom_);
    // Both limits move outwards to a multiple of the step: 0.5 and -1.3 span 1.8, the step is 0.5,
    // and the axis becomes 0.5 to -1.5.
    top_ = std::ceil(top_ / step) * step;
    bottom_ = std::floor(bottom_ / step) * step;
    update();
}

void CodeFigurePlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area = plotArea(*this);
    drawFrame(p, *this, title_, area);
    const QLocale locale;
    const double span = top_ - bottom_;
    auto y = [&](double v) { return area.top() + (top_ - v) / span * area.height(); };
    p.setPen(Qt::black);
    for (double v : {bottom_, 0.0, top_})
        p.drawText(QRectF(0, y(v) - 8, kLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   locale.toString(v, 'g', 4));
    // Leaves the labelled axis with a note in place of the zero line and the curve.
    if (last_ < first_) {
        p.drawText(area, Qt::AlignCenter, "No codes");
        return;
    }
    p.setPen(QPen(QColor(160, 160, 160), 1.0, Qt::DashLine));
    p.drawLine(QPointF(area.left(), y(0.0)), QPointF(area.right(), y(0.0)));

    const int columns = std::max(1, int(area.width()));
    // At least 1, so a single code does not divide by zero and lands in the first column.
    const double codes = std::max(1, last_ - first_);
    std::vector<double> low(std::size_t(columns), 0.0);
    std::vector<double> high(std::size_t(columns), 0.0);
    std::vector<bool> used(std::size_t(columns), false);
    for (int k = first_; k <= last_; ++k) {
        // Codes without a value inside the span add no point; the line runs straight on to the
        // next column that has one.
        if (!values_[std::size_t(k)])
            continue;
        const double v = *values_[std::size_t(k)];
        // The first code falls in column 0 and the last in the rightmost, matching the two numbers
        // printed below. With codes 100 to 4000 on 490 columns, code 2050 gives 0.5 * 489 + 0.5 =
        // 245.
        const auto c = std::size_t(
            std::clamp(int((k - first_) / codes * (columns - 1) + 0.5), 0, columns - 1));
        low[c] = used[c] ? std::min(low[c], v) : v;
        high[c] = used[c] ? std::max(high[c], v) : v;
        used[c] = true;
    }
    QPolygonF line;
    for (int c = 0; c < columns; ++c) {
        if (!used[std::size_t(c)])
            continue;
        const double x = area.left() + c;
        line << QPointF(x, y(high[std::size_t(c)])) << QPointF(x, y(low[std::size_t(c)]));
    }
    p.setPen(QPen(QColor(170, 0, 0), 1.0));
    // Drawn after the dashed zero line, so the values lie on top of it.
    p.drawPolyline(line);
    p.setPen(Qt::black);
    const QRectF texts(area.left(), area.bottom() + 2, area.width(), 16);
    p.drawText(texts, Qt::AlignLeft | Qt::AlignTop, QString::number(first_));
    p.drawText(texts, Qt::AlignRight | Qt::AlignTop, QString::number(last_));
    p.drawText(QRectF(area.left(), area.bottom() + 16, area.width(), 16), Qt::AlignCenter,
               "Code; LSB");
}
