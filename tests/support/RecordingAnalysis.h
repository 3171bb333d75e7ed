#pragma once

#include "platform/SerialControl.h"
#include "shell/AnalysisWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"

#include <QWidget>

/// Stands in for an analysis window and records what the run left for it at
/// the moment it was asked to analyse.
class RecordingAnalysis : public QWidget, public AnalysisWindow {
public:
    void AnalyseData() override {
        ++calls;
        visibleAtCall = isVisible();
        portOpenAtCall = Windows::MOTH().MSComm1().PortOpen();
        sampleCountAtCall = global::SampleCount;
    }
    int calls = 0;
    bool visibleAtCall = false;
    bool portOpenAtCall = false;
    int sampleCountAtCall = -1;
};
