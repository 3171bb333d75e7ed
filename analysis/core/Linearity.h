#pragma once

#include "run/core/RunRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Code-density linearity of the SAR converter: runs taken with an input that
// sweeps the codes (a ramp, or a sine with the arcsine correction) give, from
// how often each code came, its width and so its DNL, and from the running
// sum of the widths the INL. The codes at either end of the measured span
// hold whatever lay beyond the span (a ramp's half codes, a clipped sine's
// overload) and are left out.

enum class LinearityInput {
    /// Every input level equally often: a code's hits are its width.
    Ramp,
    /// A sine: levels near its peaks come more often. A code's transitions lie at
    /// -cos(pi x the share of samples below them), the arcsine correction.
    Sine,
};

struct Linearity {
    /// Hits counted per code, 0..4095.
    std::vector<std::int64_t> hits;
    /// Per code, in LSB; none for a code outside the measured span.
    std::vector<std::optional<double>> dnl;
    /// End-point INL: at each code's upper transition, against the line through the
    /// transitions at either end of the span.
    std::vector<std::optional<double>> inl;
    /// The same against the least-squares line through them.
    std::vector<std::optional<double>> inlBestFit;
    /// Codes inside the span that never came.
    std::vector<int> missingCodes;
    /// The codes given figures: from firstCode to lastCode.
    int firstCode = 0;
    int lastCode = 0;
    double dnlMin = 0, dnlMax = 0;
    double inlMin = 0, inlMax = 0;
    double inlBestFitMin = 0, inlBestFitMax = 0;
    /// Samples counted, the end codes' included.
    std::int64_t samples = 0;
};

struct LinearityResult {
    std::optional<Linearity> linearity;
    /// Why there is none: too few codes came.
    std::string error;
};

/// The SAR converter's codes.
inline constexpr int kLinearityCodes = 4096;

/// Linearity from the hits per code (kLinearityCodes of them).
LinearityResult codeDensityLinearity(const std::vector<std::int64_t>& hits, LinearityInput input);

/// Adds a SAR run's samples to hits (kLinearityCodes counts). A run of another family, or one
/// holding a code past 4095 (a garbled record), is not added: the text says why.
std::string addRunHits(const RunRecord& run, std::vector<std::int64_t>& hits);
