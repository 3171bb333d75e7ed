#pragma once

#include "cli/core/AcquireSettings.h"

#include <string>
#include <string_view>
#include <vector>

// The runs of a sweep: every combination of the values of the varied settings, the first setting
// varying slowest, each the settings of an acquire run with the --set texts and then the
// combination's NAME=VALUE texts applied, checked as acquire checks them before any run starts.

struct SweepRun {
    /// One per varied setting, as given.
    std::vector<std::string> values;
    AcquireSettings settings;
    /// "run-01-SF-0D-PrimaryInputRange-7.csv": the number in the order of the runs, then each
    /// setting and its value with anything but letters, digits, '.', '+' and '-' as '_'.
    std::string fileName;
};

struct SweepPlan {
    /// The varied settings' names as given.
    std::vector<std::string> names;
    std::vector<SweepRun> runs;
};

struct SweepPlanResult {
    std::optional<SweepPlan> plan;
    /// Why the sweep is refused (a usage error).
    std::string error;
};

/// The most runs a sweep makes.
inline constexpr std::size_t kMaxSweepRuns = 1000;

/// varies: "NAME=V1,V2,..." texts, each name once (case aside) and each value once in its list.
SweepPlanResult sweepPlan(std::string_view model, const std::vector<std::string>& sets,
                          const std::vector<std::string>& varies, std::string_view samplesText);
