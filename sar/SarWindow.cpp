#include "sar/SarWindow.h"

#include "evaluation/DigitalRegisterTexts.h"
#include "evaluation/RegisterField.h"
#include "evaluation/RegisterTips.h"
#include "evaluation/WindowDesign.h"
#include "evaluation/core/NumSamplesText.h"
#include "evaluation/core/ScaleLabels.h"
#include "platform/ComboBox.h"
#include "platform/Design.h"
#include "platform/FocusOutFilter.h"
#include "platform/Frame.h"
#include "platform/Program.h"
#include "platform/ScaleLabel.h"
#include "platform/SerialControl.h"
#include "platform/StripChart.h"
#include "platform/Twips.h"
#include "sar/SarAcquisition.h"
#include "sar/core/SarBlockDecoder.h"
#include "sar/core/SarDesignItems.h"
#include "sar/core/SarModels.h"
#include "sar/core/SarTiming.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "shell/core/RunProgress.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The design of the window: every control with its caption or design text, its
// list items and its place in twips (relative to the group it sits in).

using Kind = WindowDesign::Kind;
using Control = WindowDesign::Control;
using enum WindowDesign::Flags;

// Turns a fixed array of Latin-1 literals into the list type the control table takes. N is deduced
// from the argument, so lists of different lengths share this one helper.
template <std::size_t N> QStringList designItems(const std::array<const char*, N>& items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromLatin1(item);
    return list;
}

