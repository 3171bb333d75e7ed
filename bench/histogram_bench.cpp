// Time of one code histogram build for the largest runs the acquisitions take: 10000 SAR
// samples and 2000 sigma-delta samples. The analysis window builds it once per run, so well
// under a millisecond keeps the window's fill-in unnoticeable.

#include "analysis/core/CodeHistogram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct SarRun {
    std::vector<std::int16_t> samples;
    std::int16_t minCode;
    std::int16_t maxCode;
};

// 10000 12-bit codes around mid-scale, normally distributed with the given spread in codes.
SarRun sarRun(double sigmaCodes) {
    std::mt19937 rng(12345);
    std::normal_distribution<double> noise(2048.0, sigmaCodes);
    SarRun run{{}, 4096, 0};
    for (int i = 0; i < 10000; ++i) {
        const auto c = static_cast<std::int16_t>(std::clamp(static_cast<int>(noise(rng)), 0, 4095));
        run.samples.push_back(c);
        run.minCode = std::min(run.minCode, c);
        run.maxCode = std::max(run.maxCode, c);
    }
    return run;
}

void buildSar(benchmark::State& state, double sigmaCodes) {
    const SarRun run = sarRun(sigmaCodes);
    bool perCode = false;
    for (auto _ : state) {
        CodeHistogram h =
            CodeHistogram::build(HistogramUse::SarChannel, run.samples, run.minCode, run.maxCode);
        perCode = h.perCode;
        benchmark::DoNotOptimize(h);
    }
    state.counters["codes"] = run.maxCode - run.minCode + 1;
    state.counters["per_code"] = perCode ? 1 : 0;
}

// Noise of a few codes: one bin per code.
void BM_Sar10000Quiet(benchmark::State& state) {
    buildSar(state, 2.0);
}
// A noisy input spread over some hundreds of codes: the binned mode.
void BM_Sar10000Spread(benchmark::State& state) {
    buildSar(state, 150.0);
}

// 2000 24-bit codes spread uniformly over the full range: windows of about 335000 codes.
void BM_SigmaDelta2000Full24Bit(benchmark::State& state) {
    std::mt19937 rng(54321);
    std::uniform_int_distribution<std::int32_t> anyCode(0, 0xFFFFFF);
    std::vector<std::int32_t> samples(2000);
    for (auto& s : samples) {
        s = anyCode(rng);
    }
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    const std::int32_t minCode = *lo;
    const std::int32_t maxCode = *hi;
    for (auto _ : state) {
        CodeHistogram h =
            CodeHistogram::build(HistogramUse::SigmaDeltaPrimary, samples, minCode, maxCode);
        benchmark::DoNotOptimize(h);
    }
    state.counters["codes"] = static_cast<double>(maxCode) - minCode + 1;
}

BENCHMARK(BM_Sar10000Quiet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sar10000Spread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SigmaDelta2000Full24Bit)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
