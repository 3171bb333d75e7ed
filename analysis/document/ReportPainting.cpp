/*
 * Turns a run's reports, spectra and samples into plots on whatever paint device the QPainter
 * stands for. Each paint function opens with beginPlot, which saves the painter and yields the
 * plot area, so every way out of it has to call restore once. Between the two it picks a scale
 * (axisTop, spectrumAxis or the caller's limits), writes the axis texts and maps values to device
 * units with small local functions. Dense traces pass through Envelope, which reduces them to one
 * span per pixel column; histograms are drawn bar by bar.
 */
#include "analysis/document/ReportPainting.h"

#include "base/core/NumberText.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace ReportPainting {
namespace {

// Room around the plot area for the title, the axis texts and the lines under the axis, in
// device units (pixels on a screen, 1/96 inch on a page).
constexpr double kLeft = 74;
constexpr double kRight = 14;
constexpr double kTop = 24;
constexpr double kBottom = 50;

// Width and height never fall below 1, so a rectangle smaller than its margins still gives a
// usable area: 60 wide would leave 60 - 74 - 14 = -28 and gets 1 instead.
QRectF plotArea(const QRectF& r) {
    return QRectF(r.left() + kLeft, r.top() + kTop, std::max(1.0, r.width() - kLeft - kRight),
                  std::max(1.0, r.height() - kTop - kBottom));
}

// The inner save and restore confine the bold font to the title. The grey pen and the empty brush
// stay set afterwards, so whatever is drawn next has to choose its own.
void drawFrame(QPainter& p, const QRectF& r, const QString& title, const QRectF& area) {
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    QFont bold = p.font();
    bold.setBold(true);
    p.save();
    p.setFont(bold);
    p.drawText(QRectF(r.left(), r.top() + 2, r.width(), kTop - 4), Qt::AlignCenter, title);
    p.restore();
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
}

// Saves the painter's state (each plot restores it at its end), draws the frame and the title
// line, and gives the plot area.
QRectF beginPlot(QPainter& p, const QRectF& r, const QString& title) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plotArea(r);
    drawFrame(p, r, title, area);
    return area;
}

// The name of the vertical axis, written upwards beside its numbers.
void drawVerticalAxisName(QPainter& p, const QRectF& r, const QRectF& area, const QString& name) {
    p.save();
    p.setPen(Qt::black);
    // With the origin at the area's lower left and a turn of -90 degrees, x runs up the page and y
    // to the right. That is why the text box is as wide as the area is high.
    p.translate(r.left() + 4, area.bottom());
    p.rotate(-90);
    p.drawText(QRectF(0, 0, area.height(), 16), Qt::AlignHCenter | Qt::AlignTop, name);
    p.restore();
}

// The name of the horizontal axis and one more line under it.
void drawUnderAxis(QPainter& p, const QRectF& area, const QString& name, const QString& more) {
    p.setPen(Qt::black);
    // The rows below the area start at 2 (drawAxisTexts), 17 and 32 and are 16 high, so the last
    // one ends at 48, just inside kBottom. A further row needs a larger kBottom.
    p.drawText(QRectF(area.left(), area.bottom() + 17, area.width(), 16), Qt::AlignCenter, name);
    if (!more.isEmpty())
        p.drawText(QRectF(area.left(), area.bottom() + 32, area.width(), 16), Qt::AlignCenter,
                   more);
}

// Three texts under the axis: left, middle and right.
void drawAxisTexts(QPainter& p, const QRectF& area, const QString& left, const QString& mid,
                   const QString& right) {
    p.setPen(Qt::black);
    const QRectF under(area.left(), area.bottom() + 2, area.width(), 16);
    p.drawText(under, Qt::AlignLeft | Qt::AlignTop, left);
    p.drawText(under, Qt::AlignHCenter | Qt::AlignTop, mid);
    p.drawText(under, Qt::AlignRight | Qt::AlignTop, right);
}

