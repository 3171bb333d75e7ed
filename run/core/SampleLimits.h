#pragma once

// The most samples one run takes, which the sample arrays hold: the SAR arrays 10000 codes (at
// indices 1 .. 10000), the sigma-delta arrays 2000 (at 0 .. 1999). The "Number of Samples" box,
// moth-cli's --samples and the run files are bounded by them.
inline constexpr int kSarMaxSamples = 10000;
inline constexpr int kSdMaxSamples = 2000;
