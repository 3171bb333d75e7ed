#include "evaluation/core/NumSamplesText.h"

#include "base/core/NumberText.h"

#include <cmath>
#include <limits>

std::string normalisedNumSamples(std::string_view text, long long maxSamples) {
    // Each step reads the text as it stands after the one before.
    const std::string cap = std::to_string(maxSamples);
    std::string_view current = text;
    if (Val(current) > double(maxSamples))
        current = cap;
    if (Val(current) == 0)
        current = "1";
    // A negative number too large for a double ("-1e400") reads as minus infinity, whose text
    // "-Infinity" would read back as 0: it is written as the most negative number the box can
    // show, which reads back as itself, so the box and the run keep treating it as negative.
    const double v = Val(current);
    return generalNumber(std::isinf(v) ? -std::numeric_limits<double>::max() : v);
}

long long numSamplesOfRun(std::string_view text) {
    return roundHalfEvenToInteger(Val(text));
}
