#include "analysis/SarAnalysisWindow.h"

#include "analysis/AnalysisDesign.h"
#include "analysis/HistogramPresenter.h"
#include "analysis/core/CodeHistogram.h"
#include "base/core/NumberText.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/Design.h"
#include "platform/StripChart.h"
#include "platform/Twips.h"
#include "shell/core/Global.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = AnalysisDesign::Kind;
using Look = AnalysisDesign::Look;
using Control = AnalysisDesign::Control;

constexpr int kClientWidth = 15120;
constexpr int kClientHeight = 7515;

constexpr Qt::Alignment kRight = AnalysisDesign::kRight;
constexpr Qt::Alignment kCentre = AnalysisDesign::kCentre;

// The whole design of the window. On the left the settings of the run, the figures and the
// Return button; on the right the histogram with its codes under it and the replay with its
// scale labels beside it. Rows in the frames are 405 twips apart.
const Control kDesign[] = {
    {Kind::Frame, "Frame1", nullptr, "ADC", 120, 120, 4920, 3660},
    {Kind::Label, "Label1", "Frame1", "Input Channel", 150, 330, 2400, 315, Look::Plain, "ADCChan"},
    {Kind::Field, "ADCChan", "Frame1", "", 2640, 330, 2130, 315},
    {Kind::Label, "Label2", "Frame1", "ADC Reference", 150, 735, 2400, 315, Look::Plain, "ADCRef"},
    {Kind::Field, "ADCRef", "Frame1", "", 2640, 735, 2130, 315},
    {Kind::Label, "Label3", "Frame1", "Conversion Time", 150, 1140, 2400, 315, Look::Plain,
     "ConvTime"},
    {Kind::Field, "ConvTime", "Frame1", "", 2640, 1140, 2130, 315},
    {Kind::Label, "Label4", "Frame1", "Aquistion Time", 150, 1545, 2400, 315, Look::Plain,
     "AcqTime"},
    {Kind::Field, "AcqTime", "Frame1", "", 2640, 1545, 2130, 315},
    {Kind::Label, "Label5", "Frame1", "External Vref (V)", 150, 1950, 2400, 315, Look::Plain,
     "VrefTextbox"},
    {Kind::Field, "VrefTextbox", "Frame1", "", 2640, 1950, 2130, 315},
    {Kind::Label, "Label6", "Frame1", "Master Clock (MHz)", 150, 2355, 2400, 315, Look::Plain,
     "MasterClockTextbox"},
    {Kind::Field, "MasterClockTextbox", "Frame1", "", 2640, 2355, 2130, 315},
    {Kind::Label, "Label7", "Frame1", "Sampling Freq (kHz)", 150, 2760, 2400, 315, Look::Plain,
     "SampFreqTextbox"},
    {Kind::Field, "SampFreqTextbox", "Frame1", "", 2640, 2760, 2130, 315},
    {Kind::Label, "Label8", "Frame1", "Conversion Time (us)", 150, 3165, 2400, 315, Look::Plain,
     "ConversionTimeTextbox"},
    {Kind::Field, "ConversionTimeTextbox", "Frame1", "", 2640, 3165, 2130, 315},

    {Kind::Frame, "PrimaryADC", nullptr, "ADC Data Analysis", 120, 3900, 4920, 2790},
    {Kind::Label, "Label9", "PrimaryADC", "Max Code (Hex)", 150, 330, 2400, 315, Look::Plain,
     "MaxCodeTextBox"},
    {Kind::Field, "MaxCodeTextBox", "PrimaryADC", "", 2640, 330, 2130, 315, Look::Plain, nullptr,
     kRight},
    {Kind::Label, "Label10", "PrimaryADC", "Min Code (Hex)", 150, 735, 2400, 315, Look::Plain,
     "MinCodeTextbox"},
    {Kind::Field, "MinCodeTextbox", "PrimaryADC", "", 2640, 735, 2130, 315, Look::Plain, nullptr,
     kRight},
    {Kind::Label, "Label11", "PrimaryADC", "Code Distribution", 150, 1140, 2400, 315, Look::RedBold,
     "CodeDistributionTextbox"},
    {Kind::Field, "CodeDistributionTextbox", "PrimaryADC", "", 2640, 1140, 2130, 315, Look::RedBold,
     nullptr, kRight},
    {Kind::Label, "Label12", "PrimaryADC", "Occurances of Max Code", 150, 1545, 2400, 315,
     Look::BlueBold, "NumberMaxCode"},
    {Kind::Field, "NumberMaxCode", "PrimaryADC", "", 2640, 1545, 2130, 315, Look::BlueBold, nullptr,
     kRight},
    {Kind::Label, "Label13", "PrimaryADC", "Occurances of Median", 150, 1950, 2400, 315,
     Look::BlueBold, "NumberMidCode"},
    {Kind::Field, "NumberMidCode", "PrimaryADC", "", 2640, 1950, 2130, 315, Look::BlueBold, nullptr,
     kRight},
    {Kind::Label, "Label14", "PrimaryADC", "Occurances of Min Code", 150, 2355, 2400, 315,
     Look::BlueBold, "NumberMinCode"},
    {Kind::Field, "NumberMinCode", "PrimaryADC", "", 2640, 2355, 2130, 315, Look::BlueBold, nullptr,
     kRight},

    {Kind::Button, "ReturnButton", nullptr, "Return to Aquistion Window", 120, 6900, 4920, 495},

    {Kind::Histogram, "Histogram", nullptr, "ADC Codes Histogram", 5280, 120, 9720, 4080},
    {Kind::Field, "MinCodeHistogramTextbox", nullptr, "", 5280, 4260, 1215, 315},
    {Kind::Field, "MidCodeHistogramTextbox", nullptr, "", 9533, 4260, 1215, 315, Look::Plain,
     nullptr, kCentre},
    {Kind::Field, "MaxCodeHistogramTextbox", nullptr, "", 13785, 4260, 1215, 315, Look::Plain,
     nullptr, kRight},

    {Kind::Label, "Label15", nullptr, "Samples of the run, in acquisition order", 6240, 4680, 8760,
     255},
    {Kind::Graph, "Graph", nullptr, "", 6240, 4980, 8760, 2415},
    {Kind::Label, "GraphMaxLabel", nullptr, "", 5160, 4980, 1020, 240, Look::Scale, nullptr,
     Qt::AlignRight | Qt::AlignTop},
    {Kind::Label, "GraphMidLabel", nullptr, "", 5160, 6067, 1020, 240, Look::Scale, nullptr,
     kRight},
    {Kind::Label, "GraphMinLabel", nullptr, "", 5160, 7155, 1020, 240, Look::Scale, nullptr,
     Qt::AlignRight | Qt::AlignBottom},
};

} // namespace

