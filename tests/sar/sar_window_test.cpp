/*
 * Drives the SAR window as a user or the program would and compares what its controls then show
 * with fixed tables of places, captions, start-up values and results. The fixture's open() stores
 * a model name in a global and then fetches the window from the Windows registry, so the name has
 * to be in place before the window is set up. Tests that visit several models in a loop destroy
 * all windows between two models. One parameterised test runs the start-up checks once per row of
 * kModels, while the other tests pick the models whose behaviour they need.
 */
#include "evaluation/RegisterField.h"
#include "platform/ComboBox.h"
#include "platform/Design.h"
#include "platform/DisplayField.h"
#include "platform/Frame.h"
#include "platform/ScaleLabel.h"
#include "platform/SerialControl.h"
#include "platform/StripChart.h"
#include "platform/Twips.h"
#include "sar/SarWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/DesignChecks.h"
#include "support/ProgramFixture.h"
#include "support/UserPick.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using DesignChecks::px;

// Shared helpers for the window tests below. The window belongs to the Windows registry, not to
// the fixture, so tests hold plain references that end with Windows::destroyAll().
class SarWindowTest : public ProgramFixture {
protected:
    // The model name is written first because the title, channel list and clock choices expected
    // by the tests all depend on it. The cast relies on the SAR_MOTH id giving a SarWindow.
    SarWindow& open(const char* model) {
        global::ModelName = model;
        return static_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
    }
    // Searches all descendants by object name and type. EXPECT_NE records a failure but does not
    // leave the test, so a null pointer can come back; a caller that has to stop there adds its
    // own ASSERT.
    template <class T> T* child(SarWindow& w, const char* name) {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // What the user's pick in a drop-down list does.
    static void choose(ComboBox& box, int index) { userPick(box, index); }
    // Texts come out in list order, so a comparison with an expected QStringList checks order,
    // count and spelling at once, including the trailing blanks in items such as "Mclk /4 ".
    static QStringList items(const ComboBox& box) {
        QStringList out;
        for (int i = 0; i < box.count(); ++i)
            out << box.itemText(i);
        return out;
    }
};

// ---------------------------------------------------------------------------
// Design: names, groups and places (twips; -1 where only the corner is fixed).

const DesignChecks::Place kPlaces[] = {
    {"ADC", "client", 120, 120, 5415, 2775},
    {"DAC", "client", 5640, 120, 5895, 2295},
    {"DigitalFrame", "client", 5640, 2520, 5895, 465}, // collapsed: 31 px
    {"RunButton", "client", 5640, 3000, 5895, 495},
    {"StopButton", "client", 5640, 3000, 5895, 495},
    {"Label15", "client", 2880, 3120, 1215, 300},
    {"NumSamples", "client", 4200, 3075, 1335, 315},
    {"Graph", "client", 960, 3600, 10575, 4215},
    {"GraphMaxLabel", "client", 120, 3600, 615, 255},
    {"GraphMidLabel", "client", 0, 5400, 735, 255},
    {"GraphMinLabel", "client", 0, 7320, 735, 255},
    {"ADCButton", "ADC", 1440, 240, 1095, 300},
    {"ADCChan", "ADC", 1440, 720, 1215, 315},
    {"ADCRef", "ADC", 1440, 1200, 1215, 315},
    {"ConvTime", "ADC", 1440, 1680, 1215, 315},
    {"AcqTime", "ADC", 1440, 2160, 1215, 315},
    {"VrefTextbox", "ADC", 4440, 720, 855, 315},
    {"MasterClockTextbox", "ADC", 4440, 1200, 855, 315},
    {"SampFreqTextbox", "ADC", 4440, 1680, 855, 315},
    {"ConversionTimeTextbox", "ADC", 4440, 2160, 855, 315},
    {"DAC0Button", "DAC", 1440, 240, -1, -1},
    {"DAC1Button", "DAC", 4320, 240, -1, -1},
    {"DAC0Range", "DAC", 1440, 720, -1, -1},
    {"DAC1Range", "DAC", 4320, 720, -1, -1},
    {"Text1", "DAC", 1440, 1200, -1, -1},
    {"Text2", "DAC", 4320, 1200, -1, -1},
    {"DAC0Data", "DAC", 1440, 1680, -1, -1},
    {"DAC1Data", "DAC", 4320, 1680, -1, -1},
    {"Frame3", "DigitalFrame", 240, 480, -1, 2055},
    {"PWMFrame", "DigitalFrame", 3000, 480, -1, 2055},
    {"Frame4", "DigitalFrame", 240, 2760, -1, 2055},
    {"Frame5", "DigitalFrame", 3000, 2760, -1, 2055},
    {"PLLCONSFR", "Frame3", 1080, 240, -1, -1},
    {"RCAP2LSFR", "Frame3", 1080, 1680, -1, -1},
    {"PWMCONSFR", "PWMFrame", 1080, 240, -1, -1},
    {"PWM1LSFR", "PWMFrame", 1080, 1680, -1, -1},
    {"TCONSFR", "Frame4", 1080, 240, -1, -1},
    {"TMODSFR", "Frame4", 1080, 600, -1, -1},
    {"T0SFR", "Frame4", 960, 960, -1, -1},
    {"T1SFR", "Frame4", 960, 1320, -1, -1},
    {"TIMECONSFR", "Frame4", 1080, 1680, -1, -1},
    {"P0SFR", "Frame5", 1080, 240, -1, -1},
    {"P1_0SFR", "Frame5", 1080, 600, -1, -1},
    {"P1_1SFR", "Frame5", 1080, 960, -1, -1},
    {"P2SFR", "Frame5", 1080, 1320, -1, -1},
    {"P3SFR", "Frame5", 1080, 1680, -1, -1},
    {"TCONSFRLabel", "Frame4", 120, 240, -1, -1},
    {"T0SFRLabel", "Frame4", 120, 960, -1, -1},
    {"T0SFRHex", "Frame4", 1680, 960, -1, -1},
    {"P3SFRHex", "Frame5", 1680, 1680, -1, -1},
};

// Positions in kPlaces are relative to the named parent, so the inner groups can be checked while
// DigitalFrame is collapsed: Frame3 starts at 480 twips, just below the 465 that show. RunButton
// and StopButton share one place because one of them is hidden at a time at start-up.
TEST_F(SarWindowTest, ControlsStandInTheirGroupsWhereTheDesignPutsThem) {
    SarWindow& w = open("RKT70C2");
    for (const DesignChecks::Place& c : kPlaces)
        DesignChecks::expectPlaced(w, c);
    // From 465 twips being 31 px, one pixel is 15 twips, which makes the client area 783 by 535
    // px.
    EXPECT_EQ(w.centralWidget()->size(), QSize(px(11745), px(8025)));
    EXPECT_EQ(w.centralWidget()->palette().color(QPalette::Window), QColor(192, 192, 192));
}

// Expanded, the digital group reaches below the design's client area: the area grows to hold
// it inside the window, and goes back to the design's size when the group collapses. On a screen
// too small for the grown window, the whole group can be scrolled into view.
TEST_F(SarWindowTest, TheExpandedDigitalGroupStaysInsideTheWindow) {
    // The test toggles the group three times: open to see the area grow, closed to see it shrink
    // back, and open again for the small screen.
    SarWindow& w = open("RKT70A2");
    w.show();
    QWidget* client = w.findChild<QWidget*>("client");
    ASSERT_NE(client, nullptr);
    Frame& digital = *child<Frame>(w, "DigitalFrame");
    // Maps the group into window coordinates, because its own geometry is relative to the client
    // area and would leave out the menu bar's height. The lambda captures by reference and so
    // measures afresh on each call, after whatever resize came before.
    const auto inWindow = [&] {
        return QRect(QPoint(0, 0), w.size())
            .contains(QRect(digital.mapTo(&w, QPoint(0, 0)), digital.size()));
    };

    // The handler is called directly, without a mouse event. Pending events are then processed so
    // that resizes and layout requests take effect before anything is measured.
    w.DigitalFrame_Click();
    QApplication::processEvents();
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. The
    // group starts at 2520 twips, 168 px, and is 418 px high when open: its edge is at 586, beyond
    // the design's 535.
    EXPECT_GT(digital.geometry().bottom() + 1, px(8025)); // the design's client area is shorter
    EXPECT_EQ(client->height(), digital.geometry().bottom() + 1);
    EXPECT_TRUE(inWindow());
    // Corner and width must stay as designed while the height changes. The expected height is
    // taken from the group itself, so this line checks just the other three values; the 0 passed
    // to Twips::rect is not used.
    EXPECT_EQ(digital.geometry(),
              QRect(Twips::rect(5640, 2520, 5895, 0).topLeft(), QSize(px(5895), digital.height())));

    // The same handler collapses the group again, since it toggles.
    w.DigitalFrame_Click();
    QApplication::processEvents();
    EXPECT_EQ(client->size(), QSize(px(11745), px(8025)));
    // The client is still the central widget itself here, with no scroll area around it; that
    // changes only with the small screen below.
    EXPECT_EQ(w.centralWidget(), client);

    w.DigitalFrame_Click();
    // With the group open the client needs 586 px of height, more than the 400 given here, so the
    // window has to wrap its content in a scroll area.
    Design::fitToScreen(&w, QRect(0, 0, 1000, 400));
    // The cast gives null unless the central widget has become a QScrollArea, so the ASSERT below
    // also proves that the wrapping took place.
    auto* scroll = qobject_cast<QScrollArea*>(w.centralWidget());
    ASSERT_NE(scroll, nullptr);
    QApplication::processEvents();
    // The events processed just above let the scroll bar learn its range. Without them maximum()
    // could still be the old value and the view would not reach the end.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Expressed in viewport coordinates, the group's lower left corner is inside the viewport's
    // rectangle exactly when it can be seen after scrolling.
    const QPoint bottom = digital.mapTo(scroll->viewport(), digital.rect().bottomLeft());
    EXPECT_TRUE(scroll->viewport()->rect().contains(bottom));
}

// A scale value of -1 (a code of 0, say on AGND) is written FFFFFFFF: wider than the design's
// label. It is shown whole, beside the chart and not over it; a short text puts the label back.
TEST_F(SarWindowTest, ALongScaleTextIsShownWholeBesideTheChart) {
    SarWindow& w = open("RKT70C2");
    w.show();
    auto* label = child<ScaleLabel>(w, "GraphMinLabel");
    ASSERT_NE(label, nullptr);
    // The designed place is kept for two comparisons: the label must leave it for the long text
    // and return to exactly this rectangle for the short one.
    const QRect place = label->geometry();
    label->setText("FFFFFFFF");
    // The label does not have to move within setText(), so the test waits for the new geometry
    // instead of reading it at once.
    ASSERT_TRUE(waitUntil([&] { return label->geometry() != place; }, 2000));
    EXPECT_FALSE(label->geometry().intersects(w.Graph().geometry()));
    // The width is measured with shownFont(), the font actually drawn, which may differ from
    // font(). For the short text the two must be equal again, as the last check of this test
    // requires.
    EXPECT_LE(QFontMetrics(label->shownFont()).horizontalAdvance("FFFFFFFF"), label->width());
    EXPECT_EQ(label->text(), "FFFFFFFF");
    label->setText("7FF");
    ASSERT_TRUE(waitUntil([&] { return label->geometry() == place; }, 2000));
    EXPECT_EQ(label->shownFont(), label->font());
}

// The sampling frequency has 15 significant digits, more than its field holds at the window's
// font: the field keeps them all for the analysis and shows the leading ones with an ellipsis.
TEST_F(SarWindowTest, ALongFrequencyShowsItsLeadingDigitsAndAnEllipsis) {
    SarWindow& w = open("RKT70C2");
    w.show();
    auto* field = child<DisplayField>(w, "SampFreqTextbox");
    ASSERT_NE(field, nullptr);
    // Guards the rest of the test: with a short text there would be nothing to cut. For this model
    // the start value is 246.730816679003, which is 15 digits and a point, 16 characters.
    ASSERT_GE(field->text().size(), 15) << field->text().toStdString();
    const QString shown = field->shownText();
    // U+2026 is the single ellipsis character, not three full stops, which is why chopped(1) below
    // is enough to remove it.
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // At least four leading characters have to remain in front of the ellipsis, so that the whole
    // number part, such as 246, can still be read.
    EXPECT_GE(shown.size(), 5);
    EXPECT_TRUE(field->text().startsWith(shown.chopped(1))) << shown.toStdString();
    // Strictly narrower than the field, since the frame and margins take some of its width.
    EXPECT_LT(field->fontMetrics().horizontalAdvance(shown), field->width());
    // The field must cut the text and not shrink its font to make it fit.
    EXPECT_EQ(field->font().pointSizeF(), 8.25);
    // A short text is shown as it is.
    field->setText("100");
    EXPECT_EQ(field->shownText(), "100");
}

TEST_F(SarWindowTest, RegisterRowsLineUpInEveryGroup) {
    // Each register group: five rows 360 twips apart, name at 120, "Hex" at 1680.
    SarWindow& w = open("RKT70C2");
    // Rows are listed from top to bottom, because the index in each inner list gives the expected
    // height of the row.
    const std::vector<std::vector<const char*>> groups = {
        {"PLLCONSFR", "SCONSFR", "T2CONSFR", "RCAP2HSFR", "RCAP2LSFR"},
        {"PWMCONSFR", "PWM0HSFR", "PWM0LSFR", "PWM1HSFR", "PWM1LSFR"},
        {"TCONSFR", "TMODSFR", "T0SFR", "T1SFR", "TIMECONSFR"},
        {"P0SFR", "P1_0SFR", "P1_1SFR", "P2SFR", "P3SFR"},
    };
    for (const auto& rows : groups) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // A register's caption and its "Hex" label are found by adding a suffix to the field's
            // name, as in T0SFR, T0SFRLabel and T0SFRHex. A new register has to follow this
            // pattern to be checked here.
            const std::string name = rows[i];
            // The fifth row, i = 4, is expected at 240 + 4 * 360 = 1680 twips, which is 112 px.
            // Positions are compared with a tolerance of 1 px to allow for rounding.
            const int top = px(240 + 360 * int(i));
            QWidget* field = child<QWidget>(w, name.c_str());
            QLabel* label = child<QLabel>(w, (name + "Label").c_str());
            QLabel* hex = child<QLabel>(w, (name + "Hex").c_str());
            // Stops before the pointers are used, since child() only records a failure.
            ASSERT_TRUE(field && label && hex);
            EXPECT_NEAR(field->y(), top, 1) << name;
            EXPECT_NEAR(label->x(), px(120), 1) << name;
            EXPECT_NEAR(label->y(), top, 1) << name;
            EXPECT_NEAR(hex->x(), px(1680), 1) << name;
            EXPECT_EQ(hex->text(), "Hex");
            EXPECT_EQ(label->buddy(), field) << name;
            EXPECT_EQ(field->parentWidget(), label->parentWidget()) << name;
            // The field may not run under its "Hex" label, which starts at 1680 twips in each
            // group.
            EXPECT_LT(field->geometry().right(), hex->x()) << name;
        }
    }
}

