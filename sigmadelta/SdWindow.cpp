#include "sigmadelta/SdWindow.h"

#include "evaluation/DigitalRegisterTexts.h"
#include "evaluation/RegisterField.h"
#include "evaluation/RegisterTips.h"
#include "evaluation/WindowDesign.h"
#include "evaluation/core/NumSamplesText.h"
#include "evaluation/core/ScaleLabels.h"
#include "link/MiscFunctions_Module.h"
#include "platform/ComboBox.h"
#include "platform/Design.h"
#include "platform/FocusOutFilter.h"
#include "platform/Frame.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/ScaleLabel.h"
#include "platform/SerialLine.h"
#include "platform/StripChart.h"
#include "platform/Twips.h"
#include "shell/Help.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdAcquisition.h"
#include "sigmadelta/core/SdClockDivider.h"
#include "sigmadelta/core/SdDesignItems.h"
#include "sigmadelta/core/SdFilter.h"
#include "sigmadelta/core/SdModels.h"
#include "sigmadelta/core/SdRanges.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Kind = WindowDesign::Kind;
using Control = WindowDesign::Control;
using enum WindowDesign::Flags;

// Turns one of the fixed item arrays into the string list a table row takes. N is deduced from the
// array, so a list can grow without a change here; the bytes are read as Latin-1.
template <std::size_t N> QStringList designItems(const std::array<const char*, N>& items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromLatin1(item);
    return list;
}

// ---------------------------------------------------------------------------
// The design of the window: every control with its caption or design text, its
// list items and its place in twips (relative to the group it sits in). The
// window is laid out on a grid of pixels of a 96-dpi display (15 twips each):
// the heights and tops that the reactions change are given in those pixels.
//
// Rows come in stacking order: the charts first, so that the two groups that
// expand when clicked lie over them.

