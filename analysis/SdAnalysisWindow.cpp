/*
 * Lays out the sigma-delta noise analysis window from a table of controls and fills it from a run
 * record, one band for the primary converter and one for the auxiliary. The constructor builds the
 * controls first and then hands each band's chart, code fields and scale labels to a
 * HistogramPresenter of its own. Both AnalyseData forms and showOpenedRun end in showRun, which
 * stores the run, sorts its samples by converter, takes the live chart's extremes and scale or
 * works them out again, and passes everything to SdNoiseFigures::analyse. The resulting texts go
 * into the frames, the codes into the presenters. The stored run is what a later call without
 * arguments shows again, and openedFile_ decides the caption, so it has to be set before showRun.
 */
#include "analysis/SdAnalysisWindow.h"

#include "analysis/AnalysisDesign.h"
#include "analysis/HistogramPresenter.h"
#include "analysis/core/CodeHistogram.h"
#include "analysis/core/SdNoiseFigures.h"
#include "evaluation/core/ScaleLabels.h"
#include "platform/BarChart.h"
#include "platform/Design.h"
#include "platform/StripChart.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/core/SdScale.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using Kind = AnalysisDesign::Kind;
using Look = AnalysisDesign::Look;
using Control = AnalysisDesign::Control;

// The size follows from the outermost controls plus a margin of 120: the Analog Peripherals frame
// ends at 5640 + 10560 = 16200, which gives 16320, and the Return button ends at 9735 + 495 =
// 10230, which gives 10350. Moving either control means changing the matching constant too.
constexpr int kClientWidth = 16320;
constexpr int kClientHeight = 10350;

// The three rows of settings in each frame (reference, channel, range) are left-aligned with this;
// the seven rows of results below them use kRight.
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = AnalysisDesign::kRight;
constexpr Qt::Alignment kCentre = AnalysisDesign::kCentre;

