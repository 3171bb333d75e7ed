#pragma once

#include <string>

// How far a run has got, as its strip charts show it while it runs.

/// "n / N": n of N samples taken (n is held to 0..N).
std::string runProgressText(long long done, long long total);

/// "n / N, 1 min 05 s left": with the time the remaining samples take at `samplesPerSecond`,
/// rounded up to whole seconds. A rate of 0 or less (not measured yet) or a finished run gives
/// the count alone.
std::string runProgressText(long long done, long long total, double samplesPerSecond);

/// A length of time rounded up to whole seconds: "0 s", "45 s", "1 min 05 s", "1 h 02 min"
/// (from an hour on, rounded up to whole minutes).
std::string durationText(double seconds);

/// The rate at which a run's samples come, measured from its first sample: a note with no more
/// samples than the last one (the first of a new run) starts the measurement again.
class RunRate {
public:
    /// Notes that `done` samples have been taken by time `seconds` (of any steady clock) and
    /// returns the samples per second since the first note; 0 until time has passed.
    double note(long long done, double seconds);

private:
    long long firstDone_ = -1;
    long long lastDone_ = -1;
    double firstSeconds_ = 0.0;
};