// Numbers of the count axis: 0, the middle and the top.
void drawCountAxis(QPainter& p, const QRectF& area, double top) {
    const QLocale locale;
    p.setPen(Qt::black);
    for (double v : {0.0, top / 2.0, top}) {
        // Divides by top, which must be above zero; axisTop sees to that, even for a plot without
        // counts.
        const double y = area.bottom() - v / top * area.height();
        // The text box runs from 56 to 6 units left of the area, which leaves the strip at the far
        // left to the axis name.
        p.drawText(QRectF(area.left() - kLeft + 18, y - 8, kLeft - 24, 16),
                   Qt::AlignRight | Qt::AlignVCenter, locale.toString(v, 'g', 6));
    }
}

// One round step above the highest value.
double axisTop(double highest) {
    // The result lies strictly above the highest value, so no bar touches the frame: 95 has a step
    // of 20 and gives 100, while 100 itself gives 120. Without counts it is 1, which keeps
    // divisions by the top defined.
    const double step = roundStep(highest);
    return highest > 0.0 ? (std::floor(highest / step) + 1.0) * step : 1.0;
}

QString codeLabel(std::int64_t code) {
    return QString::fromStdString(codeText(code));
}

// Both ends become doubles before the addition, so the sum cannot overflow. A middle between two
// codes goes to the even one: 0 and 255 give 127.5 and so 128, 0 and 5 give 2.
std::int64_t midCode(std::int64_t lo, std::int64_t hi) {
    return roundHalfEvenToInteger((double(lo) + double(hi)) / 2.0);
}

const QString kCodeAxis = QStringLiteral("Code (decimal, hexadecimal in parentheses)");

// A trace of many points on a few hundred pixels: each pixel column is drawn as the span of the
// values that fall in it (their lowest and highest), so the cost follows the width, not the
// number of points, and no peak between two pixels is lost.
class Envelope {
public:
    // Needs at least one column, which callers ensure with std::max(1, ...). The zeros are only
    // filler; used_ tells which columns hold a value.
    explicit Envelope(int columns)
        : low_(std::size_t(columns), 0.0), high_(std::size_t(columns), 0.0),
          used_(std::size_t(columns), false) {}
    int columns() const { return int(used_.size()); }
    // Column of position `at` in 0 .. last, the ends on the first and last column.
    int columnOf(double at, double last) const {
        // Rounds to the nearest column: with 101 columns and last = 1000, position 503 gives 50.3
        // + 0.5 and lands in column 50. The tiny lower limit avoids a division by zero when last
        // is 0, and the clamp keeps the index valid for add.
        return std::clamp(int(at / std::max(last, 1e-300) * (columns() - 1) + 0.5), 0,
                          columns() - 1);
    }
    void add(int column, double v) {
        const auto c = std::size_t(column);
        // The first value of a column replaces the filler. Taking the minimum with it would
        // stretch every span of positive values down to zero.
        low_[c] = used_[c] ? std::min(low_[c], v) : v;
        high_[c] = used_[c] ? std::max(high_[c], v) : v;
        used_[c] = true;
    }
    // Goes down each used column from high to low and then on to the next, as one polyline. Unused
    // columns are left out, so the line runs straight across them. One column is one device unit,
    // hence the column count has to be the area's width.
    template <typename Y> QPolygonF line(double left, Y y) const {
        QPolygonF out;
        for (std::size_t c = 0; c < used_.size(); ++c)
            if (used_[c])
                out << QPointF(left + double(c), y(high_[c]))
                    << QPointF(left + double(c), y(low_[c]));
        return out;
    }

private:
    std::vector<double> low_, high_;
    std::vector<bool> used_;
};

// Shared by histogramTop and paintHistogram, so the curve that sets the scale is the very one that
// is drawn.
std::vector<CurvePoint> curveOf(const ChannelReport& c) {
    return gaussianCurve(c.histogram, c.minCode, double(c.received), c.meanCodes, c.sigmaCodes);
}

} // namespace

double histogramTop(const ChannelReport& channel) {
    double highest = 0.0;
    // Bars count from 1. The curve is looked at as well, because its peak can stand above the
    // tallest bar.
    for (int k = 1; k <= channel.histogram.columnsShown; ++k)
        highest = std::max(highest, double(channel.histogram.bin(k)));
    for (const CurvePoint& c : curveOf(channel))
        highest = std::max(highest, c.value);
    return axisTop(highest);
}