// clang-format off
const Control kControls[] = {
    // Charts, with the scale labels on their left: the primary chart alone
    // fills the lower part; with the auxiliary ADC on each takes half.
    {Kind::Chart, "Graph", "", "", 1260, 3600, 11790, 6120},
    {Kind::ScaleLabel, "GraphMaxLabel", "", "800100H", 60, 3600, 1140, 285},
    {Kind::ScaleLabel, "GraphMidLabel", "", "800000H", 60, 6555, 1140, 285},
    {Kind::ScaleLabel, "GraphMinLabel", "", "7FFE00H", 60, 8850, 1140, 285},
    {Kind::Chart, "AuxGraph", "", "", 1260, 6720, 11790, 3000},
    {Kind::ScaleLabel, "AuxGraphMaxLabel", "", "8001H", 60, 6720, 1140, 285},
    {Kind::ScaleLabel, "AuxGraphMidLabel", "", "8000H", 60, 8220, 1140, 285},
    {Kind::ScaleLabel, "AuxGraphMinLabel", "", "7FFEH", 60, 9420, 1140, 285},

    // The two converters side by side: switch on top, then four settings,
    // label at 120 and control at 1425.
    {Kind::RedFrame, "PrimaryADC", "", "Primary ADC", 120, 120, 3750, 2130},
    {Kind::CheckBox, "PrimaryADCButton", "PrimaryADC", "ON/OFF", 1425, 240, 1200, 285},
    {Kind::Label, "PrimaryModeLabel", "PrimaryADC", "Mode Select", 120, 600, 1275, 285, None,
     "PrimaryMode"},
    {Kind::List, "PrimaryMode", "PrimaryADC", "", 1425, 600, 2175, 315, None, nullptr,
     designItems(kPrimaryModeItems)},
    {Kind::Label, "PrimaryReferenceLabel", "PrimaryADC", "ADC Reference", 120, 960, 1275, 285,
     None, "PrimaryReference"},
    {Kind::List, "PrimaryReference", "PrimaryADC", "", 1425, 960, 2175, 315, None, nullptr,
     designItems(kPrimaryReferenceItems)},
    {Kind::Label, "PrimaryInputChannelLabel", "PrimaryADC", "Input Channel", 120, 1320, 1275,
     285, None, "PrimaryInputChannel"},
    {Kind::List, "PrimaryInputChannel", "PrimaryADC", "", 1425, 1320, 2175, 315, None, nullptr,
     designItems(kPrimaryInputChannelItems)},
    {Kind::Label, "PrimaryInputRangeLabel", "PrimaryADC", "Input Range", 120, 1680, 1275, 285,
     None, "PrimaryInputRange"},
    {Kind::List, "PrimaryInputRange", "PrimaryADC", "", 1425, 1680, 2175, 315, None, nullptr,
     {"20 mV", "40 mV", "80 mV", "160 mV", "320 mV", "640 mV", "1.28 V", "2.56 V"}},

    {Kind::RedFrame, "AuxiliaryADC", "", "Auxiliary ADC", 3990, 120, 3750, 2130},
    {Kind::CheckBox, "AuxillaryADCButton", "AuxiliaryADC", "ON/OFF", 1425, 240, 1200, 285},
    {Kind::Label, "Label17", "AuxiliaryADC", "Mode Select", 120, 600, 1275, 285, None,
     "AuxMode"},
    {Kind::List, "AuxMode", "AuxiliaryADC", "", 1425, 600, 2175, 315, None, nullptr,
     designItems(kAuxModeItems)},
    {Kind::Label, "Label16", "AuxiliaryADC", "ADC Reference", 120, 960, 1275, 285, None,
     "AuxReference"},
    {Kind::List, "AuxReference", "AuxiliaryADC", "", 1425, 960, 2175, 315, None, nullptr,
     designItems(kAuxReferenceItems)},
    {Kind::Label, "Label7", "AuxiliaryADC", "Input Channel", 120, 1320, 1275, 285, None,
     "AuxInputChannel"},
    {Kind::List, "AuxInputChannel", "AuxiliaryADC", "", 1425, 1320, 2175, 315, None, nullptr,
     designItems(kAuxInputChannelItems)},
    {Kind::Label, "Label6", "AuxiliaryADC", "Input Range", 120, 1680, 1275, 285, None,
     "AuxInputRange"},
    {Kind::Text, "AuxInputRange", "AuxiliaryADC", "", 1425, 1680, 2175, 315},

    // Reference voltage above the current sources.
    {Kind::RedFrame, "ExtVRef", "", "External Vref", 7860, 120, 2250, 750},
    {Kind::Label, "VrefLabel", "ExtVRef", "ADC Vref", 120, 330, 900, 285, None, "VrefTextbox"},
    {Kind::Text, "VrefTextbox", "ExtVRef", "2.5V", 1080, 315, 1020, 315},

    {Kind::RedFrame, "Current", "", "Current Sources", 7860, 930, 2250, 1320},
    {Kind::CheckBox, "IEXC1Button", "Current", "IEXC1", 120, 330, 900, 285},
    {Kind::List, "IEXC1Pin", "Current", "", 1080, 315, 1020, 315, None, nullptr,
     designItems(kIexc1PinItems)},
    {Kind::CheckBox, "IEXC2Button", "Current", "IEXC2", 120, 780, 900, 285},
    {Kind::List, "IEXC2Pin", "Current", "", 1080, 765, 1020, 315, None, nullptr,
     designItems(kIexc2PinItems)},

    {Kind::RedFrame, "DAC", "", "DAC", 10230, 120, 2820, 2130},
    {Kind::CheckBox, "DACButton", "DAC", "ON/OFF", 1425, 240, 1200, 285},
    {Kind::Label, "Label8", "DAC", "Range", 120, 600, 1275, 285, None, "DACRange"},
    {Kind::List, "DACRange", "DAC", "", 1425, 600, 1275, 315, None, nullptr,
     designItems(kDacRangeItems)},
    {Kind::Label, "Label10", "DAC", "DAC Pin", 120, 960, 1275, 285, None, "DACPin"},
    {Kind::List, "DACPin", "DAC", "", 1425, 960, 1275, 315, None, nullptr, designItems(kDacPinItems)},
    {Kind::Label, "Label9", "DAC", "DAC Data (Hex)", 120, 1320, 1275, 285, None, "DACData"},
    {Kind::Reg16, "DACData", "DAC", "0", 1425, 1320, 1275, 315, ThreeChars},

    // Sampling: the update rate on the first line, the F-family's options
    // below it, shown when the group is clicked open.
    {Kind::RedFrame, "AdcSampFrame", "", "ADC Sampling - click for more options", 120, 2340,
     4950, 1125},
    {Kind::Label, "ConversionRateLabel", "AdcSampFrame", "Update Rate (Hz)", 120, 450, 1650,
     285, None, "ConversionRate"},
    {Kind::ReadOnly, "ConversionRate", "AdcSampFrame", "19.78", 1800, 435, 1800, 315},
    {Kind::Label, "Label12", "AdcSampFrame", "Chop Disable", 120, 1200, 1650, 285, None,
     "chopEnChkBox"},
    {Kind::CheckBox, "chopEnChkBox", "AdcSampFrame", "", 1800, 1200, 300, 285},
    {Kind::Label, "Label22", "AdcSampFrame", "Notch Enable", 120, 1560, 1650, 285, None,
     "notchEnChkBox"},
    {Kind::CheckBox, "notchEnChkBox", "AdcSampFrame", "", 1800, 1560, 300, 285},
    {Kind::Label, "Label28", "AdcSampFrame", "Buffer Configuration", 120, 1920, 1650, 285, None,
     "bufCfgCBox"},
    {Kind::List, "bufCfgCBox", "AdcSampFrame", "", 1800, 1905, 1800, 315, None, nullptr,
     designItems(kBufCfgItems)},

    // Filter word and sample count beside the sampling group.
    {Kind::Label, "SFLabel", "", "SF (Hex)", 5190, 2400, 1350, 285, None, "SF"},
    {Kind::EditList, "SF", "", "", 6600, 2385, 1200, 315, None, nullptr, designItems(kSfItems)},
    {Kind::Label, "NumSamplesLabel", "", "Num of Samples", 5190, 2820, 1350, 285, None,
     "NumSamples"},
    {Kind::EditList, "NumSamples", "", "", 6600, 2805, 1200, 315, None, nullptr,
     {"100", "250", "500", "1000", "2000"}},

    {Kind::Button, "RunButton", "", "&Run", 7950, 2340, 5100, 510},
    {Kind::Button, "StopButton", "", "&Stop", 7950, 2340, 5100, 510, Hidden},

    // The digital peripherals, collapsed to their caption line until clicked;
    // expanded, four register groups of up to six rows 390 twips apart.
    {Kind::RedFrame, "DigitalFrame", "", "DIGITAL Peripherals - Click to Configure", 7950, 2940,
     5100, 375},

    {Kind::Frame, "Frame3", "DigitalFrame", "UART Config", 120, 420, 2430, 2700},
    {Kind::Label, "CDBitsLabel", "Frame3", "CD = ", 120, 300, 1050, 285, None, "CDBits"},
    {Kind::List, "CDBits", "Frame3", "", 1200, 300, 900, 315, None, nullptr,
     designItems(kCdBitsItems)},
    {Kind::Label, "PLLCONSFRLabel", "Frame3", "PLLCON", 120, 690, 1050, 285, None, "PLLCONSFR"},
    {Kind::RegShow, "PLLCONSFR", "Frame3", "", 1200, 690, 900, 315},
    {Kind::Label, "SCONSFRLabel", "Frame3", "SCON", 120, 1080, 1050, 285, None, "SCONSFR"},
    {Kind::RegShow, "SCONSFR", "Frame3", "", 1200, 1080, 900, 315},
    {Kind::Label, "T2CONSFRLabel", "Frame3", "T2CON", 120, 1470, 1050, 285, None, "T2CONSFR"},
    {Kind::RegShow, "T2CONSFR", "Frame3", "", 1200, 1470, 900, 315},
    {Kind::Label, "RCAP2HSFRLabel", "Frame3", "RCAP2H", 120, 1860, 1050, 285, None, "RCAP2HSFR"},
    {Kind::RegShow, "RCAP2HSFR", "Frame3", "", 1200, 1860, 900, 315},
    {Kind::Label, "RCAP2LSFRLabel", "Frame3", "RCAP2L", 120, 2250, 1050, 285, None, "RCAP2LSFR"},
    {Kind::RegShow, "RCAP2LSFR", "Frame3", "", 1200, 2250, 900, 315},

    {Kind::Frame, "PWMFrame", "DigitalFrame", "PWM", 2580, 420, 2430, 2700},
    {Kind::Label, "Label27", "PWMFrame", "PWMCON", 120, 300, 1050, 285, None, "PWMCONSFR"},
    {Kind::Reg8, "PWMCONSFR", "PWMFrame", "00", 1200, 300, 900, 315},
    {Kind::Label, "Label29", "PWMFrame", "PWM0H", 120, 690, 1050, 285, None, "PWM0HSFR"},
    {Kind::Reg8, "PWM0HSFR", "PWMFrame", "00", 1200, 690, 900, 315},
    {Kind::Label, "Label30", "PWMFrame", "PWM0L", 120, 1080, 1050, 285, None, "PWM0LSFR"},
    {Kind::Reg8, "PWM0LSFR", "PWMFrame", "00", 1200, 1080, 900, 315},
    {Kind::Label, "Label31", "PWMFrame", "PWM1H", 120, 1470, 1050, 285, None, "PWM1HSFR"},
    {Kind::Reg8, "PWM1HSFR", "PWMFrame", "00", 1200, 1470, 900, 315},
    {Kind::Label, "Label32", "PWMFrame", "PWM1L", 120, 1860, 1050, 285, None, "PWM1LSFR"},
    {Kind::Reg8, "PWM1LSFR", "PWMFrame", "00", 1200, 1860, 900, 315},

    {Kind::Frame, "Frame4", "DigitalFrame", "Timer/Counters", 120, 3150, 2430, 2700},
    {Kind::Label, "TCONSFRLabel", "Frame4", "TCON", 120, 300, 1050, 285, None, "TCONSFR"},
    {Kind::Reg8, "TCONSFR", "Frame4", "00", 1200, 300, 900, 315},
    {Kind::Label, "TMODSFRLabel", "Frame4", "TMOD", 120, 690, 1050, 285, None, "TMODSFR"},
    {Kind::Reg8, "TMODSFR", "Frame4", "00", 1200, 690, 900, 315},
    {Kind::Label, "T0SFRLabel", "Frame4", "TH0/TL0", 120, 1080, 1050, 285, None, "T0SFR"},
    {Kind::Reg16, "T0SFR", "Frame4", "0000", 1200, 1080, 900, 315},
    {Kind::Label, "T1SFRLabel", "Frame4", "TH1/TL1", 120, 1470, 1050, 285, None, "T1SFR"},
    {Kind::Reg16, "T1SFR", "Frame4", "0000", 1200, 1470, 900, 315},
    {Kind::Label, "TIMECONSFRLabel", "Frame4", "TIMECON", 120, 1860, 1050, 285, None,
     "TIMECONSFR"},
    {Kind::Reg8, "TIMECONSFR", "Frame4", "00", 1200, 1860, 900, 315},

    {Kind::Frame, "Frame5", "DigitalFrame", "GPIO", 2580, 3150, 2430, 2700},
    {Kind::Label, "P0SFRLabel", "Frame5", "P0", 120, 300, 1050, 285, None, "P0SFR"},
    {Kind::Reg8, "P0SFR", "Frame5", "FF", 1200, 300, 900, 315},
    {Kind::Label, "P1_0SFRLabel", "Frame5", "P1.0", 120, 690, 1050, 285, None, "P1_0SFR"},
    {Kind::Reg1, "P1_0SFR", "Frame5", "1", 1200, 690, 900, 315},
    {Kind::Label, "P1_1SFRLabel", "Frame5", "P1.1", 120, 1080, 1050, 285, None, "P1_1SFR"},
    {Kind::Reg1, "P1_1SFR", "Frame5", "1", 1200, 1080, 900, 315},
    {Kind::Label, "P2SFRLabel", "Frame5", "P2", 120, 1470, 1050, 285, None, "P2SFR"},
    {Kind::Reg8, "P2SFR", "Frame5", "FF", 1200, 1470, 900, 315},
    {Kind::Label, "P3SFRLabel", "Frame5", "P3", 120, 1860, 1050, 285, None, "P3SFR"},
    {Kind::Reg8, "P3SFR", "Frame5", "FF", 1200, 1860, 900, 315},
};
// clang-format on