// The whole design of the window. Across the top the filter settings and the analog
// peripherals of the run. Below them one band per converter, the primary above the auxiliary:
// on the left its frame of ten rows (rows 390 twips apart), in the middle its histogram with
// the smallest, middle and largest code under it, on the right the replay with its scale
// labels beside it. The figures that matter most, and the histogram bars, are red for the
// primary converter and blue for the auxiliary one. Under the frames the note that the starred
// resolutions explain; Return at the bottom right.
const Control kDesign[] = {
    {Kind::Frame, "Frame2", nullptr, "Update Rate", 120, 120, 5400, 735},
    {Kind::Label, "Label1", "Frame2", "SF (Hex)", 150, 300, 855, 315, Look::Plain, "Text5"},
    {Kind::Field, "Text5", "Frame2", "", 1035, 300, 720, 315, Look::Plain, nullptr, kRight},
    {Kind::Label, "Label2", "Frame2", "Update Rate (Hz)", 1875, 300, 1275, 315, Look::Plain,
     "Text6"},
    // Wide enough for an update rate of 15 significant digits.
    {Kind::Field, "Text6", "Frame2", "", 3180, 300, 2070, 315, Look::Plain, nullptr, kRight},

    {Kind::Frame, "Frame3", nullptr, "Analog Peripherals", 5640, 120, 10560, 735},
    {Kind::Label, "Label3", "Frame3", "DAC", 150, 300, 690, 315, Look::Plain, "Text13"},
    {Kind::Field, "Text13", "Frame3", "", 870, 300, 2460, 315},
    {Kind::Label, "Label4", "Frame3", "IEXC1", 3630, 300, 690, 315, Look::Plain, "Text7"},
    {Kind::Field, "Text7", "Frame3", "", 4350, 300, 2460, 315},
    {Kind::Label, "Label5", "Frame3", "IEXC2", 7110, 300, 690, 315, Look::Plain, "Text8"},
    {Kind::Field, "Text8", "Frame3", "", 7830, 300, 2460, 315},

    {Kind::Frame, "PrimaryADC", nullptr, "Primary ADC", 120, 975, 5400, 4260},
    {Kind::Label, "Label8", "PrimaryADC", "ADC Reference", 150, 330, 2400, 315, Look::Plain,
     "VrefTextbox"},
    {Kind::Field, "VrefTextbox", "PrimaryADC", "", 2640, 330, 2280, 315, Look::Plain, nullptr,
     kLeft},
    {Kind::Label, "Label7", "PrimaryADC", "Input Channel", 150, 720, 2400, 315, Look::Plain,
     "ADCChanTextbox"},
    {Kind::Field, "ADCChanTextbox", "PrimaryADC", "", 2640, 720, 2280, 315, Look::Plain, nullptr,
     kLeft},
    {Kind::Label, "Label6", "PrimaryADC", "Input Range", 150, 1110, 2400, 315, Look::Plain,
     "ADCRangeTextbox"},
    {Kind::Field, "ADCRangeTextbox", "PrimaryADC", "", 2640, 1110, 2280, 315, Look::Plain, nullptr,
     kLeft},
    {Kind::Label, "Label23", "PrimaryADC", "Max Code (Hex)", 150, 1500, 2400, 315, Look::Plain,
     "MaxCodeTextBox"},
    {Kind::Field, "MaxCodeTextBox", "PrimaryADC", "", 2640, 1500, 2280, 315, Look::Plain, nullptr,
     kRight},
    {Kind::Label, "Label22", "PrimaryADC", "Min Code (Hex)", 150, 1890, 2400, 315, Look::Plain,
     "MinCodeTextbox"},
    {Kind::Field, "MinCodeTextbox", "PrimaryADC", "", 2640, 1890, 2280, 315, Look::Plain, nullptr,
     kRight},
    {Kind::Label, "Label21", "PrimaryADC", "Pk-Pk Noise Codes", 150, 2280, 2400, 315, Look::RedBold,
     "PPNoiseCodesTextbox"},
    {Kind::Field, "PPNoiseCodesTextbox", "PrimaryADC", "", 2640, 2280, 2280, 315, Look::RedBold,
     nullptr, kRight},
    {Kind::Label, "Label27", "PrimaryADC", "RMS Noise (uV)", 150, 2670, 2400, 315, Look::RedBold,
     "RMSNoiseuVTextbox"},
    {Kind::Field, "RMSNoiseuVTextbox", "PrimaryADC", "", 2640, 2670, 2280, 315, Look::RedBold,
     nullptr, kRight},
    {Kind::Label, "Label28", "PrimaryADC", "RMS Res (Bits)", 150, 3060, 2400, 315, Look::Plain,
     "RMSNoiseBitsTextbox"},
    {Kind::Field, "RMSNoiseBitsTextbox", "PrimaryADC", "", 2640, 3060, 2280, 315, Look::Plain,
     nullptr, kRight},
    {Kind::Label, "Label20", "PrimaryADC", "Pk-PK Noise (uV)", 150, 3450, 2400, 315, Look::Plain,
     "PPNoiseuVTextbox"},
    {Kind::Field, "PPNoiseuVTextbox", "PrimaryADC", "", 2640, 3450, 2280, 315, Look::Plain, nullptr,
     kRight},
    {Kind::Label, "Label26", "PrimaryADC", "Pk-PK Res (Bits)", 150, 3840, 2400, 315, Look::RedBold,
     "PPNoiseBitsTextbox"},
    {Kind::Field, "PPNoiseBitsTextbox", "PrimaryADC", "", 2640, 3840, 2280, 315, Look::RedBold,
     nullptr, kRight},
    {Kind::Label, "Star2", "PrimaryADC", "*", 4980, 3060, 240, 315},
    {Kind::Label, "Star1", "PrimaryADC", "*", 4980, 3840, 240, 315},

    {Kind::Histogram, "Histogram", nullptr, "Primary ADC Histogram", 5640, 975, 5640, 3840},
    {Kind::Field, "MinCodeHistogramTextbox", nullptr, "", 5640, 4920, 1215, 315},
    {Kind::Field, "MidCodeHistogramTextbox", nullptr, "", 7853, 4920, 1215, 315, Look::Plain,
     nullptr, kCentre},
    {Kind::Field, "MaxCodeHistogramTextbox", nullptr, "", 10065, 4920, 1215, 315, Look::Plain,
     nullptr, kRight},
    {Kind::Label, "Label9", nullptr, "Primary ADC samples, in acquisition order", 12480, 1035, 3720,
     255},
    {Kind::Graph, "Graph", nullptr, "", 12480, 1320, 3720, 3915},
    {Kind::Label, "GraphMaxLabel", nullptr, "", 11400, 1320, 1020, 240, Look::Scale, nullptr,
     Qt::AlignRight | Qt::AlignTop},
    {Kind::Label, "GraphMidLabel", nullptr, "", 11400, 3157, 1020, 240, Look::Scale, nullptr,
     kRight},
    {Kind::Label, "GraphMinLabel", nullptr, "", 11400, 4995, 1020, 240, Look::Scale, nullptr,
     Qt::AlignRight | Qt::AlignBottom},

    {Kind::Frame, "Frame1", nullptr, "Auxiliary ADC", 120, 5355, 5400, 4260},
    {Kind::Label, "Label15", "Frame1", "ADC Reference", 150, 330, 2400, 315, Look::Plain,
     "AuxVrefTextbox"},
    {Kind::Field, "AuxVrefTextbox", "Frame1", "", 2640, 330, 2280, 315, Look::Plain, nullptr,
     kLeft},
    {Kind::Label, "Label16", "Frame1", "Input Channel", 150, 720, 2400, 315, Look::Plain,
     "AuxADCChanTextbox"},
    {Kind::Field, "AuxADCChanTextbox", "Frame1", "", 2640, 720, 2280, 315, Look::Plain, nullptr,
     kLeft},
    {Kind::Label, "Label17", "Frame1", "Input Range", 150, 1110, 2400, 315, Look::Plain,
     "AuxADCRangeTextbox"},
    {Kind::Field, "AuxADCRangeTextbox", "Frame1", "", 2640, 1110, 2280, 315, Look::Plain, nullptr,
     kLeft},
    {Kind::Label, "Label30", "Frame1", "Max Code (Hex)", 150, 1500, 2400, 315, Look::Plain,
     "AuxMaxCodeTextbox"},
    {Kind::Field, "AuxMaxCodeTextbox", "Frame1", "", 2640, 1500, 2280, 315, Look::Plain, nullptr,
     kRight},
    {Kind::Label, "Label29", "Frame1", "Min Code (Hex)", 150, 1890, 2400, 315, Look::Plain,
     "AuxMinCodeTextbox"},
    {Kind::Field, "AuxMinCodeTextbox", "Frame1", "", 2640, 1890, 2280, 315, Look::Plain, nullptr,
     kRight},
    {Kind::Label, "Label25", "Frame1", "Pk-Pk Noise Codes", 150, 2280, 2400, 315, Look::BlueBold,
     "AuxPPNoiseCodesTextbox"},
    {Kind::Field, "AuxPPNoiseCodesTextbox", "Frame1", "", 2640, 2280, 2280, 315, Look::BlueBold,
     nullptr, kRight},
    {Kind::Label, "Label32", "Frame1", "RMS Noise (uV)", 150, 2670, 2400, 315, Look::BlueBold,
     "AuxRMSNoiseuVTextbox"},
    {Kind::Field, "AuxRMSNoiseuVTextbox", "Frame1", "", 2640, 2670, 2280, 315, Look::BlueBold,
     nullptr, kRight},
    {Kind::Label, "Label33", "Frame1", "RMS Noise (Bits)", 150, 3060, 2400, 315, Look::Plain,
     "AuxRMSNoiseBitsTextbox"},
    {Kind::Field, "AuxRMSNoiseBitsTextbox", "Frame1", "", 2640, 3060, 2280, 315, Look::Plain,
     nullptr, kRight},
    {Kind::Label, "Label24", "Frame1", "Pk-PK Noise (uV)", 150, 3450, 2400, 315, Look::Plain,
     "AuxPPNoiseuVTextbox"},
    {Kind::Field, "AuxPPNoiseuVTextbox", "Frame1", "", 2640, 3450, 2280, 315, Look::Plain, nullptr,
     kRight},
    {Kind::Label, "Label31", "Frame1", "Pk-PK Noise (Bits)", 150, 3840, 2400, 315, Look::BlueBold,
     "AuxPPNoiseBitsTextbox"},
    {Kind::Field, "AuxPPNoiseBitsTextbox", "Frame1", "", 2640, 3840, 2280, 315, Look::BlueBold,
     nullptr, kRight},

    {Kind::Histogram, "AuxHistogram", nullptr, "Auxiliary ADC Histogram", 5640, 5355, 5640, 3840},
    {Kind::Field, "AuxMinCodeHistogramTextbox", nullptr, "", 5640, 9300, 1215, 315},
    {Kind::Field, "AuxMidCodeHistogramTextbox", nullptr, "", 7853, 9300, 1215, 315, Look::Plain,
     nullptr, kCentre},
    {Kind::Field, "AuxMaxCodeHistogramTextbox", nullptr, "", 10065, 9300, 1215, 315, Look::Plain,
     nullptr, kRight},
    {Kind::Label, "Label10", nullptr, "Auxiliary ADC samples, in acquisition order", 12480, 5415,
     3720, 255},
    {Kind::Graph, "AuxGraph", nullptr, "", 12480, 5700, 3720, 3915},
    {Kind::Label, "AuxGraphMaxLabel", nullptr, "", 11400, 5700, 1020, 240, Look::BlueBold, nullptr,
     Qt::AlignRight | Qt::AlignTop},
    {Kind::Label, "AuxGraphMidLabel", nullptr, "", 11400, 7537, 1020, 240, Look::BlueBold, nullptr,
     kRight},
    {Kind::Label, "AuxGraphMinLabel", nullptr, "", 11400, 9375, 1020, 240, Look::BlueBold, nullptr,
     Qt::AlignRight | Qt::AlignBottom},

    {Kind::Label, "limitation", nullptr,
     "* limited only by the number of bits available from the ADC", 120, 9840, 11160, 285},
    {Kind::Button, "ReturnButton", nullptr, "Return to Aquistion Window", 12480, 9735, 3720, 495},
};

