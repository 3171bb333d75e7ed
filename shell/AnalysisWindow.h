#pragma once

#include <string>

struct RunRecord;

/// What an acquisition, and the opening of a run file, need of the
/// noise-analysis window of a family.
class AnalysisWindow {
public:
    virtual ~AnalysisWindow() = default;
    /// Fills the window again from the run it shows (nothing before the first).
    virtual void AnalyseData() = 0;
    /// Fills the window from a finished run (a live run at its end, or one
    /// opened from a run file) and keeps it as the run the window shows.
    virtual void AnalyseData(const RunRecord& run) = 0;
    /// The run the window shows; null before the first.
    virtual const RunRecord* shownRun() const = 0;
    /// Fills the window from a run read from the run file of that name (without its folder),
    /// which the caption then names, as AnalyseData does otherwise.
    virtual void showOpenedRun(const RunRecord& run, const std::string& fileName) {
        (void)fileName;
        AnalyseData(run);
    }
    /// The name of the run file whose run the window shows; empty for a run of this program.
    virtual std::string openedFile() const { return {}; }
};
