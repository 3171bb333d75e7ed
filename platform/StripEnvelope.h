#pragma once

#include <span>
#include <vector>

/// The points of one trace that fall into one pixel column of a strip chart: their extremes, and
/// the first and last of them in time order so that neighbouring columns can be joined by a line.
struct EnvelopeColumn {
    int count = 0; ///< points in the column; the values are meaningless when 0
    double min = 0.0;
    double max = 0.0;
    double first = 0.0;
    double last = 0.0;
};

/// Reduces a trace to one entry per pixel column when `span` points fill `width` columns: point i
/// lies in column floor(i * width / span). Points from index `span` on lie past the right edge and
/// are left out, and so are points that are not a number. Returns `width` columns (none when
/// `width` or `span` is below 1). One pass over the points, whatever the width.
std::vector<EnvelopeColumn> stripEnvelope(std::span<const double> points, int span, int width);