// What each setting sets, in the units it takes (the register fields' tips are
// shared with the SAR window).
const WindowDesign::Tip kTips[] = {
    {"PrimaryADCButton", "Switches the primary ADC on for the run"},
    {"PrimaryMode", "Coding of the primary ADC: bipolar (plus and minus the range, 0 V at "
                    "mid-scale) or unipolar (0 V to the range)"},
    {"PrimaryReference", "Reference of the primary ADC: the internal 1.25 V, or the external "
                         "voltage between REFIN+ and REFIN- (or REFIN2+ and REFIN2-), given "
                         "under ADC Vref"},
    {"PrimaryInputChannel", "Input pair the primary ADC converts: the positive input, then the "
                            "negative one"},
    {"PrimaryInputRange", "Full-scale input range of the primary ADC (its gain), in mV or V: "
                          "the reference / 125 times 1, 2, 4 up to 128"},
    {"AuxillaryADCButton", "Switches the auxiliary ADC on; its samples get the second chart"},
    {"AuxMode", "Coding of the auxiliary ADC: bipolar or unipolar"},
    {"AuxReference", "Reference of the auxiliary ADC: the internal 1.25 V, or the external "
                     "voltage given under ADC Vref"},
    {"AuxInputChannel", "Input the auxiliary ADC converts: a pin against ground, or the "
                        "temperature sensor"},
    {"AuxInputRange", "Input range of the auxiliary ADC in V, from its reference and mode"},
    {"VrefTextbox", "Voltage of the external reference, in volts (such as 2.5V); the input "
                    "ranges are worked out from it"},
    {"IEXC1Button", "Switches excitation current source 1 on, out of the pin chosen beside it"},
    {"IEXC2Button", "Switches excitation current source 2 on, out of the pin chosen beside it"},
    {"IEXC1Pin", "Pin that excitation current 1 flows out of"},
    {"IEXC2Pin", "Pin that excitation current 2 flows out of"},
    {"DACButton", "Switches the DAC on; off, it is powered down"},
    {"DACRange", "DAC output range: 0 V to the reference voltage (0-Vref) or 0 V to the supply "
                 "AVdd (0-Vdd)"},
    {"DACPin", "Pin the DAC output is driven on"},
    {"DACData", "DAC output code, 12 bits in hex (0 to FFF): the output is the code / 4096 of "
                "the range"},
    {"chopEnChkBox", "Checked: chopping off, for three times the update rate (4096 / SF Hz "
                     "instead of 4096 / (3 SF) Hz) at the cost of offset drift"},
    {"notchEnChkBox", "Checked: the digital filter's notch is on"},
    {"bufCfgCBox", "Input buffer of the primary ADC: buffered (high input impedance) or "
                   "bypassed (input straight to the modulator)"},
    {"ConversionRate", "Update rate of the converters in Hz, from SF and the chop setting; "
                       "shown only"},
    {"SF", "Filter word SF, 8 bits in hex (0D to FF): the update rate is 4096 / (3 SF) Hz with "
           "chopping on; larger words give slower, quieter conversions"},
    {"NumSamples", "Number of samples of a run: 1 to 2000, one per conversion"},
    {"CDBits", "Core clock divider CD (0 to 3), sent to the chip at once: the core clock is "
               "divided by 2 to the power CD; with CD 3 the serial line runs at 9600 baud, "
               "otherwise at 57600"},
    {"PLLCONSFR", "PLLCON in hex: the core clock divider CD the chip runs with; shown only"},
};

