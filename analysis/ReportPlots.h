#pragma once

#include "analysis/core/RunReport.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

/// The run report's histogram of one converter: the bars of the analysis window's histogram and,
/// drawn over them, the Gaussian of the run's mean and sigma (the value each bar would have on
/// average), with the histogram's three codes under it. Drawn with QPainter.
class HistogramPlot : public QWidget {
    Q_OBJECT
public:
    explicit HistogramPlot(QWidget* parent = nullptr);
    void setChannel(const ChannelReport& channel);

    /// The bars drawn, leftmost first, and the overlay's value over each.
    const std::vector<double>& bars() const { return bars_; }
    const std::vector<double>& gaussian() const { return gaussian_; }
    /// The top of the count axis: above every bar and the whole overlay.
    double axisTop() const { return top_; }

    QSize sizeHint() const override { return {420, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QColor colour_;
    std::vector<double> bars_;
    std::vector<double> gaussian_;
    QString minText_, midText_, maxText_;
    double top_ = 1.0;
};

/// The run report's amplitude spectrum of one sigma-delta converter: dB (re 1 V peak) over the
/// frequency in Hz from 0 to half the update rate, with the strongest bin above 0 Hz named, so
/// that mains hum and drift stand out. Drawn with QPainter.
class SpectrumPlot : public QWidget {
    Q_OBJECT
public:
    explicit SpectrumPlot(QWidget* parent = nullptr);
    void setSpectrum(const AmplitudeSpectrum& spectrum, const QString& title);

    /// The strongest bin above 0 Hz (0 and FloorDb without one).
    double peakHz() const { return peakHz_; }
    double peakDb() const { return peakDb_; }
    /// The dB range of the axis, in steps of 10 dB.
    double axisTopDb() const { return topDb_; }
    double axisBottomDb() const { return bottomDb_; }

    QSize sizeHint() const override { return {420, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    AmplitudeSpectrum spectrum_;
    double peakHz_ = 0.0;
    double peakDb_ = AmplitudeSpectrum::FloorDb;
    double topDb_ = 0.0;
    double bottomDb_ = -120.0;
};

/// A figure per code of the linearity window (DNL or INL in LSB) over the measured span, with the
/// zero line, the axis in LSB and the span's first and last code under it. Drawn with QPainter,
/// each pixel column as the span of its codes' values, so no spike between two pixels is lost.
class CodeFigurePlot : public QWidget {
    Q_OBJECT
public:
    explicit CodeFigurePlot(QWidget* parent = nullptr);
    /// values by code, none outside the span; an empty vector clears the plot.
    void setValues(const std::vector<std::optional<double>>& values, const QString& title);

    /// The codes drawn (first and last) and the axis, at least -0.5 .. +0.5 LSB.
    int firstCode() const { return first_; }
    int lastCode() const { return last_; }
    double axisTop() const { return top_; }
    double axisBottom() const { return bottom_; }

    QSize sizeHint() const override { return {560, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    std::vector<std::optional<double>> values_;
    int first_ = 0;
    int last_ = -1;
    double top_ = 0.5;
    double bottom_ = -0.5;
};