TEST_F(SarWindowTest, CaptionsTextsFontsAndColours) {
    SarWindow& w = open("RKT70C2");
    EXPECT_EQ(w.windowTitle(), "MOTH - RKT70C2");
    const QColor red(255, 0, 0);

    struct FrameCase {
        const char* name;
        const char* caption;
        bool red;
    } frames[] = {
        {"ADC", "ADC", true},
        {"DAC", "DAC", true},
        {"DigitalFrame", "DIGITAL Peripherals - Click to Configure", true},
        {"Frame3", "UART Config", false},
        {"PWMFrame", "PWM", false},
        {"Frame4", "Timer/Counters", false},
        {"Frame5", "GPIO", false},
    };
    // The two booleans are compared with each other, so a group marked false fails if its caption
    // is red, just as one marked true fails if it is not.
    for (const FrameCase& c : frames) {
        Frame* f = child<Frame>(w, c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Caption(), c.caption);
        EXPECT_EQ(f->captionColour() == red, c.red) << c.name;
        EXPECT_EQ(f->accessibleName(), c.caption);
    }
    // The red caption does not colour the controls inside.
    EXPECT_NE(child<QLabel>(w, "ADCChanLabel")->palette().color(QPalette::WindowText), red);

    // Every field's label: its caption and the name a screen reader gives the field.
    struct LabelCase {
        const char* label;
        const char* caption;
        const char* field;
    } labels[] = {
        {"ADCChanLabel", "Input Channel", "ADCChan"},
        {"ADCRefLabel", "ADC Reference", "ADCRef"},
        {"ConvTimeLabel", "Conversion Time", "ConvTime"},
        {"AcqTimeLabel", "Aquistion Time", "AcqTime"},
        {"VrefLabel", "External Vref (V)", "VrefTextbox"},
        {"MasterClockLabel", "Master Clock (MHz)", "MasterClockTextbox"},
        {"SampFreqLabel", "Sampling Freq (kHz)", "SampFreqTextbox"},
        {"ConversionTimeLabel", "Conversion Time (us)", "ConversionTimeTextbox"},
        {"DAC0RangeLabel", "DAC0 Range", "DAC0Range"},
        {"DAC1RangeLabel", "DAC1 Range", "DAC1Range"},
        {"DAC0ResolutionLabel", "DAC0 Resolution", "Text1"},
        {"DAC1ResolutionLabel", "DAC1 Resolution", "Text2"},
        {"DAC0DataLabel", "DAC0 Data (Hex)", "DAC0Data"},
        {"DAC1DataLabel", "DAC1 Data (Hex)", "DAC1Data"},
        {"Label15", "Num of Samples:", "NumSamples"},
        {"T0SFRLabel", "TH0/TL0", "T0SFR"},
        {"P1_0SFRLabel", "P1.0", "P1_0SFR"},
    };
    // Ties each label to its field in two ways: as Qt's buddy, and as the label relation that
    // assistive software reads.
    for (const LabelCase& c : labels) {
        QLabel* l = child<QLabel>(w, c.label);
        QWidget* field = child<QWidget>(w, c.field);
        ASSERT_TRUE(l && field);
        EXPECT_EQ(l->text(), c.caption);
        EXPECT_EQ(l->buddy(), field) << c.label;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(a, nullptr);
        bool labelled = false;
        // relations() returns pairs of an interface and its relation. A field may have several, so
        // the loop looks for one whose object is this very label and does not rely on their order.
        for (const auto& [other, relation] : a->relations(QAccessible::Label))
            labelled = labelled || (other->object() == l && relation == QAccessible::Label);
        EXPECT_TRUE(labelled) << c.field;
        // A list's name is its current item on this platform; the label
        // relation names it.
        if (!qobject_cast<ComboBox*>(field)) {
            EXPECT_EQ(a->text(QAccessible::Name), c.caption) << c.field;
        }
    }

    struct CheckCase {
        const char* name;
        const char* caption;
    } checks[] = {
        {"ADCButton", "ON/OFF"}, {"DAC0Button", "DAC0 ON/OFF"}, {"DAC1Button", "DAC1 ON/OFF"}};
    for (const CheckCase& c : checks)
        EXPECT_EQ(child<QCheckBox>(w, c.name)->text(), c.caption);

    // A pointer list lets both buttons share the font checks; their colours differ and are checked
    // one by one below.
    for (QPushButton* b : {&w.RunButton(), &w.StopButton()}) {
        EXPECT_EQ(b->font().family(), "Arial");
        EXPECT_DOUBLE_EQ(b->font().pointSizeF(), 12);
        EXPECT_TRUE(b->font().bold());
    }
    // The ampersand marks the mnemonic letter: Alt+R and Alt+S are the keyboard access to the
    // buttons.
    EXPECT_EQ(w.RunButton().text(), "&Run");
    EXPECT_EQ(w.StopButton().text(), "&Stop");
    EXPECT_EQ(w.StopButton().palette().color(QPalette::Button), QColor(222, 222, 222));
    EXPECT_EQ(w.RunButton().palette().color(QPalette::Button), QColor(192, 192, 192));

    // The start texts end in H, unlike the texts that updateScaleLabels() writes: for a maximum of
    // 2049 the last test expects plain "801".
    const std::pair<QLabel*, const char*> scale[] = {
        {&w.GraphMaxLabel(), "801H"}, {&w.GraphMidLabel(), "800H"}, {&w.GraphMinLabel(), "7FFH"}};
    for (const auto& [label, text] : scale) {
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), red);
        EXPECT_EQ(label->font().family(), "Arial");
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 11.25);
        EXPECT_TRUE(label->font().bold());
    }

    EXPECT_EQ(items(w.ADCRef()), QStringList({"Internal", "External"}));
    EXPECT_EQ(items(w.AcqTime()), QStringList({"1 ADCclk", "2 ADCclk", "3 ADCclk", "4 ADCclk"}));
    EXPECT_EQ(items(w.DAC0Range()), QStringList({"0-Vref", "0-Vdd"}));
    EXPECT_EQ(items(w.DAC1Range()), QStringList({"0-Vref", "0-Vdd"}));
    EXPECT_EQ(items(w.NumSamples()), QStringList({"1000", "2000", "4000", "7000", "10000"}));
    // The sample count can be typed as well as picked, so it needs the clean-up that
    // LeavingTheSampleCountNormalisesIt tests. The channel can only be picked.
    EXPECT_TRUE(w.NumSamples().isEditable());
    EXPECT_FALSE(w.ADCChan().isEditable());
    EXPECT_EQ(w.VrefTextbox().text(), "2.5");
    EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), "12 Bits");
    EXPECT_EQ(child<QLineEdit>(w, "Text2")->text(), "12 Bits");
    EXPECT_FALSE(child<QLineEdit>(w, "Text1")->isEnabled());

    // The design texts of the register fields show as they are, leading zeros and all.
    struct DesignCase {
        const char* field;
        const char* text;
        bool enabled;
    } design[] = {
        {"PLLCONSFR", "00", false}, {"SCONSFR", "52", false},   {"T2CONSFR", "34", false},
        {"RCAP2HSFR", "FF", false}, {"RCAP2LSFR", "F7", false}, {"PWMCONSFR", "00", true},
        {"PWM0HSFR", "00", true},   {"PWM0LSFR", "00", true},   {"PWM1HSFR", "00", true},
        {"PWM1LSFR", "00", true},   {"TCONSFR", "00", true},    {"TMODSFR", "00", true},
        {"T0SFR", "0000", true},    {"T1SFR", "0000", true},    {"TIMECONSFR", "00", true},
        {"P0SFR", "FF", true},      {"P1_0SFR", "1", true},     {"P1_1SFR", "1", true},
        {"P2SFR", "FF", true},      {"P3SFR", "FF", true},
    };
    // The disabled fields are the five in the UART group. F7 in RCAP2LSFR is the value for this
    // model's 16.777 MHz clock; kModels expects FA or EE for the models with 11.0592.
    for (const DesignCase& c : design) {
        EXPECT_EQ(w.field(c.field).text(), c.text) << c.field;
        EXPECT_EQ(w.field(c.field).isEnabled(), c.enabled) << c.field;
    }
    EXPECT_EQ(w.DAC0Data().text(), "0");
    // Three hexadecimal digits cover 12 bits, 0 to FFF, which matches the "12 Bits" shown as the
    // resolution of both DACs.
    EXPECT_EQ(w.DAC0Data().maxLength(), 3);
    EXPECT_EQ(w.DAC1Data().maxLength(), 3);

    struct MenuCase {
        const char* caption;
        QStringList items;
    } menus[] = {
        {"&File",
         {"Open Run...", "Save Run As...", "Run Report...", "Noise Table...", "", "&Exit"}},
        {"&Help", {"&Help", "A&bout"}}};
    const QList<QAction*> bar = w.menuBar()->actions();
    // Must be fatal, because the loop below indexes the bar and takes menu() of both entries.
    ASSERT_EQ(bar.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(bar[i]->text(), menus[i].caption);
        QStringList texts;
        for (QAction* a : bar[i]->menu()->actions())
            texts << a->text();
        EXPECT_EQ(texts, menus[i].items);
    }
    EXPECT_NE(w.findChild<QAction*>("FileExit"), nullptr);
    EXPECT_NE(w.findChild<QAction*>("HelpHelp"), nullptr);
    EXPECT_NE(w.findChild<QAction*>("HelpAbout"), nullptr);
}