// clang-format off
const Control kControls[] = {
    // Group ADC: labels on the left at 120 and on the right at 2880, each level
    // with its control.
    {Kind::RedFrame, "ADC", "", "ADC", 120, 120, 5415, 2775},
    {Kind::CheckBox, "ADCButton", "ADC", "ON/OFF", 1440, 240, 1095, 300, Checked | Disabled},
    {Kind::Label, "ADCChanLabel", "ADC", "Input Channel", 120, 720, 1275, 315, None, "ADCChan"},
    {Kind::List, "ADCChan", "ADC", "", 1440, 720, 1215, 315, None, nullptr,
     {"ADC0", "ADC1", "ADC2", "ADC3", "ADC4", "ADC5", "ADC6", "ADC7", "TEMP SENSOR", "DAC0",
      "DAC1", "AGND", "VREF"}},
    {Kind::Label, "ADCRefLabel", "ADC", "ADC Reference", 120, 1200, 1275, 315, None, "ADCRef"},
    {Kind::List, "ADCRef", "ADC", "", 1440, 1200, 1215, 315, None, nullptr,
     designItems(kAdcRefItems)},
    {Kind::Label, "ConvTimeLabel", "ADC", "Conversion Time", 120, 1680, 1275, 315, None,
     "ConvTime"},
    {Kind::List, "ConvTime", "ADC", "", 1440, 1680, 1215, 315, None, nullptr,
     {"Mclk /16", "Mclk /2 ", "Mclk /4 ", "Mclk /8 "}},
    {Kind::Label, "AcqTimeLabel", "ADC", "Aquistion Time", 120, 2160, 1275, 315, None, "AcqTime"},
    {Kind::List, "AcqTime", "ADC", "", 1440, 2160, 1215, 315, None, nullptr,
     designItems(kAcqTimeItems)},
    {Kind::Label, "VrefLabel", "ADC", "External Vref (V)", 2880, 720, 1545, 315, None,
     "VrefTextbox"},
    {Kind::Text, "VrefTextbox", "ADC", "2.5", 4440, 720, 855, 315, Disabled},
    {Kind::Label, "MasterClockLabel", "ADC", "Master Clock (MHz)", 2880, 1200, 1545, 315, None,
     "MasterClockTextbox"},
    {Kind::Display, "MasterClockTextbox", "ADC", "11.0592", 4440, 1200, 855, 315},
    {Kind::Label, "SampFreqLabel", "ADC", "Sampling Freq (kHz)", 2880, 1680, 1545, 315, None,
     "SampFreqTextbox"},
    {Kind::Display, "SampFreqTextbox", "ADC", "", 4440, 1680, 855, 315},
    {Kind::Label, "ConversionTimeLabel", "ADC", "Conversion Time (us)", 2880, 2160, 1545, 315,
     None, "ConversionTimeTextbox"},
    {Kind::Display, "ConversionTimeTextbox", "ADC", "", 4440, 2160, 855, 315},

    // Group DAC: DAC0 in the left half, DAC1 in the right half.
    {Kind::RedFrame, "DAC", "", "DAC", 5640, 120, 5895, 2295},
    {Kind::CheckBox, "DAC0Button", "DAC", "DAC0 ON/OFF", 1440, 240, 1500, 300},
    {Kind::CheckBox, "DAC1Button", "DAC", "DAC1 ON/OFF", 4320, 240, 1500, 300},
    {Kind::Label, "DAC0RangeLabel", "DAC", "DAC0 Range", 120, 720, 1275, 315, None, "DAC0Range"},
    {Kind::List, "DAC0Range", "DAC", "", 1440, 720, 1215, 315, None, nullptr,
     designItems(kDacRangeItems)},
    {Kind::Label, "DAC1RangeLabel", "DAC", "DAC1 Range", 3000, 720, 1275, 315, None, "DAC1Range"},
    {Kind::List, "DAC1Range", "DAC", "", 4320, 720, 1215, 315, None, nullptr,
     designItems(kDacRangeItems)},
    {Kind::Label, "DAC0ResolutionLabel", "DAC", "DAC0 Resolution", 120, 1200, 1275, 315, None,
     "Text1"},
    {Kind::Display, "Text1", "DAC", "12 Bits", 1440, 1200, 855, 315},
    {Kind::Label, "DAC1ResolutionLabel", "DAC", "DAC1 Resolution", 3000, 1200, 1275, 315, None,
     "Text2"},
    {Kind::Display, "Text2", "DAC", "12 Bits", 4320, 1200, 855, 315},
    {Kind::Label, "DAC0DataLabel", "DAC", "DAC0 Data (Hex)", 120, 1680, 1275, 315, None,
     "DAC0Data"},
    {Kind::Reg16, "DAC0Data", "DAC", "0", 1440, 1680, 855, 315, ThreeChars},
    {Kind::Label, "DAC1DataLabel", "DAC", "DAC1 Data (Hex)", 3000, 1680, 1275, 315, None,
     "DAC1Data"},
    {Kind::Reg16, "DAC1Data", "DAC", "0", 4320, 1680, 855, 315, ThreeChars},

    // Acquisition.
    {Kind::Button, "RunButton", "", "&Run", 5640, 3000, 5895, 495},
    {Kind::Button, "StopButton", "", "&Stop", 5640, 3000, 5895, 495, Hidden},
    {Kind::Label, "Label15", "", "Num of Samples:", 2880, 3120, 1215, 300, None, "NumSamples"},
    {Kind::EditList, "NumSamples", "", "", 4200, 3075, 1335, 315, None, nullptr,
     {"1000", "2000", "4000", "7000", "10000"}},
    {Kind::Chart, "Graph", "", "", 960, 3600, 10575, 4215},
    {Kind::ScaleLabel, "GraphMaxLabel", "", "801H", 120, 3600, 615, 255},
    {Kind::ScaleLabel, "GraphMidLabel", "", "800H", 0, 5400, 735, 255},
    {Kind::ScaleLabel, "GraphMinLabel", "", "7FFH", 0, 7320, 735, 255},

    // Group DigitalFrame, collapsed to its caption line until clicked; drawn
    // over the Run button and the chart when expanded. Four register groups,
    // five rows each: register name, field, "Hex".
    {Kind::RedFrame, "DigitalFrame", "", "DIGITAL Peripherals - Click to Configure",
     5640, 2520, 5895, 465},

    {Kind::Frame, "Frame3", "DigitalFrame", "UART Config", 240, 480, 2655, 2055},
    {Kind::Label, "PLLCONSFRLabel", "Frame3", "PLLCON", 120, 240, 795, 315, None, "PLLCONSFR"},
    {Kind::RegShow, "PLLCONSFR", "Frame3", "00", 1080, 240, 495, 315},
    {Kind::Label, "PLLCONSFRHex", "Frame3", "Hex", 1680, 240, 495, 315},
    {Kind::Label, "SCONSFRLabel", "Frame3", "SCON", 120, 600, 795, 315, None, "SCONSFR"},
    {Kind::RegShow, "SCONSFR", "Frame3", "52", 1080, 600, 495, 315},
    {Kind::Label, "SCONSFRHex", "Frame3", "Hex", 1680, 600, 495, 315},
    {Kind::Label, "T2CONSFRLabel", "Frame3", "T2CON", 120, 960, 795, 315, None, "T2CONSFR"},
    {Kind::RegShow, "T2CONSFR", "Frame3", "34", 1080, 960, 495, 315},
    {Kind::Label, "T2CONSFRHex", "Frame3", "Hex", 1680, 960, 495, 315},
    {Kind::Label, "RCAP2HSFRLabel", "Frame3", "RCAP2H", 120, 1320, 795, 315, None, "RCAP2HSFR"},
    {Kind::RegShow, "RCAP2HSFR", "Frame3", "FF", 1080, 1320, 495, 315},
    {Kind::Label, "RCAP2HSFRHex", "Frame3", "Hex", 1680, 1320, 495, 315},
    {Kind::Label, "RCAP2LSFRLabel", "Frame3", "RCAP2L", 120, 1680, 795, 315, None, "RCAP2LSFR"},
    {Kind::RegShow, "RCAP2LSFR", "Frame3", "FA", 1080, 1680, 495, 315},
    {Kind::Label, "RCAP2LSFRHex", "Frame3", "Hex", 1680, 1680, 495, 315},

    {Kind::Frame, "PWMFrame", "DigitalFrame", "PWM", 3000, 480, 2655, 2055},
    {Kind::Label, "PWMCONSFRLabel", "PWMFrame", "PWMCON", 120, 240, 795, 315, None, "PWMCONSFR"},
    {Kind::Reg8, "PWMCONSFR", "PWMFrame", "00", 1080, 240, 495, 315},
    {Kind::Label, "PWMCONSFRHex", "PWMFrame", "Hex", 1680, 240, 495, 315},
    {Kind::Label, "PWM0HSFRLabel", "PWMFrame", "PWM0H", 120, 600, 795, 315, None, "PWM0HSFR"},
    {Kind::Reg8, "PWM0HSFR", "PWMFrame", "00", 1080, 600, 495, 315},
    {Kind::Label, "PWM0HSFRHex", "PWMFrame", "Hex", 1680, 600, 495, 315},
    {Kind::Label, "PWM0LSFRLabel", "PWMFrame", "PWM0L", 120, 960, 795, 315, None, "PWM0LSFR"},
    {Kind::Reg8, "PWM0LSFR", "PWMFrame", "00", 1080, 960, 495, 315},
    {Kind::Label, "PWM0LSFRHex", "PWMFrame", "Hex", 1680, 960, 495, 315},
    {Kind::Label, "PWM1HSFRLabel", "PWMFrame", "PWM1H", 120, 1320, 795, 315, None, "PWM1HSFR"},
    {Kind::Reg8, "PWM1HSFR", "PWMFrame", "00", 1080, 1320, 495, 315},
    {Kind::Label, "PWM1HSFRHex", "PWMFrame", "Hex", 1680, 1320, 495, 315},
    {Kind::Label, "PWM1LSFRLabel", "PWMFrame", "PWM1L", 120, 1680, 795, 315, None, "PWM1LSFR"},
    {Kind::Reg8, "PWM1LSFR", "PWMFrame", "00", 1080, 1680, 495, 315},
    {Kind::Label, "PWM1LSFRHex", "PWMFrame", "Hex", 1680, 1680, 495, 315},

    // The two 16-bit timer fields are wider and start further left.
    {Kind::Frame, "Frame4", "DigitalFrame", "Timer/Counters", 240, 2760, 2655, 2055},
    {Kind::Label, "TCONSFRLabel", "Frame4", "TCON", 120, 240, 795, 315, None, "TCONSFR"},
    {Kind::Reg8, "TCONSFR", "Frame4", "00", 1080, 240, 495, 315},
    {Kind::Label, "TCONSFRHex", "Frame4", "Hex", 1680, 240, 495, 315},
    {Kind::Label, "TMODSFRLabel", "Frame4", "TMOD", 120, 600, 795, 315, None, "TMODSFR"},
    {Kind::Reg8, "TMODSFR", "Frame4", "00", 1080, 600, 495, 315},
    {Kind::Label, "TMODSFRHex", "Frame4", "Hex", 1680, 600, 495, 315},
    {Kind::Label, "T0SFRLabel", "Frame4", "TH0/TL0", 120, 960, 795, 315, None, "T0SFR"},
    {Kind::Reg16, "T0SFR", "Frame4", "0000", 960, 960, 615, 315},
    {Kind::Label, "T0SFRHex", "Frame4", "Hex", 1680, 960, 495, 315},
    {Kind::Label, "T1SFRLabel", "Frame4", "TH1/TL1", 120, 1320, 795, 315, None, "T1SFR"},
    {Kind::Reg16, "T1SFR", "Frame4", "0000", 960, 1320, 615, 315},
    {Kind::Label, "T1SFRHex", "Frame4", "Hex", 1680, 1320, 495, 315},
    {Kind::Label, "TIMECONSFRLabel", "Frame4", "TIMECON", 120, 1680, 795, 315, None,
     "TIMECONSFR"},
    {Kind::Reg8, "TIMECONSFR", "Frame4", "00", 1080, 1680, 495, 315},
    {Kind::Label, "TIMECONSFRHex", "Frame4", "Hex", 1680, 1680, 495, 315},

    {Kind::Frame, "Frame5", "DigitalFrame", "GPIO", 3000, 2760, 2655, 2055},
    {Kind::Label, "P0SFRLabel", "Frame5", "P0", 120, 240, 795, 315, None, "P0SFR"},
    {Kind::Reg8, "P0SFR", "Frame5", "FF", 1080, 240, 495, 315},
    {Kind::Label, "P0SFRHex", "Frame5", "Hex", 1680, 240, 495, 315},
    {Kind::Label, "P1_0SFRLabel", "Frame5", "P1.0", 120, 600, 795, 315, None, "P1_0SFR"},
    {Kind::Reg1, "P1_0SFR", "Frame5", "1", 1080, 600, 495, 315},
    {Kind::Label, "P1_0SFRHex", "Frame5", "Hex", 1680, 600, 495, 315},
    {Kind::Label, "P1_1SFRLabel", "Frame5", "P1.1", 120, 960, 795, 315, None, "P1_1SFR"},
    {Kind::Reg1, "P1_1SFR", "Frame5", "1", 1080, 960, 495, 315},
    {Kind::Label, "P1_1SFRHex", "Frame5", "Hex", 1680, 960, 495, 315},
    {Kind::Label, "P2SFRLabel", "Frame5", "P2", 120, 1320, 795, 315, None, "P2SFR"},
    {Kind::Reg8, "P2SFR", "Frame5", "FF", 1080, 1320, 495, 315},
    {Kind::Label, "P2SFRHex", "Frame5", "Hex", 1680, 1320, 495, 315},
    {Kind::Label, "P3SFRLabel", "Frame5", "P3", 120, 1680, 795, 315, None, "P3SFR"},
    {Kind::Reg8, "P3SFR", "Frame5", "FF", 1080, 1680, 495, 315},
    {Kind::Label, "P3SFRHex", "Frame5", "Hex", 1680, 1680, 495, 315},
};
// clang-format on