SpectrumAxis spectrumAxis(const AmplitudeSpectrum& s) {
    SpectrumAxis a;
    double lowest = 0.0;
    bool any = false;
    // Bin 0 holds what is left of the removed mean: nothing to look at.
    for (std::size_t k = 1; k < s.amplitudeDb.size(); ++k) {
        const double db = s.amplitudeDb[k];
        // Bins at the floor value are passed over; otherwise a single one would drag the lower end
        // of the axis down. If no bin is left, the defaults of SpectrumAxis stand.
        if (db <= AmplitudeSpectrum::FloorDb)
            continue;
        if (!any || db > a.peakDb) {
            a.peakDb = db;
            a.peakHz = s.frequencyHz[k];
        }
        lowest = any ? std::min(lowest, db) : db;
        any = true;
    }
    if (any) {
        // Both ends move outwards to a multiple of 10: a peak of -3.2 and a lowest bin of -171
        // give a top of 0 and a bottom of -180, which the depth limit raises to -140.
        a.topDb = std::ceil(a.peakDb / 10.0) * 10.0;
        // The window's side lobes and rounding lie beneath 140 dB under the top.
        a.bottomDb = std::max(std::floor(lowest / 10.0) * 10.0, a.topDb - 140.0);
        // Top and bottom coincide when all bins sit on the same multiple of 10, such as -20. The
        // axis then gets one step of depth, since paintSpectrum divides by the span.
        if (a.bottomDb >= a.topDb)
            a.bottomDb = a.topDb - 10.0;
    }
    return a;
}

double roundStep(double span) {
    // Written as a negated comparison so that NaN also takes this way out, along with zero and
    // negative spans.
    if (!(span > 0.0))
        return 1.0;
    // A span of 230 gives raw = 46 and power = 10; 1 and 2 times 10 are too small, so the step is
    // 50. A span of 37 gives 7.4 and power = 1, and the step is 10.
    const double raw = span / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    // A fallback for when rounding in log10 or pow leaves 10 * power just under raw.
    return 10.0 * power;
}

// The index into values is the code itself, so first must not be negative. top has to lie above
// bottom, because their difference divides every height, and the axis is expected to contain 0,
// which gets its own label and line.
void paintCodeFigure(QPainter& p, const QRectF& rect,
                     const std::vector<std::optional<double>>& values, int first, int last,
                     double top, double bottom, const QString& title) {
    const QRectF area = beginPlot(p, rect, title);
    const QLocale locale;
    const double span = top - bottom;
    auto y = [&](double v) { return area.top() + (top - v) / span * area.height(); };
    p.setPen(Qt::black);
    for (double v : {bottom, 0.0, top})
        p.drawText(QRectF(area.left() - kLeft + 18, y(v) - 8, kLeft - 24, 16),
                   Qt::AlignRight | Qt::AlignVCenter, locale.toString(v, 'g', 4));
    drawVerticalAxisName(p, rect, area, "LSB");
    if (last < first) {
        p.drawText(area, Qt::AlignCenter, "No codes");
        p.restore();
        return;
    }
    p.setPen(QPen(QColor(160, 160, 160), 1.0, Qt::DashLine));
    p.drawLine(QPointF(area.left(), y(0.0)), QPointF(area.right(), y(0.0)));
    Envelope envelope(std::max(1, int(area.width())));
    // Stops at the end of values even if last lies beyond it. Codes without a value add nothing to
    // their column, and positions count from first, so that code lands on the left edge and last
    // on the right.
    for (int k = first; k <= last && k < int(values.size()); ++k)
        if (values[std::size_t(k)])
            envelope.add(envelope.columnOf(k - first, std::max(last - first, 1)),
                         *values[std::size_t(k)]);
    const QPolygonF line = envelope.line(area.left(), y);
    // Without smoothing, the one-unit-wide columns stay sharp rather than spreading into their
    // neighbours. The closing restore brings the setting back.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(170, 0, 0), 1.0));
    p.drawPolyline(line);
    drawAxisTexts(p, area, QString::number(first), {}, QString::number(last));
    drawUnderAxis(p, area, "Code", {});
    p.restore();
}