// ---------------------------------------------------------------------------
// Start-up per model.

const QStringList kDesignChannels = {"ADC0", "ADC1",        "ADC2", "ADC3", "ADC4", "ADC5", "ADC6",
                                     "ADC7", "TEMP SENSOR", "DAC0", "DAC1", "AGND", "VREF"};
// This list ends at the temperature channel, so it has no DAC, AGND or VREF entries.
const QStringList kA1Channels = {"ADC0", "ADC1", "ADC2", "ADC3", "ADC4",
                                 "ADC5", "ADC6", "ADC7", "TEMP"};
// The two " -- " entries hold positions 6 and 7, which keeps the temperature channel at index 8 as
// in the other lists. OnA2TheDacPinChannelsSwitchTheirDacOffAndLockIt picks these entries by
// index.
const QStringList kA2Channels = {"ADC0", "ADC1", "ADC2", "ADC3", "ADC4", "ADC5", " -- ",
                                 " -- ", "TEMP", "DAC0", "DAC1", "AGND", "VREF"};

// One model's expected state right after start-up. Numbers are kept as text because the test
// compares what the fields show, rounding included; convTimeStart is an index into convTime.
struct ModelCase {
    const char* model;
    QStringList channels;
    QStringList convTime;
    int convTimeStart;
    const char* masterClock;
    const char* rcap2l;
    const char* conversionTime;
    const char* samplingFrequency;
    bool pwm, ports0And2, dac; // groups the model has
};