// What each setting sets, in the units it takes (the register fields' tips are
// shared with the sigma-delta window).
const WindowDesign::Tip kTips[] = {
    {"ADCButton", "ADC power-up bit of the ADC control byte: always on for a run"},
    {"ADCChan", "ADC input channel, sent as its position in the list: an external input "
                "ADC0 to ADC7 or an internal one (temperature sensor, DAC output, AGND, VREF) "
                "where the model has it"},
    {"ADCRef", "ADC reference: the chip's internal reference, or an external voltage on the "
               "VREF pin (give it under External Vref)"},
    {"ConvTime", "ADC clock divider: the ADC clock is the master clock divided by the number "
                 "shown; one conversion takes 16 ADC clocks plus the acquisition time"},
    {"AcqTime", "Acquisition time before each conversion, in ADC clocks (1 to 4)"},
    {"VrefTextbox", "Voltage of the external reference, in volts (with ADC Reference External); "
                    "the analysis uses it, the chip is not sent it"},
    {"MasterClockTextbox", "The chip's master clock in MHz, by model; the ADC timing follows "
                           "from it"},
    {"SampFreqTextbox", "Sampling frequency in kHz: 1000 divided by the conversion time in "
                        "microseconds; shown only"},
    {"ConversionTimeTextbox", "Time of one conversion in microseconds: (16 + acquisition "
                              "clocks) times the divider over the master clock; shown only"},
    {"DAC0Button", "Switches DAC0 on; off, DAC0 is powered down"},
    {"DAC1Button", "Switches DAC1 on; off, DAC1 is powered down"},
    {"DAC0Range", "DAC0 output range: 0 V to the reference voltage (0-Vref) or 0 V to the "
                  "supply AVdd (0-Vdd)"},
    {"DAC1Range", "DAC1 output range: 0 V to the reference voltage (0-Vref) or 0 V to the "
                  "supply AVdd (0-Vdd)"},
    {"Text1", "DAC0 resolution: 12 bits, codes 0 to FFF"},
    {"Text2", "DAC1 resolution: 12 bits, codes 0 to FFF"},
    {"DAC0Data", "DAC0 output code, 12 bits in hex (0 to FFF): the output is the code / 4096 "
                 "of the range"},
    {"DAC1Data", "DAC1 output code, 12 bits in hex (0 to FFF): the output is the code / 4096 "
                 "of the range"},
    {"NumSamples", "Number of samples of a run: 1 to 10000"},
    {"PLLCONSFR", "PLLCON in hex: the core clock setting of the evaluation firmware; shown "
                  "only, not sent"},
};

