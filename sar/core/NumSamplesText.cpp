#include "sar/core/NumSamplesText.h"

#include "shell/core/NumberText.h"

namespace {
// The sample array holds indices 1 to 10000.
constexpr double kMaxSamples = 10000;
} // namespace

std::string normalisedNumSamples(std::string_view text) {
    // Each step reads the text as it stands after the one before.
    std::string_view current = text;
    if (Val(current) > kMaxSamples)
        current = "10000";
    if (Val(current) == 0)
        current = "1";
    return generalNumber(Val(current));
}

long long numSamplesOfRun(std::string_view text) {
    return roundHalfEvenToInteger(Val(text));
}