const ModelCase kModels[] = {
    {"RKT70A1",
     kA1Channels,
     {"Mclk /1 ", "Mclk /2 ", "Mclk /4 ", "Mclk /8 "},
     2,
     "11.0592",
     "FA",
     "6.149",
     "162.628069604814",
     false,
     true,
     true},
    {"RKT70A2",
     kA2Channels,
     {"16.77/8 ", "16.77/4 ", "16.77/16", "16.77/32"},
     1,
     "16.777",
     "F7",
     "4.053",
     "246.730816679003",
     false,
     false,
     true},
    {"RKT70B1",
     kDesignChannels,
     {"Mclk /16", "Mclk /2 ", "Mclk /4 ", "Mclk /8 "},
     2,
     "11.0592",
     "FA",
     "6.149",
     "162.628069604814",
     true,
     true,
     true},
    {"RKT70B2",
     kDesignChannels,
     {"16.77/16", "16.77/2 ", "16.77/4 ", "16.77/8 "},
     2,
     "16.777",
     "F7",
     "4.053",
     "246.730816679003",
     true,
     true,
     true},
    {"RKT70C1",
     kDesignChannels,
     {"Mclk /2 ", "Mclk /4 ", "Mclk /8 ", "Mclk /32"},
     1,
     "11.0592",
     "EE",
     "6.149",
     "162.628069604814",
     true,
     true,
     true},
    {"RKT70C2",
     kDesignChannels,
     {"16.77/2 ", "16.77/4 ", "16.77/8 ", "16.77/32"},
     1,
     "16.777",
     "F7",
     "4.053",
     "246.730816679003",
     true,
     true,
     true},
    {"RKT70C3",
     kDesignChannels,
     {"16.77/2 ", "16.77/4 ", "16.77/8 ", "16.77/32"},
     1,
     "16.777",
     "F7",
     "4.053",
     "246.730816679003",
     true,
     true,
     false},
};