// The first string of each item is its object name. connectHandlers finds the exit action by the
// name "FileExit", so renaming it here means renaming it there.
const WindowDesign::Menu kMenus[] = {
    {"File", "&File", {{"FileExit", "&Exit"}}},
    {"Menu_help", "&Help", {{"HelpHelp", "&Help"}, {"HelpAbout", "A&bout"}}},
};

// Client size in twips: 13170 / 15 = 878 pixels wide and 9840 / 15 = 656 high. The charts end at
// 1260 + 11790 = 13050 and 3600 + 6120 = 9720, which leaves a margin of 120 twips on the right and
// at the bottom.
constexpr int kClientWidth = 13170;
constexpr int kClientHeight = 9840;

// Groups of controls switched on and off together.
const char* const kSamplingOptions[] = {"notchEnChkBox", "bufCfgCBox", "chopEnChkBox",
                                        "Label12",       "Label22",    "Label28"};
// These follow the ON/OFF box of the auxiliary ADC. The box itself is in kAuxAdcGroup instead,
// since it has to stay usable while the settings are grey.
const char* const kAuxSettings[] = {"AuxMode", "AuxReference", "AuxInputChannel", "AuxInputRange"};
// Frame, labels and fields are listed one by one, so a row added to the PWM frame in kControls
// needs its name here too.
const char* const kPwmGroup[] = {"PWMFrame", "Label27",  "Label29",   "Label30",
                                 "Label31",  "Label32",  "PWMCONSFR", "PWM0HSFR",
                                 "PWM0LSFR", "PWM1HSFR", "PWM1LSFR"};
// What a chip without an auxiliary ADC, or without a DAC, disables.
const char* const kAuxAdcGroup[] = {"AuxiliaryADC", "Label17", "Label16",
                                    "Label7",       "Label6",  "AuxillaryADCButton"};
// DACRange, DACPin and DACData are not named: Form_Load disables them for all models, and
// DACButton_Click is what enables them, so with the switch disabled here they stay grey.
const char* const kDacGroup[] = {"DAC", "Label8", "Label9", "Label10", "DACButton"};

const QColor kStopGrey(222, 222, 222);

// Heights and tops in pixels of a 96-dpi display: the two groups that
// expand when clicked, and the charts with the auxiliary ADC off and on.
constexpr double kDigitalCollapsed = 25;
// Expanded, the group has to hold its lower row of frames, which ends at 3150 + 2700 = 5850 twips,
// or 390 pixels.
constexpr double kDigitalExpanded = 400;
// A height below this counts as collapsed. It lies a little above the collapsed 25 and far below
// the expanded 400, so rounding to real screen pixels cannot turn one state into the other. It
// must stay between the two if either changes.
constexpr double kDigitalCollapsedBelow = 30;
// Equals the design height of AdcSampFrame, 1125 / 15 = 75 pixels, which shows the update rate
// line and cuts off the options below it.
constexpr double kSamplingCollapsed = 75;
// The last option row ends at 1920 + 285 = 2205 twips, or 147 pixels, so 160 shows all the
// options.
constexpr double kSamplingExpanded = 160;
constexpr double kSamplingCollapsedBelow = 80;
// The three values for the chart alone repeat the design rows: 6120 / 15 = 408, 6555 / 15 = 437
// and 8850 / 15 = 590. Change the table and these together, or the chart jumps when the auxiliary
// ADC is switched on and off again.
constexpr double kGraphHeightAlone = 408;
constexpr double kGraphMidTopAlone = 437;
constexpr double kGraphMinTopAlone = 590;
// The primary chart starts at 3600 / 15 = 240 pixels, so with this height it ends at 440, just
// above the auxiliary chart at 6720 / 15 = 448.
constexpr double kGraphHeightShared = 200;
constexpr double kGraphMidTopShared = 340;
constexpr double kGraphMinTopShared = 420;

int screenPixels(double pixelsAt96Dpi) {
    return WindowDesign::screenPixels(pixelsAt96Dpi);
}

// Takes design pixels and scales them to the display; the width stays as the layout left it.
void setHeight(QWidget* w, double pixelsAt96Dpi) {
    w->resize(w->width(), screenPixels(pixelsAt96Dpi));
}

// Moves a control vertically within its parent, in design pixels; the left edge stays.
void setTop(QWidget* w, double pixelsAt96Dpi) {
    w->move(w->x(), screenPixels(pixelsAt96Dpi));
}

// Decodes the string as UTF-8, the encoding QString::fromStdString assumes.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QStringList qsList(const std::vector<std::string>& items) {
    QStringList out;
    for (const std::string& item : items)
        out << qs(item);
    return out;
}

} // namespace

SdWindow::SdWindow(SerialLine& line) : line_(line) {
    setObjectName("SD_MOTH");
    setWindowTitle("MOTH - Sigma Delta ADC");
    buildControls();
    connectHandlers();
    Form_Load();
}

SdWindow::~SdWindow() {
    FocusOutFilter::detachAll(this);
    if (dividerCommand_ && dividerDriver_) {
        // The driver still carries the command out: it keeps it until then,
        // and the port closes after it.
        ClockDividerSession* command = dividerCommand_.release();
        SerialControl* port = &line_.MSComm1();
        QObject::connect(
            dividerDriver_.data(), &SessionDriver::finished, port,
            [command, port] {
                delete command;
                port->closeWhenSent();
            },
            Qt::SingleShotConnection);
    }
}

