// The transform behind the run report's spectrum: the same bins as the
// textbook sum for every length, powers of two and others alike.

#include "analysis/core/Fourier.h"
#include "support/core/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<double>;

std::vector<Complex> directSum(const std::vector<Complex>& x) {
    const std::size_t n = x.size();
    std::vector<Complex> out(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = 0; i < n; ++i)
            out[k] += x[i] * std::polar(1.0, -2.0 * std::numbers::pi * double((i * k) % n) /
                                                 double(n));
    return out;
}

class FourierLength : public ::testing::TestWithParam<std::size_t> {};

// Lengths of every kind: the smallest, odd, primes, powers of two and the
// run lengths the windows allow (a sigma-delta run holds up to 2000 samples).
TEST_P(FourierLength, GivesTheBinsOfTheDirectSum) {
    const std::size_t n = GetParam();
    std::mt19937 random{static_cast<unsigned>(n)};
    std::normal_distribution<double> noise(0.0, 1e-3);
    std::vector<Complex> x(n);
    double scale = 0.0;
    for (Complex& v : x) {
        v = {noise(random), 0.0};
        scale += std::abs(v);
    }
    const std::vector<Complex> fast = discreteFourierTransform(x);
    const std::vector<Complex> slow = directSum(x);
    ASSERT_EQ(fast.size(), n);
    for (std::size_t k = 0; k < n; ++k)
        ASSERT_LE(std::abs(fast[k] - slow[k]), 1e-11 * scale) << "bin " << k;
}

INSTANTIATE_TEST_SUITE_P(Lengths, FourierLength,
                         ::testing::Values(1, 2, 3, 5, 6, 8, 97, 100, 1000, 1024, 1999, 2000),
                         PrintedCaseName());

// A cosine of exactly k periods in a run of 2000: half its amplitude times n
// in bins k and n - k, and nothing elsewhere, on the chirp path of a length
// that is no power of two.
TEST(Fourier, ACosineFallsIntoItsTwoBins) {
    const std::size_t n = 2000;
    const std::size_t k = 317;
    std::vector<Complex> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = std::cos(2.0 * std::numbers::pi * double(k * i % n) / double(n));
    const std::vector<Complex> X = discreteFourierTransform(x);
    for (std::size_t b = 0; b < n; ++b) {
        const double expected = b == k || b == n - k ? n / 2.0 : 0.0;
        ASSERT_NEAR(std::abs(X[b]), expected, 1e-8) << "bin " << b;
    }
}

} // namespace