// The frame, its five fields and their five captions. The "Hex" labels are left out on purpose,
// since the start-up test checks their colour instead of their enabled state.
const char* const kPwmGroup[] = {
    "PWMFrame",       "PWMCONSFR",     "PWM0HSFR",      "PWM0LSFR",      "PWM1HSFR",     "PWM1LSFR",
    "PWMCONSFRLabel", "PWM0HSFRLabel", "PWM0LSFRLabel", "PWM1HSFRLabel", "PWM1LSFRLabel"};
// Used for a model without DACs, where every control named here has to be disabled. On a model
// with DACs some of these are disabled as well until a DAC is switched on, so this list cannot
// serve for both cases.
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
// The controls of the DAC group that the start-up leaves usable on a model with DACs.
const char* const kDacUsableAtStart[] = {"DAC", "DAC0Button", "DAC1Button", "DAC0RangeLabel",
                                         "DAC1RangeLabel"};

// Joins the window helpers with a model row as the parameter, so that a failure is reported under
// the model's own name.
class SarWindowModelTest : public SarWindowTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(SarWindowModelTest, StartsUpForTheModel) {
    const ModelCase& m = GetParam();
    SarWindow& w = open(m.model);

    EXPECT_EQ(w.windowTitle(), QString("MOTH - ") + m.model);
    // Start-up sets the serial parameters on the main window's port but must leave the port
    // closed.
    EXPECT_EQ(Windows::MOTH().MSComm1().Settings(), "57600,N,8,1");
    EXPECT_FALSE(Windows::MOTH().MSComm1().PortOpen());

    EXPECT_TRUE(w.ADCButton().isChecked());
    EXPECT_FALSE(w.ADCButton().isEnabled());
    // The whole list is compared before the index, because the same index can mean another entry
    // on another model.
    EXPECT_EQ(items(w.ADCChan()), m.channels);
    EXPECT_EQ(w.ADCChan().ListIndex(), 0);
    EXPECT_EQ(w.ADCChan().Text(), "ADC0");
    EXPECT_EQ(w.ADCRef().ListIndex(), 0);
    EXPECT_FALSE(w.VrefTextbox().isEnabled());
    EXPECT_EQ(w.AcqTime().ListIndex(), 0);
    EXPECT_EQ(items(w.ConvTime()), m.convTime);
    EXPECT_EQ(w.ConvTime().ListIndex(), m.convTimeStart);
    EXPECT_EQ(w.MasterClockTextbox().text(), m.masterClock);
    EXPECT_FALSE(w.MasterClockTextbox().isEnabled());
    EXPECT_EQ(w.ConversionTimeTextbox().text(), m.conversionTime);
    EXPECT_EQ(w.SampFreqTextbox().text(), m.samplingFrequency);
    EXPECT_FALSE(w.ConversionTimeTextbox().isEnabled());
    EXPECT_FALSE(w.SampFreqTextbox().isEnabled());
    EXPECT_EQ(w.field("RCAP2LSFR").text(), m.rcap2l);
    EXPECT_EQ(w.field("RCAP2HSFR").text(), "FF");

    // Expects the group to be enabled or disabled as a whole, following the model's pwm flag.
    for (const char* name : kPwmGroup)
        EXPECT_EQ(child<QWidget>(w, name)->isEnabled(), m.pwm) << name;
    // The "Hex" labels are not among the controls switched off: inside a
    // disabled PWM frame they are drawn like those of the other groups.
    const auto drawnColour = [](const QWidget* label) {
        // A child of a disabled frame is itself disabled and is painted with the Disabled colours.
        // Picking the colour group from the label's state compares what is seen on screen,
        // whichever state each label is in.
        return label->palette().color(label->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                      QPalette::WindowText);
    };
    for (const char* name : {"PWMCONSFRHex", "PWM0HSFRHex", "PWM1LSFRHex"})
        EXPECT_EQ(drawnColour(child<QWidget>(w, name)),
                  drawnColour(child<QWidget>(w, "TCONSFRHex")))
            << name;
    EXPECT_EQ(w.field("P0SFR").isEnabled(), m.ports0And2);
    EXPECT_EQ(w.field("P2SFR").isEnabled(), m.ports0And2);
    EXPECT_TRUE(w.field("P3SFR").isEnabled());
    EXPECT_TRUE(w.field("TCONSFR").isEnabled());
    // These follow the dac flag directly. The ranges and data fields are not among them, because
    // they stay disabled until their DAC is switched on, as checked further down.
    for (const char* name : kDacUsableAtStart)
        EXPECT_EQ(child<QWidget>(w, name)->isEnabled(), m.dac) << name;
    // Without DACs the frame alone is not enough: each control in the group, captions included,
    // must report itself disabled.
    if (!m.dac) {
        for (const char* name : kDacGroup)
            EXPECT_FALSE(child<QWidget>(w, name)->isEnabled()) << name;
    }

