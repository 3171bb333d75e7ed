#include "analysis/core/Fourier.h"

#include <cstddef>
#include <cstdint>
#include <numbers>
#include <utility>

namespace {

using Complex = std::complex<double>;

bool powerOfTwo(std::size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

// In place, n a power of two; inverse without the 1 / n.
void radix2(std::vector<Complex>& a, bool inverse) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = (inverse ? 2.0 : -2.0) * std::numbers::pi / double(len);
        // The twiddles of a stage from the angle directly, not by repeated
        // products, which would drift over the 5000 of a long stage.
        std::vector<Complex> w(len / 2);
        for (std::size_t k = 0; k < len / 2; ++k)
            w[k] = std::polar(1.0, angle * double(k));
        for (std::size_t i = 0; i < n; i += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k];
                const Complex v = a[i + k + len / 2] * w[k];
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

} // namespace

std::vector<Complex> discreteFourierTransform(std::vector<Complex> x) {
    const std::size_t n = x.size();
    if (n <= 1)
        return x;
    if (powerOfTwo(n)) {
        radix2(x, false);
        return x;
    }
    // Bluestein: i k = (i^2 + k^2 - (k - i)^2) / 2 turns the transform into a
    // convolution with the chirp e^(j pi m^2 / n), done at a power of two of
    // at least 2n - 1 points. m^2 is reduced modulo 2n in integers, so the
    // chirp's angle stays exact for long runs.
    std::vector<Complex> chirp(n);
    const auto twoN = std::uint64_t(2 * n);
    for (std::size_t m = 0; m < n; ++m) {
        const std::uint64_t sq = (std::uint64_t(m) * m) % twoN;
        chirp[m] = std::polar(1.0, std::numbers::pi * double(sq) / double(n));
    }
    std::size_t size = 1;
    while (size < 2 * n - 1)
        size <<= 1;
    std::vector<Complex> a(size), b(size);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = x[i] * std::conj(chirp[i]);
    b[0] = chirp[0];
    for (std::size_t m = 1; m < n; ++m)
        b[m] = b[size - m] = chirp[m];
    radix2(a, false);
    radix2(b, false);
    for (std::size_t i = 0; i < size; ++i)
        a[i] *= b[i];
    radix2(a, true);
    const double scale = 1.0 / double(size);
    for (std::size_t k = 0; k < n; ++k)
        x[k] = a[k] * std::conj(chirp[k]) * scale;
    return x;
}