QString titleLine(const RunReport& report, const ChannelReport& channel, const QString& what) {
    // The four texts go in through a single arg call, which replaces all markers at once. Chained
    // calls would also replace a "%2" that happened to be part of a model or title.
    return QString("%1, %2, %3 %4")
        .arg(QString::fromStdString(report.model), QString::fromStdString(report.dateTime),
             QString::fromStdString(channel.title), what);
}

QColor runColour(std::size_t n) {
    static const QColor colours[] = {QColor(200, 30, 30), QColor(20, 90, 200),  QColor(0, 140, 60),
                                     QColor(230, 140, 0), QColor(140, 40, 170), QColor(0, 150, 160),
                                     QColor(120, 80, 30), QColor(90, 90, 90)};
    // The colours repeat after eight runs, so n = 8 has the same red as n = 0.
    return colours[n % std::size(colours)];
}

void paintHistogram(QPainter& p, const QRectF& rect, const ChannelReport& channel,
                    const QString& title) {
    const QRectF area = beginPlot(p, rect, title);
    const CodeHistogram& h = channel.histogram;
    const std::vector<CurvePoint> curve = curveOf(channel);
    const double top = histogramTop(channel);
    drawCountAxis(p, area, top);
    drawVerticalAxisName(p, rect, area, "Count (samples per bar)");
    drawUnderAxis(p, area, kCodeAxis, "Bars: samples; curve: Gaussian of the mean and \u03C3");
    // Checked after the axes are drawn, so an empty plot keeps its frame and names, and before the
    // division by columnsShown.
    if (channel.empty() || h.columnsShown <= 0) {
        p.drawText(area, Qt::AlignCenter, "No samples");
        p.restore();
        return;
    }
    const double slot = area.width() / double(h.columnsShown);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(h.colour.red, h.colour.green, h.colour.blue));
    for (int k = 1; k <= h.columnsShown; ++k) {
        const double bar = double(h.bin(k)) / top * area.height();
        // Each bar leaves a tenth of its slot free on either side: with slots 10 wide, bar 3
        // covers 21 to 29 from the left edge.
        p.drawRect(QRectF(area.left() + slot * double(k - 1) + slot * 0.1, area.bottom() - bar,
                          slot * 0.8, bar));
    }
    QPainterPath path;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        // The curve's slot positions are in units of bars, so the same slot width that places the
        // bars also places the curve.
        const QPointF at(area.left() + curve[i].slot * slot,
                         area.bottom() - curve[i].value / top * area.height());
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 120, 0), 2.0));
    p.drawPath(path);
    drawAxisTexts(p, area, codeLabel(channel.minCode),
                  codeLabel(midCode(channel.minCode, channel.maxCode)), codeLabel(channel.maxCode));
    p.restore();
}