    // Both DACs off, their ranges at "0-Vref".
    EXPECT_FALSE(w.DAC0Button().isChecked());
    EXPECT_FALSE(w.DAC1Button().isChecked());
    for (ComboBox* range : {&w.DAC0Range(), &w.DAC1Range()}) {
        EXPECT_EQ(range->ListIndex(), 0);
        EXPECT_FALSE(range->isEnabled());
    }
    EXPECT_FALSE(w.DAC0Data().isEnabled());
    EXPECT_FALSE(w.DAC1Data().isEnabled());

    // Index 2 is the third entry of 1000, 2000, 4000, 7000 and 10000.
    EXPECT_EQ(w.NumSamples().ListIndex(), 2);
    EXPECT_EQ(w.NumSamples().Text(), "4000");
    EXPECT_EQ(w.DigitalFrame().height(), 31);
    // The window has not been shown, so isVisible() would be false for both buttons. isHidden()
    // tells whether a button was hidden itself, which is what distinguishes Run from Stop here.
    EXPECT_FALSE(w.RunButton().isHidden());
    EXPECT_TRUE(w.StopButton().isHidden());
}

// The model name becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there and needs the names to be unique, so two rows cannot share a model.
INSTANTIATE_TEST_SUITE_P(Models, SarWindowModelTest, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.model); });

TEST_F(SarWindowTest, AnyOtherModelNameGetsTheDesignLists) {
    // A name outside kModels must still give a working window: the full channel list, the 11.0592
    // clock and a divider of 4, which lead to the same 6.149 us as for the RKT70C1.
    SarWindow& w = open("RKT70X9");
    EXPECT_EQ(w.windowTitle(), "MOTH - RKT70X9");
    EXPECT_EQ(items(w.ADCChan()), kDesignChannels);
    EXPECT_EQ(w.ConvTime().Text(), "Mclk /4 ");
    EXPECT_EQ(w.MasterClockTextbox().text(), "11.0592");
    EXPECT_EQ(w.ConversionTimeTextbox().text(), "6.149");
}

// ---------------------------------------------------------------------------
// Reactions.

TEST_F(SarWindowTest, ExternalReferenceEnablesTheVrefFieldAndKeepsItsText) {
    // Picks "External" and then "Internal" again. The text is compared after each pick, since
    // switching the reference may change the field's enabled state but not the voltage typed into
    // it.
    SarWindow& w = open("RKT70C2");
    w.VrefTextbox().setText("2.5");
    choose(w.ADCRef(), 1);
    EXPECT_TRUE(w.VrefTextbox().isEnabled());
    EXPECT_EQ(w.VrefTextbox().text(), "2.5");
    choose(w.ADCRef(), 0);
    EXPECT_FALSE(w.VrefTextbox().isEnabled());
    EXPECT_EQ(w.VrefTextbox().text(), "2.5");
}

TEST_F(SarWindowTest, EachDacSwitchEnablesItsRangeAndDataOnly) {
    SarWindow& w = open("RKT70C2");
    // Each row also names the other DAC's range, so the loop can show that one switch does not
    // reach over to the other DAC.
    struct Dac {
        QCheckBox* button;
        ComboBox* range;
        RegisterField* data;
        ComboBox* otherRange;
    } dacs[] = {{&w.DAC0Button(), &w.DAC0Range(), &w.DAC0Data(), &w.DAC1Range()},
                {&w.DAC1Button(), &w.DAC1Range(), &w.DAC1Data(), &w.DAC0Range()}};
    for (const Dac& d : dacs) {
        QTest::mouseClick(d.button, Qt::LeftButton);
        ASSERT_TRUE(d.button->isChecked());
        EXPECT_TRUE(d.range->isEnabled());
        EXPECT_TRUE(d.data->isEnabled());
        EXPECT_FALSE(d.otherRange->isEnabled());
        // The program setting the value raises the same reaction.
        d.button->setChecked(false);
        // Switching this DAC off again also prepares the next pass, where its range is the
        // otherRange that has to be disabled.
        EXPECT_FALSE(d.range->isEnabled());
        EXPECT_FALSE(d.data->isEnabled());
    }
}

TEST_F(SarWindowTest, OnA2TheDacPinChannelsSwitchTheirDacOffAndLockIt) {
    SarWindow& w = open("RKT70A2");
    // Both DACs are switched on first. They start off, so without this the later checks could not
    // tell a DAC that was switched off from one that was never on.
    w.DAC0Button().setChecked(true);
    w.DAC1Button().setChecked(true);

    // Index 6 is the first " -- " entry and concerns DAC0 alone: it is switched off and locked,
    // and its range and data field go with it, while DAC1 keeps running.
    choose(w.ADCChan(), 6);
    EXPECT_FALSE(w.DAC0Button().isChecked());
    EXPECT_FALSE(w.DAC0Button().isEnabled());
    EXPECT_FALSE(w.DAC0Range().isEnabled());
    EXPECT_FALSE(w.DAC0Data().isEnabled());
    EXPECT_TRUE(w.DAC1Button().isChecked());
    EXPECT_TRUE(w.DAC1Button().isEnabled());

    // Index 8 is the temperature channel, which uses no DAC pin. The lock on DAC0 is lifted, but
    // the DAC stays off until someone switches it on again.
    choose(w.ADCChan(), 8);
    EXPECT_TRUE(w.DAC0Button().isEnabled());
    EXPECT_FALSE(w.DAC0Button().isChecked());
    EXPECT_FALSE(w.DAC0Range().isEnabled());

    // Index 7 is the counterpart for DAC1. DAC0 remains unlocked, so the lock follows the current
    // channel and does not add up over earlier picks.
    choose(w.ADCChan(), 7);
    EXPECT_TRUE(w.DAC0Button().isEnabled());
    EXPECT_FALSE(w.DAC1Button().isChecked());
    EXPECT_FALSE(w.DAC1Button().isEnabled());
    EXPECT_FALSE(w.DAC1Data().isEnabled());
}

TEST_F(SarWindowTest, OnOtherModelsChannelsLeaveTheDacsAlone) {
    for (const char* model : {"RKT70A1", "RKT70C2"}) {
        SarWindow& w = open(model);
        w.DAC0Button().setChecked(true);
        w.DAC1Button().setChecked(true);
        // The same three indices as in the RKT70A2 test. Here 6 and 7 are the ordinary inputs ADC6
        // and ADC7, so both DACs must stay on and unlocked.
        for (int channel : {6, 7, 8}) {
            choose(w.ADCChan(), channel);
            EXPECT_TRUE(w.DAC0Button().isChecked()) << model << " " << channel;
            EXPECT_TRUE(w.DAC0Button().isEnabled()) << model << " " << channel;
            EXPECT_TRUE(w.DAC1Button().isChecked()) << model << " " << channel;
            EXPECT_TRUE(w.DAC1Button().isEnabled()) << model << " " << channel;
        }
        // Makes the next open() build a window for the next model. The reference w is no longer
        // valid after this, which is why it is declared inside the loop.
        Windows::destroyAll();
    }
}

