#pragma once

#include "evaluation/DescribedControls.h"
#include "shell/core/RunProgress.h"

#include <QHash>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "sigmadelta/core/SdClockDivider.h"
#include "sigmadelta/core/SdSettingsDescription.h"

#include <deque>
#include <memory>
#include <vector>

class ComboBox;
class SessionDriver;
class Frame;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RegisterField;
class StripChart;
struct ScaleLabelTexts;

/// The sigma-delta evaluation window SD_MOTH: the primary and auxiliary ADCs
/// (channels, references, ranges, polarity), the reference voltage, the two
/// excitation current sources, the DAC, the sampling options (filter word SF,
/// chop, notch, buffer), the sample count, the registers of the digital
/// peripherals and the clock divider, two strip charts with their scale
/// labels, and the Run and Stop buttons. The acquisition and the analysis
/// window read its controls directly.
class SdWindow : public QMainWindow {
    Q_OBJECT
public:
    /// Creating the window runs its start-up for the current ModelName; the
    /// start-up sends the clock-divider command (CD 0, and CD 3 on the
    /// F-family) to the board.
    SdWindow();
    ~SdWindow() override;

    // Frame PrimaryADC.
    Frame& PrimaryADC() { return *PrimaryADC_; }
    QCheckBox& PrimaryADCButton() { return *PrimaryADCButton_; }
    ComboBox& PrimaryMode() { return *PrimaryMode_; }
    ComboBox& PrimaryReference() { return *PrimaryReference_; }
    ComboBox& PrimaryInputChannel() { return *PrimaryInputChannel_; }
    ComboBox& PrimaryInputRange() { return *PrimaryInputRange_; }

    // Frame AuxiliaryADC.
    Frame& AuxiliaryADC() { return *AuxiliaryADC_; }
    QCheckBox& AuxillaryADCButton() { return *AuxillaryADCButton_; }
    ComboBox& AuxMode() { return *AuxMode_; }
    ComboBox& AuxReference() { return *AuxReference_; }
    ComboBox& AuxInputChannel() { return *AuxInputChannel_; }
    QLineEdit& AuxInputRange() { return *AuxInputRange_; }

    // Reference voltage and current sources.
    QLineEdit& VrefTextbox() { return *VrefTextbox_; }
    QCheckBox& IEXC1Button() { return *IEXC1Button_; }
    QCheckBox& IEXC2Button() { return *IEXC2Button_; }
    ComboBox& IEXC1Pin() { return *IEXC1Pin_; }
    ComboBox& IEXC2Pin() { return *IEXC2Pin_; }

    // Frame DAC.
    Frame& DAC() { return *DAC_; }
    QCheckBox& DACButton() { return *DACButton_; }
    ComboBox& DACRange() { return *DACRange_; }
    ComboBox& DACPin() { return *DACPin_; }
    RegisterField& DACData() { return *DACData_; }

    // Sampling options and filter word.
    Frame& AdcSampFrame() { return *AdcSampFrame_; }
    QCheckBox& chopEnChkBox() { return *chopEnChkBox_; }
    QCheckBox& notchEnChkBox() { return *notchEnChkBox_; }
    ComboBox& bufCfgCBox() { return *bufCfgCBox_; }
    QLineEdit& ConversionRate() { return *ConversionRate_; }
    ComboBox& SF() { return *SF_; }

    // Frame DigitalFrame: the clock divider and the register fields by their
    // names (TCONSFR, TMODSFR, T0SFR, T1SFR, TIMECONSFR, PWMCONSFR, PWM0HSFR,
    // PWM0LSFR, PWM1HSFR, PWM1LSFR, P0SFR, P1_0SFR, P1_1SFR, P2SFR, P3SFR,
    // DACData and the unchecked PLLCONSFR, SCONSFR, T2CONSFR, RCAP2HSFR,
    // RCAP2LSFR).
    Frame& DigitalFrame() { return *DigitalFrame_; }
    ComboBox& CDBits() { return *CDBits_; }
    RegisterField& field(const char* name);

    // Acquisition and charts.
    QPushButton& RunButton() { return *RunButton_; }
    QPushButton& StopButton() { return *StopButton_; }
    ComboBox& NumSamples() { return *NumSamples_; }
    StripChart& Graph() { return *Graph_; }
    StripChart& AuxGraph() { return *AuxGraph_; }
    QLabel& GraphMaxLabel() { return *GraphMaxLabel_; }
    QLabel& GraphMidLabel() { return *GraphMidLabel_; }
    QLabel& GraphMinLabel() { return *GraphMinLabel_; }
    QLabel& AuxGraphMaxLabel() { return *AuxGraphMaxLabel_; }
    QLabel& AuxGraphMidLabel() { return *AuxGraphMidLabel_; }
    QLabel& AuxGraphMinLabel() { return *AuxGraphMinLabel_; }

    /// The settings as the controls hold them.
    SdWindowSettings settings();

    /// Writes the three labels beside Graph, or beside AuxGraph.
    void setScaleLabels(const ScaleLabelTexts& texts);
    void setAuxScaleLabels(const ScaleLabelTexts& texts);

