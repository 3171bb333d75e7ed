#include "sar/core/NumSamplesText.h"

#include "shell/core/NumberText.h"

std::string normalisedNumSamples(std::string_view text, long long maxSamples) {
    // Each step reads the text as it stands after the one before.
    const std::string cap = std::to_string(maxSamples);
    std::string_view current = text;
    if (Val(current) > double(maxSamples))
        current = cap;
    if (Val(current) == 0)
        current = "1";
    return generalNumber(Val(current));
}

long long numSamplesOfRun(std::string_view text) {
    return roundHalfEvenToInteger(Val(text));
}
