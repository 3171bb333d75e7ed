#pragma once

/// The scale of an axis of counts: from 0 (or a round step below the smallest negative value)
/// to one step above the largest value, ticking every `step`, a whole round number (1, 2 or 5
/// times a power of ten). The step is the finest that keeps the ticks to ten at most; with a
/// step above 1 that makes five ticks at least, and a peak of 2 or more has four at least.
struct CountAxis {
    double min = 0.0;
    double max = 1.0;
    double step = 1.0;

    /// Tick marks, both ends included.
    int tickCount() const;
};

/// The axis for values from `low` to `high` (low <= 0 <= high is taken for granted: a count
/// axis starts at 0). An empty or all-zero range gets 0 to 1.
CountAxis countAxis(double low, double high);
