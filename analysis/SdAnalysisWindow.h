#pragma once

#include "run/core/RunRecord.h"

#include "shell/AnalysisWindow.h"

#include <QMainWindow>
#include <optional>

#include <array>
#include <memory>

class BarChart;
class HistogramPresenter;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StripChart;

/// The sigma-delta noise-analysis window SD_MOTH_Analysis. The sigma-delta run shows it when it
/// ends and calls AnalyseData with the run as a value, from which alone it fills the window: the
/// filter word and update rate, the DAC and the two current sources, and for the primary and the
/// auxiliary ADC the settings of the run, the extreme codes, the peak-to-peak and RMS noise in
/// codes, microvolts and bits, the code histogram and a replay of every sample on the scale the
/// live chart ended with. A converter that was off for the run is shown greyed out with zeros.
/// AnalyseData() without a run shows the last run again. ReturnButton hides the window; it is
/// never destroyed.
class SdAnalysisWindow : public QMainWindow, public AnalysisWindow {
    Q_OBJECT
public:
    /// The caption takes ModelName as it stands now and is not rebuilt later.
    SdAnalysisWindow();
    ~SdAnalysisWindow() override;

    void AnalyseData() override;
    void AnalyseData(const RunRecord& run) override;
    const RunRecord* shownRun() const override { return shownRun_ ? &*shownRun_ : nullptr; }
    /// Fills the window from a run read from a run file: as AnalyseData, but the caption names
    /// the run's model and the file (until the next run of this program is shown).
    void showOpenedRun(const RunRecord& run, const std::string& fileName) override;
    std::string openedFile() const override { return openedFile_; }
    void ReturnButton_Click();

    /// The ten fields of a converter's frame, in the order of its rows: reference, input
    /// channel, input range, max code, min code, peak-to-peak codes, RMS microvolts, RMS bits,
    /// peak-to-peak microvolts, peak-to-peak bits.
    static constexpr int kRows = 10;
    using ChannelFields = std::array<QLineEdit*, kRows>;
    /// The labels of those rows, in the same order.
    using ChannelLabels = std::array<QLabel*, kRows>;

    // Frame "Update Rate".
    QLineEdit& Text5() { return *Text5_; }
    QLineEdit& Text6() { return *Text6_; }

    // Frame "Analog Peripherals".
    QLineEdit& Text13() { return *Text13_; }
    QLineEdit& Text7() { return *Text7_; }
    QLineEdit& Text8() { return *Text8_; }

    // Frame "Primary ADC".
    QGroupBox& PrimaryADC() { return *PrimaryADC_; }
    QLineEdit& VrefTextbox() { return *primary_[0]; }
    QLineEdit& ADCChanTextbox() { return *primary_[1]; }
    QLineEdit& ADCRangeTextbox() { return *primary_[2]; }
    QLineEdit& MaxCodeTextBox() { return *primary_[3]; }
    QLineEdit& MinCodeTextbox() { return *primary_[4]; }
    QLineEdit& PPNoiseCodesTextbox() { return *primary_[5]; }
    QLineEdit& RMSNoiseuVTextbox() { return *primary_[6]; }
    QLineEdit& RMSNoiseBitsTextbox() { return *primary_[7]; }
    QLineEdit& PPNoiseuVTextbox() { return *primary_[8]; }
    QLineEdit& PPNoiseBitsTextbox() { return *primary_[9]; }
    const ChannelFields& primaryFields() const { return primary_; }
    const ChannelLabels& primaryLabels() const { return primaryLabels_; }

    // Frame "Auxiliary ADC".
    QGroupBox& Frame1() { return *Frame1_; }
    QLineEdit& AuxVrefTextbox() { return *aux_[0]; }
    QLineEdit& AuxADCChanTextbox() { return *aux_[1]; }
    QLineEdit& AuxADCRangeTextbox() { return *aux_[2]; }
    QLineEdit& AuxMaxCodeTextbox() { return *aux_[3]; }
    QLineEdit& AuxMinCodeTextbox() { return *aux_[4]; }
    QLineEdit& AuxPPNoiseCodesTextbox() { return *aux_[5]; }
    QLineEdit& AuxRMSNoiseuVTextbox() { return *aux_[6]; }
    QLineEdit& AuxRMSNoiseBitsTextbox() { return *aux_[7]; }
    QLineEdit& AuxPPNoiseuVTextbox() { return *aux_[8]; }
    QLineEdit& AuxPPNoiseBitsTextbox() { return *aux_[9]; }
    const ChannelFields& auxFields() const { return aux_; }
    const ChannelLabels& auxLabels() const { return auxLabels_; }