void SdWindow::buildControls() {
    // The design object is needed during this function alone: it creates the widgets in this
    // window, and the members below keep pointers to them.
    const WindowDesign design(this, kClientWidth, kClientHeight, kControls, kMenus);
    design.setTips(kTips);
    design.setTips(kDigitalRegisterTips);
    fields_ = design.fields();
    // Each name must match a row of kControls, and the type must fit its Kind: frames are Frame,
    // List and EditList rows are ComboBox, Text and ReadOnly rows are QLineEdit, register rows are
    // RegisterField.
    PrimaryADC_ = design.as<Frame>("PrimaryADC");
    PrimaryADCButton_ = design.as<QCheckBox>("PrimaryADCButton");
    PrimaryMode_ = design.as<ComboBox>("PrimaryMode");
    PrimaryReference_ = design.as<ComboBox>("PrimaryReference");
    PrimaryInputChannel_ = design.as<ComboBox>("PrimaryInputChannel");
    PrimaryInputRange_ = design.as<ComboBox>("PrimaryInputRange");
    AuxiliaryADC_ = design.as<Frame>("AuxiliaryADC");
    AuxillaryADCButton_ = design.as<QCheckBox>("AuxillaryADCButton");
    AuxMode_ = design.as<ComboBox>("AuxMode");
    AuxReference_ = design.as<ComboBox>("AuxReference");
    AuxInputChannel_ = design.as<ComboBox>("AuxInputChannel");
    AuxInputRange_ = design.as<QLineEdit>("AuxInputRange");
    VrefTextbox_ = design.as<QLineEdit>("VrefTextbox");
    IEXC1Button_ = design.as<QCheckBox>("IEXC1Button");
    IEXC2Button_ = design.as<QCheckBox>("IEXC2Button");
    IEXC1Pin_ = design.as<ComboBox>("IEXC1Pin");
    IEXC2Pin_ = design.as<ComboBox>("IEXC2Pin");
    DAC_ = design.as<Frame>("DAC");
    DACButton_ = design.as<QCheckBox>("DACButton");
    DACRange_ = design.as<ComboBox>("DACRange");
    DACPin_ = design.as<ComboBox>("DACPin");
    DACData_ = design.as<RegisterField>("DACData");
    AdcSampFrame_ = design.as<Frame>("AdcSampFrame");
    chopEnChkBox_ = design.as<QCheckBox>("chopEnChkBox");
    notchEnChkBox_ = design.as<QCheckBox>("notchEnChkBox");
    bufCfgCBox_ = design.as<ComboBox>("bufCfgCBox");
    ConversionRate_ = design.as<QLineEdit>("ConversionRate");
    SF_ = design.as<ComboBox>("SF");
    DigitalFrame_ = design.as<Frame>("DigitalFrame");
    CDBits_ = design.as<ComboBox>("CDBits");
    RunButton_ = design.as<QPushButton>("RunButton");
    StopButton_ = design.as<QPushButton>("StopButton");
    NumSamples_ = design.as<ComboBox>("NumSamples");
    Graph_ = design.as<StripChart>("Graph");
    AuxGraph_ = design.as<StripChart>("AuxGraph");
    GraphMaxLabel_ = design.as<QLabel>("GraphMaxLabel");
    GraphMidLabel_ = design.as<QLabel>("GraphMidLabel");
    GraphMinLabel_ = design.as<QLabel>("GraphMinLabel");
    AuxGraphMaxLabel_ = design.as<QLabel>("AuxGraphMaxLabel");
    AuxGraphMidLabel_ = design.as<QLabel>("AuxGraphMidLabel");
    AuxGraphMinLabel_ = design.as<QLabel>("AuxGraphMinLabel");
    // The groups are looked up by name once, here, so that the reactions can switch them through
    // enableAll without further searches.
    for (const char* name : kSamplingOptions)
        samplingOptions_.push_back(design.get(name));
    for (const char* name : kAuxSettings)
        auxSettings_.push_back(design.get(name));
    for (const char* name : kPwmGroup)
        pwmGroup_.push_back(design.get(name));
    for (const char* name : kAuxAdcGroup)
        auxAdcGroup_.push_back(design.get(name));
    for (const char* name : kDacGroup)
        dacGroup_.push_back(design.get(name));

    Graph_->setAccessibleName("Primary ADC samples");
    AuxGraph_->setAccessibleName("Auxiliary ADC samples");
    // Stop is a little lighter than the rest of the window.
    Design::setBackground(StopButton_, kStopGrey);
    // The scales the design labels show, around mid-scale of a 24-bit and a
    // 16-bit code.
    Graph_->setMax(0x800100);
    Graph_->setMin(0x7FFE00);
    AuxGraph_->setMax(0x8001);
    AuxGraph_->setMin(0x7FFE);
}

// A toggled signal comes only when the value really changes: setting a clear box to false runs no
// reaction. Form_Load therefore sets enabled states and the chart layout itself where it needs
// them, instead of counting on the boxes.
void SdWindow::connectHandlers() {
    // A check box reacts to every change of its value, the program's too, as
    // a list reacts to the program's selection.
    connect(PrimaryADCButton_, &QCheckBox::toggled, this, &SdWindow::PrimaryADCButton_Click);
    connect(AuxillaryADCButton_, &QCheckBox::toggled, this, &SdWindow::AuxillaryADCButton_Click);
    connect(PrimaryMode_, &ComboBox::Click, this, &SdWindow::PrimaryMode_Click);
    connect(PrimaryReference_, &ComboBox::Click, this, &SdWindow::PrimaryReference_Click);
    connect(PrimaryInputChannel_, &ComboBox::Click, this, &SdWindow::PrimaryInputChannel_Click);
    connect(PrimaryInputRange_, &ComboBox::Click, this, &SdWindow::PrimaryInputRange_Click);
    connect(AuxMode_, &ComboBox::Click, this, &SdWindow::AuxMode_Click);
    connect(AuxReference_, &ComboBox::Click, this, &SdWindow::AuxReference_Click);
    connect(AuxInputChannel_, &ComboBox::Click, this, &SdWindow::AuxInputChannel_Click);
    // textChanged, unlike textEdited, also reports text set by the program. It comes with each
    // keystroke, so half-typed voltages such as "2." reach the range functions too and have to be
    // bearable there.
    connect(VrefTextbox_, &QLineEdit::textChanged, this, &SdWindow::VrefTextbox_Change);
    connect(IEXC1Button_, &QCheckBox::toggled, this, &SdWindow::IEXC1Button_Click);
    connect(IEXC2Button_, &QCheckBox::toggled, this, &SdWindow::IEXC2Button_Click);
    connect(DACButton_, &QCheckBox::toggled, this, &SdWindow::DACButton_Click);
    connect(SF_, &ComboBox::Click, this, &SdWindow::SF_Click);
    // Typed text is corrected when the focus leaves the box, not while typing: on the way to "45"
    // the box holds "4", which must not be replaced under the user's hands.
    FocusOutFilter::install(SF_, [this] { SF_LostFocus(); });
    connect(chopEnChkBox_, &QCheckBox::toggled, this, &SdWindow::chopEnChkBox_Click);
    connect(CDBits_, &ComboBox::Click, this, &SdWindow::CDBits_Click);
    FocusOutFilter::install(NumSamples_, [this] { NumSamples_LostFocus(); });
    connect(DigitalFrame_, &Frame::Click, this, &SdWindow::DigitalFrame_Click);
    connect(AdcSampFrame_, &Frame::Click, this, &SdWindow::AdcSampFrame_Click);
    connect(RunButton_, &QPushButton::clicked, this, &SdWindow::RunButton_Click);
    connect(StopButton_, &QPushButton::clicked, this, &SdWindow::StopButton_Click);
    QAction* exit = findChild<QAction*>("FileExit");
    // Checked in debug builds; Q_ASSERT compiles to nothing when assertions are switched off.
    Q_ASSERT(exit);
    connect(exit, &QAction::triggered, this, &SdWindow::FileExit_Click);
    Help::connectMenu(this);
}

