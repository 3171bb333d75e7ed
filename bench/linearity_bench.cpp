// Time of the code-density linearity of 12 SAR runs of 10000 samples (a ramp over codes 1000 to
// 3000): from the runs in memory, and from their 12 run files as moth-cli analyse --linearity
// and the window read them. Each figure is the median of several rounds, in milliseconds, with
// its ratio to the 100 ms the linearity window may take.

#include "analysis/core/Linearity.h"
#include "analysis/core/RunFile.h"

#include "BenchClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Rounds = 15;
constexpr int Runs = 12;
constexpr int Samples = 10000;
constexpr double TargetMs = 100.0;

double medianMs(const std::function<void()>& work) {
    return ::medianMs(Rounds, work);
}

RunRecord rampRun(int run) {
    RunRecord r;
    r.dateTime = "2026-12-18T19:14:39Z";
    r.model = "RKT70C2";
    r.family = RunFamily::Sar;
    r.samplesAsked = r.samplePasses = Samples;
    for (int i = 0; i < Samples; ++i) {
        // 11 sweeps over the 12 runs.
        const double swept = 2000.0 * double(run * Samples + i) / 10909.0909;
        const auto c = std::int32_t(std::lround(1000.0 + std::fmod(swept, 2000.0)));
        r.samples.push_back({i, c, c, 0});
    }
    return r;
}

} // namespace

int main() {
    std::vector<RunRecord> runs;
    for (int i = 0; i < Runs; ++i)
        runs.push_back(rampRun(i));
    const auto dir = std::filesystem::temp_directory_path() / "moth_linearity_bench";
    std::filesystem::create_directories(dir);
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < Runs; ++i) {
        files.push_back(dir / ("run" + std::to_string(i) + ".csv"));
        if (const std::optional<RunError> e = writeRunFile(files.back(), runs[size_t(i)])) {
            std::fprintf(stderr, "linearity_bench: %s\n", e->message.c_str());
            return 1;
        }
    }

    std::size_t spans = 0;
    const double memoryMs = medianMs([&] {
        std::vector<std::int64_t> hits(kLinearityCodes, 0);
        for (const RunRecord& r : runs)
            addRunHits(r, hits);
        spans += std::size_t(codeDensityLinearity(hits, LinearityInput::Ramp).linearity->lastCode);
    });
    const double filesMs = medianMs([&] {
        std::vector<std::int64_t> hits(kLinearityCodes, 0);
        for (const auto& f : files)
            addRunHits(*openRunFile(f).record, hits);
        spans += std::size_t(codeDensityLinearity(hits, LinearityInput::Ramp).linearity->lastCode);
    });
    std::filesystem::remove_all(dir);

    std::printf("linearity of %d x %d SAR samples (median of %d, target %.0f ms)\n", Runs, Samples,
                Rounds, TargetMs);
    std::printf("  from the runs in memory: %8.3f ms  (%.3f of the target)\n", memoryMs,
                memoryMs / TargetMs);
    std::printf("  from the 12 run files:   %8.3f ms  (%.3f of the target)\n", filesMs,
                filesMs / TargetMs);
    return spans > 0 ? 0 : 1;
}