// Each entry gives a menu's name, its caption and its actions; the ampersand marks the mnemonic
// letter. The action names are looked up again at run time, FileExit in connectHandlers, so a name
// changed here has to change there too.
const WindowDesign::Menu kMenus[] = {
    {"File", "&File", {{"FileExit", "&Exit"}}},
    {"Menu_help", "&Help", {{"HelpHelp", "&Help"}, {"HelpAbout", "A&bout"}}},
};

// Controls that a model has no hardware for, switched off at start-up.
const char* const kPwmGroup[] = {
    "PWMFrame",       "PWMCONSFR",     "PWM0HSFR",      "PWM0LSFR",      "PWM1HSFR",     "PWM1LSFR",
    "PWMCONSFRLabel", "PWM0HSFRLabel", "PWM0LSFRLabel", "PWM1HSFRLabel", "PWM1LSFRLabel"};
// The "Hex" labels of the PWM frame are not switched off with it: they lie in
// the disabled frame but keep their normal text colour.
const char* const kPwmHexLabels[] = {"PWMCONSFRHex", "PWM0HSFRHex", "PWM0LSFRHex", "PWM1HSFRHex",
                                     "PWM1LSFRHex"};
// Just the two fields are listed, so the P0 and P2 name labels stay enabled on a model without
// these ports, unlike the PWM and DAC groups, which list their name labels as well.
const char* const kPorts0And2[] = {"P0SFR", "P2SFR"};
// The resolution displays Text1 and Text2 are not listed. They sit in the DAC frame, and Qt
// disables the children of a disabled widget along with it.
const char* const kDacGroup[] = {"DAC",
                                 "DAC0Button",
                                 "DAC1Button",
                                 "DAC0Range",
                                 "DAC1Range",
                                 "DAC0Data",
                                 "DAC1Data",
                                 "DAC0RangeLabel",
                                 "DAC0DataLabel",
                                 "DAC0ResolutionLabel",
                                 "DAC1RangeLabel",
                                 "DAC1DataLabel",
                                 "DAC1ResolutionLabel"};

