/*
 * Turns a histogram of converter codes into DNL and INL. A caller first pours runs into one array
 * of hits with addRunHits, then hands it to codeDensityLinearity. There the hits become cumulative
 * shares, the shares become transition positions, their differences give the DNL, and the running
 * sum of the DNL gives the INL.
 */
#include "analysis/core/Linearity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Codes without a figure are skipped, and with no figure at all both ends stay 0.
void minMax(const std::vector<std::optional<double>>& values, double& low, double& high) {
    low = high = 0;
    bool first = true;
    for (const auto& v : values) {
        if (!v)
            continue;
        low = first ? *v : std::min(low, *v);
        high = first ? *v : std::max(high, *v);
        first = false;
    }
}

} // namespace

LinearityResult codeDensityLinearity(const std::vector<std::int64_t>& hits, LinearityInput input) {
    LinearityResult result;
    const int codes = int(hits.size());
    int low = 0;
    while (low < codes && hits[size_t(low)] == 0)
        ++low;
    int high = codes - 1;
    while (high >= 0 && hits[size_t(high)] == 0)
        --high;
    // Two end codes left out, and at least two codes between them for a mean width to mean
    // anything.
    if (low >= codes || high - low < 3) {
        result.error = "the runs span too few codes for linearity: at least four different "
                       "codes must come";
        return result;
    }

    Linearity l;
    l.hits = hits;
    // With codes 10 to 13 hit at the ends, 11 and 12 remain: the shortest span let through.
    l.firstCode = low + 1;
    l.lastCode = high - 1;
    std::int64_t total = 0;
    for (std::int64_t h : hits)
        total += h;
    l.samples = total;

    // transition[k]: where code k begins, for k = firstCode .. lastCode + 1, in units that
    // are the same for every code (the share of samples below it for a ramp, the sine's
    // -cos of that share for a sine).
    std::vector<double> transition(size_t(codes) + 1, 0.0);
    std::int64_t below = 0;
    for (int k = 0; k <= high; ++k) {
        // below is raised only after the transition is set, so it counts the hits under code k.
        // The loop goes on to high because transition[high] is the upper edge of lastCode.
        if (k >= l.firstCode) {
            const double share = double(below) / double(total);
            transition[size_t(k)] =
                input == LinearityInput::Ramp ? share : -std::cos(std::numbers::pi * share);
        }
        below += hits[size_t(k)];
    }
    const int span = l.lastCode - l.firstCode + 1;
    const double meanWidth =
        (transition[size_t(l.lastCode + 1)] - transition[size_t(l.firstCode)]) / span;

    l.dnl.assign(size_t(codes), std::nullopt);
    l.inl.assign(size_t(codes), std::nullopt);
    l.inlBestFit.assign(size_t(codes), std::nullopt);
    double sum = 0;
    for (int k = l.firstCode; k <= l.lastCode; ++k) {
        // Ramp hits 5, 10, 30, 20, 5 make a total of 70 and a mean width of 20/70. Codes 1 to 3
        // then get DNL -0.5, +0.5, 0 and INL -0.5, 0, 0.
        const double dnl = (transition[size_t(k + 1)] - transition[size_t(k)]) / meanWidth - 1.0;
        l.dnl[size_t(k)] = dnl;
        if (hits[size_t(k)] == 0)
            l.missingCodes.push_back(k);
        sum += dnl;
        l.inl[size_t(k)] = sum;
    }

    // Least-squares line through the end-point INL over the span.
    double sk = 0, sv = 0, skk = 0, skv = 0;
    for (int k = l.firstCode; k <= l.lastCode; ++k) {
        const double x = k - l.firstCode;
        const double v = *l.inl[size_t(k)];
        sk += x;
        sv += v;
        skk += x * x;
        skv += x * v;
    }
    const double n = span;
    // The divisor is not zero for a span of two or more codes: for two it is 2 * 1 - 1 * 1 = 1.
    const double slope = (n * skv - sk * sv) / (n * skk - sk * sk);
    const double offset = (sv - slope * sk) / n;
    for (int k = l.firstCode; k <= l.lastCode; ++k)
        l.inlBestFit[size_t(k)] = *l.inl[size_t(k)] - (offset + slope * (k - l.firstCode));

    minMax(l.dnl, l.dnlMin, l.dnlMax);
    minMax(l.inl, l.inlMin, l.inlMax);
    minMax(l.inlBestFit, l.inlBestFitMin, l.inlBestFitMax);
    result.linearity = std::move(l);
    return result;
}

std::string addRunHits(const RunRecord& run, std::vector<std::int64_t>& hits) {
    if (run.family != RunFamily::Sar)
        return "a " + run.model + " run is not a SAR run: linearity is measured on SAR runs";
    // Every sample is checked before the first is counted, so a refused run leaves hits as they
    // were. An empty text means the run was added.
    for (const RunSample& s : run.samples)
        if (s.primary < 0 || s.primary >= int(hits.size()))
            return "sample " + std::to_string(s.index) + " holds code " +
                   std::to_string(s.primary) + ", which the converter cannot give";
    for (const RunSample& s : run.samples)
        ++hits[size_t(s.primary)];
    return {};
}