// value() gives a null pointer for a name that is not in the map. qFatal ends the program in that
// case, so the reference returned is always to a real field and callers need no check of their
// own.
RegisterField& SdWindow::field(const char* name) {
    RegisterField* f = fields_.value(QString::fromLatin1(name));
    if (!f)
        qFatal("SD_MOTH has no register field %s", name);
    return *f;
}

void SdWindow::enableAll(const std::vector<QWidget*>& controls, bool enabled) {
    for (QWidget* w : controls)
        w->setEnabled(enabled);
}

void SdWindow::Form_Load() {
    loading_ = true;
    warnedWhileLoading_ = false;
    setWindowTitle(qs("MOTH - " + global::ModelName));
    // The model's controls as described, each with its widget, for the reactions below.
    described_.describe(*this, sdSettingDescriptions(global::ModelName));
    sfEntry_ = 1;
    // What this model has and starts with; the settings are those a Run
    // right after the start-up sends.
    const SdModel& model = sdModel(global::ModelName);
    const SdSettings& start = model.startup;
    // A list whose items the model replaces takes its selection once they
    // are in (below); the others take theirs here.
    const auto selectInDesignList = [](ComboBox& box, const std::vector<std::string>& replaced,
                                       int index) {
        if (replaced.empty())
            box.setListIndex(index);
    };
    // The speed of the evaluation firmware, which starts at CD 0; the port opens at each exchange.
    line_.MSComm1().setSettings(QString::fromLatin1(serialSettingsOf(0).c_str()));
    global::PrimaryRangeIndex = int16_t(start.primaryRange);
    enableAll(samplingOptions_, false);
    global::SDWindowLoading = true;

    PrimaryADCButton_->setChecked(start.primaryOn);
    PrimaryMode_->setListIndex(start.primaryMode);
    PrimaryReference_->setListIndex(start.primaryReference);
    selectInDesignList(*PrimaryInputChannel_, model.primaryChannelItems, start.primaryChannel);
    PrimaryInputRange_->setListIndex(global::PrimaryRangeIndex);

    AuxMode_->setListIndex(start.auxMode);
    AuxReference_->setListIndex(start.auxReference);
    selectInDesignList(*AuxInputChannel_, model.auxChannelItems, start.auxChannel);
    VrefTextbox_->setText("2.5V");

    IEXC1Button_->setChecked(start.iexc1On);
    IEXC2Button_->setChecked(start.iexc2On);
    IEXC1Pin_->setListIndex(start.iexc1Pin);
    IEXC1Pin_->setEnabled(false);
    IEXC2Pin_->setListIndex(start.iexc2Pin);
    IEXC2Pin_->setEnabled(false);

    DACButton_->setChecked(start.dacOn);
    DACRange_->setListIndex(start.dacRange);
    selectInDesignList(*DACPin_, model.dacPinItems, start.dacPin);
    DACPin_->setEnabled(false);
    DACRange_->setEnabled(false);
    DACData_->setEnabled(false);

    SF_->setListIndex(SF_->findText(qs(start.sf)));
    NumSamples_->setListIndex(2);

    // The UART set-up of the evaluation firmware: shown, never sent.
    field("PLLCONSFR").setText("00");
    field("SCONSFR").setText("52");
    field("T2CONSFR").setText("34");
    field("RCAP2HSFR").setText("FF");
    field("RCAP2LSFR").setText("F9");
    field("PLLCONSFR").setEnabled(true);
    for (const char* name : {"SCONSFR", "T2CONSFR", "RCAP2HSFR", "RCAP2LSFR"})
        field(name).setEnabled(false);

    UpdateAuxRange();
    UpdatePrimaryRange();
    enableAll(auxSettings_, false);

    // The board starts at CD 0. ClockDivider follows what the divider's
    // reaction left selected: if the board could not be reached, the list
    // went back to the divider the board still has.
    global::SDWindowLoading = false;
    CDBits_->setListIndex(0);
    global::ClockDivider = int16_t(clockDividerOfItem(CDBits_->ListIndex()).value_or(0));

    // The model's own lists, the hardware it lacks, and its divider.
    if (!model.primaryChannelItems.empty())
        replaceItems(*PrimaryInputChannel_, qsList(model.primaryChannelItems),
                     start.primaryChannel);
    if (!model.auxChannelItems.empty())
        replaceItems(*AuxInputChannel_, qsList(model.auxChannelItems), start.auxChannel);
    if (!model.hasAuxAdc)
        enableAll(auxAdcGroup_, false);
    if (!model.hasDac)
        enableAll(dacGroup_, false);
    if (!model.dacPinItems.empty())
        replaceItems(*DACPin_, qsList(model.dacPinItems), start.dacPin);
    // Only the F layout of the configuration carries chop, notch and buffer.
    if (model.fFamily)
        enableAll(samplingOptions_, true);
    if (!model.hasPwm)
        enableAll(pwmGroup_, false);
    if (model.startClockDivider != 0) {
        field("PLLCONSFR").setText(qs(pllconText(model.startClockDivider)));
        // The model table holds only dividers of the list; one it lacked would leave CD 0.
        if (const std::optional<int> item = cdBitsIndexOf(model.startClockDivider))
            CDBits_->setListIndex(*item);
        global::ClockDivider = int16_t(clockDividerOfItem(CDBits_->ListIndex()).value_or(0));
    }

    enableFromDescription();

    layOutCharts(false);
    bufCfgCBox_->setListIndex(start.bufferConfig);
    DigitalFrame_->setHeight(screenPixels(kDigitalCollapsed));
    AdcSampFrame_->setHeight(screenPixels(kSamplingCollapsed));
    global::SDWindowLoading = false;
    loading_ = false;
}

// The index refers to the new items, so it is applied after they are in. Like any selection by the
// program it runs the reaction of the list, which for a channel list recomputes the ranges.
void SdWindow::replaceItems(ComboBox& box, const QStringList& items, int index) {
    box.clear();
    box.addItems(items);
    box.setListIndex(index);
}

// Arranges the lower part of the window for one chart or two. GraphMaxLabel stays put because the
// top of the primary chart does not move; its height and the two lower labels do. The auxiliary
// chart and its labels keep their places and are just shown or hidden.
void SdWindow::layOutCharts(bool auxOn) {
    setHeight(Graph_, auxOn ? kGraphHeightShared : kGraphHeightAlone);
    setTop(GraphMinLabel_, auxOn ? kGraphMinTopShared : kGraphMinTopAlone);
    setTop(GraphMidLabel_, auxOn ? kGraphMidTopShared : kGraphMidTopAlone);
    // The braced list needs one common element type, hence the casts of the chart and label
    // pointers to QWidget.
    for (QWidget* w :
         {static_cast<QWidget*>(AuxGraph_), static_cast<QWidget*>(AuxGraphMaxLabel_),
          static_cast<QWidget*>(AuxGraphMidLabel_), static_cast<QWidget*>(AuxGraphMinLabel_)})
        w->setVisible(auxOn);
}