// The rows of the two frames, in the order of the ten fields.
constexpr const char* kPrimaryFields[] = {
    "VrefTextbox",      "ADCChanTextbox",      "ADCRangeTextbox",   "MaxCodeTextBox",
    "MinCodeTextbox",   "PPNoiseCodesTextbox", "RMSNoiseuVTextbox", "RMSNoiseBitsTextbox",
    "PPNoiseuVTextbox", "PPNoiseBitsTextbox"};
// The label numbers do not run in row order, so only the position in this list ties a label to its
// row: Label23 is fourth because it captions "Max Code (Hex)", the fourth field above.
constexpr const char* kPrimaryLabels[] = {"Label8",  "Label7",  "Label6",  "Label23", "Label22",
                                          "Label21", "Label27", "Label28", "Label20", "Label26"};
// The rows must stand in the same order as kPrimaryFields, because rowTexts gives one order of
// texts for both converters. A swapped pair here would put correct figures under the wrong
// caption, with no error at compile time.
constexpr const char* kAuxFields[] = {"AuxVrefTextbox",       "AuxADCChanTextbox",
                                      "AuxADCRangeTextbox",   "AuxMaxCodeTextbox",
                                      "AuxMinCodeTextbox",    "AuxPPNoiseCodesTextbox",
                                      "AuxRMSNoiseuVTextbox", "AuxRMSNoiseBitsTextbox",
                                      "AuxPPNoiseuVTextbox",  "AuxPPNoiseBitsTextbox"};
