#pragma once

#include "analysis/core/RunReport.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

/// The run report's plots drawn with QPainter on any paint device (a widget, a PDF page, an SVG
/// picture), so the window, the saved document and moth-cli draw the same pictures. Each plot
/// carries its title line (model, run date, channel) and axes that name their units.
namespace ReportPainting {

/// "RKT70F1, 2026-12-18T19:14:39Z, Primary ADC histogram": the title line of a plot.
QString titleLine(const RunReport& report, const ChannelReport& channel, const QString& what);

/// The top of a histogram's count axis: one round step above every bar and the Gaussian curve.
double histogramTop(const ChannelReport& channel);

/// A spectrum's strongest bin above 0 Hz (0 Hz and FloorDb without one) and its dB axis, in
/// steps of 10 dB, at most 140 dB deep.
struct SpectrumAxis {
    double peakHz = 0.0;
    double peakDb = AmplitudeSpectrum::FloorDb;
    double topDb = 0.0;
    double bottomDb = -120.0;
};
SpectrumAxis spectrumAxis(const AmplitudeSpectrum& spectrum);

/// One run's histogram on a plot: its bars (the analysis window's colour) and the Gaussian of the
/// run's mean and sigma as a smooth curve at the bars' scale; codes under the axis in decimal
/// with the hexadecimal in parentheses.
void paintHistogram(QPainter& p, const QRectF& rect, const ChannelReport& channel,
                    const QString& title);

/// Several runs' histograms of one channel overlaid on one code axis, each as the outline of its
/// bars in its own colour, with a legend naming each run.
struct OverlaidHistogram {
    const ChannelReport* channel = nullptr;
    QString legend;
};
void paintOverlaidHistograms(QPainter& p, const QRectF& rect,
                             const std::vector<OverlaidHistogram>& runs, const QString& title);

/// The amplitude spectrum: dBFS over Hz from 0 to half the update rate; under it the noise floor
/// per bin, the bin width and the strongest bin above 0 Hz.
void paintSpectrum(QPainter& p, const QRectF& rect, const AmplitudeSpectrum& spectrum,
                   const QString& title);

/// The samples of one channel in acquisition order: codes over the sample number, each pixel
/// column drawn as the span of its samples.
void paintReplay(QPainter& p, const QRectF& rect, const RunRecord& run, RunChannel channel,
                 const QString& title);

/// Values per code (DNL or INL in LSB) from `first` to `last` on an axis from `bottom` to `top`,
/// each pixel column drawn as the span of its codes, with the zero line dashed.
void paintCodeFigure(QPainter& p, const QRectF& rect,
                     const std::vector<std::optional<double>>& values, int first, int last,
                     double top, double bottom, const QString& title);

/// A round step (1, 2 or 5 times a power of ten) of at least span / 5.
double roundStep(double span);

/// The colour of the n-th run of a comparison.
QColor runColour(std::size_t n);

} // namespace ReportPainting