const QColor kStopGrey(222, 222, 222);

// Client area of the window, in twips.
constexpr int kClientWidth = 11745;
// At 96 dpi one pixel is 15 twips, so the client area is 783 by 535 pixels. The chart ends at
// 11535 across and 7815 down, which leaves a margin of 210 twips on both sides.
constexpr int kClientHeight = 8025;

// Heights of the digital group in pixels of a 96-dpi display, scaled to the
// screen's: collapsed it shows only its caption line, expanded its four
// register groups.
constexpr double kDigitalCollapsed = 31;
// The lower register frames end at 2760 + 2055 = 4815 twips, 321 pixels at 96 dpi, so this height
// shows them whole. The group starts at 168 pixels and so ends near 586, beyond the client height
// of 535.
constexpr double kDigitalExpanded = 417.753;
// A height below this counts as collapsed. The value lies 4 pixels above the collapsed height,
// which leaves room for rounding to whole screen pixels, and must stay well under the expanded
// height.
constexpr double kDigitalCollapsedBelow = 35;

int screenPixels(double pixelsAt96Dpi) {
    return WindowDesign::screenPixels(pixelsAt96Dpi);
}

// Copies the items in list order as UTF-8, so that they compare directly with a model's strings.
// Order and blanks count in that comparison: "Mclk /2 " with its trailing blank differs from "Mclk
// /2".
std::vector<std::string> itemsOf(const ComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i)
        items.push_back(box.itemText(i).toStdString());
    return items;
}

// Replaces the items of a list when the model's differ from what it holds.
template <class Items> void setItems(ComboBox& box, const Items& items) {
    // An equal list is left alone and so keeps its selection. A replaced list loses it with its
    // items, so the caller has to choose an entry afterwards, as Form_Load does.
    if (itemsOf(box) == std::vector<std::string>(items.begin(), items.end()))
        return;
    box.clear();
    for (const std::string& item : items)
        box.addItem(QString::fromStdString(item));
}

} // namespace

SarWindow::SarWindow() {
    setObjectName("SAR_MOTH");
    // A provisional title; Form_Load replaces it with one that names the model.
    setWindowTitle("MOTH - SAR ADC");
    // Fills the member pointers that both following steps dereference, so it has to come first.
    buildControls();
    connectHandlers();
    Form_Load();
}

SarWindow::~SarWindow() {
    // The focus filter's callback captures this window and reads its members. Child widgets are
    // destroyed later, in the QWidget destructor, and could still lose the focus then, so the
    // filters are detached while the members are alive.
    FocusOutFilter::detachAll(this);
}

