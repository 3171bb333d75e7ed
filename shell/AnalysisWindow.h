#pragma once

/// What an acquisition needs of the noise-analysis window it opens at its end.
class AnalysisWindow {
public:
    virtual ~AnalysisWindow() = default;
    /// Fills the window from the results of the last run and from the
    /// evaluation window's controls.
    virtual void AnalyseData() = 0;
};