// Works in two passes: the first collects the bars of all runs to find the common code range and
// count scale, the second draws them. Each entry's channel pointer must be set, as it is followed
// without a test.
void paintOverlaidHistograms(QPainter& p, const QRectF& rect,
                             const std::vector<OverlaidHistogram>& runs, const QString& title) {
    const QRectF area = beginPlot(p, rect, title);
    // The bars of every run on one code axis: bar j of a run spans the codes it starts at up to
    // where the next one starts (one code per bar, or BinWidth codes binned).
    struct Bar {
        double from, to, value;
    };
    std::vector<std::vector<Bar>> bars;
    double lo = 0.0, hi = 0.0, highest = 0.0;
    bool any = false;
    for (const OverlaidHistogram& run : runs) {
        std::vector<Bar> own;
        const ChannelReport& c = *run.channel;
        const CodeHistogram& h = c.histogram;
        if (!c.empty()) {
            const double width = h.perCode ? 1.0 : h.binWidth;
            for (int k = 1; k <= h.columnsShown; ++k) {
                // Edges lie half a code outside, so a bar is centred on its codes: with minCode
                // 100 and a width of 4, bar 1 spans 99.5 to 103.5 and holds codes 100 to 103.
                const double from = double(c.minCode) - 0.5 + width * double(k - 1);
                own.push_back({from, from + width, double(h.bin(k))});
                highest = std::max(highest, double(h.bin(k)));
            }
            if (!own.empty()) {
                lo = any ? std::min(lo, own.front().from) : own.front().from;
                hi = any ? std::max(hi, own.back().to) : own.back().to;
                any = true;
            }
        }
        // A run without samples still adds an empty entry. This keeps the index equal to the run's
        // place in runs, on which colour and legend depend.
        bars.push_back(std::move(own));
    }
    const double top = axisTop(highest);
    drawCountAxis(p, area, top);
    drawVerticalAxisName(p, rect, area, "Count (samples per bar)");
    drawUnderAxis(p, area, kCodeAxis, {});
    if (!any) {
        p.drawText(area, Qt::AlignCenter, "No samples");
        p.restore();
        return;
    }
    const double span = std::max(hi - lo, 1.0);
    auto x = [&](double code) { return area.left() + (code - lo) / span * area.width(); };
    auto y = [&](double v) { return area.bottom() - v / top * area.height(); };
    for (std::size_t n = 0; n < bars.size(); ++n) {
        if (bars[n].empty())
            continue;
        QPolygonF outline;
        // The outline starts and ends on the base line, so the closed polygon fills exactly the
        // area under the steps. The fill is translucent to let the runs beneath show through.
        outline << QPointF(x(bars[n].front().from), y(0));
        for (const Bar& b : bars[n])
            outline << QPointF(x(b.from), y(b.value)) << QPointF(x(b.to), y(b.value));
        outline << QPointF(x(bars[n].back().to), y(0));
        QColor fill = runColour(n);
        fill.setAlpha(50);
        p.setBrush(fill);
        p.setPen(QPen(runColour(n), 1.5));
        p.drawPolygon(outline);
    }
    // Brings the half-code edges back to whole codes: 99.5 becomes 100 and 107.5 becomes 107.
    const auto first = std::int64_t(std::ceil(lo));
    const auto last = std::int64_t(std::floor(hi));
    drawAxisTexts(p, area, codeLabel(first), codeLabel(midCode(first, last)), codeLabel(last));
    // The legend in the top right corner of the plot.
    const QFontMetricsF metrics(p.font());
    double width = 0.0;
    for (const OverlaidHistogram& run : runs)
        width = std::max(width, metrics.horizontalAdvance(run.legend));
    const double line = metrics.height() + 2;
    // The box ends 6 units from the right edge. Its 28 units beyond the widest text hold the
    // colour patch and the gaps around it.
    const QRectF box(area.right() - width - 34, area.top() + 6, width + 28,
                     line * double(runs.size()) + 6);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(box);
    for (std::size_t n = 0; n < runs.size(); ++n) {
        const double top = box.top() + 3 + line * double(n);
        p.fillRect(QRectF(box.left() + 5, top + line / 2 - 4, 14, 8), runColour(n));
        p.setPen(Qt::black);
        p.drawText(QRectF(box.left() + 24, top, width + 4, line), Qt::AlignLeft | Qt::AlignVCenter,
                   runs[n].legend);
    }
    p.restore();
}

