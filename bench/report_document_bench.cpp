// Time to write the run report as one document (the report worked out, then written as PDF and
// as HTML with SVG plots) for the largest SAR run, 10000 samples, and the largest sigma-delta
// run, 2000 samples with both converters. The median of several writes is printed in
// milliseconds with its ratio to the 500 ms target (under 1 meets it).

#include "analysis/document/ReportDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int Rounds = 9;
constexpr double TargetMs = 500.0;

RunRecord runOf(RunFamily family, int count) {
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, family == RunFamily::Sar ? 40.0 : 300.0);
    RunRecord r;
    r.dateTime = "2026-12-18T19:14:39Z";
    r.family = family;
    r.model = family == RunFamily::Sar ? "RKT70C2" : "RKT70F1";
    r.samplesAsked = r.samplePasses = count;
    if (family == RunFamily::SigmaDelta) {
        r.baud = 9600;
        r.sd.primary = {true, 0, 0, "AIN1-AIN2", 7, "+/- 1.28V"};
        r.sd.aux = {true, 0, 0, "Temp Sensor", 7, "+/- 1.25V"};
        r.sd.updateRate = "19.7874396135266";
    }
    for (int i = 0; i < count; ++i) {
        const double n = noise(rng);
        RunSample s{i, 0, 0, 0};
        if (family == RunFamily::Sar) {
            s.primary = s.primary24 = std::int32_t(std::clamp(std::lround(2048 + n), 0L, 4095L));
        } else {
            s.primary = s.primary24 = std::int32_t(std::lround(8388608.0 + n));
            s.aux = std::int32_t(std::lround(4194304.0 + n / 6.0));
        }
        r.samples.push_back(s);
    }
    return r;
}

void measure(const char* what, const RunRecord& record, const QString& path) {
    std::vector<double> ms;
    for (int i = 0; i < Rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const ReportRun run{record, RunReport::of(record), "run.csv"};
        const QString fault =
            ReportDocument::write(ReportDocument::reportContent(run, QLocale::c()), path);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (!fault.isEmpty()) {
            std::printf("%s: %s\n", what, qPrintable(fault));
            return;
        }
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%s, %s: %.1f ms (median of %d), %.3f of the %.0f ms target\n", what,
                qPrintable(QFileInfo(path).suffix()), median, Rounds, median / TargetMs, TargetMs);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    for (const char* suffix : {"pdf", "html"}) {
        const QString path = dir.filePath(QString("report.") + suffix);
        measure("SAR run of 10000 samples", runOf(RunFamily::Sar, 10000), path);
        measure("sigma-delta run of 2000 samples, both converters",
                runOf(RunFamily::SigmaDelta, 2000), path);
    }
    return 0;
}
