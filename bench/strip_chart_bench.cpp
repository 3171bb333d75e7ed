// CPU cost of the live strip chart during a SAR run of 10000 samples: blocks of 100 codes, the
// event loop run once after each block and a 90 ms wait for the next one (a 500-byte block at
// 57600 baud takes about 87 ms on the line). The chart is shown, 700 x 280 pixels, on the
// offscreen platform. Prints the process CPU time of the whole run and per repaint, and its
// share of the wall time; then the cost of one repaint with 100 and with 10000 points.

#include "platform/StripChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include <unistd.h>

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs the event loop for the given time, as the wait for the board's next block would.
void waitOnEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One repaint done on the spot, averaged over many, in CPU microseconds.
double repaintMicros(StripChart& chart, int rounds) {
    const double start = cpuSeconds();
    for (int i = 0; i < rounds; ++i)
        chart.repaint();
    return (cpuSeconds() - start) * 1e6 / rounds;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR",
                QString("/tmp/moth-bench-xdg-%1-%2").arg(getuid()).arg(getpid()).toLocal8Bit());
    QApplication app(argc, argv);

    StripChart chart;
    chart.resize(700, 280);
    chart.show();
    waitOnEvents(200);
    PaintCounter counter;
    chart.installEventFilter(&counter);

    constexpr int kBlocks = 100;
    constexpr int kBlockSamples = 100;
    constexpr int kBlockWaitMs = 90;

    // Codes around mid-scale with a few codes of noise and a slow drift, so the scale keeps
    // widening during the run as the SAR run widens it.
    std::mt19937 rng(2048);
    std::normal_distribution<double> noise(0.0, 3.0);

    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();

    int maxCode = 0;
    int minCode = 4096;
    int sampleCount = 0;
    chart.Clear();
    for (int block = 0; block < kBlocks; ++block) {
        QCoreApplication::processEvents();
        waitOnEvents(kBlockWaitMs);
        for (int k = 0; k < kBlockSamples; ++k) {
            const int n = sampleCount + k;
            const int code = std::clamp(
                int(std::lround(2048 + 20 * std::sin(n / 1500.0) + noise(rng))), 0, 4095);
            if (code > maxCode) {
                maxCode = code;
                chart.setMax(code + 1);
            }
            if (code < minCode) {
                minCode = code;
                chart.setMin(code - 1);
            }
            chart.AddPoint(0, code);
        }
        sampleCount += kBlockSamples;
        chart.setPointsPerTrace(sampleCount);
        chart.setPointsPerScreen(sampleCount);
    }
    QCoreApplication::processEvents();
    // Let the last change be drawn.
    waitOnEvents(2 * StripChart::kRepaintIntervalMs);

    const double cpu = cpuSeconds() - cpuStart;
    const double wallSeconds = wall.nsecsElapsed() * 1e-9;
    const int paints = counter.paints;
    chart.removeEventFilter(&counter);

    std::printf("SAR run on a 700 x 280 strip chart: %d blocks of %d samples, %d ms apart\n",
                kBlocks, kBlockSamples, kBlockWaitMs);
    std::printf("  points on the chart      %d\n", chart.pointCount(0));
    std::printf("  wall time                %.3f s\n", wallSeconds);
    std::printf("  process CPU time         %.1f ms\n", cpu * 1e3);
    std::printf("  CPU / wall               %.4f\n", cpu / wallSeconds);
    std::printf("  repaints                 %d (%.1f a second)\n", paints, paints / wallSeconds);
    if (paints > 0)
        std::printf("  CPU per repaint          %.0f us (all of the run's CPU time / repaints)\n",
                    cpu * 1e6 / paints);

    // One repaint on its own, with the whole run spanning the chart and with a short trace.
    const double full = repaintMicros(chart, 200);
    StripChart small;
    small.resize(700, 280);
    small.setMax(2060);
    small.setMin(2036);
    small.show();
    waitOnEvents(100);
    for (int i = 0; i < 100; ++i)
        small.AddPoint(0, chart.point(0, i));
    const double shortTrace = repaintMicros(small, 200);
    std::printf("Single repaint, CPU: %.0f us with 10000 points, %.0f us with 100 points\n", full,
                shortTrace);
    return 0;
}
