// Time to save and to open a run file of the largest SAR run (10000 samples), and to work out
// the run report of that run and of the largest sigma-delta run (2000 samples, both converters,
// so two spectra). Each figure is the median of several rounds, in milliseconds; the report
// window and the file commands want each under 50 ms.

#include "analysis/core/RunFile.h"
#include "analysis/core/RunReport.h"

#include "BenchClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Both records are built before any clock starts, and medianMs then times four jobs: writing the
// file, opening it, and working out each of the two reports. The save rounds must come first,
// since they leave the file that the open rounds read, and it is removed only after its size is
// taken. The rounds report through ok and sink, and the figures are printed only when both come
// out as expected.
constexpr int Rounds = 15;

double medianMs(const std::function<void()>& work) {
    return ::medianMs(Rounds, work);
}

RunRecord sarRun() {
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(2048.0, 40.0);
    RunRecord r;
    r.dateTime = "2026-12-18T19:14:39Z";
    r.model = "RKT70C2";
    r.family = RunFamily::Sar;
    r.sar.samplingRate = "147.455999705088";
    r.sar.conversionTime = "6.782";
    r.samplesAsked = r.samplePasses = 10000;
    for (int i = 0; i < 10000; ++i) {
        const auto c = static_cast<std::int32_t>(std::clamp(std::lround(noise(rng)), 0L, 4095L));
        r.samples.push_back({i, c, c, 0});
    }
    return r;
}

RunRecord sdRun() {
    std::mt19937 rng(2);
    std::normal_distribution<double> primary(8388608.0, 300.0);
    std::normal_distribution<double> aux(4194304.0, 50.0);
    RunRecord r;
    r.dateTime = "2026-12-18T19:14:39Z";
    r.model = "RKT70F1";
    r.family = RunFamily::SigmaDelta;
    r.baud = 9600;
    r.sd.primary = {true, 1, 0, "AINCOM-AINCOM", 7, "+/- 2.56V"};
    r.sd.aux = {true, 0, 0, "AINCOM-AINCOM", 7, "+/- 1.25V"};
    r.sd.updateRate = "19.7874396135266";
    r.samplesAsked = r.samplePasses = 2000;
    for (int i = 0; i < 2000; ++i) {
        // Drawn before the auxiliary code from the same generator; swapping the draws would change
        // the data.
        const auto p = static_cast<std::int32_t>(std::lround(primary(rng)));
        r.samples.push_back({i, p, p, static_cast<std::int32_t>(std::lround(aux(rng)))});
    }
    return r;
}

} // namespace

int main() {
    const RunRecord sar = sarRun();
    const RunRecord sd = sdRun();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "moth_run_file_bench.csv";

    bool ok = true;
    const double save = medianMs([&] { ok = ok && !writeRunFile(path, sar); });
    const double open = medianMs([&] { ok = ok && openRunFile(path).ok(); });
    std::size_t sink = 0;
    const double sarReport = medianMs([&] { sink += RunReport::of(sar).channels.size(); });
    const double sdReport = medianMs([&] { sink += RunReport::of(sd).spectra.size(); });
    const std::uintmax_t bytes = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    if (!ok || sink != Rounds * 3) {
        std::fprintf(stderr, "a round failed\n");
        return 1;
    }

    std::printf("run file of 10000 SAR samples: %ju bytes\n", bytes);
    std::printf("save ms %.2f\n", save);
    std::printf("open ms %.2f\n", open);
    std::printf("report ms %.2f (SAR, 10000 samples)\n", sarReport);
    std::printf("report ms %.2f (sigma-delta, 2000 samples, both converters)\n", sdReport);
    return 0;
}