// Matched by position with kAuxFields, as the primary lists are with each other; kMaxCodeRow
// indexes this list as well, so Label30 has to stay fourth.
constexpr const char* kAuxLabels[] = {"Label15", "Label16", "Label17", "Label30", "Label29",
                                      "Label25", "Label32", "Label33", "Label24", "Label31"};

// The label of the "Max Code (Hex)" row keeps its state when a converter is switched on or off;
// every other label of the frame follows the converter.
constexpr int kMaxCodeRow = 3;

// QString::fromStdString reads the bytes as UTF-8, so the texts of the run and of the figures have
// to be in that encoding.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The ten texts of a frame, in the order of its rows.
std::array<std::string, SdAnalysisWindow::kRows> rowTexts(const SdChannelTexts& t) {
    // The order is that of the rows on screen and of the field name lists. std::array accepts too
    // few values without an error and leaves the last rows blank, so a row added to kRows needs
    // its text added here.
    return {t.reference,          t.inputChannel,         t.inputRange,
            t.figures.maxCode,    t.figures.minCode,      t.figures.ppNoiseCodes,
            t.figures.rmsNoiseUv, t.figures.rmsNoiseBits, t.figures.ppNoiseUv,
            t.figures.ppNoiseBits};
}

// Writes one converter's frame. The texts are set whether the converter is on or off, so a frame
// that is switched off does not keep the figures of an earlier run; the flag only greys the
// controls.
void showChannel(const SdChannelTexts& texts, bool on,
                 const SdAnalysisWindow::ChannelFields& fields,
                 const SdAnalysisWindow::ChannelLabels& labels) {
    // Nine of the ten labels follow the flag here, while the loop below enables or disables all
    // ten fields, the one of the Max Code row included.
    for (int row = 0; row < SdAnalysisWindow::kRows; ++row)
        if (row != kMaxCodeRow)
            labels[std::size_t(row)]->setEnabled(on);
    const auto values = rowTexts(texts);
    for (std::size_t row = 0; row < fields.size(); ++row) {
        fields[row]->setText(qs(values[row]));
        fields[row]->setEnabled(on);
    }
}

