#pragma once

#include "sar/core/SarSettingsDescription.h"

#include "evaluation/DescribedControls.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

#include <vector>

class ComboBox;
class Frame;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RegisterField;
class StripChart;

/// The SAR evaluation window SAR_MOTH: the ADC, the two DACs and the chip's
/// timer, PWM and port registers, the sample count, the Run and Stop buttons
/// and the live strip chart. Other windows read its controls directly.
class SarWindow : public QMainWindow {
    Q_OBJECT
public:
    /// Creating the window runs its start-up for the current ModelName.
    SarWindow();
    ~SarWindow() override;

    // Group ADC.
    QCheckBox& ADCButton() { return *ADCButton_; }
    ComboBox& ADCChan() { return *ADCChan_; }
    ComboBox& ADCRef() { return *ADCRef_; }
    ComboBox& ConvTime() { return *ConvTime_; }
    ComboBox& AcqTime() { return *AcqTime_; }
    QLineEdit& VrefTextbox() { return *VrefTextbox_; }
    QLineEdit& MasterClockTextbox() { return *MasterClockTextbox_; }
    QLineEdit& SampFreqTextbox() { return *SampFreqTextbox_; }
    QLineEdit& ConversionTimeTextbox() { return *ConversionTimeTextbox_; }

    // Group DAC.
    Frame& DAC() { return *DAC_; }
    QCheckBox& DAC0Button() { return *DAC0Button_; }
    QCheckBox& DAC1Button() { return *DAC1Button_; }
    ComboBox& DAC0Range() { return *DAC0Range_; }
    ComboBox& DAC1Range() { return *DAC1Range_; }
    RegisterField& DAC0Data() { return *DAC0Data_; }
    RegisterField& DAC1Data() { return *DAC1Data_; }

    // Group DigitalFrame and its register fields, by their names (TCONSFR,
    // TMODSFR, T0SFR, T1SFR, TIMECONSFR, PWMCONSFR, PWM0HSFR, PWM0LSFR,
    // PWM1HSFR, PWM1LSFR, P0SFR, P1_0SFR, P1_1SFR, P2SFR, P3SFR and the
    // display-only PLLCONSFR, SCONSFR, T2CONSFR, RCAP2HSFR, RCAP2LSFR).
    Frame& DigitalFrame() { return *DigitalFrame_; }
    RegisterField& field(const char* name);

    // Acquisition.
    QPushButton& RunButton() { return *RunButton_; }
    QPushButton& StopButton() { return *StopButton_; }
    ComboBox& NumSamples() { return *NumSamples_; }
    StripChart& Graph() { return *Graph_; }
    QLabel& GraphMaxLabel() { return *GraphMaxLabel_; }
    QLabel& GraphMidLabel() { return *GraphMidLabel_; }
    QLabel& GraphMinLabel() { return *GraphMinLabel_; }

    // Event handlers and methods.
    void Form_Load();
    void ADCChan_Click();
    void ADCRef_Click();
    void ConvTime_Click();
    void AcqTime_Click();
    void DAC0Button_Click();
    void DAC1Button_Click();
    void NumSamples_LostFocus();
    void DigitalFrame_Click();
    void RunButton_Click();
    void StopButton_Click();
    void FileExit_Click();
    void UpdateADCFrame();

    /// The settings as the controls hold them.
    SarWindowSettings settings();

    /// Rewrites the three scale labels from the chart's scale as read back.
    void updateScaleLabels();
    /// Shows on the chart that a run has taken `done` of the samples it takes for a count of
    /// `total` (whole blocks of 100).
    void showRunProgress(long long done, long long total);

protected:
    void closeEvent(QCloseEvent* event) override; // Form_QueryUnload

private:
    void buildControls();
    void connectHandlers();
    /// Enables each settable control as the model's settings description says for the
    /// settings the controls hold.
    void enableFromDescription() { described_.enable(settings()); }

    QCheckBox* ADCButton_ = nullptr;
    ComboBox* ADCChan_ = nullptr;
    ComboBox* ADCRef_ = nullptr;
    ComboBox* ConvTime_ = nullptr;
    ComboBox* AcqTime_ = nullptr;
    QLineEdit* VrefTextbox_ = nullptr;
    QLineEdit* MasterClockTextbox_ = nullptr;
    QLineEdit* SampFreqTextbox_ = nullptr;
    QLineEdit* ConversionTimeTextbox_ = nullptr;
    Frame* DAC_ = nullptr;
    QCheckBox* DAC0Button_ = nullptr;
    QCheckBox* DAC1Button_ = nullptr;
    ComboBox* DAC0Range_ = nullptr;
    ComboBox* DAC1Range_ = nullptr;
    RegisterField* DAC0Data_ = nullptr;
    RegisterField* DAC1Data_ = nullptr;
    Frame* DigitalFrame_ = nullptr;
    QPushButton* RunButton_ = nullptr;
    QPushButton* StopButton_ = nullptr;
    ComboBox* NumSamples_ = nullptr;
    StripChart* Graph_ = nullptr;
    QLabel* GraphMaxLabel_ = nullptr;
    QLabel* GraphMidLabel_ = nullptr;
    QLabel* GraphMinLabel_ = nullptr;

    // Every register field by its name.
    QHash<QString, RegisterField*> fields_;
    // The settable controls of the current model, described.
    DescribedControls<SarWindowSettings> described_;
    // Controls a model may have no hardware for (switched off at start-up).
    std::vector<QWidget*> pwmGroup_;
    std::vector<QWidget*> ports0And2_;
    std::vector<QWidget*> dacGroup_;
};
