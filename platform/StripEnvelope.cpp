/*
 * Condenses a trace in one pass, each point's index picking the column whose extremes and end
 * values it updates.
 */
#include "platform/StripEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

std::vector<EnvelopeColumn> stripEnvelope(std::span<const double> points, int span, int width) {
    if (width < 1 || span < 1)
        return {};
    std::vector<EnvelopeColumn> columns(static_cast<std::size_t>(width));
    const std::size_t shown = std::min(points.size(), static_cast<std::size_t>(span));
    for (std::size_t i = 0; i < shown; ++i) {
        const double v = points[i];
        // A skipped NaN still uses up its index, so later points keep their columns.
        if (std::isnan(v))
            continue;
        // In 64 bits, so that a long trace on a wide chart cannot overflow the product.
        const auto c = static_cast<std::size_t>(static_cast<std::int64_t>(i) * width / span);
        // i stays below span, so c stays below width: with span 100 and width 700, point 99 lands
        // in column 693.
        EnvelopeColumn& col = columns[c];
        if (col.count == 0) {
            col.min = col.max = col.first = v;
        } else {
            col.min = std::min(col.min, v);
            col.max = std::max(col.max, v);
        }
        col.last = v;
        ++col.count;
    }
    return columns;
}