// Creates the widgets from the tables, then resolves their names once into typed members. The
// design object is local to this method, so whatever is needed later is copied out of it here: the
// map of register fields, the single pointers and the three groups that a model may switch off.
void SarWindow::buildControls() {
    const WindowDesign design(this, kClientWidth, kClientHeight, kControls, kMenus);
    design.setTips(kTips);
    // PLLCONSFR has its tip in kTips; the other register fields of the digital group take theirs
    // from this shared table.
    design.setTips(kDigitalRegisterTips);
    // field() answers from this map. Among the register fields just DAC0Data and DAC1Data also get
    // a member of their own, because the DAC switches enable and disable them directly.
    fields_ = design.fields();
    const auto get = [&design](const char* name) { return design.get(name); };
    // These casts are not checked at run time: each target type has to fit the Kind that kControls
    // gives the name, for example ComboBox for Kind::List and RegisterField for Kind::Reg16.
    // Changing a Kind in the table means changing the cast here as well.
    ADCButton_ = static_cast<QCheckBox*>(get("ADCButton"));
    ADCChan_ = static_cast<ComboBox*>(get("ADCChan"));
    ADCRef_ = static_cast<ComboBox*>(get("ADCRef"));
    ConvTime_ = static_cast<ComboBox*>(get("ConvTime"));
    AcqTime_ = static_cast<ComboBox*>(get("AcqTime"));
    VrefTextbox_ = static_cast<QLineEdit*>(get("VrefTextbox"));
    MasterClockTextbox_ = static_cast<QLineEdit*>(get("MasterClockTextbox"));
    SampFreqTextbox_ = static_cast<QLineEdit*>(get("SampFreqTextbox"));
    ConversionTimeTextbox_ = static_cast<QLineEdit*>(get("ConversionTimeTextbox"));
    DAC_ = static_cast<Frame*>(get("DAC"));
    DAC0Button_ = static_cast<QCheckBox*>(get("DAC0Button"));
    DAC1Button_ = static_cast<QCheckBox*>(get("DAC1Button"));
    DAC0Range_ = static_cast<ComboBox*>(get("DAC0Range"));
    DAC1Range_ = static_cast<ComboBox*>(get("DAC1Range"));
    DAC0Data_ = static_cast<RegisterField*>(get("DAC0Data"));
    DAC1Data_ = static_cast<RegisterField*>(get("DAC1Data"));
    DigitalFrame_ = static_cast<Frame*>(get("DigitalFrame"));
    RunButton_ = static_cast<QPushButton*>(get("RunButton"));
    StopButton_ = static_cast<QPushButton*>(get("StopButton"));
    NumSamples_ = static_cast<ComboBox*>(get("NumSamples"));
    Graph_ = static_cast<StripChart*>(get("Graph"));
    GraphMaxLabel_ = static_cast<QLabel*>(get("GraphMaxLabel"));
    GraphMidLabel_ = static_cast<QLabel*>(get("GraphMidLabel"));
    GraphMinLabel_ = static_cast<QLabel*>(get("GraphMinLabel"));
    for (const char* name : kPwmGroup)
        pwmGroup_.push_back(get(name));
    for (const char* name : kPwmHexLabels) {
        QWidget* label = get(name);
        QPalette p = label->palette();
        // A label in a disabled frame is itself disabled and painted from the Disabled colour
        // group, so that group is given the Active text colour. p is a copy of the label's palette
        // and takes effect through the setPalette call below.
        p.setColor(QPalette::Disabled, QPalette::WindowText,
                   p.color(QPalette::Active, QPalette::WindowText));
        label->setPalette(p);
    }
    // The groups are collected for every model alike; whether one is switched off is decided in
    // Form_Load from the model's flags.
    for (const char* name : kPorts0And2)
        ports0And2_.push_back(get(name));
    for (const char* name : kDacGroup)
        dacGroup_.push_back(get(name));

    // Stop is a little lighter than the rest of the window.
    Design::setBackground(StopButton_, kStopGrey);
    // The scale the design labels show: 801H at the top, 7FFH at the bottom.
    Graph_->setMax(0x801);
    // In decimal the bounds are 2049 and 2047, one code either side of 2048. A run moves them with
    // its extreme codes, keeping one code of margin: a new maximum of 2100 puts the top at 2101.
    Graph_->setMin(0x7FF);
    // Expanded, the digital group lies over the Run button and the chart.
    DigitalFrame_->raise();
}

// Has to run before Form_Load, whose changes to the DAC check boxes are meant to reach the
// handlers connected here.
void SarWindow::connectHandlers() {
    connect(ADCChan_, &ComboBox::Click, this, &SarWindow::ADCChan_Click);
    connect(ADCRef_, &ComboBox::Click, this, &SarWindow::ADCRef_Click);
    connect(ConvTime_, &ComboBox::Click, this, &SarWindow::ConvTime_Click);
    connect(AcqTime_, &ComboBox::Click, this, &SarWindow::AcqTime_Click);
    // A check box reacts to every change of its value, the program's too.
    connect(DAC0Button_, &QCheckBox::toggled, this, &SarWindow::DAC0Button_Click);
    connect(DAC1Button_, &QCheckBox::toggled, this, &SarWindow::DAC1Button_Click);
    // The count is normalised when the focus leaves the box, not on each change, so a half-typed
    // number is left as it is.
    FocusOutFilter::install(NumSamples_, [this] { NumSamples_LostFocus(); });
    connect(DigitalFrame_, &Frame::Click, this, &SarWindow::DigitalFrame_Click);
    connect(RunButton_, &QPushButton::clicked, this, &SarWindow::RunButton_Click);
    connect(StopButton_, &QPushButton::clicked, this, &SarWindow::StopButton_Click);
    // The action was created from kMenus and is found by its object name among the window's
    // children. Q_ASSERT reports a name that no longer matches in debug builds.
    QAction* exit = findChild<QAction*>("FileExit");
    Q_ASSERT(exit);
    connect(exit, &QAction::triggered, this, &SarWindow::FileExit_Click);
    Help::connectMenu(this);
}

