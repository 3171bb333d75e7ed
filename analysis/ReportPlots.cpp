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