SarAnalysisWindow::SarAnalysisWindow() {
    setObjectName("SAR_MOTH_Analysis");
    caption_ = AnalysisDesign::caption(global::ModelName);
    setWindowTitle(caption_);
    buildControls();
    presenter_ = std::make_unique<HistogramPresenter>(
        *Histogram_, *MinCodeHistogramTextbox_, *MidCodeHistogramTextbox_,
        *MaxCodeHistogramTextbox_, *Graph_, *GraphMaxLabel_, *GraphMidLabel_, *GraphMinLabel_);
}

SarAnalysisWindow::~SarAnalysisWindow() = default;

void SarAnalysisWindow::buildControls() {
    QWidget* client = Design::clientArea(this, kClientWidth, kClientHeight);
    client->setFont(Design::font("Arial", 8.25));

    const AnalysisDesign design(client, kDesign);
    MinCodeHistogramTextbox_ = design.as<QLineEdit>("MinCodeHistogramTextbox");
    MidCodeHistogramTextbox_ = design.as<QLineEdit>("MidCodeHistogramTextbox");
    MaxCodeHistogramTextbox_ = design.as<QLineEdit>("MaxCodeHistogramTextbox");
    MinCodeHistogramTextbox_->setAccessibleName("Smallest code of the histogram");
    MidCodeHistogramTextbox_->setAccessibleName("Middle code of the histogram");
    MaxCodeHistogramTextbox_->setAccessibleName("Largest code of the histogram");

    ADCChan_ = design.as<QLineEdit>("ADCChan");
    ADCRef_ = design.as<QLineEdit>("ADCRef");
    ConvTime_ = design.as<QLineEdit>("ConvTime");
    AcqTime_ = design.as<QLineEdit>("AcqTime");
    VrefTextbox_ = design.as<QLineEdit>("VrefTextbox");
    MasterClockTextbox_ = design.as<QLineEdit>("MasterClockTextbox");
    SampFreqTextbox_ = design.as<QLineEdit>("SampFreqTextbox");
    ConversionTimeTextbox_ = design.as<QLineEdit>("ConversionTimeTextbox");
    PrimaryADC_ = design.as<QGroupBox>("PrimaryADC");
    MaxCodeTextBox_ = design.as<QLineEdit>("MaxCodeTextBox");
    MinCodeTextbox_ = design.as<QLineEdit>("MinCodeTextbox");
    CodeDistributionTextbox_ = design.as<QLineEdit>("CodeDistributionTextbox");
    NumberMaxCode_ = design.as<QLineEdit>("NumberMaxCode");
    NumberMidCode_ = design.as<QLineEdit>("NumberMidCode");
    NumberMinCode_ = design.as<QLineEdit>("NumberMinCode");
    Histogram_ = design.as<BarChart>("Histogram");
    Graph_ = design.as<StripChart>("Graph");
    GraphMaxLabel_ = design.as<QLabel>("GraphMaxLabel");
    GraphMidLabel_ = design.as<QLabel>("GraphMidLabel");
    GraphMinLabel_ = design.as<QLabel>("GraphMinLabel");
    ReturnButton_ = design.as<QPushButton>("ReturnButton");
    connect(ReturnButton_, &QPushButton::clicked, this, &SarAnalysisWindow::ReturnButton_Click);
    // The fields are for reading; the one thing to do here is to go back.
    ReturnButton_->setDefault(true);
    ReturnButton_->setFocus();
}

