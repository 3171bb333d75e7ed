#include "analysis/ReportPlots.h"

#include "analysis/document/ReportPainting.h"

#include <QPainter>

HistogramPlot::HistogramPlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(340, 200);
}

void HistogramPlot::setChannel(const ChannelReport& channel, const QString& title) {
    title_ = title;
    channel_ = channel;
    const CodeHistogram& h = channel.histogram;
    bars_.clear();
    gaussian_.clear();
    for (int k = 1; k <= h.columnsShown; ++k) {
        bars_.push_back(h.bin(k));
        gaussian_.push_back(channel.gaussian[static_cast<std::size_t>(k - 1)]);
    }
    top_ = ReportPainting::histogramTop(channel);
    update();
}

void HistogramPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ReportPainting::paintHistogram(p, QRectF(rect()), channel_, title_);
}

SpectrumPlot::SpectrumPlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(340, 200);
}

void SpectrumPlot::setSpectrum(const AmplitudeSpectrum& spectrum, const QString& title) {
    spectrum_ = spectrum;
    title_ = title;
    const ReportPainting::SpectrumAxis axis = ReportPainting::spectrumAxis(spectrum);
    peakHz_ = axis.peakHz;
    peakDb_ = axis.peakDb;
    topDb_ = axis.topDb;
    bottomDb_ = axis.bottomDb;
    update();
}

void SpectrumPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ReportPainting::paintSpectrum(p, QRectF(rect()), spectrum_, title_);
}

CodeFigurePlot::CodeFigurePlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 160);
}

void CodeFigurePlot::setValues(const std::vector<std::optional<double>>& values,
                               const QString& title) {
    title_ = title;
    values_ = values;
    first_ = 0;
    last_ = -1;
    top_ = 0.5;
    bottom_ = -0.5;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (!values[k])
            continue;
        if (last_ < first_)
            first_ = int(k);
        last_ = int(k);
        top_ = std::max(top_, *values[k]);
        bottom_ = std::min(bottom_, *values[k]);
    }
    // A round step above and below.
    const double step = ReportPainting::roundStep(top_ - bottom_);
    top_ = std::ceil(top_ / step) * step;
    bottom_ = std::floor(bottom_ / step) * step;
    update();
}

void CodeFigurePlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ReportPainting::paintCodeFigure(p, QRectF(rect()), values_, first_, last_, top_, bottom_,
                                    title_);
}