TEST_F(SarWindowTest, ClockChoicesRecomputeTheTiming) {
    // The divider is read from the item's text, whatever its place in the list.
    struct Case {
        const char* model;
        int convTime, acqTime;
        const char* conversionTime;
        const char* samplingFrequency;
    } cases[] = {
        {"RKT70B1", 0, 0, "24.595", "40.6586704614759"}, // Mclk /16
        {"RKT70C1", 3, 0, "49.19", "20.329335230738"},   // Mclk /32
        {"RKT70A1", 0, 3, "1.808", "553.097345132743"},  // Mclk /1, 4 ADCclk
        {"RKT70C2", 0, 0, "2.027", "493.339911198816"},  // 16.77/2
        {"RKT70A2", 3, 3, "38.147", "26.2143812095315"}, // 16.77/32, 4 ADCclk
        {"RKT70A2", 2, 0, "16.213", "61.6788996484303"}, // 16.77/16 at position 2
    };
    // The expected times fit (17 + acqTime) * divider / MHz, rounded to three decimals. For Mclk
    // /1 with 4 ADCclk that is 20 / 11.0592 = 1.808 us, and 1000 / 1.808 gives 553.097345132743
    // kHz. For 16.77/16 it is 17 * 16 / 16.777 = 16.213 us; the clock used is 16.777, not the
    // 16.77 in the item's text.
    for (const Case& c : cases) {
        SarWindow& w = open(c.model);
        choose(w.ConvTime(), c.convTime);
        choose(w.AcqTime(), c.acqTime);
        EXPECT_EQ(w.ConversionTimeTextbox().text(), c.conversionTime) << c.model;
        EXPECT_EQ(w.SampFreqTextbox().text(), c.samplingFrequency) << c.model;
        Windows::destroyAll();
    }
}

TEST_F(SarWindowTest, AcquisitionStepsChangeTheTimeByOneAdcClock) {
    // 11.0592 MHz / 4: one ADC clock is 0.3617 us.
    SarWindow& w = open("RKT70C1");
    // 17, 18, 19 and 20 ADC clocks at 0.36169 us each. Every entry is rounded from the exact
    // product, so neighbours differ by 0.361 or 0.362 and not by one fixed step.
    const char* times[] = {"6.149", "6.51", "6.872", "7.234"};
    // Runs downwards because index 0 is already selected at start-up: beginning with 3 makes the
    // first pick a real change, and 0 is then reached by a change too.
    for (int i = 3; i >= 0; --i) {
        choose(w.AcqTime(), i);
        EXPECT_EQ(w.ConversionTimeTextbox().text(), times[i]) << i;
    }
}

TEST_F(SarWindowTest, TimingTextsUseThePlatformDecimalSeparator) {
    // The frequency comes from the shown time read back: with a comma it must
    // still be 1000 / 6.149, not 1000 / 6.
    const QLocale before;
    // The locale is set before the window opens, because the timing texts are already written
    // during start-up.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SarWindow& w = open("RKT70C1");
    const QString time = w.ConversionTimeTextbox().text();
    const QString frequency = w.SampFreqTextbox().text();
    // Restored before the checks, with the texts already copied, so that the German default does
    // not reach later tests even when a check fails.
    QLocale::setDefault(before);
    EXPECT_EQ(time, "6,149");
    EXPECT_EQ(frequency, "162,628069604814");
}

TEST_F(SarWindowTest, LeavingTheSampleCountNormalisesIt) {
    SarWindow& w = open("RKT70C2");
    w.show();
    w.activateWindow();
    // Focus changes are delivered only to an active window, and the clean-up of the count is
    // triggered by losing focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Case {
        const char* typed;
        const char* left;
    } cases[] = {
        {"20000", "10000"}, {"0", "1"}, {"0042", "42"}, {"12abc", "12"},
        {"1e3", "1000"},    {"", "1"},  {"-5", "-5"},   {"7000", "7000"},
    };
    // The keys go to the line edit inside the drop-down list, while the result is read from the
    // list itself through Text().
    QLineEdit* edit = typingField(w.NumSamples());
    ASSERT_NE(edit, nullptr);
    for (const Case& c : cases) {
        w.NumSamples().setFocus();
        ASSERT_TRUE(waitUntil([&] { return w.NumSamples().hasFocus(); }));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, c.typed);
        // While the field has the focus, the text must stay exactly as typed; even 20000 is left
        // alone until the user moves on.
        ASSERT_EQ(w.NumSamples().Text(), c.typed);
        w.RunButton().setFocus();
        ASSERT_TRUE(waitUntil([&] { return !w.NumSamples().hasFocus(); }));
        // Counts above 10000 are cut to 10000 and 0 is raised to 1. Otherwise the leading number
        // is kept: "12abc" leaves 12, "0042" loses its zeros, and "1e3" is read as 1000.
        EXPECT_EQ(w.NumSamples().Text(), c.left) << c.typed;
    }
}

TEST_F(SarWindowTest, RegisterFieldsNormaliseWhatIsTyped) {
    SarWindow& w = open("RKT70C2");
    // DAC0Data is disabled at start-up and would receive no keys, so its DAC is switched on before
    // the typing begins.
    w.DAC0Button().setChecked(true);
    struct Case {
        const char* field;
        std::vector<std::pair<char, const char*>> keys; // key, text after it
    } cases[] = {
        // 123 hexadecimal does not fit 8 bits.
        {"TCONSFR", {{'1', "1"}, {'2', "12"}, {'3', "0"}, {'4', "4"}}},
        {"P3SFR", {{'f', "F"}, {'f', "FF"}, {'g', "FF"}}},
        {"T0SFR",
         {{'0', "0"},
          {'0', "0"},
          {'f', "F"},
          {'f', "FF"},
          {'0', "FF0"},
          {'0', "FF00"},
          {'0', "0"}}},
        {"P1_0SFR", {{'0', "0"}, {'2', "1"}, {'0', "1"}}},
        // DAC data takes at most 3 digits: 0 to FFF.
        {"DAC0Data", {{'f', "F"}, {'f', "FF"}, {'f', "FFF"}, {'f', "FFF"}}},
    };
    // After each key the whole text is read again and rewritten. In TCONSFR, 12 followed by 3
    // would be 123h = 291, above 255, so the field falls back to 0 and the next key gives 4. T0SFR
    // holds 16 bits and drops to 0 at FF000. The one-bit P1_0SFR turns any value other than 0 into
    // 1, so typing 2 shows 1.
    for (const Case& c : cases) {
        RegisterField& f = w.field(c.field);
        f.selectAll();
        QTest::keyClick(&f, Qt::Key_Delete);
        // A cleared field shows 0 at once; what is typed replaces the 0.
        ASSERT_EQ(f.text(), "0") << c.field;
        f.selectAll();
        for (const auto& [key, text] : c.keys) {
            QTest::keyClicks(&f, QString(QChar(key)));
            EXPECT_EQ(f.text(), text) << c.field << " after " << key;
            // Rewriting the text must leave the cursor at the end, or the next key would land in
            // the wrong place.
            EXPECT_EQ(f.cursorPosition(), f.text().size()) << c.field;
        }
    }
    // The value has to agree with the text shown: the fourth F was refused by the length limit,
    // and T0SFR ended at 0 after its overflow.
    EXPECT_EQ(w.DAC0Data().value(), 0xFFFu);
    EXPECT_EQ(w.field("T0SFR").value(), 0u);
}

