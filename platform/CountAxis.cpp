#include "platform/CountAxis.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMostTicks = 10;
} // namespace

int CountAxis::tickCount() const {
    return int(std::lround((max - min) / step)) + 1;
}

CountAxis countAxis(double low, double high) {
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    if (!(high > low))
        return {};
    // The top tick is the first multiple of the step above the peak, so the tallest bar never
    // touches the top edge; likewise the bottom one below a negative value.
    auto axisWith = [&](double step) {
        CountAxis a;
        a.step = step;
        a.max = (std::floor(high / step) + 1.0) * step;
        a.min = low < 0.0 ? (std::ceil(low / step) - 1.0) * step : 0.0;
        return a;
    };
    for (double decade = 1.0;; decade *= 10.0) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const CountAxis a = axisWith(factor * decade);
            if (a.tickCount() <= kMostTicks)
                return a;
        }
    }
}