namespace {

// The settings of the run exactly as the evaluation window showed them.
QString shownSetting(const std::string& text) {
    return QString::fromStdString(text);
}

// The live chart's scale and labels for a run that does not carry them (one read from a file):
// the run's extremes widened by one code, as the acquisition sets them, with their hex labels.
RunChartScale chartOfExtremes(const CodeRange& r) {
    RunChartScale c;
    c.max = r.max + 1;
    c.min = r.min - 1;
    c.maxLabel = hexText(r.max + 1);
    c.minLabel = hexText(r.min - 1);
    c.midLabel = hexText(roundHalfEvenToInteger((c.max + c.min) / 2.0));
    return c;
}

} // namespace

void SarAnalysisWindow::AnalyseData() {
    if (shownRun_)
        fill(RunRecord(*shownRun_));
}

void SarAnalysisWindow::AnalyseData(const RunRecord& run) {
    openedFile_.clear();
    fill(run);
}

void SarAnalysisWindow::showOpenedRun(const RunRecord& run, const std::string& fileName) {
    openedFile_ = fileName;
    fill(run);
}

void SarAnalysisWindow::fill(const RunRecord& run) {
    shownRun_ = run;
    // A run of this program keeps the caption of the moment the window was made; an opened run
    // file names its own model, which need not be the one the program is connected to, and the
    // file.
    setWindowTitle(openedFile_.empty() ? caption_ : AnalysisDesign::caption(run.model, openedFile_));
    const SarRunSettings& settings = shownRun_->sar;
    ADCChan_->setText(shownSetting(settings.channel));
    ADCRef_->setText(shownSetting(settings.reference));
    ConvTime_->setText(shownSetting(settings.conversionClock));
    AcqTime_->setText(shownSetting(settings.acquisitionTime));
    VrefTextbox_->setText(shownSetting(settings.vref));
    MasterClockTextbox_->setText(shownSetting(settings.masterClock));
    SampFreqTextbox_->setText(shownSetting(settings.samplingRate));
    ConversionTimeTextbox_->setText(shownSetting(settings.conversionTime));

    // Only the samples this run received, in the order of their positions.
    std::vector<std::int16_t> received;
    received.reserve(run.samples.size());
    for (const RunSample& s : run.samples)
        received.push_back(std::int16_t(s.primary));
    const std::span<const std::int16_t> samples(received);
    // Without samples the extremes stay at the start values of a run, Max 0 below Min 1000 hex.
    const std::optional<CodeRange> range = codeRange(run, RunChannel::Sar);
    const std::int16_t maxCode = range ? std::int16_t(range->max) : std::int16_t(0);
    const std::int16_t minCode = range ? std::int16_t(range->min) : std::int16_t(4096);
    const CodeHistogram h =
        CodeHistogram::build(HistogramUse::SarChannel, samples, minCode, maxCode);
    presenter_->showHistogram(h);

    if (h.empty) {
        // No code of the run, so no code and no spread is shown; no code occurred, so every
        // occurrence count is 0.
        MaxCodeTextBox_->clear();
        MinCodeTextbox_->clear();
        CodeDistributionTextbox_->clear();
    } else {
        MaxCodeTextBox_->setText(QString::fromStdString(hexText(maxCode)));
        MinCodeTextbox_->setText(QString::fromStdString(hexText(minCode)));
        // 16-bit arithmetic, as the codes are held; 12-bit codes cannot overflow it.
        const auto spread = std::int16_t(maxCode - minCode);
        CodeDistributionTextbox_->setText(QString::number(spread));
    }
    NumberMinCode_->setText(QString::number(h.bin(1)));
    NumberMidCode_->setText(QString::number(h.peakCount));
    // The last column shown: Max - Min + 1 per code, 50 binned.
    NumberMaxCode_->setText(QString::number(h.columnsShown > 0 ? h.bin(h.columnsShown) : 0));

    if (settings.chart)
        presenter_->replay(*settings.chart, samples);
    else if (range)
        presenter_->replay(chartOfExtremes(*range), samples);
    else
        presenter_->replay(RunChartScale{0x801, 0x7FF, "", "", ""}, samples);
}

void SarAnalysisWindow::ReturnButton_Click() {
    hide();
}
