#pragma once

#include "run/core/RunRecord.h"

#include "shell/AnalysisWindow.h"

#include <QMainWindow>
#include <optional>

#include <memory>

class BarChart;
class HistogramPresenter;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StripChart;

/// The SAR noise-analysis window SAR_MOTH_Analysis. The SAR run shows it when it ends and calls
/// AnalyseData with the run, which fills it from that value alone: the settings of the run, the
/// extreme codes with their spread and occurrence counts, the code histogram and a replay of
/// every sample with the live chart's scale and labels as the run left them. ReturnButton hides
/// it; it is never destroyed.
class SarAnalysisWindow : public QMainWindow, public AnalysisWindow {
    Q_OBJECT
public:
    /// The caption takes ModelName as it stands now and is not rebuilt later.
    SarAnalysisWindow();
    ~SarAnalysisWindow() override;

    /// Fills the window again from the run it shows (nothing before the first run).
    void AnalyseData() override;
    void AnalyseData(const RunRecord& run) override;
    const RunRecord* shownRun() const override { return shownRun_ ? &*shownRun_ : nullptr; }
    /// Fills the window from a run read from a run file: as AnalyseData, but the caption names
    /// the run's model and the file (until the next run of this program is shown).
    void showOpenedRun(const RunRecord& run, const std::string& fileName) override;
    std::string openedFile() const override { return openedFile_; }
    void ReturnButton_Click();

    // Frame "ADC": the settings of the run.
    QLineEdit& ADCChan() { return *ADCChan_; }
    QLineEdit& ADCRef() { return *ADCRef_; }
    QLineEdit& ConvTime() { return *ConvTime_; }
    QLineEdit& AcqTime() { return *AcqTime_; }
    QLineEdit& VrefTextbox() { return *VrefTextbox_; }
    QLineEdit& MasterClockTextbox() { return *MasterClockTextbox_; }
    QLineEdit& SampFreqTextbox() { return *SampFreqTextbox_; }
    QLineEdit& ConversionTimeTextbox() { return *ConversionTimeTextbox_; }

    // Frame "ADC Data Analysis".
    QGroupBox& PrimaryADC() { return *PrimaryADC_; }
    QLineEdit& MaxCodeTextBox() { return *MaxCodeTextBox_; }
    QLineEdit& MinCodeTextbox() { return *MinCodeTextbox_; }
    QLineEdit& CodeDistributionTextbox() { return *CodeDistributionTextbox_; }
    QLineEdit& NumberMaxCode() { return *NumberMaxCode_; }
    QLineEdit& NumberMidCode() { return *NumberMidCode_; }
    QLineEdit& NumberMinCode() { return *NumberMinCode_; }

    // Histogram and replay.
    BarChart& Histogram() { return *Histogram_; }
    QLineEdit& MinCodeHistogramTextbox() { return *MinCodeHistogramTextbox_; }
    QLineEdit& MidCodeHistogramTextbox() { return *MidCodeHistogramTextbox_; }
    QLineEdit& MaxCodeHistogramTextbox() { return *MaxCodeHistogramTextbox_; }
    StripChart& Graph() { return *Graph_; }
    QLabel& GraphMaxLabel() { return *GraphMaxLabel_; }
    QLabel& GraphMidLabel() { return *GraphMidLabel_; }
    QLabel& GraphMinLabel() { return *GraphMinLabel_; }

    QPushButton& ReturnButton() { return *ReturnButton_; }

private:
    void fill(const RunRecord& run);
    void buildControls();

    QLineEdit* ADCChan_ = nullptr;
    QLineEdit* ADCRef_ = nullptr;
    QLineEdit* ConvTime_ = nullptr;
    QLineEdit* AcqTime_ = nullptr;
    QLineEdit* VrefTextbox_ = nullptr;
    QLineEdit* MasterClockTextbox_ = nullptr;
    QLineEdit* SampFreqTextbox_ = nullptr;
    QLineEdit* ConversionTimeTextbox_ = nullptr;
    QGroupBox* PrimaryADC_ = nullptr;
    QLineEdit* MaxCodeTextBox_ = nullptr;
    QLineEdit* MinCodeTextbox_ = nullptr;
    QLineEdit* CodeDistributionTextbox_ = nullptr;
    QLineEdit* NumberMaxCode_ = nullptr;
    QLineEdit* NumberMidCode_ = nullptr;
    QLineEdit* NumberMinCode_ = nullptr;
    BarChart* Histogram_ = nullptr;
    QLineEdit* MinCodeHistogramTextbox_ = nullptr;
    QLineEdit* MidCodeHistogramTextbox_ = nullptr;
    QLineEdit* MaxCodeHistogramTextbox_ = nullptr;
    StripChart* Graph_ = nullptr;
    QLabel* GraphMaxLabel_ = nullptr;
    QLabel* GraphMidLabel_ = nullptr;
    QLabel* GraphMinLabel_ = nullptr;
    QPushButton* ReturnButton_ = nullptr;
    std::unique_ptr<HistogramPresenter> presenter_;
    std::optional<RunRecord> shownRun_;
    /// The caption the window was made with, and the run file the run shown came from (empty
    /// for a run of this program).
    QString caption_;
    std::string openedFile_;
};