TEST_F(SarWindowTest, RegisterFieldsNormaliseTextSetByTheProgram) {
    SarWindow& w = open("RKT70C2");
    struct Case {
        const char* field;
        const char* text;
        const char* normalised;
        unsigned value;
    } cases[] = {
        {"T1SFR", "00FF", "FF", 0xFF},   {"T1SFR", "10000", "0", 0},
        {"T1SFR", "FFFFFFFF", "0", 0},   {"T1SFR", "8000", "8000", 0x8000},
        {"TMODSFR", "1 F", "1F", 0x1F},  {"TMODSFR", "1G2", "1", 1},
        {"TMODSFR", "&HFF", "0", 0},     {"TMODSFR", "-5", "0", 0},
        {"P1_1SFR", "10", "1", 1},       {"P1_1SFR", "FFFFFFFF", "1", 1},
        {"PLLCONSFR", "0A", "0A", 0x0A}, // display-only: shown as set
    };
    // Reading skips blanks, so "1 F" is 1F, and stops at the first character that is no
    // hexadecimal digit, so "1G2" is 1 and "&HFF" is 0. 10000h needs 17 bits and gives 0 in a
    // 16-bit field, while a one-bit field shows 1 for it. 8000h stays positive, as the value is
    // unsigned.
    for (const Case& c : cases) {
        RegisterField& f = w.field(c.field);
        f.setText(c.text);
        EXPECT_EQ(f.text(), c.normalised) << c.field << " " << c.text;
        EXPECT_EQ(f.value(), c.value) << c.field << " " << c.text;
    }
}

TEST_F(SarWindowTest, TwoClicksOnTheDigitalGroupExpandAndCollapseIt) {
    SarWindow& w = open("RKT70C2");
    w.show();
    Frame& frame = w.DigitalFrame();
    const QPoint caption(20, 5);
    // The point (20, 5) lies in the caption strip, clear of the inner groups, so the click reaches
    // the frame itself.
    QTest::mouseClick(&frame, Qt::LeftButton, {}, caption);
    // 418 px open against 31 px collapsed. The group then spans 168 to 586 px in the client area
    // and covers the Run button, whose top is at 200.
    EXPECT_EQ(frame.height(), 418);
    // Expanded, all four groups show and the group lies over the Run button.
    for (const char* name : {"Frame3", "PWMFrame", "Frame4", "Frame5"})
        EXPECT_LT(child<QWidget>(w, name)->geometry().bottom(), frame.height()) << name;
    const QPoint onRun = w.RunButton().geometry().center();
    // childAt() returns the innermost visible widget at the point, which may be a control within
    // the group and not the frame, so both answers are accepted.
    QWidget* top = w.centralWidget()->childAt(onRun);
    EXPECT_TRUE(top == &frame || frame.isAncestorOf(top));

    // A click on a label inside is no click on the group.
    QTest::mouseClick(child<QLabel>(w, "TCONSFRHex"), Qt::LeftButton);
    EXPECT_EQ(frame.height(), 418);

    QTest::mouseClick(&frame, Qt::LeftButton, {}, caption);
    EXPECT_EQ(frame.height(), 31);
}

TEST_F(SarWindowTest, ExitAndTheCloseBoxEndTheProgram) {
    SarWindow& w = open("RKT70C2");
    w.show();
    w.findChild<QAction*>("FileExit")->trigger();
    // The fixture counts requests to end the program, so the test carries on afterwards. Each way
    // out must ask exactly once: the menu brings the count to 1 and closing the window to 2.
    EXPECT_EQ(endRequests(), 1);
    w.close();
    EXPECT_EQ(endRequests(), 2);
    // Help and About do not end the program.
    w.findChild<QAction*>("HelpHelp")->trigger();
    w.findChild<QAction*>("HelpAbout")->trigger();
    EXPECT_EQ(endRequests(), 2);
}

TEST_F(SarWindowTest, StopOnlyAsksTheRunToEnd) {
    SarWindow& w = open("RKT70C2");
    // The flag is global and may hold a value from earlier, so it is cleared before the handler
    // sets it.
    global::StopRequested = false;
    w.StopButton_Click();
    EXPECT_TRUE(global::StopRequested);
    // The buttons must not change places yet: the handler leaves nothing but the request behind.
    EXPECT_FALSE(w.RunButton().isHidden());
    EXPECT_TRUE(w.StopButton().isHidden());
}

TEST_F(SarWindowTest, ScaleLabelsFollowTheChartScaleAsReadBack) {
    SarWindow& w = open("RKT70C2");
    struct Case {
        double max, min;
        const char* top;
        const char* mid;
        const char* bottom;
    } cases[] = {
        {2049, 2047, "801", "800", "7FF"},
        {2048, 2046, "800", "7FF", "7FE"},
        {4096, -1, "1000", "800", "FFFFFFFF"}, // midpoint 2047.5 goes to the even 2048
    };
    // The texts are made from the limits read back from the chart and not from numbers passed in.
    // The middle one is their mean: (2049 + 2047) / 2 = 2048, which is 800 in hexadecimal. A
    // minimum of -1 is written as its 32-bit two's complement, FFFFFFFF.
    for (const Case& c : cases) {
        w.Graph().setMax(c.max);
        w.Graph().setMin(c.min);
        w.updateScaleLabels();
        EXPECT_EQ(w.GraphMaxLabel().text(), c.top);
        EXPECT_EQ(w.GraphMidLabel().text(), c.mid);
        EXPECT_EQ(w.GraphMinLabel().text(), c.bottom);
    }
}

} // namespace