    // Resolution markers of the primary ADC.
    QLabel& Star1() { return *Star1_; }
    QLabel& Star2() { return *Star2_; }
    QLabel& limitation() { return *limitation_; }

    // Histograms and replays.
    BarChart& Histogram() { return *Histogram_; }
    QLineEdit& MinCodeHistogramTextbox() { return *MinCodeHistogramTextbox_; }
    QLineEdit& MidCodeHistogramTextbox() { return *MidCodeHistogramTextbox_; }
    QLineEdit& MaxCodeHistogramTextbox() { return *MaxCodeHistogramTextbox_; }
    BarChart& AuxHistogram() { return *AuxHistogram_; }
    QLineEdit& AuxMinCodeHistogramTextbox() { return *AuxMinCodeHistogramTextbox_; }
    QLineEdit& AuxMidCodeHistogramTextbox() { return *AuxMidCodeHistogramTextbox_; }
    QLineEdit& AuxMaxCodeHistogramTextbox() { return *AuxMaxCodeHistogramTextbox_; }
    StripChart& Graph() { return *Graph_; }
    QLabel& GraphMaxLabel() { return *GraphMaxLabel_; }
    QLabel& GraphMidLabel() { return *GraphMidLabel_; }
    QLabel& GraphMinLabel() { return *GraphMinLabel_; }
    StripChart& AuxGraph() { return *AuxGraph_; }
    QLabel& AuxGraphMaxLabel() { return *AuxGraphMaxLabel_; }
    QLabel& AuxGraphMidLabel() { return *AuxGraphMidLabel_; }
    QLabel& AuxGraphMinLabel() { return *AuxGraphMinLabel_; }

    QPushButton& ReturnButton() { return *ReturnButton_; }

private:
    void buildControls();
    void showRun(const RunRecord& run);

    QLineEdit* Text5_ = nullptr;
    QLineEdit* Text6_ = nullptr;
    QLineEdit* Text13_ = nullptr;
    QLineEdit* Text7_ = nullptr;
    QLineEdit* Text8_ = nullptr;
    QGroupBox* PrimaryADC_ = nullptr;
    QGroupBox* Frame1_ = nullptr;
    ChannelFields primary_{};
    ChannelLabels primaryLabels_{};
    ChannelFields aux_{};
    ChannelLabels auxLabels_{};
    QLabel* Star1_ = nullptr;
    QLabel* Star2_ = nullptr;
    QLabel* limitation_ = nullptr;
    BarChart* Histogram_ = nullptr;
    QLineEdit* MinCodeHistogramTextbox_ = nullptr;
    QLineEdit* MidCodeHistogramTextbox_ = nullptr;
    QLineEdit* MaxCodeHistogramTextbox_ = nullptr;
    BarChart* AuxHistogram_ = nullptr;
    QLineEdit* AuxMinCodeHistogramTextbox_ = nullptr;
    QLineEdit* AuxMidCodeHistogramTextbox_ = nullptr;
    QLineEdit* AuxMaxCodeHistogramTextbox_ = nullptr;
    StripChart* Graph_ = nullptr;
    QLabel* GraphMaxLabel_ = nullptr;
    QLabel* GraphMidLabel_ = nullptr;
    QLabel* GraphMinLabel_ = nullptr;
    StripChart* AuxGraph_ = nullptr;
    QLabel* AuxGraphMaxLabel_ = nullptr;
    QLabel* AuxGraphMidLabel_ = nullptr;
    QLabel* AuxGraphMinLabel_ = nullptr;
    QPushButton* ReturnButton_ = nullptr;
    std::unique_ptr<HistogramPresenter> primaryPresenter_;
    std::unique_ptr<HistogramPresenter> auxPresenter_;
    std::optional<RunRecord> shownRun_;
    /// The caption the window was made with, and the run file the run shown came from (empty
    /// for a run of this program).
    QString caption_;
    std::string openedFile_;
};
