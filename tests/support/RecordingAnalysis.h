#pragma once

#include "run/core/RunRecord.h"
#include "platform/SerialControl.h"
#include "shell/AnalysisWindow.h"
#include "shell/core/Global.h"
#include "support/ProgramFixture.h"

#include <QWidget>

#include <optional>

/// Stands in for an analysis window and records what the run left for it at
/// the moment it was asked to analyse.
class RecordingAnalysis : public QWidget, public AnalysisWindow {
public:
    void AnalyseData() override {
        ++calls;
        visibleAtCall = isVisible();
        portOpenAtCall = ProgramFixture::line().MSComm1().PortOpen();
        sampleCountAtCall = global::SampleCount;
    }
    void AnalyseData(const RunRecord& r) override {
        run = r;
        AnalyseData();
    }
    const RunRecord* shownRun() const override { return run ? &*run : nullptr; }
    std::optional<RunRecord> run;
    int calls = 0;
    bool visibleAtCall = false;
    bool portOpenAtCall = false;
    int sampleCountAtCall = -1;
};
