/*
 * Turns a run's sample count and speed into its progress text: RunRate measures samples per
 * second, runProgressText() divides the remaining samples by such a rate, and durationText() words
 * the result.
 */
#include "shell/core/RunProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string runProgressText(long long done, long long total) {
    // The total is raised to 0 first because std::clamp needs a lower bound that is not above the
    // upper one.
    total = std::max(0LL, total);
    done = std::clamp(done, 0LL, total);
    return std::to_string(done) + " / " + std::to_string(total);
}

std::string runProgressText(long long done, long long total, double samplesPerSecond) {
    std::string text = runProgressText(done, total);
    const long long left = std::max(0LL, total) - std::clamp(done, 0LL, std::max(0LL, total));
    if (left > 0 && samplesPerSecond > 0.0 && std::isfinite(samplesPerSecond))
        text += ", " + durationText(double(left) / samplesPerSecond) + " left";
    return text;
}

std::string durationText(double seconds) {
    // The negated test also catches NaN.
    if (!(seconds > 0.0))
        return "0 s";
    // Beyond a day's worth the exact figure means nothing; keep the arithmetic in range.
    const auto whole = (long long)(std::ceil(std::min(seconds, 1e9)));
    char text[48];
    if (whole < 60)
        std::snprintf(text, sizeof text, "%lld s", whole);
    else if (whole < 3600)
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    else {
        // Rounding up before the split carries into the hours: 7199 s is 120 minutes, so "2 h 00
        // min".
        const long long minutes = (whole + 59) / 60;
        std::snprintf(text, sizeof text, "%lld h %02lld min", minutes / 60, minutes % 60);
    }
    return text;
}

double RunRate::note(long long done, double seconds) {
    // After note(10, 2.0), note(30, 6.0) gives 20 / 4 = 5; a repeated count restarts the
    // measurement and gives 0.
    if (firstDone_ < 0 || done <= lastDone_) {
        firstDone_ = done;
        firstSeconds_ = seconds;
    }
    lastDone_ = done;
    const double elapsed = seconds - firstSeconds_;
    if (!(elapsed > 0.0) || done <= firstDone_)
        return 0.0;
    return double(done - firstDone_) / elapsed;
}