// Gathers what the two converters have in common for the analysis. The input range index and the
// channel and range texts are not set here: showRun adds the texts for both converters and the
// range index for the primary one only.
SdChannelInput channelInput(bool on, int referenceIndex, int modeIndex,
                            std::span<const std::int32_t> samples, std::int32_t maxCode,
                            std::int32_t minCode) {
    SdChannelInput c;
    c.on = on;
    c.referenceIndex = referenceIndex;
    c.modeIndex = modeIndex;
    // The values go in by position, the largest code before the smallest. The sample count is
    // passed as a 16-bit integer, whose largest value is 32767.
    c.codes = {samples, std::int16_t(samples.size()), maxCode, minCode};
    return c;
}

// Also filled by position: the two numeric bounds, upper first, then the three labels from top to
// bottom. Only the labels need converting to Qt strings.
ReplayScale replayScale(const RunLiveChannel& c) {
    return {c.scaleMax, c.scaleMin, qs(c.maxLabel), qs(c.midLabel), qs(c.minLabel)};
}

// A run without its live charts (read from a file): the extremes, scale and labels the live
// chart would have ended with, from the scale the evaluation window starts with and the chart
// rules applied to every sample in order.
RunLiveChannel replayedChannel(const RunRecord& r, RunChannel channel) {
    // The two converters differ in start extremes, start scale and chart rule, and the rest of the
    // method is shared, so this flag is asked at each of those places.
    const bool primary = channel == RunChannel::Primary;
    RunLiveChannel c;
    // The extremes begin at the start values of a run, not at the first sample. The auxiliary
    // minimum depends on the model, which is taken from the record and not from the program's
    // current global one.
    c.maxCode = primary ? kPrimaryStartMax : kAuxStartMax;
    c.minCode = primary ? kPrimaryStartMin : auxStartMin(r.model);
    // The primary scale starts 768 codes high (0x800100 - 0x7FFE00 = 0x300), the auxiliary one 3
    // codes (0x8001 - 0x7FFE). Each bound stands until a rule supplies another, so these are also
    // the final scale of a run with no sample for the channel.
    c.scaleMax = primary ? 0x800100 : 0x8001;
    c.scaleMin = primary ? 0x7FFE00 : 0x7FFE;
    // Stays empty until a rule asks for new labels, which lets the code after the loop tell "never
    // refreshed" from "refreshed to some text".
    std::optional<ScaleLabelTexts> labels;
    for (const RunSample& s : r.samples) {
        if (!holdsChannel(s, channel))
            continue;
        // The running extremes are handed to the rule with every sample and are changed nowhere
        // else in this loop. The outcome for a sample can depend on those before it, so the
        // samples must be taken in the order of the run.
        const SdScaleUpdate u = primary ? primaryScaleRule(s.primary, c.maxCode, c.minCode)
                                        : auxScaleRule(r.model, s.aux, c.maxCode, c.minCode);
        // A rule may move one bound, both or neither; a bound it leaves out keeps the value set by
        // an earlier sample.
        if (u.scaleMax)
            c.scaleMax = *u.scaleMax;
        if (u.scaleMin)
            c.scaleMin = *u.scaleMin;
        // Comes after both bounds are stored, so the texts describe the scale including this
        // sample. A later sample that moves the scale without asking for a refresh leaves these
        // texts as they are, so at the end the labels may belong to an earlier scale than scaleMax
        // and scaleMin.
        if (u.refreshLabels)
            labels = u.labelTexts(c.scaleMax, c.scaleMin);
    }
    // If no sample refreshed the labels, for instance because the channel has none, they are
    // derived from the scale itself so that the replay still has a labelled axis.
    const ScaleLabelTexts t = labels ? *labels : scaleLabelTexts(c.scaleMax, c.scaleMin);
    c.maxLabel = t.max;
    c.midLabel = t.mid;
    c.minLabel = t.min;
    return c;
}

} // namespace