void SdWindow::PrimaryADCButton_Click() {
    // The primary ADC's four settings follow its switch.
    enableFromDescription();
}

void SdWindow::AuxillaryADCButton_Click() {
    const bool on = AuxillaryADCButton_->isChecked();
    // The range shown goes with the auxiliary ADC's settings.
    AuxInputRange_->setEnabled(on);
    enableFromDescription();
    layOutCharts(on);
}

void SdWindow::PrimaryMode_Click() {
    UpdatePrimaryRange();
}

void SdWindow::PrimaryReference_Click() {
    UpdatePrimaryRange();
}

void SdWindow::PrimaryInputChannel_Click() {
    UpdatePrimaryRange();
}

// Remembers the choice outside the list, because UpdatePrimaryRange empties the list each time the
// mode, reference or voltage changes. It must not call UpdatePrimaryRange: that function selects
// an item itself, and the two would call each other without end.
void SdWindow::PrimaryInputRange_Click() {
    global::PrimaryRangeIndex = int16_t(PrimaryInputRange_->ListIndex());
}

void SdWindow::AuxMode_Click() {
    UpdateAuxRange();
}

void SdWindow::AuxReference_Click() {
    UpdateAuxRange();
}

void SdWindow::AuxInputChannel_Click() {
    UpdateAuxRange();
}

void SdWindow::VrefTextbox_Change() {
    UpdatePrimaryRange();
    UpdateAuxRange();
}

void SdWindow::IEXC1Button_Click() {
    // A current source's pin, and the DAC's pin, range and data, follow their switches.
    enableFromDescription();
}

void SdWindow::IEXC2Button_Click() {
    enableFromDescription();
}

void SdWindow::DACButton_Click() {
    enableFromDescription();
}

SdWindowSettings SdWindow::settings() {
    SdWindowSettings w;
    SdSettings& s = w.sd;
    s.primaryOn = PrimaryADCButton_->isChecked();
    s.primaryMode = std::max(0, PrimaryMode_->ListIndex());
    s.primaryReference = std::max(0, PrimaryReference_->ListIndex());
    s.primaryChannel = std::max(0, PrimaryInputChannel_->ListIndex());
    s.primaryRange = std::max(0, PrimaryInputRange_->ListIndex());
    s.auxOn = AuxillaryADCButton_->isChecked();
    s.auxMode = std::max(0, AuxMode_->ListIndex());
    s.auxReference = std::max(0, AuxReference_->ListIndex());
    s.auxChannel = std::max(0, AuxInputChannel_->ListIndex());
    s.chopDisabled = chopEnChkBox_->isChecked();
    s.notchEnabled = notchEnChkBox_->isChecked();
    s.bufferConfig = std::max(0, bufCfgCBox_->ListIndex());
    s.sf = SF_->Text().toStdString();
    s.iexc1On = IEXC1Button_->isChecked();
    s.iexc2On = IEXC2Button_->isChecked();
    s.iexc1Pin = std::max(0, IEXC1Pin_->ListIndex());
    s.iexc2Pin = std::max(0, IEXC2Pin_->ListIndex());
    s.dacOn = DACButton_->isChecked();
    s.dacRange = std::max(0, DACRange_->ListIndex());
    s.dacPin = std::max(0, DACPin_->ListIndex());
    s.dacData = DACData_->text().toStdString();
    readDigitalRegisterTexts(s.digital, *this);
    w.vref = VrefTextbox_->text().toStdString();
    w.clockDivider = clockDividerOfItem(CDBits_->ListIndex());
    w.sfEntry = sfEntry_;
    return w;
}

// Rebuilds the range texts from the reference, the voltage and the mode, and keeps the chosen
// position, not the chosen voltage. By the formula in the tip, 2.5 V / 125 gives 20 mV as the
// first step and 128 times that, 2.56 V, as the last; with an external reference of 1.25 V the
// last entry stays selected but reads 1.28 V.
void SdWindow::UpdatePrimaryRange() {
    const PrimaryRangeTexts texts =
        primaryRangeTexts(PrimaryReference_->ListIndex(), VrefTextbox_->text().toStdString(),
                          PrimaryMode_->ListIndex(), WindowDesign::decimalPoint());
    PrimaryInputRange_->clear();
    for (const std::string& t : texts)
        PrimaryInputRange_->addItem(qs(t));
    // Clearing the list lost its selection, so it is restored from the global. The reaction this
    // sets off, PrimaryInputRange_Click, stores the same number again.
    PrimaryInputRange_->setListIndex(global::PrimaryRangeIndex);
}

void SdWindow::UpdateAuxRange() {
    AuxInputRange_->setText(qs(auxRangeText(AuxMode_->ListIndex(), AuxReference_->ListIndex(),
                                            VrefTextbox_->text().toStdString())));
}

// Shows how far a run has come on the chart of each ADC that is switched on; with both on, the two
// charts carry the same text.
void SdWindow::showRunProgress(long long done, long long total) {
    if (!runClock_.isValid())
        runClock_.start();
    // The first report starts the clock, so the rate estimate gets seconds counted from then:
    // 1,500,000,000 ns go in as 1.5.
    const double rate = runRate_.note(done, double(runClock_.nsecsElapsed()) * 1e-9);
    const QString text = QString::fromStdString(runProgressText(done, total, rate));
    if (PrimaryADCButton_->isChecked())
        Graph_->setProgressText(text);
    if (AuxillaryADCButton_->isChecked())
        AuxGraph_->setProgressText(text);
}

// Recomputes the rate from the filter word and the chop box. By the formula in the tips, SF 45 hex
// is 69: with chopping on 4096 / (3 x 69) is about 19.8 Hz, with the box checked 4096 / 69 is
// about 59.4 Hz.
void SdWindow::showUpdateRate() {
    ConversionRate_->setText(qs(updateRateText(
        SF_->Text().toStdString(), chopEnChkBox_->isChecked(), WindowDesign::decimalPoint())));
    // Puts the cursor in front, so that a text longer than the box shows its leading digits and
    // not its tail.
    ConversionRate_->setCursorPosition(0);
}

void SdWindow::SF_Click() {
    showUpdateRate();
    // The notch box follows the entry picked (a word typed leaves it as it is).
    sfEntry_ = SF_->ListIndex();
    enableFromDescription();
}