RegisterField& SarWindow::field(const char* name) {
    // value() yields a null pointer for a name that is not in the map. qFatal then ends the
    // program, since a wrong name is a programming error and the reference returned has to be
    // valid. readDigitalRegisterTexts reads the register texts of a run through this method.
    RegisterField* f = fields_.value(QString::fromLatin1(name));
    if (!f)
        qFatal("SAR_MOTH has no register field %s", name);
    return *f;
}

void SarWindow::Form_Load() {
    setWindowTitle(QString::fromStdString("MOTH - " + global::ModelName));
    // The model's controls as described, each with its widget, for the reactions below.
    described_.describe(*this, sarSettingDescriptions(global::ModelName));
    // The speed of the evaluation firmware; the port opens at each run.
    Windows::MOTH().MSComm1().setSettings(QString::fromLatin1(kSarLineSettings));

    ADCButton_->setChecked(true);
    ADCChan_->setListIndex(0);
    ADCRef_->setListIndex(0);
    AcqTime_->setListIndex(0);
    ConvTime_->setListIndex(2);

    const SarModelSetup& model = sarModelSetup(global::ModelName);
    if (itemsOf(*ADCChan_) != model.adcChanItems) {
        setItems(*ADCChan_, model.adcChanItems);
        ADCChan_->setListIndex(0);
    }
    setItems(*ConvTime_, model.convTimeItems);
    ConvTime_->setListIndex(model.convTimeStart);
    MasterClockTextbox_->setText(QString::fromStdString(model.masterClock));
    field("RCAP2LSFR").setText(QString::fromStdString(model.rcap2l));
    if (model.pwmDisabled)
        for (QWidget* w : pwmGroup_)
            w->setEnabled(false);
    if (model.p0p2Disabled)
        for (QWidget* w : ports0And2_)
            w->setEnabled(false);
    if (model.dacDisabled)
        for (QWidget* w : dacGroup_)
            w->setEnabled(false);

    // Both DACs off, their ranges and data disabled with them.
    DAC0Button_->setChecked(false);
    DAC1Button_->setChecked(false);
    DAC0Range_->setListIndex(0);
    DAC1Range_->setListIndex(0);
    enableFromDescription();

    NumSamples_->setListIndex(2);
    DigitalFrame_->setHeight(screenPixels(kDigitalCollapsed));
    UpdateADCFrame();
}

SarWindowSettings SarWindow::settings() {
    SarWindowSettings w;
    SarSettings& s = w.sar;
    s.modelName = global::ModelName;
    s.adcOn = ADCButton_->isChecked();
    s.adcChan = std::max(0, ADCChan_->ListIndex());
    s.adcRef = std::max(0, ADCRef_->ListIndex());
    s.convTime = std::max(0, ConvTime_->ListIndex());
    s.acqTime = std::max(0, AcqTime_->ListIndex());
    s.dac0On = DAC0Button_->isChecked();
    s.dac1On = DAC1Button_->isChecked();
    s.dac0Range = std::max(0, DAC0Range_->ListIndex());
    s.dac1Range = std::max(0, DAC1Range_->ListIndex());
    s.dac0Data = DAC0Data_->text().toStdString();
    s.dac1Data = DAC1Data_->text().toStdString();
    readDigitalRegisterTexts(s.digital, *this);
    w.vref = VrefTextbox_->text().toStdString();
    return w;
}

void SarWindow::ADCChan_Click() {
    // On RKT70A2 channels 6 and 7 are the pins of DAC0 and DAC1: choosing one
    // switches that DAC off and locks its switch. Other models have no such
    // channel.
    if (const SettingDescription<SarWindowSettings>* chan = described_.find("ADCChan")) {
        SarWindowSettings s = settings();
        chan->select(s, ADCChan_->ListIndex());
        DAC0Button_->setChecked(s.sar.dac0On);
        DAC1Button_->setChecked(s.sar.dac1On);
    }
    enableFromDescription();
}

void SarWindow::ADCRef_Click() {
    // The external reference voltage matters only with "External".
    enableFromDescription();
}

// The divider scales both results: going from 4 to 8 doubles the conversion time and halves the
// sampling frequency.
void SarWindow::ConvTime_Click() {
    UpdateADCFrame();
}

// One more acquisition clock lengthens a conversion by one ADC clock, for example from 17 to 18,
// so both timing texts are due again.
void SarWindow::AcqTime_Click() {
    UpdateADCFrame();
}

void SarWindow::DAC0Button_Click() {
    // A DAC's range and data follow its switch.
    enableFromDescription();
}