// buildControls has to run before the presenters are made, because they are given references
// obtained by dereferencing the pointers it fills in.
SdAnalysisWindow::SdAnalysisWindow() {
    setObjectName("SD_MOTH_Analysis");
    // The model name is read once, here. showRun returns to this stored caption for runs of this
    // program, so a later change of the global name does not alter it.
    caption_ = AnalysisDesign::caption(global::ModelName);
    setWindowTitle(caption_);
    buildControls();
    primaryPresenter_ = std::make_unique<HistogramPresenter>(
        *Histogram_, *MinCodeHistogramTextbox_, *MidCodeHistogramTextbox_,
        *MaxCodeHistogramTextbox_, *Graph_, *GraphMaxLabel_, *GraphMidLabel_, *GraphMinLabel_);
    // The auxiliary converter gets a separate presenter with the same eight kinds of control in
    // the same order. The code fields and the labels have the same types among themselves, so the
    // compiler would not notice two of them swapped.
    auxPresenter_ = std::make_unique<HistogramPresenter>(
        *AuxHistogram_, *AuxMinCodeHistogramTextbox_, *AuxMidCodeHistogramTextbox_,
        *AuxMaxCodeHistogramTextbox_, *AuxGraph_, *AuxGraphMaxLabel_, *AuxGraphMidLabel_,
        *AuxGraphMinLabel_);
}

// Defaulted in this source file, where HistogramPresenter is a complete type, as deleting the two
// presenters requires.
SdAnalysisWindow::~SdAnalysisWindow() = default;

// Creates the controls from kDesign and then looks each one up by name to fill the member
// pointers. The strings used here and in the four row lists must therefore match the names in the
// table exactly.
void SdAnalysisWindow::buildControls() {
    QWidget* client = Design::clientArea(this, kClientWidth, kClientHeight);
    client->setFont(Design::font("Arial", 8.25));

    const AnalysisDesign design(client, kDesign);
    // Text5 and Text6 are the SF and update rate fields, Text13 the DAC field, and Text7 and Text8
    // those of IEXC1 and IEXC2, as their labels in the table show.
    Text5_ = design.as<QLineEdit>("Text5");
    Text6_ = design.as<QLineEdit>("Text6");
    Text13_ = design.as<QLineEdit>("Text13");
    Text7_ = design.as<QLineEdit>("Text7");
    Text8_ = design.as<QLineEdit>("Text8");
    PrimaryADC_ = design.as<QGroupBox>("PrimaryADC");
    // Frame1 is the auxiliary converter's frame; the primary one is named PrimaryADC.
    Frame1_ = design.as<QGroupBox>("Frame1");
    // One index serves both frames, which works because the four name lists and the four arrays
    // describe the same rows. Row 3, for example, pairs MaxCodeTextBox with Label23 and
    // AuxMaxCodeTextbox with Label30.
    for (std::size_t row = 0; row < primary_.size(); ++row) {
        primary_[row] = design.as<QLineEdit>(kPrimaryFields[row]);
        primaryLabels_[row] = design.as<QLabel>(kPrimaryLabels[row]);
        aux_[row] = design.as<QLineEdit>(kAuxFields[row]);
        auxLabels_[row] = design.as<QLabel>(kAuxLabels[row]);
    }

    // Nothing is marked until an analysis of the primary converter finds a resolution held to
    // the width of its codes.
    Star1_ = design.as<QLabel>("Star1");
    // Star2 stands at 3060 beside the RMS resolution row and Star1 at 3840 beside the peak-to-peak
    // one, so their numbers run against the order on screen. The auxiliary frame has no stars.
    Star2_ = design.as<QLabel>("Star2");
    limitation_ = design.as<QLabel>("limitation");
    Star1_->setAccessibleName("Peak-to-peak resolution limited by the ADC");
    Star2_->setAccessibleName("RMS resolution limited by the ADC");
    for (QLabel* marker : {Star1_, Star2_, limitation_})
        marker->hide();

    Histogram_ = design.as<BarChart>("Histogram");
    MinCodeHistogramTextbox_ = design.as<QLineEdit>("MinCodeHistogramTextbox");
    MidCodeHistogramTextbox_ = design.as<QLineEdit>("MidCodeHistogramTextbox");
    MaxCodeHistogramTextbox_ = design.as<QLineEdit>("MaxCodeHistogramTextbox");
    AuxHistogram_ = design.as<BarChart>("AuxHistogram");
    AuxMinCodeHistogramTextbox_ = design.as<QLineEdit>("AuxMinCodeHistogramTextbox");
    AuxMidCodeHistogramTextbox_ = design.as<QLineEdit>("AuxMidCodeHistogramTextbox");
    AuxMaxCodeHistogramTextbox_ = design.as<QLineEdit>("AuxMaxCodeHistogramTextbox");
    // These six fields have no label naming them in the design, only their place under a
    // histogram, so assistive tools get the meaning from the names given here.
    const std::pair<QLineEdit*, const char*> codeFields[] = {
        {MinCodeHistogramTextbox_, "Smallest code of the primary histogram"},
        {MidCodeHistogramTextbox_, "Middle code of the primary histogram"},
        {MaxCodeHistogramTextbox_, "Largest code of the primary histogram"},
        {AuxMinCodeHistogramTextbox_, "Smallest code of the auxiliary histogram"},
        {AuxMidCodeHistogramTextbox_, "Middle code of the auxiliary histogram"},
        {AuxMaxCodeHistogramTextbox_, "Largest code of the auxiliary histogram"},
    };
    for (const auto& [field, name] : codeFields)
        field->setAccessibleName(name);

    Graph_ = design.as<StripChart>("Graph");
    GraphMaxLabel_ = design.as<QLabel>("GraphMaxLabel");
    GraphMidLabel_ = design.as<QLabel>("GraphMidLabel");
    GraphMinLabel_ = design.as<QLabel>("GraphMinLabel");
    AuxGraph_ = design.as<StripChart>("AuxGraph");
    // The two graphs get different names because their captions are separate labels that the
    // design does not link to them.
    AuxGraph_->setAccessibleName("Replay of the auxiliary samples");
    Graph_->setAccessibleName("Replay of the primary samples");
    AuxGraphMaxLabel_ = design.as<QLabel>("AuxGraphMaxLabel");
    AuxGraphMidLabel_ = design.as<QLabel>("AuxGraphMidLabel");
    AuxGraphMinLabel_ = design.as<QLabel>("AuxGraphMinLabel");

    ReturnButton_ = design.as<QPushButton>("ReturnButton");
    connect(ReturnButton_, &QPushButton::clicked, this, &SdAnalysisWindow::ReturnButton_Click);
    // The fields are for reading; the one thing to do here is to go back.
    ReturnButton_->setDefault(true);
    ReturnButton_->setFocus();
}