void paintSpectrum(QPainter& p, const QRectF& rect, const AmplitudeSpectrum& s,
                   const QString& title) {
    const QRectF area = beginPlot(p, rect, title);
    const QLocale locale;
    const SpectrumAxis axis = spectrumAxis(s);
    const double topDb = axis.topDb, bottomDb = axis.bottomDb;
    const double peakDb = axis.peakDb, peakHz = axis.peakHz;
    const double span = topDb - bottomDb;
    const double nyquist = s.sampleRateHz / 2.0;
    p.setPen(Qt::black);
    // The span is never zero here, because spectrumAxis keeps the bottom under the top. An axis
    // from 0 to -140 is labelled 0, -70 and -140.
    for (double db : {topDb, bottomDb + span / 2.0, bottomDb}) {
        const double y = area.top() + (topDb - db) / span * area.height();
        p.drawText(QRectF(area.left() - kLeft + 18, y - 8, kLeft - 24, 16),
                   Qt::AlignRight | Qt::AlignVCenter, locale.toString(db, 'f', 0));
    }
    drawVerticalAxisName(p, rect, area, "dBFS (0 dB = full-scale sine)");
    drawAxisTexts(p, area, "0", locale.toString(nyquist / 2.0, 'f', 2),
                  locale.toString(nyquist, 'f', 2));
    // A single amplitude is only bin 0, which is not drawn, and the frequency axis needs a
    // positive end.
    if (s.amplitudeDb.size() < 2 || !(nyquist > 0.0)) {
        drawUnderAxis(p, area, "Frequency (Hz)", {});
        p.drawText(area, Qt::AlignCenter, "Too few samples for a spectrum");
        p.restore();
        return;
    }
    drawUnderAxis(p, area, "Frequency (Hz)",
                  QString("Noise floor %1 dBFS per bin, bin width %2 Hz; strongest %3 dBFS at "
                          "%4 Hz")
                      .arg(locale.toString(s.noiseFloorDb, 'f', 1),
                           locale.toString(s.binWidthHz, 'g', 4), locale.toString(peakDb, 'f', 1),
                           locale.toString(peakHz, 'f', 2)));

    Envelope envelope(std::max(1, int(area.width())));
    // Starts at bin 1, as spectrumAxis does. Bins under the axis are clamped to its lower edge, so
    // the trace does not run out of the frame into the texts.
    for (std::size_t k = 1; k < s.amplitudeDb.size(); ++k)
        envelope.add(envelope.columnOf(s.frequencyHz[k], nyquist),
                     std::clamp(s.amplitudeDb[k], bottomDb, topDb));
    auto y = [&](double db) { return area.top() + (topDb - db) / span * area.height(); };
    const QPolygonF line = envelope.line(area.left(), y);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 70, 170), 1.0));
    p.drawPolyline(line);
    // The floor as a dashed line across the plot.
    if (s.noiseFloorDb > bottomDb && s.noiseFloorDb < topDb) {
        p.setPen(QPen(QColor(200, 100, 0), 1.0, Qt::DashLine));
        p.drawLine(QPointF(area.left(), y(s.noiseFloorDb)),
                   QPointF(area.right(), y(s.noiseFloorDb)));
    }
    p.restore();
}

void paintReplay(QPainter& p, const QRectF& rect, const RunRecord& run, RunChannel channel,
                 const QString& title) {
    const QRectF area = beginPlot(p, rect, title);
    const QLocale locale;
    // At least one pass, so the last label, passes - 1, does not turn negative.
    const int passes = std::max(run.samplePasses, 1);
    drawVerticalAxisName(p, rect, area, "Code");
    drawUnderAxis(p, area, "Sample number", {});
    drawAxisTexts(p, area, "0", locale.toString(passes / 2), locale.toString(passes - 1));
    const std::optional<CodeRange> range = codeRange(run, channel);
    if (!range) {
        p.drawText(area, Qt::AlignCenter, "No samples");
        p.restore();
        return;
    }
    // The extremes widened by one code, so a quiet run is not drawn on the frame.
    const double lo = double(range->min) - 1.0, hi = double(range->max) + 1.0;
    p.setPen(Qt::black);
    // These codes repeat lo and hi as integers: samples from 10 to 13 are labelled 9 and 14, with
    // 11.5 rounded to 12 at the centre. Change the widening in both places together.
    const std::pair<double, std::int64_t> marks[] = {
        {area.top(), range->max + 1},
        {area.center().y(), midCode(range->min - 1, range->max + 1)},
        {area.bottom(), range->min - 1}};
    for (const auto& [y, code] : marks)
        p.drawText(QRectF(rect.left() + 18, y - 8, kLeft - 22, 16),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(code));
    Envelope envelope(std::max(1, int(area.width())));
    // Samples are placed by their index, not by their position in the list, so the trace keeps to
    // the numbers under the axis.
    for (const RunSample& s : run.samples)
        envelope.add(envelope.columnOf(s.index, std::max(passes - 1, 1)), sampleCode(s, channel));
    // hi - lo is at least 2 even when all samples are equal, so a constant run is drawn as a level
    // line at mid-height.
    auto y = [&](double code) { return area.bottom() - (code - lo) / (hi - lo) * area.height(); };
    const QPolygonF line = envelope.line(area.left(), y);
    p.setPen(QPen(QColor(0, 70, 170), 1.0));
    p.drawPolyline(line);
    p.restore();
}

} // namespace ReportPainting