void SarWindow::DAC1Button_Click() {
    enableFromDescription();
}

void SarWindow::NumSamples_LostFocus() {
    const QString text = NumSamples_->Text();
    const QString normalised = QString::fromStdString(normalisedNumSamples(text.toStdString()));
    // A count that is already in normal form is not written again, so the box is not disturbed
    // each time the focus passes through it.
    if (normalised != text)
        NumSamples_->setText(normalised);
}

void SarWindow::DigitalFrame_Click() {
    // The frame's height is the one record of its state. At 96 dpi a height of 31 is below 35 and
    // the click expands the group to about 418; the next click finds 418 and collapses it to 31.
    const bool collapsed = DigitalFrame_->height() < screenPixels(kDigitalCollapsedBelow);
    DigitalFrame_->setHeight(screenPixels(collapsed ? kDigitalExpanded : kDigitalCollapsed));
    // Expanded, the group reaches some 50 pixels (at 96 dpi) below the design's client area:
    // the area grows to hold it, and shrinks back when it collapses.
    Design::holdInClientArea(DigitalFrame_);
}

// The Run button's visibility doubles as the mark of a run under way. isVisibleTo(this) asks
// whether the button would show if the window did, so a hidden window alone does not look like a
// run.
void SarWindow::RunButton_Click() {
    // Hidden from the click on: a second click during the configuration pause
    // is no second run.
    if (!RunButton_->isVisibleTo(this))
        return;
    // Alt+R clicks the button without taking the focus from the sample-count
    // box; take it now, so that the count is normalised by its LostFocus before
    // the run reads it, as with a mouse click.
    RunButton_->setFocus(Qt::ShortcutFocusReason);
    // Hiding has to come before the call to run, which shows the button again itself when another
    // exchange is busy or the port cannot be opened. Done afterwards, it would leave the window
    // without a Run button.
    RunButton_->hide();
    // Reads the fields, starts the session and returns; the run then proceeds from the event loop.
    // Fields edited later do not alter the settings of this run.
    SarAcquisition::run(*this);
}

// This files a request and leaves the buttons alone: Stop stays visible until finishRun puts Run
// back in its place.
void SarWindow::StopButton_Click() {
    SarAcquisition::stop();
}

void SarWindow::FileExit_Click() {
    Program::end();
}

// Rounds the total up to whole blocks in integer arithmetic, with a negative total counted as 0.
// If a block holds 100 records, a total of 150 gives (150 + 99) / 100 = 2 blocks, and an exact 200
// gives 299 / 100 = 2 as well.
void SarWindow::showRunProgress(long long done, long long total) {
    // The run asks for whole blocks, so a count of 150 takes 200 samples.
    const long long blocks = (std::max(0LL, total) + kSarBlockRecords - 1) / kSarBlockRecords;
    // The rounded total is shown because done counts the samples that came in; against the count
    // asked for, a run could end at 200 of 150.
    Graph_->setProgressText(
        QString::fromStdString(runProgressText(done, blocks * kSarBlockRecords)));
}

// Fills both timing displays from the master clock, the divider and the acquisition time. The
// clock is read from its text box, so Form_Load has to set that box before it calls this.
void SarWindow::UpdateADCFrame() {
    // The two results carry the platform's decimal separator; the frequency is
    // computed from the conversion time as shown, read back with the same one.
    const char decimalPoint = WindowDesign::decimalPoint();
    // By the formula in the tips, 11.0592 MHz, a divider of 4 and one acquisition clock give (16 +
    // 1) * 4 / 11.0592 = 6.15 us per conversion, or about 163 kHz.
    const SarTimingTexts t =
        sarTimingTexts(MasterClockTextbox_->text().toStdString(), ConvTime_->Text().toStdString(),
                       AcqTime_->ListIndex(), decimalPoint);
    ConversionTimeTextbox_->setText(QString::fromStdString(t.conversionTime));
    SampFreqTextbox_->setText(QString::fromStdString(t.samplingFrequency));
    // Show the leading digits when a frequency is wider than its field.
    ConversionTimeTextbox_->setCursorPosition(0);
    SampFreqTextbox_->setCursorPosition(0);
}

// The live chart calls this after it has moved a bound. The bounds are read back from the chart,
// so they have to be set there first; the middle text follows from the two, as 800H lies between
// 801H and 7FFH.
void SarWindow::updateScaleLabels() {
    const ScaleLabelTexts t = scaleLabelTexts(Graph_->Max(), Graph_->Min());
    ScaleLabelSet{*GraphMaxLabel_, *GraphMidLabel_, *GraphMinLabel_}.write(t.max, t.mid, t.min);
}

void SarWindow::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program, also in the middle of a run.
    event->ignore();
    // The event is refused first, so that Qt does not close the window by itself; leaving goes
    // through the same call as the Exit entry of the File menu.
    Program::end();
}