void SdWindow::SF_LostFocus() {
    const QString text = SF_->Text();
    // The described correction; the filter word's own before the start-up describes the controls.
    const SettingDescription<SdWindowSettings>* sf = described_.find("SF");
    const QString corrected =
        sf ? qs(sf->correct(text.toStdString())) : qs(correctedFilterWord(text.toStdString()));
    if (corrected != text)
        SF_->setText(corrected);
    showUpdateRate();
}

void SdWindow::chopEnChkBox_Click() {
    showUpdateRate();
}

void SdWindow::CDBits_Click() {
    if (global::SDWindowLoading)
        return;
    const int old = global::ClockDivider;
    const std::optional<CdBitsClick> click = cdBitsClick(CDBits_->ListIndex(), old);
    if (!click)
        return;
    // A command still on its way holds the port open for this one.
    if (!dividerCommand_ && !MiscFunctions_Module::OpenPort(line_.MSComm1())) {
        // Nothing reached the board, so it keeps its divider and its speed:
        // the list, PLLCON and the settings stay with the old divider.
        // ClockDivider only ever holds a divider of the list: none shows no item.
        CDBits_->showItem(cdBitsIndexOf(old).value_or(-1));
        field("PLLCONSFR").setText(qs(pllconText(old)));
        global::SDSerialSettings = serialSettingsOf(old);
        // The start-up may try twice (CD 0, then CD 3); one warning is enough.
        if (!(loading_ && warnedWhileLoading_))
            MessageBox::show(line_.MSComm1().openFailureMessage(), "Warning");
        warnedWhileLoading_ = loading_;
        return;
    }
    field("PLLCONSFR").setText(qs(click->pllcon));
    global::ClockDivider = int16_t(click->clockDivider);
    sendDividerCommand(*click);
    global::SDSerialSettings = click->settingsAfterwards;
}

void SdWindow::sendDividerCommand(const CdBitsClick& click) {
    // The firmware takes the command at the speed of the divider it has now.
    // A change of speed first waits for the bytes before it, from the event
    // loop; commands picked meanwhile follow in order. The port closes once
    // the last has left; a command or a run that comes before then keeps it
    // open, so the commands and the configuration share one opening.
    if (dividerCommand_) {
        dividerQueue_.push_back(click);
        return;
    }
    SerialControl& port = line_.MSComm1();
    SessionDriver& driver = line_.driver();
    if (driver.busy()) {
        // A run holds the driver: the command goes out directly.
        port.setSettings(qs(click.sendSettings));
        MiscFunctions_Module::SendBytes(
            port, QByteArray(reinterpret_cast<const char*>(click.command.data()), 2));
        MiscFunctions_Module::ClosePort(port);
        return;
    }
    dividerCommand_ = std::make_unique<ClockDividerSession>(click);
    dividerDriver_ = &driver;
    connect(
        &driver, &SessionDriver::finished, this,
        [this, &port] {
            dividerCommand_.reset();
            if (dividerQueue_.empty()) {
                port.closeWhenSent();
                return;
            }
            const CdBitsClick next = dividerQueue_.front();
            dividerQueue_.pop_front();
            sendDividerCommand(next);
        },
        Qt::SingleShotConnection);
    driver.start(*dividerCommand_);
}

void SdWindow::NumSamples_LostFocus() {
    const QString text = NumSamples_->Text();
    const QString normalised = qs(normalisedNumSamples(text.toStdString(), kSdMaxSamples));
    if (normalised != text)
        NumSamples_->setText(normalised);
}

// The height of the group is its only record of being open or closed. At 96 dpi, 25 is below 30
// and the group grows to 400; at the next click 400 is not, and it goes back to 25. Open, it
// reaches down over the charts, which works because it comes after them in the stacking order.
void SdWindow::DigitalFrame_Click() {
    const bool collapsed = DigitalFrame_->height() < screenPixels(kDigitalCollapsedBelow);
    DigitalFrame_->setHeight(screenPixels(collapsed ? kDigitalExpanded : kDigitalCollapsed));
}

// Works like the digital group: at 96 dpi 75 is below 80 and opens to 160, and 160 closes to 75.
// The bottom edge then lies at 156 + 160 = 316 pixels, over the upper part of the charts, which
// begin at 240.
void SdWindow::AdcSampFrame_Click() {
    const bool collapsed = AdcSampFrame_->height() < screenPixels(kSamplingCollapsedBelow);
    AdcSampFrame_->setHeight(screenPixels(collapsed ? kSamplingExpanded : kSamplingCollapsed));
}

// Run and Stop share one place in the design, so exactly one of them is shown. The divider list is
// locked during a run because a new divider would change the speed of the serial line under the
// running exchange.
void SdWindow::setRunning(bool running) {
    RunButton_->setVisible(!running);
    StopButton_->setVisible(running);
    CDBits_->setEnabled(!running);
}

// isVisibleTo asks whether the button itself has been hidden within this window, whatever the
// state of the window on the screen; isVisible would also be false while the window is not shown.
void SdWindow::RunButton_Click() {
    // Hidden from the click on: a second click during the configuration pause
    // is no second run.
    if (!RunButton_->isVisibleTo(this))
        return;
    // Alt+R clicks the button without taking the focus from the box being
    // typed into; take it now, so that SF and the sample count are corrected
    // by their LostFocus before the run reads them, as with a mouse click.
    RunButton_->setFocus(Qt::ShortcutFocusReason);
    // Comes after setFocus on purpose: a hidden widget does not get the focus until it is shown,
    // so the boxes would not lose it, and the run could read an uncorrected SF or sample count.
    RunButton_->hide();
    SdAcquisition::run(*this);
}

void SdWindow::StopButton_Click() {
    global::StopRequested = true;
    // The run ends once the packet it waits for has come or timed out.
    line_.driver().requestStop();
}

void SdWindow::FileExit_Click() {
    Program::end();
}

// Writes the texts beside the primary chart, top to bottom: maximum, middle, minimum. They are
// text alone; the scale of the chart itself is set separately through setMax and setMin.
void SdWindow::setScaleLabels(const ScaleLabelTexts& texts) {
    ScaleLabelSet{*GraphMaxLabel_, *GraphMidLabel_, *GraphMinLabel_}.write(texts.max, texts.mid,
                                                                           texts.min);
}

void SdWindow::setAuxScaleLabels(const ScaleLabelTexts& texts) {
    ScaleLabelSet{*AuxGraphMaxLabel_, *AuxGraphMidLabel_, *AuxGraphMinLabel_}.write(
        texts.max, texts.mid, texts.min);
}

// The event is ignored so that Qt does not close and hide the window on its own; what happens next
// is left to Program::end, the same way out that the Exit menu item takes.
void SdWindow::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program, also in the middle of a run.
    event->ignore();
    Program::end();
}
