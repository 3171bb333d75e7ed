#pragma once

#include <complex>
#include <vector>

/// The discrete Fourier transform of exactly x.size() points (no padding):
/// X[k] = sum over i of x[i] e^(-2 pi j i k / n). O(n log n) for every n: a
/// radix-2 transform when n is a power of two, otherwise Bluestein's chirp
/// transform over a power-of-two convolution, so bin k stays at k / n of the
/// sample rate whatever the run's length.
std::vector<std::complex<double>> discreteFourierTransform(std::vector<std::complex<double>> x);