    /// The acquisition calls this with true when it starts and with false
    /// when it ends: a run shows Stop in place of Run, and the clock divider
    /// cannot be changed while it runs, since its command would change the
    /// board's speed and close the port the run is using.
    void setRunning(bool running);
    /// Shows on the charts of the converters in the run that it has taken `done` of its `total`
    /// samples, and the time the rest takes at the rate they have come so far (which the
    /// update rate sets and the line's speed can cap).
    void showRunProgress(long long done, long long total);

    // Event handlers and methods.
    void Form_Load();
    void PrimaryADCButton_Click();
    void AuxillaryADCButton_Click();
    void PrimaryMode_Click();
    void PrimaryReference_Click();
    void PrimaryInputChannel_Click();
    void PrimaryInputRange_Click();
    void AuxMode_Click();
    void AuxReference_Click();
    void AuxInputChannel_Click();
    void VrefTextbox_Change();
    void IEXC1Button_Click();
    void IEXC2Button_Click();
    void DACButton_Click();
    void SF_Click();
    void SF_LostFocus();
    void chopEnChkBox_Click();
    void CDBits_Click();
    void NumSamples_LostFocus();
    void DigitalFrame_Click();
    void AdcSampFrame_Click();
    void RunButton_Click();
    void StopButton_Click();
    void FileExit_Click();
    void UpdatePrimaryRange();
    void UpdateAuxRange();

protected:
    void closeEvent(QCloseEvent* event) override; // Form_QueryUnload

private:
    void sendDividerCommand(const CdBitsClick& click);
    QElapsedTimer runClock_;
    RunRate runRate_;

    void buildControls();
    void connectHandlers();
    /// Enables each settable control as the model's settings description says for the
    /// settings the controls hold.
    void enableFromDescription() { described_.enable(settings()); }
    static void enableAll(const std::vector<QWidget*>& controls, bool enabled);
    void showUpdateRate();
    void replaceItems(ComboBox& box, const QStringList& items, int index);
    void layOutCharts(bool auxOn);

    Frame* PrimaryADC_ = nullptr;
    QCheckBox* PrimaryADCButton_ = nullptr;
    ComboBox* PrimaryMode_ = nullptr;
    ComboBox* PrimaryReference_ = nullptr;
    ComboBox* PrimaryInputChannel_ = nullptr;
    ComboBox* PrimaryInputRange_ = nullptr;
    Frame* AuxiliaryADC_ = nullptr;
    QCheckBox* AuxillaryADCButton_ = nullptr;
    ComboBox* AuxMode_ = nullptr;
    ComboBox* AuxReference_ = nullptr;
    ComboBox* AuxInputChannel_ = nullptr;
    QLineEdit* AuxInputRange_ = nullptr;
    QLineEdit* VrefTextbox_ = nullptr;
    QCheckBox* IEXC1Button_ = nullptr;
    QCheckBox* IEXC2Button_ = nullptr;
    ComboBox* IEXC1Pin_ = nullptr;
    ComboBox* IEXC2Pin_ = nullptr;
    Frame* DAC_ = nullptr;
    QCheckBox* DACButton_ = nullptr;
    ComboBox* DACRange_ = nullptr;
    ComboBox* DACPin_ = nullptr;
    RegisterField* DACData_ = nullptr;
    Frame* AdcSampFrame_ = nullptr;
    QCheckBox* chopEnChkBox_ = nullptr;
    QCheckBox* notchEnChkBox_ = nullptr;
    ComboBox* bufCfgCBox_ = nullptr;
    QLineEdit* ConversionRate_ = nullptr;
    ComboBox* SF_ = nullptr;
    Frame* DigitalFrame_ = nullptr;
    ComboBox* CDBits_ = nullptr;
    QPushButton* RunButton_ = nullptr;
    QPushButton* StopButton_ = nullptr;
    ComboBox* NumSamples_ = nullptr;
    StripChart* Graph_ = nullptr;
    StripChart* AuxGraph_ = nullptr;
    QLabel* GraphMaxLabel_ = nullptr;
    QLabel* GraphMidLabel_ = nullptr;
    QLabel* GraphMinLabel_ = nullptr;
    QLabel* AuxGraphMaxLabel_ = nullptr;
    QLabel* AuxGraphMidLabel_ = nullptr;
    QLabel* AuxGraphMinLabel_ = nullptr;

    QHash<QString, RegisterField*> fields_;
    // The settable controls of the current model, described.
    DescribedControls<SdWindowSettings> described_;
    // The SF entry last picked: the notch box follows it, not a typed word.
    int sfEntry_ = 1;
    // Controls switched on and off together (their labels with them).
    std::vector<QWidget*> samplingOptions_; // chop, notch, buffer and their labels
    std::vector<QWidget*> auxSettings_;     // the auxiliary ADC's four settings
    std::vector<QWidget*> pwmGroup_;        // PWMFrame, its labels and fields
    std::vector<QWidget*> auxAdcGroup_;     // the auxiliary ADC frame, its labels and switch
    std::vector<QWidget*> dacGroup_;        // the DAC frame, its labels and switch
    // A failed clock-divider command during the start-up warns once.
    bool loading_ = false;
    bool warnedWhileLoading_ = false;
    // The divider command the driver carries out, kept until it is done (a
    // change of speed before it waits for the line to empty).
    std::unique_ptr<ClockDividerSession> dividerCommand_;
    std::deque<CdBitsClick> dividerQueue_;
    QPointer<SessionDriver> dividerDriver_;
};