// Passes a copy, because showRun starts by assigning its argument to shownRun_ and would otherwise
// be reading from the very object it overwrites. openedFile_ is left alone, so a run that came
// from a file keeps its file in the caption.
void SdAnalysisWindow::AnalyseData() {
    // The figures come from a run value alone; without one there is nothing to show again.
    if (shownRun_)
        showRun(RunRecord(*shownRun_));
}

// Forgets the file name before showRun, which would otherwise caption a run of this program with
// the file opened last.
void SdAnalysisWindow::AnalyseData(const RunRecord& run) {
    openedFile_.clear();
    showRun(run);
}

// The name is stored first because showRun chooses the caption by whether openedFile_ is empty. An
// empty fileName would thus give the caption of a run of this program.
void SdAnalysisWindow::showOpenedRun(const RunRecord& run, const std::string& fileName) {
    openedFile_ = fileName;
    showRun(run);
}

void SdAnalysisWindow::showRun(const RunRecord& run) {
    // The run is stored before anything is shown, and the rest of the method works on the stored
    // copy, so what shownRun_ holds is what the window displays.
    shownRun_ = run;
    const RunRecord& r = *shownRun_;
    // A run of this program keeps the caption of the moment the window was made; an opened run
    // file names its own model, which need not be the one the program is connected to, and the
    // file.
    setWindowTitle(openedFile_.empty() ? caption_ : AnalysisDesign::caption(r.model, openedFile_));
    const SdRunSettings& sd = r.sd;
    // The platform's separator, used for the figures worked out below. It can differ from the one
    // the run was recorded with, which is passed on separately.
    const char point = Design::decimalPoint();

    // Only the samples that came in the run: the record holds no other.
    std::vector<std::int32_t> primaryCodes;
    // Runs parallel to primaryCodes, with one entry in each per primary sample. The 24-bit values
    // feed the noise figures; the others feed the replay and the histogram.
    std::vector<std::int32_t> primaryCodes24;
    std::vector<std::int32_t> auxCodes;
    // The converters are tested separately because a sample may hold only one of them. The primary
    // and auxiliary lists can therefore differ in length, and equal positions in them need not be
    // the same sample.
    for (const RunSample& s : r.samples) {
        if (holdsChannel(s, RunChannel::Primary)) {
            primaryCodes.push_back(s.primary);
            primaryCodes24.push_back(s.primary24);
        }
        if (holdsChannel(s, RunChannel::Auxiliary))
            auxCodes.push_back(s.aux);
    }
    // A converter switched off by the end of the run is shown greyed out with zeros.
    const bool primaryShown = sd.primary.on && !sd.primary.offAtEnd;
    const bool auxShown = sd.aux.on && !sd.aux.offAtEnd;
    // The chart values recorded with the run take precedence; they are worked out from the samples
    // only when the record has none. That is decided for each converter on its own.
    const RunLiveChannel primaryLive =
        r.livePrimary ? *r.livePrimary : replayedChannel(r, RunChannel::Primary);
    const RunLiveChannel auxLive =
        r.liveAux ? *r.liveAux : replayedChannel(r, RunChannel::Auxiliary);

    SdAnalysisInput in;
    in.modelName = r.model;
    // The settings of the run exactly as the evaluation window showed them; the figures worked
    // out here take the platform's separator.
    in.vrefText = sd.vref;
    // The reference text has to be read with the separator it was written with: "2,5" from a run
    // recorded with a comma is still two and a half on a machine that uses a point.
    in.vrefDecimalPoint = r.decimalPoint;
    // The RMS noise of the primary converter comes from the full three-byte samples on every
    // model; its peak-to-peak noise from the extremes at the model's width.
    in.primary = channelInput(primaryShown, sd.primary.referenceIndex, sd.primary.modeIndex,
                              primaryCodes24, primaryLive.maxCode, primaryLive.minCode);
    // Set for the primary converter only; the auxiliary one passes its input range as text alone.
    in.primary.rangeIndex = sd.primary.rangeIndex;
    in.primary.inputChannelText = sd.primary.inputChannel;
    in.primary.inputRangeText = sd.primary.inputRange;
    // Unlike the primary converter, the auxiliary one has a single list of codes, so its noise
    // figures, replay and histogram are all based on the same values.
    in.aux = channelInput(auxShown, sd.aux.referenceIndex, sd.aux.modeIndex, auxCodes,
                          auxLive.maxCode, auxLive.minCode);
    in.aux.inputChannelText = sd.aux.inputChannel;
    in.aux.inputRangeText = sd.aux.inputRange;
    in.dacOn = sd.dacOn;
    in.dacDataText = sd.dacData;
    in.dacPinIndex = sd.dacPinIndex;
    in.iexc1On = sd.iexc1On;
    in.iexc1PinIndex = sd.iexc1PinIndex;
    in.iexc2On = sd.iexc2On;
    in.iexc2PinIndex = sd.iexc2PinIndex;
    // Needs the whole input filled in first, as the frames' figures, the three peripheral texts
    // and the markers all come out of this one call.
    const SdNoiseFigures figures = SdNoiseFigures::analyse(in, point);

    // SF and update rate are shown as the run recorded them; the DAC and excitation texts below
    // were composed by the analysis from the on flags and pin indexes.
    Text5_->setText(qs(sd.sf));
    Text6_->setText(qs(sd.updateRate));
    Text13_->setText(qs(figures.dacText));
    Text7_->setText(qs(figures.iexc1Text));
    Text8_->setText(qs(figures.iexc2Text));

    showChannel(figures.primary, in.primary.on, primary_, primaryLabels_);
    if (in.primary.on) {
        // With the converter off the markers keep what the last analysis left.
        if (figures.markers) {
            Star1_->setVisible(figures.markers->star1);
            Star2_->setVisible(figures.markers->star2);
            // The footnote has a flag of its own and is not derived here from the two stars. If
            // the analysis returns no markers at all, the three keep their present state.
            limitation_->setVisible(figures.markers->limitation);
        }
        // Uses primaryCodes and not the 24-bit list, since the scale and extremes of the live
        // chart are in the model's own code width. The histogram below needs them for the same
        // reason.
        primaryPresenter_->replay(replayScale(primaryLive), primaryCodes);
        // build takes the smallest code before the largest, the reverse of channelInput above.
        // Both are plain integers, so a mix-up would compile.
        primaryPresenter_->showHistogram(CodeHistogram::build(HistogramUse::SigmaDeltaPrimary,
                                                              primaryCodes, primaryLive.minCode,
                                                              primaryLive.maxCode));
    } else {
        primaryPresenter_->showSwitchedOff();
    }

    showChannel(figures.aux, in.aux.on, aux_, auxLabels_);
    // Same steps as for the primary converter but without markers, which the auxiliary frame does
    // not have.
    if (in.aux.on) {
        auxPresenter_->replay(replayScale(auxLive), auxCodes);
        auxPresenter_->showHistogram(CodeHistogram::build(
            HistogramUse::SigmaDeltaAuxiliary, auxCodes, auxLive.minCode, auxLive.maxCode));
    } else {
        auxPresenter_->showSwitchedOff();
    }
}

// Only hides the window. The controls and shownRun_ stay, so AnalyseData() can fill it again from
// the same run.
void SdAnalysisWindow::ReturnButton_Click() {
    hide();
}
