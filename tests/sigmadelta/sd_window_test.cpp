/*
 * Tests the sigma-delta main window through its own widgets: the designed places and texts,
 * start-up by model, clock-divider commands, input ranges, update rate, register fields, switches
 * and leaving. The base fixture points COM1 at a device that does not exist; a test that needs a
 * board attaches a simulated one before it opens the window, because start-up already sends
 * commands. The tests then pick, click and type as a user would and compare the widgets, the
 * variables in global and the bytes the board received. Model, windows and global variables are
 * shared state, so the model is set before the window is fetched.
 */
#include "base/core/Catalogue.h"
#include "evaluation/RegisterField.h"
#include "platform/ComboBox.h"
#include "platform/Design.h"
#include "platform/Frame.h"
#include "platform/SerialControl.h"
#include "platform/StripChart.h"
#include "platform/Twips.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"
#include "support/DesignChecks.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/RecordingAnalysis.h"
#include "support/UserPick.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using DesignChecks::px;
// Lengths the window's reactions give in pixels of a 96-dpi display.
int px96(int pixels) {
    // Rounds to the nearest pixel: 408 stays 408 at 96 dpi and becomes 510 at 120 dpi, while 25
    // becomes 31.25 and so 31. Expected sizes have to go through here, or the tests would pass at
    // one display resolution only.
    return int(std::lround(pixels * Twips::logicalDpi() / 96.0));
}

// Returns the entries in list order and with their exact texts, so a trailing blank such as the
// one in "2 " counts in a comparison.
QStringList items(const ComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

// What the user's pick in a drop-down list does.
void choose(ComboBox& box, int index) {
    userPick(box, index);
}

// Used both for the environment variable in SetUp and inside kPortWarning, so the warning the
// tests expect always names the path the port was given.
const char* const kNoPort = "/nonexistent/moth-com1";

// Fixture for the tests of this window. A test calls open() for a window without a board, or
// openOnBoard() when the bytes sent matter. The references they return belong to Windows, not to
// the test.
class SdWindowTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Without a simulator COM1 leads nowhere, whatever the machine has.
        qputenv("MOTH_COM1", kNoPort);
        // Port number 1 selects COM1, the port that the variable set above redirects. This has to
        // be done before a window is opened, since start-up already tries to send.
        Windows::MOTH().MSComm1().setCommPort(1);
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        // The environment belongs to the whole process, so the variable is removed here and does
        // not reach tests of other fixtures.
        qunsetenv("MOTH_COM1");
    }

    SdWindow& open(const char* model) {
        // The window sets itself up for the current model, so the model has to be chosen before
        // the window is fetched.
        Catalogue::setCurrentModel(model);
        return static_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
    }
    // The window with a simulated board behind COM1; the board records every
    // byte it receives.
    SdWindow& openOnBoard(const char* model) {
        // The order matters: the simulator must run and be attached as COM1 before open(), because
        // the window sends its first clock-divider command while it starts up. With the board
        // attached later, that command would meet the missing device and raise a warning.
        board_ = std::make_unique<BoardSim>(QStringList{"--start", "firmware"});
        EXPECT_TRUE(board_->ok());
        board_->attachAsCom(1);
        return open(model);
    }
    // Waits until the board has taken that many bytes in all.
    QByteArray receivedOnce(int bytes) {
        // Polls every 10 ms, for 3 seconds at most, and keeps the event loop running so that the
        // serial port can work. It does not fail on a timeout: it returns what has arrived, and
        // the caller's comparison then shows the difference. The count covers the board's whole
        // life, so callers pass the running total. Surplus bytes already received are returned as
        // well.
        QElapsedTimer t;
        t.start();
        while (board_->received().size() < bytes && t.elapsed() < 3000)
            QTest::qWait(10);
        return board_->received();
    }
    // A missing name is recorded as a failure but does not stop the test, and the result is then
    // null. Callers must check it before use, as enabled() does.
    template <class T> T* child(SdWindow& w, const char* name) {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Qt reports a widget as disabled when one of its parents is disabled, so this also answers
    // for controls whose group box was switched off. A missing widget counts as disabled.
    bool enabled(SdWindow& w, const char* name) {
        QWidget* c = child<QWidget>(w, name);
        return c && c->isEnabled();
    }
    // Joins title and text as "title: text", the form in which kPortWarning is written, and keeps
    // the order in which the messages appeared.
    static QStringList warnings() {
        QStringList out;
        for (const MessageBox::Shown& s : MessageRecorder::shown())
            out << s.title + ": " + s.text;
        return out;
    }

    std::unique_ptr<BoardSim> board_;
};

// The port of these tests names no device at all, and the warning says so.
const QString kPortWarning =
    QString("Warning: There is no device %1 on this computer.").arg(kNoPort);

// ---------------------------------------------------------------------------
// Design: names, groups and places (twips; -1 where only the corner is fixed).

const DesignChecks::Place kPlaces[] = {
    {"PrimaryADC", "client", 120, 120, 3750, 2130},
    {"AuxiliaryADC", "client", 3990, 120, 3750, 2130},
    {"ExtVRef", "client", 7860, 120, 2250, 750},
    {"Current", "client", 7860, 930, 2250, 1320},
    {"DAC", "client", 10230, 120, 2820, 2130},
    {"AdcSampFrame", "client", 120, 2340, 4950, 1125}, // collapsed: 75 px
    {"DigitalFrame", "client", 7950, 2940, 5100, 375}, // collapsed: 25 px
    {"SF", "client", 6600, 2385, 1200, 315},
    {"NumSamples", "client", 6600, 2805, 1200, 315},
    {"RunButton", "client", 7950, 2340, 5100, 510},
    {"StopButton", "client", 7950, 2340, 5100, 510},
    {"Graph", "client", 1260, 3600, 11790, 6120}, // 408 px alone
    {"GraphMaxLabel", "client", 60, 3600, 1140, 285},
    {"GraphMidLabel", "client", 60, 6555, 1140, 285}, // top 437 px
    {"GraphMinLabel", "client", 60, 8850, 1140, 285}, // top 590 px
    {"AuxGraph", "client", 1260, 6720, 11790, 3000},
    {"AuxGraphMaxLabel", "client", 60, 6720, 1140, 285},
    {"AuxGraphMidLabel", "client", 60, 8220, 1140, 285},
    {"AuxGraphMinLabel", "client", 60, 9420, 1140, 285},
    {"PrimaryADCButton", "PrimaryADC", 1425, 240, -1, -1},
    {"PrimaryMode", "PrimaryADC", 1425, 600, 2175, 315},
    {"PrimaryReference", "PrimaryADC", 1425, 960, 2175, 315},
    {"PrimaryInputChannel", "PrimaryADC", 1425, 1320, 2175, 315},
    {"PrimaryInputRange", "PrimaryADC", 1425, 1680, 2175, 315},
    {"AuxillaryADCButton", "AuxiliaryADC", 1425, 240, -1, -1},
    {"AuxMode", "AuxiliaryADC", 1425, 600, -1, -1},
    {"AuxReference", "AuxiliaryADC", 1425, 960, -1, -1},
    {"AuxInputChannel", "AuxiliaryADC", 1425, 1320, -1, -1},
    {"AuxInputRange", "AuxiliaryADC", 1425, 1680, -1, -1},
    {"Label17", "AuxiliaryADC", 120, 600, -1, -1},
    {"Label6", "AuxiliaryADC", 120, 1680, -1, -1},
    {"VrefTextbox", "ExtVRef", 1080, 315, -1, -1},
    {"IEXC1Button", "Current", 120, 330, -1, -1},
    {"IEXC1Pin", "Current", 1080, 315, -1, -1},
    {"IEXC2Pin", "Current", 1080, 765, -1, -1},
    {"DACButton", "DAC", 1425, 240, -1, -1},
    {"DACRange", "DAC", 1425, 600, -1, -1},
    {"DACPin", "DAC", 1425, 960, -1, -1},
    {"DACData", "DAC", 1425, 1320, -1, -1},
    {"ConversionRate", "AdcSampFrame", 1800, 435, -1, -1},
    {"chopEnChkBox", "AdcSampFrame", 1800, 1200, -1, -1},
    {"notchEnChkBox", "AdcSampFrame", 1800, 1560, -1, -1},
    {"bufCfgCBox", "AdcSampFrame", 1800, 1905, -1, -1},
    {"Label28", "AdcSampFrame", 120, 1920, -1, -1},
    {"Frame3", "DigitalFrame", 120, 420, 2430, 2700},
    {"PWMFrame", "DigitalFrame", 2580, 420, 2430, 2700},
    {"Frame4", "DigitalFrame", 120, 3150, 2430, 2700},
    {"Frame5", "DigitalFrame", 2580, 3150, 2430, 2700},
    {"CDBits", "Frame3", 1200, 300, -1, -1},
    {"PLLCONSFR", "Frame3", 1200, 690, -1, -1},
    {"RCAP2LSFR", "Frame3", 1200, 2250, -1, -1},
    {"PWMCONSFR", "PWMFrame", 1200, 300, -1, -1},
    {"Label32", "PWMFrame", 120, 1860, -1, -1},
    {"PWM1LSFR", "PWMFrame", 1200, 1860, -1, -1},
    {"T0SFR", "Frame4", 1200, 1080, -1, -1},
    {"TIMECONSFR", "Frame4", 1200, 1860, -1, -1},
    {"P1_0SFR", "Frame5", 1200, 690, -1, -1},
    {"P3SFR", "Frame5", 1200, 1860, -1, -1},
};

// Compares the places in kPlaces, given in twips relative to the named parent, with the window as
// start-up leaves it: groups collapsed and the primary chart alone. RunButton and StopButton have
// the same place because they take turns.
TEST_F(SdWindowTest, ControlsStandInTheirGroupsWhereTheDesignPutsThem) {
    SdWindow& w = open("RKT70E1");
    for (const DesignChecks::Place& c : kPlaces)
        DesignChecks::expectPlaced(w, c);
    // A twip is 1/1440 inch, so at 96 dpi the client area is 13170 / 15 = 878 by 9840 / 15 = 656
    // pixels.
    EXPECT_EQ(w.centralWidget()->size(), QSize(px(13170), px(9840)));
    EXPECT_EQ(w.centralWidget()->palette().color(QPalette::Window), QColor(192, 192, 192));
}

// A screen whose free area is smaller than the window (the window is 844 pixels high at 120 dpi,
// more than a 1366 x 768 laptop has): the contents scroll, every control keeps its place in the
// client area, and the whole client area can be scrolled into view. On a screen large enough
// again, the window shows it all without scroll bars.
TEST_F(SdWindowTest, OnASmallScreenTheContentsScrollAndKeepTheirPlaces) {
    SdWindow& w = open("RKT70F1");
    w.show();
    QWidget* client = w.findChild<QWidget*>("client");
    ASSERT_NE(client, nullptr);
    // The test screen is large: nothing changed at showing.
    EXPECT_EQ(w.centralWidget(), client);
    // A scroll area under this name must not exist yet; otherwise the check after fitToScreen
    // would not show that the small screen brought it in.
    EXPECT_EQ(w.findChild<QScrollArea*>("clientScroll"), nullptr);

    const QRect small(100, 40, 800, 500);
    Design::fitToScreen(&w, small);
    auto* scroll = qobject_cast<QScrollArea*>(w.centralWidget());
    ASSERT_NE(scroll, nullptr);
    // The client widget itself is moved into the scroll area, not rebuilt, so pointers to its
    // controls stay valid.
    EXPECT_EQ(scroll->widget(), client);
    EXPECT_TRUE(small.contains(w.frameGeometry()))
        << w.frameGeometry().width() << " x " << w.frameGeometry().height();
    EXPECT_EQ(client->size(), QSize(px(13170), px(9840)));
    for (const DesignChecks::Place& c : kPlaces)
        DesignChecks::expectPlaced(w, c);

    // The scroll bars get their visibility and range when the pending layout events are handled,
    // so they are read only after this call.
    QApplication::processEvents();
    QScrollBar* down = scroll->verticalScrollBar();
    QScrollBar* across = scroll->horizontalScrollBar();
    EXPECT_TRUE(down->isVisible());
    EXPECT_TRUE(across->isVisible());
    // The range ends where the last pixel of the client meets the edge of the viewport. A smaller
    // maximum would leave part of the window out of reach.
    EXPECT_EQ(down->maximum(), client->height() - scroll->viewport()->height());
    EXPECT_EQ(across->maximum(), client->width() - scroll->viewport()->width());
    // Scrolled to the end, the bottom right corner of the lower chart is in view.
    down->setValue(down->maximum());
    across->setValue(across->maximum());
    // The chart's corner is translated into viewport coordinates, which move with the scrolling,
    // so the check below is about what is on view and not about the place in the client area.
    const QPoint corner = w.Graph().mapTo(scroll->viewport(), w.Graph().rect().bottomRight());
    EXPECT_TRUE(scroll->viewport()->rect().contains(corner));

    // The same scroll area stays in place on the larger screen. It grows until its viewport is as
    // large as the client, and both bars then disappear.
    Design::fitToScreen(&w, QRect(0, 0, 1920, 1200));
    QApplication::processEvents();
    EXPECT_EQ(scroll->viewport()->size(), client->size());
    EXPECT_FALSE(down->isVisible());
    EXPECT_FALSE(across->isVisible());
}

// Only too short (a wide laptop screen): a vertical bar, and the whole width in view beside it
// with no horizontal bar.
TEST_F(SdWindowTest, OnAShortWideScreenOnlyTheHeightScrolls) {
    SdWindow& w = open("RKT70E1");
    w.show();
    Design::fitToScreen(&w, QRect(0, 0, 1366, 500));
    auto* scroll = qobject_cast<QScrollArea*>(w.centralWidget());
    ASSERT_NE(scroll, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    // The viewport keeps the full client width, so the window has to be wider by the vertical bar.
    // If the bar took its width from the viewport, part of the client would be covered and a
    // horizontal bar would appear too.
    EXPECT_EQ(scroll->viewport()->width(), px(13170));
    EXPECT_LE(w.frameGeometry().height(), 500);
}

TEST_F(SdWindowTest, EveryControlOfAGroupLiesInsideIt) {
    // A control that sticks out of its frame is cut off on the screen.
    SdWindow& w = open("RKT70F1");
    // Both groups start collapsed, the digital one at 25 pixels high, and most of their controls
    // then lie below the visible edge. They are opened first so that the check uses the full
    // height.
    w.DigitalFrame_Click();
    w.AdcSampFrame_Click();
    for (Frame* f : w.findChildren<Frame*>()) {
        // geometry() is relative to the direct parent, so only direct children can be compared
        // with the frame's own rectangle. Controls in nested frames such as Frame3 get their turn
        // when the outer loop reaches that frame.
        for (QWidget* c : f->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(f->rect().contains(c->geometry()))
                << c->objectName().toStdString() << " in " << f->objectName().toStdString();
    }
}

TEST_F(SdWindowTest, CaptionsTextsAndDesignItems) {
    SdWindow& w = open("RKT70E1");
    EXPECT_EQ(w.windowTitle(), "MOTH - RKT70E1");

    // Texts are compared as stored: "&Run" includes the mark for the Alt+R shortcut. The register
    // entries at the end show that start-up leaves those fields alone.
    struct TextCase {
        const char* name;
        const char* text;
    } texts[] = {
        {"PrimaryADC", "Primary ADC"},
        {"AuxiliaryADC", "Auxiliary ADC"},
        {"ExtVRef", "External Vref"},
        {"Current", "Current Sources"},
        {"DAC", "DAC"},
        {"AdcSampFrame", "ADC Sampling - click for more options"},
        {"DigitalFrame", "DIGITAL Peripherals - Click to Configure"},
        {"PWMFrame", "PWM"},
        {"Frame5", "GPIO"},
        {"Frame4", "Timer/Counters"},
        {"Frame3", "UART Config"},
        {"PrimaryADCButton", "ON/OFF"},
        {"AuxillaryADCButton", "ON/OFF"},
        {"DACButton", "ON/OFF"},
        {"IEXC1Button", "IEXC1"},
        {"IEXC2Button", "IEXC2"},
        {"RunButton", "&Run"},
        {"StopButton", "&Stop"},
        {"Label17", "Mode Select"},
        {"Label16", "ADC Reference"},
        {"Label7", "Input Channel"},
        {"Label6", "Input Range"},
        {"Label8", "Range"},
        {"Label10", "DAC Pin"},
        {"Label9", "DAC Data (Hex)"},
        {"Label12", "Chop Disable"},
        {"Label22", "Notch Enable"},
        {"Label28", "Buffer Configuration"},
        {"Label27", "PWMCON"},
        {"Label29", "PWM0H"},
        {"Label30", "PWM0L"},
        {"Label31", "PWM1H"},
        {"Label32", "PWM1L"},
        {"PrimaryModeLabel", "Mode Select"},
        {"PrimaryReferenceLabel", "ADC Reference"},
        {"PrimaryInputChannelLabel", "Input Channel"},
        {"PrimaryInputRangeLabel", "Input Range"},
        {"VrefLabel", "ADC Vref"},
        {"ConversionRateLabel", "Update Rate (Hz)"},
        {"SFLabel", "SF (Hex)"},
        {"NumSamplesLabel", "Num of Samples"},
        {"CDBitsLabel", "CD = "},
        {"P1_1SFRLabel", "P1.1"},
        {"T1SFRLabel", "TH1/TL1"},
        {"TIMECONSFRLabel", "TIMECON"},
        {"RCAP2HSFRLabel", "RCAP2H"},
        {"GraphMaxLabel", "800100H"},
        {"GraphMidLabel", "800000H"},
        {"GraphMinLabel", "7FFE00H"},
        {"AuxGraphMaxLabel", "8001H"},
        {"AuxGraphMidLabel", "8000H"},
        {"AuxGraphMinLabel", "7FFEH"},
        // Register fields untouched by the start-up keep their design texts.
        {"T0SFR", "0000"},
        {"TCONSFR", "00"},
        {"P0SFR", "FF"},
        {"P1_0SFR", "1"},
        {"DACData", "0"},
    };
    for (const TextCase& c : texts) {
        QObject* o = child<QObject>(w, c.name);
        // child() only records a missing control, so the test has to stop here before the pointer
        // is used.
        ASSERT_NE(o, nullptr);
        QString text;
        if (auto* f = qobject_cast<Frame*>(o))
            text = f->Caption();
        else if (auto* l = qobject_cast<QLabel*>(o))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            text = b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(o))
            text = e->text();
        // A control of a type that none of the casts above knows leaves the text empty, so it
        // fails here and does not pass unnoticed.
        EXPECT_EQ(text, c.text) << c.name;
    }
    // A label names the control beside it.
    EXPECT_EQ(child<QLabel>(w, "Label9")->buddy(), &w.DACData());
    EXPECT_EQ(child<QLabel>(w, "SFLabel")->buddy(), &w.SF());
    EXPECT_EQ(child<QLabel>(w, "Label28")->buddy(), &w.bufCfgCBox());

    // The order of the entries matters, since the other tests pick by index. In CDBits the index
    // is not the divider: index 1 is CD 3 and index 3 is CD 1. The blanks at the end of "2 " and
    // "Buffer Bypassed " are part of the texts.
    struct ItemsCase {
        ComboBox& box;
        QStringList items;
    } lists[] = {
        {w.PrimaryMode(), {"Bipolar", "Unipolar"}},
        {w.PrimaryReference(), {"Internal", "REFIN +/-", "REFIN2 +/-"}},
        {w.PrimaryInputChannel(), {"AIN1-AIN2", "AIN3-AIN4", "AIN2-AIN2", "AIN3-AIN2"}},
        {w.AuxMode(), {"Bipolar", "Unipolar"}},
        {w.AuxReference(), {"Internal", "External"}},
        {w.AuxInputChannel(), {"AIN3-GND", "AIN4-GND", "Temp Sensor", "AIN5-GND"}},
        {w.IEXC1Pin(), {"Pin 11", "Pin 12"}},
        {w.IEXC2Pin(), {"Pin 12", "Pin 11"}},
        {w.DACRange(), {"0-Vref", "0-Vdd"}},
        {w.DACPin(), {"Pin 12", "Pin 3"}},
        {w.bufCfgCBox(), {"Fully Buffered", "Buffer Bypassed "}},
        {w.SF(), {"0D", "45", "FF"}},
        {w.NumSamples(), {"100", "250", "500", "1000", "2000"}},
        {w.CDBits(), {"0", "3", "2 ", "1"}},
    };
    for (const ItemsCase& c : lists)
        EXPECT_EQ(items(c.box), c.items) << c.box.objectName().toStdString();
    // SF and NumSamples accept typed text, which is why leaving them has to correct it. CDBits
    // offers its list alone, so no divider outside the four can be entered.
    EXPECT_TRUE(w.SF().isEditable());
    EXPECT_TRUE(w.NumSamples().isEditable());
    EXPECT_FALSE(w.CDBits().isEditable());
    EXPECT_TRUE(w.ConversionRate().isReadOnly());
    EXPECT_EQ(w.DACData().maxLength(), 3);

    QMenu* file = w.menuBar()->findChild<QMenu*>("File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), "&File");
    // The run commands, the noise table, a separator, then Exit.
    ASSERT_EQ(file->actions().size(), 6);
    QStringList names;
    for (QAction* a : file->actions())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{"FileOpenRun", "FileSaveRun", "FileRunReport", "FileNoiseTable",
                                  "", "FileExit"}));
    EXPECT_EQ(file->actions()[5]->text(), "&Exit");
}

// ---------------------------------------------------------------------------
// Start-up by model, with the board taking the clock-divider commands.

struct LoadCase {
    // Also becomes the last part of the test's name, so it must be unique and consist of letters,
    // digits and underscores.
    const char* model;
    // The number of entries in the list, then the selected index counted from 0; the next field is
    // the text at that index. The auxiliary fields below follow the same pattern.
    int primaryChannels, primaryChannel;
    const char* primaryChannelText;
    int auxChannels, auxChannel;
    const char* auxChannelText;
    QStringList dacPins;
    int dacPin;
    const char* cdItem; // CDBits selection
    const char* pllcon;
    // The divider in effect after start-up, equal to the last digit sent.
    int clockDivider;
    // The settings for the next run, not those the port used for the last command; after a change
    // to CD 3 the two differ.
    const char* serialSettings;
    QByteArray commands; // every byte the board received
    // Whether the model offers these groups: chop and buffer settings, the auxiliary ADC with the
    // DAC, and the PWM frame. The window disables what a model lacks and does not hide it.
    bool samplingOptions, auxAndDac, pwm;
};

// Runs each of its two tests once for every row of kLoadCases, with a fresh fixture and board each
// time.
class SdWindowLoadTest : public SdWindowTest, public ::testing::WithParamInterface<LoadCase> {};

// Checks what differs between models after start-up; what they share is checked in the next test.
TEST_P(SdWindowLoadTest, StartsUpForTheModel) {
    const LoadCase& c = GetParam();
    SdWindow& w = openOnBoard(c.model);
    EXPECT_EQ(w.windowTitle(), QString("MOTH - ") + c.model);

    EXPECT_EQ(w.PrimaryInputChannel().count(), c.primaryChannels);
    EXPECT_EQ(w.PrimaryInputChannel().ListIndex(), c.primaryChannel);
    EXPECT_EQ(w.PrimaryInputChannel().Text(), c.primaryChannelText);
    EXPECT_EQ(w.AuxInputChannel().count(), c.auxChannels);
    EXPECT_EQ(w.AuxInputChannel().ListIndex(), c.auxChannel);
    EXPECT_EQ(w.AuxInputChannel().Text(), c.auxChannelText);
    EXPECT_EQ(items(w.DACPin()), c.dacPins);
    EXPECT_EQ(w.DACPin().ListIndex(), c.dacPin);

    // The clock divider: what the board was sent, what the window shows and
    // the speed of the next run.
    EXPECT_EQ(receivedOnce(int(c.commands.size())), c.commands);
    EXPECT_EQ(w.CDBits().Text(), c.cdItem);
    EXPECT_EQ(w.field("PLLCONSFR").text(), c.pllcon);
    EXPECT_EQ(global::ClockDivider, c.clockDivider);
    // CD 3 goes with 9600 baud, and the other dividers with 57600. An F model therefore starts its
    // next run at 9600, although its last command left at 57600.
    EXPECT_EQ(global::SDSerialSettings, c.serialSettings);
    EXPECT_FALSE(global::SDWindowLoading);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();

    for (const char* name :
         {"chopEnChkBox", "notchEnChkBox", "bufCfgCBox", "Label12", "Label22", "Label28"}) {
        // The notch box follows the SF entry "45" on every model.
        const bool expected = std::string(name) == "notchEnChkBox" || c.samplingOptions;
        EXPECT_EQ(enabled(w, name), expected) << name;
    }
    // The labels are children of the two groups, so for RKT70F2 and RKT70F3 they have to be
    // disabled as well, either by themselves or through their group.
    for (const char* name : {"AuxiliaryADC", "DAC", "AuxillaryADCButton", "DACButton", "Label17",
                             "Label16", "Label7", "Label6", "Label8", "Label9", "Label10"})
        EXPECT_EQ(enabled(w, name), c.auxAndDac) << name;
    for (const char* name : {"PWMFrame", "Label27", "Label29", "Label30", "Label31", "Label32",
                             "PWMCONSFR", "PWM0HSFR", "PWM0LSFR", "PWM1HSFR", "PWM1LSFR"})
        EXPECT_EQ(enabled(w, name), c.pwm) << name;
}

// What every model shares after the start-up.
TEST_P(SdWindowLoadTest, LeavesTheCommonSettings) {
    SdWindow& w = openOnBoard(GetParam().model);
    // The last command went out at 57600 baud on every model (CD 3 follows CD 0).
    EXPECT_EQ(Windows::MOTH().MSComm1().Settings(), "57600,N,8,1");
    EXPECT_EQ(global::PrimaryRangeIndex, 7);
    EXPECT_TRUE(w.PrimaryADCButton().isChecked());
    EXPECT_TRUE(w.PrimaryMode().isEnabled());
    EXPECT_EQ(w.PrimaryMode().ListIndex(), 0);
    EXPECT_EQ(w.PrimaryReference().ListIndex(), 1);
    EXPECT_EQ(w.PrimaryInputRange().ListIndex(), 7);
    // The top range is 1.024 times the reference voltage, so 2.56 V stands for a reference of 2.5
    // V.
    EXPECT_EQ(w.PrimaryInputRange().Text(), "+/- 2.56V");
    EXPECT_EQ(w.AuxInputRange().text(), "+/- 1.25V");
    EXPECT_FALSE(w.AuxillaryADCButton().isChecked());
    // These stay disabled on the models that have an auxiliary ADC and a DAC too, because their
    // switches start in the off position.
    for (QWidget* c : std::initializer_list<QWidget*>{
             &w.AuxMode(), &w.AuxReference(), &w.AuxInputChannel(), &w.AuxInputRange(),
             &w.IEXC1Pin(), &w.IEXC2Pin(), &w.DACPin(), &w.DACRange(), &w.DACData()})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // The two lists hold the same pins in opposite order, so the same text "Pin 11" is index 0 in
    // the first and index 1 in the second.
    EXPECT_EQ(w.IEXC1Pin().Text(), "Pin 11");
    EXPECT_EQ(w.IEXC2Pin().Text(), "Pin 11");
    EXPECT_EQ(w.DACRange().ListIndex(), 0);
    EXPECT_EQ(w.SF().Text(), "45");
    // The figures fit 4096 divided by the filter word, and by 3 more while the chop box is not
    // ticked. SF 45 is hex for 69: 4096 / 69 = 59.36, and a third of that is 19.787.
    EXPECT_EQ(w.ConversionRate().text(), "19.7874396135266");
    EXPECT_EQ(w.NumSamples().Text(), "500");
    EXPECT_EQ(w.bufCfgCBox().ListIndex(), 0);
    EXPECT_FALSE(w.chopEnChkBox().isChecked());
    EXPECT_FALSE(w.notchEnChkBox().isChecked());

    // A null text means that the value depends on the model and is checked in the test above; here
    // only the enabled state is compared.
    struct FieldCase {
        const char* name;
        const char* text;
        bool enabled;
    } fields[] = {{"PLLCONSFR", nullptr, true},
                  {"SCONSFR", "52", false},
                  {"T2CONSFR", "34", false},
                  {"RCAP2HSFR", "FF", false},
                  {"RCAP2LSFR", "F9", false}};
    for (const FieldCase& f : fields) {
        if (f.text) {
            EXPECT_EQ(w.field(f.name).text(), f.text) << f.name;
        }
        EXPECT_EQ(w.field(f.name).isEnabled(), f.enabled) << f.name;
    }

    // The primary chart alone, both groups collapsed, Run shown.
    EXPECT_EQ(w.Graph().height(), px96(408));
    EXPECT_EQ(w.GraphMidLabel().y(), px96(437));
    EXPECT_EQ(w.GraphMinLabel().y(), px96(590));
    // isHidden() reads the widget's own state. isVisible() would be false for every control as
    // long as the window itself is not shown, and so would prove nothing.
    for (QWidget* c : std::initializer_list<QWidget*>{&w.AuxGraph(), &w.AuxGraphMaxLabel(),
                                                      &w.AuxGraphMidLabel(), &w.AuxGraphMinLabel(),
                                                      &w.StopButton()})
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    EXPECT_FALSE(w.RunButton().isHidden());
    EXPECT_EQ(w.DigitalFrame().height(), px96(25));
    EXPECT_EQ(w.AdcSampFrame().height(), px96(75));
}

// Sixteen entries: ten inputs against AINCOM, five pairs, and AINCOM against itself at index 15,
// which is the primary selection the F models start with.
const QStringList kFxxChannels = {"AIN1-AINCOM", "AIN2-AINCOM",  "AIN3-AINCOM", "AIN4-AINCOM",
                                  "AIN5-AINCOM", "AIN6-AINCOM",  "AIN7-AINCOM", "AIN8-AINCOM",
                                  "AIN9-AINCOM", "AIN10-AINCOM", "AIN1-AIN2",   "AIN3-AIN4",
                                  "AIN5-AIN6",   "AIN7-AIN8",    "AIN9-AIN10",  "AINCOM-AINCOM"};

// One row per model, in the field order of LoadCase. D1 and D2 expect the same, and so do E1 and
// E2, which differ from the D models in having PWM. F2 and F3 differ from each other in the DAC
// pins alone: F2 starts on "14" at index 0, F3 on "Pin 3" at index 1.
const LoadCase kLoadCases[] = {
    {"RKT70D1",
     4,
     2,
     "AIN2-AIN2",
     4,
     2,
     "Temp Sensor",
     {"Pin 12", "Pin 3"},
     1,
     "0",
     "00",
     0,
     "57600,N,8,1",
     QByteArray("\x44\x30"),
     false,
     true,
     false},
    {"RKT70D2",
     4,
     2,
     "AIN2-AIN2",
     4,
     2,
     "Temp Sensor",
     {"Pin 12", "Pin 3"},
     1,
     "0",
     "00",
     0,
     "57600,N,8,1",
     QByteArray("\x44\x30"),
     false,
     true,
     false},
    {"RKT70E1",
     4,
     2,
     "AIN2-AIN2",
     4,
     2,
     "Temp Sensor",
     {"Pin 12", "Pin 3"},
     1,
     "0",
     "00",
     0,
     "57600,N,8,1",
     QByteArray("\x44\x30"),
     false,
     true,
     true},
    {"RKT70E2",
     4,
     2,
     "AIN2-AIN2",
     4,
     2,
     "Temp Sensor",
     {"Pin 12", "Pin 3"},
     1,
     "0",
     "00",
     0,
     "57600,N,8,1",
     QByteArray("\x44\x30"),
     false,
     true,
     true},
    {"RKT70F1",
     16,
     15,
     "AINCOM-AINCOM",
     16,
     15,
     "AINCOM-AINCOM",
     {"14", "13"},
     0,
     "3",
     "03",
     3,
     "9600,N,8,1",
     QByteArray("\x44\x30\x44\x33"),
     true,
     true,
     true},
    {"RKT70F2",
     16,
     15,
     "AINCOM-AINCOM",
     4,
     2,
     "Temp Sensor",
     {"14", "13"},
     0,
     "3",
     "03",
     3,
     "9600,N,8,1",
     QByteArray("\x44\x30\x44\x33"),
     true,
     false,
     true},
    {"RKT70F3",
     16,
     15,
     "AINCOM-AINCOM",
     4,
     2,
     "Temp Sensor",
     {"Pin 12", "Pin 3"},
     1,
     "3",
     "03",
     3,
     "9600,N,8,1",
     QByteArray("\x44\x30\x44\x33"),
     true,
     false,
     true},
};

INSTANTIATE_TEST_SUITE_P(Models, SdWindowLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.model); });

// Needs no board: the lists depend on the model, and a failed clock-divider command does not
// change them.
TEST_F(SdWindowTest, FxxChannelListsAreTheSixteenInputs) {
    SdWindow& w = open("RKT70F1");
    EXPECT_EQ(items(w.PrimaryInputChannel()), kFxxChannels);
    // The auxiliary list shares the first fourteen entries. Its index 14 is the temperature sensor
    // where the primary list has AIN9-AIN10, and index 15 is AINCOM-AINCOM in both.
    QStringList aux = kFxxChannels.mid(0, 14);
    aux << "Temp Sens"
        << "AINCOM-AINCOM";
    EXPECT_EQ(items(w.AuxInputChannel()), aux);
}

// ---------------------------------------------------------------------------
// The clock divider.

TEST_F(SdWindowTest, ClockDividerCommandGoesOutAtTheOldDividersSpeed) {
    SdWindow& w = openOnBoard("RKT70E1");
    // Takes the start-up command out of the way first. Without this wait it could still be on its
    // way and be counted with the first step.
    ASSERT_EQ(receivedOnce(2), QByteArray("\x44\x30"));
    SerialControl& port = Windows::MOTH().MSComm1();
    // Each row's sentAt is the speed that the row before it left in settingsAfterwards. The first
    // pick, CD 3, goes out at 57600 and leaves 9600; the second, CD 0, therefore goes out at 9600
    // and leaves 57600.
    struct Step {
        int index;
        QByteArray command;
        const char* sentAt; // the port's settings while the command went out
        const char* pllcon;
        int clockDivider;
        const char* settingsAfterwards;
        bool windowLoading = false;
    } steps[] = {
        {1, QByteArray("\x44\x33"), "57600", "03", 3, "9600,N,8,1"},
        {0, QByteArray("\x44\x30"), "9600", "00", 0, "57600,N,8,1"},
        {2, QByteArray("\x44\x32"), "57600", "02", 2, "57600,N,8,1"},
        {3, QByteArray("\x44\x31"), "57600", "01", 1, "57600,N,8,1"},
        // The same divider again is sent again.
        {3, QByteArray("\x44\x31"), "57600", "01", 1, "57600,N,8,1"},
        // While the window sets itself up a pick sends nothing and changes
        // nothing; the next step's bytes show that nothing went out.
        {1, QByteArray(), "57600", "01", 1, "57600,N,8,1", true},
        {0, QByteArray("\x44\x30"), "57600", "00", 0, "57600,N,8,1"},
    };
    // Starting from CD 0, "3" goes out at 57600 baud, and "0" after it at
    // 9600 baud: each command at the speed of the divider before it.
    QByteArray all("\x44\x30");
    for (const Step& s : steps) {
        // Set only around the pick. If it stayed true, the next step's command would be held back
        // as well.
        global::SDWindowLoading = s.windowLoading;
        choose(w.CDBits(), s.index);
        global::SDWindowLoading = false;
        // The board's record is never cleared, so the expected bytes are added up too. A missing
        // or extra command then shows in this step or at the latest in the next ones.
        all += s.command;
        EXPECT_EQ(receivedOnce(int(all.size())), all) << s.index;
        EXPECT_EQ(port.Settings(), QString(s.sentAt) + ",N,8,1") << s.index;
        // Closed from the event loop once the command has left.
        EXPECT_TRUE(waitUntil([&] { return !port.PortOpen(); }, 1000)) << s.index;
        EXPECT_EQ(w.field("PLLCONSFR").text(), s.pllcon);
        EXPECT_EQ(global::ClockDivider, s.clockDivider);
        EXPECT_EQ(global::SDSerialSettings, s.settingsAfterwards);
    }
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(SdWindowTest, WithoutAPortTheDividerStaysAndTheUserIsTold) {
    // F1 tries CD 0 and CD 3 at start-up: one warning, and the window shows
    // the divider the board still has.
    SdWindow& w = open("RKT70F1");
    // Two failed commands must give a single message at start-up, so the second attempt is either
    // silent or not made.
    EXPECT_EQ(warnings(), QStringList({kPortWarning}));
    EXPECT_EQ(w.CDBits().Text(), "0");
    EXPECT_EQ(w.field("PLLCONSFR").text(), "00");
    EXPECT_EQ(global::ClockDivider, 0);
    EXPECT_EQ(global::SDSerialSettings, "57600,N,8,1");

    // A later pick warns each time and changes nothing.
    MessageRecorder::clear();
    // Index 2 is the entry for CD 2. The list has to jump back to "0", or the window would show a
    // divider the board never received.
    choose(w.CDBits(), 2);
    EXPECT_EQ(warnings(), QStringList({kPortWarning}));
    EXPECT_EQ(w.CDBits().Text(), "0");
    EXPECT_EQ(w.field("PLLCONSFR").text(), "00");
    EXPECT_EQ(global::ClockDivider, 0);
}

// Calls setRunning() directly, so the swap of buttons and the lock are checked without a real run.
// The divider is locked because changing it changes the baud rate, and the board and the port have
// to agree on that while data is coming in.
TEST_F(SdWindowTest, ARunLocksTheDividerAndSwapsRunForStop) {
    SdWindow& w = open("RKT70E1");
    w.setRunning(true);
    EXPECT_TRUE(w.RunButton().isHidden());
    EXPECT_FALSE(w.StopButton().isHidden());
    EXPECT_FALSE(w.CDBits().isEnabled());
    // The flag is global and may still be set from before, so it is cleared first; otherwise the
    // check after the click could pass without the click doing anything.
    global::StopRequested = false;
    w.StopButton().click();
    EXPECT_TRUE(global::StopRequested);
    w.setRunning(false);
    EXPECT_FALSE(w.RunButton().isHidden());
    EXPECT_TRUE(w.StopButton().isHidden());
    EXPECT_TRUE(w.CDBits().isEnabled());
}

// ---------------------------------------------------------------------------
// Ranges.

TEST_F(SdWindowTest, PrimaryRangesFollowReferenceModeAndVref) {
    // Each entry is half of the next one, and the last is 1.024 times the reference. A change of
    // reference, mode, channel or Vref text rebuilds the list, and the chosen index has to survive
    // each rebuild.
    SdWindow& w = open("RKT70E1");
    choose(w.PrimaryInputRange(), 3);
    EXPECT_EQ(global::PrimaryRangeIndex, 3);

    choose(w.PrimaryReference(), 0); // internal 1.25 V
    // With 1.25 V the top range is 1.25 x 1.024 = 1.28 V, and the lowest is 1.28 V / 128 = 10 mV.
    EXPECT_EQ(items(w.PrimaryInputRange()),
              QStringList({"+/- 10mV", "+/- 20mV", "+/- 40mV", "+/- 80mV", "+/- 160mV", "+/- 320mV",
                           "+/- 640mV", "+/- 1.28V"}));
    EXPECT_EQ(w.PrimaryInputRange().ListIndex(), 3);

    choose(w.PrimaryReference(), 2);
    w.VrefTextbox().setText("3");
    // With 3 V the top is 3.072 V and the lowest 24 mV. Values below 1 V are written in mV, so
    // 768mV is followed by 1.536V.
    EXPECT_EQ(items(w.PrimaryInputRange()),
              QStringList({"+/- 24mV", "+/- 48mV", "+/- 96mV", "+/- 192mV", "+/- 384mV",
                           "+/- 768mV", "+/- 1.536V", "+/- 3.072V"}));

    choose(w.PrimaryMode(), 1);
    EXPECT_EQ(w.PrimaryInputRange().itemText(0), "0 to 24mV");
    EXPECT_EQ(w.PrimaryInputRange().itemText(7), "0 to 3.072V");
    EXPECT_EQ(w.PrimaryInputRange().ListIndex(), 3);

    // A channel pick rebuilds the list too, and keeps the chosen range.
    choose(w.PrimaryInputRange(), 6);
    // Index 6 was chosen before this pick. If the rebuild went back to a default entry, the text
    // below would differ from "0 to 1.536V".
    choose(w.PrimaryInputChannel(), 0);
    EXPECT_EQ(w.PrimaryInputRange().Text(), "0 to 1.536V");

    // Typing edits the text one character at a time.
    w.VrefTextbox().clear();
    // An empty box counts as 0 V. The list keeps its eight entries, so the chosen index stays
    // valid while the user is still typing.
    EXPECT_EQ(w.PrimaryInputRange().itemText(0), "0 to 0mV");
    // Every key rebuilds the list, also for the unfinished text "2.". The final 2.4 V gives 2.4 x
    // 1.024 = 2.4576 V at the top, half of that, 1.2288 V, at index 6, and 19.2 mV at index 0.
    QTest::keyClicks(&w.VrefTextbox(), "2.4");
    EXPECT_EQ(w.PrimaryInputRange().itemText(0), "0 to 19.2mV");
    EXPECT_EQ(w.PrimaryInputRange().itemText(6), "0 to 1.2288V");
    EXPECT_EQ(w.PrimaryInputRange().ListIndex(), 6);
    EXPECT_EQ(global::PrimaryRangeIndex, 6);
}

TEST_F(SdWindowTest, AuxRangeShowsTheVrefTextOnlyWithTheExternalReference) {
    SdWindow& w = open("RKT70E1");
    // The auxiliary settings are disabled until this switch is on, so it comes before the picks.
    w.AuxillaryADCButton().setChecked(true);
    w.VrefTextbox().setText("3");
    EXPECT_EQ(w.AuxInputRange().text(), "+/- 1.25V");
    choose(w.AuxMode(), 1);
    EXPECT_EQ(w.AuxInputRange().text(), "0 to 1.25V");
    choose(w.AuxReference(), 1);
    // The typed text is copied behind the prefix without being calculated or given a unit: "3"
    // gives "0 to 3", and "2.5V" gives "0 to 2.5V". With the internal reference the fixed 1.25V is
    // shown whatever the box holds.
    EXPECT_EQ(w.AuxInputRange().text(), "0 to 3");
    w.VrefTextbox().setText("2.5V");
    EXPECT_EQ(w.AuxInputRange().text(), "0 to 2.5V");
    choose(w.AuxMode(), 0);
    EXPECT_EQ(w.AuxInputRange().text(), "+/- 2.5V");
    choose(w.AuxInputChannel(), 0);
    EXPECT_EQ(w.AuxInputRange().text(), "+/- 2.5V");
}

// ---------------------------------------------------------------------------
// Filter word and update rate.

TEST_F(SdWindowTest, UpdateRateFollowsSFAndChop) {
    // Uses an F model because the chop box is disabled on the D and E models, and click() does
    // nothing on a disabled button.
    SdWindow& w = open("RKT70F1");
    w.chopEnChkBox().click();
    // Ticking the box takes away the division by 3: 4096 / 69 = 59.36. The next pick, FF, is 255
    // and gives 4096 / 255 = 16.06; unticking brings back a third of it, 5.354. The entry 0D is 13
    // and gives 4096 / 13 / 3 = 105.03.
    EXPECT_EQ(w.ConversionRate().text(), "59.3623188405797");
    choose(w.SF(), 2);
    EXPECT_EQ(w.ConversionRate().text(), "16.0627450980392");
    w.chopEnChkBox().click();
    EXPECT_EQ(w.ConversionRate().text(), "5.35424836601307");
    choose(w.SF(), 0);
    EXPECT_EQ(w.ConversionRate().text(), "105.025641025641");
}

TEST_F(SdWindowTest, TheFirstSFEntryDisablesTheNotchOnEveryModel) {
    for (const char* model : {"RKT70D1", "RKT70F1"}) {
        // A window takes its model at start-up, so the one from the previous pass has to go before
        // the next model is opened.
        Windows::destroyAll();
        SdWindow& w = open(model);
        choose(w.SF(), 0);
        EXPECT_FALSE(w.notchEnChkBox().isEnabled()) << model;
        choose(w.SF(), 2);
        EXPECT_TRUE(w.notchEnChkBox().isEnabled()) << model;
        // Going back to the first entry disables the box again, so the pick of "45" that follows
        // has to enable it by itself.
        choose(w.SF(), 0);
        choose(w.SF(), 1);
        EXPECT_TRUE(w.notchEnChkBox().isEnabled()) << model;
    }
}

// Typing into a box and moving the focus on, as the user does.
class SdWindowFocusTest : public SdWindowTest {
protected:
    // Shows the window and waits until it is active. Qt gives the keyboard focus to widgets of the
    // active window only, so without this hasFocus() would stay false and the waits would run out.
    SdWindow& shown(const char* model) {
        SdWindow& w = open(model);
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    // Replaces the text by key presses and then gives the focus to Run without clicking it, so no
    // run starts. An ASSERT in a helper leaves the helper alone; the calling test goes on and
    // reports its own comparisons.
    void typeAndLeave(SdWindow& w, ComboBox& box, const char* typed) {
        box.setFocus();
        ASSERT_TRUE(waitUntil([&] { return box.hasFocus(); }));
        typingField(box)->selectAll();
        QTest::keyClick(typingField(box), Qt::Key_Delete);
        QTest::keyClicks(typingField(box), typed);
        // While the focus is in the box the typed text has to stay as it is. The correction
        // belongs to the moment of leaving, or a value could not be typed digit by digit.
        ASSERT_EQ(box.Text(), typed);
        w.RunButton().setFocus();
        ASSERT_TRUE(waitUntil([&] { return !box.hasFocus(); }));
    }
};

TEST_F(SdWindowFocusTest, LeavingSFCorrectsItAndShowsItsRate) {
    SdWindow& w = shown("RKT70E1");
    // Text outside hex 0D to FF, or not hex at all, becomes "0D": 8 and C are too small, 1A0 is
    // too large. A valid value is written back in capitals without leading zeros, so "045" becomes
    // "45" and "0D" becomes "D". The last two forms mean the same 13 and give the same rate.
    struct Case {
        const char* typed;
        const char* left;
        const char* rate;
    } cases[] = {
        {"8", "0D", "105.025641025641"},  {"1A0", "0D", "105.025641025641"},
        {"ff", "FF", "5.35424836601307"}, {"045", "45", "19.7874396135266"},
        {"C", "0D", "105.025641025641"},  {"D", "D", "105.025641025641"},
        {"0D", "D", "105.025641025641"},  {"x", "0D", "105.025641025641"},
    };
    for (const Case& c : cases) {
        typeAndLeave(w, w.SF(), c.typed);
        EXPECT_EQ(w.SF().Text(), c.left) << c.typed;
        EXPECT_EQ(w.ConversionRate().text(), c.rate) << c.typed;
    }
    // The notch box is left as the last pick from the list set it.
    EXPECT_TRUE(w.notchEnChkBox().isEnabled());
}

TEST_F(SdWindowFocusTest, LeavingTheSampleCountKeepsItWithinTwoThousand) {
    SdWindow& w = shown("RKT70E1");
    // The text is read as a number and written back: "0100" becomes 100, "12.50" becomes 12.5 and
    // "2e3" becomes 2000. More than 2000 is cut to 2000. Zero becomes 1, and so does "abc", which
    // has no number in it.
    struct Case {
        const char* typed;
        const char* left;
    } cases[] = {
        {"2500", "2000"}, {"0", "1"},   {"abc", "1"},    {"12.50", "12.5"},
        {"2000", "2000"}, {"-5", "-5"}, {"0100", "100"}, {"2e3", "2000"},
    };
    for (const Case& c : cases) {
        typeAndLeave(w, w.NumSamples(), c.typed);
        EXPECT_EQ(w.NumSamples().Text(), c.left) << c.typed;
    }
}

// Alt+R clicks Run while the caret is still in a box: the box is left first,
// so the run takes the corrected text, as after a click with the mouse.
struct AltRCase {
    const char* name;
    // The object name of the box to type in; it also decides whether the sample count has to be
    // lowered first.
    const char* box;
    const char* typed;
    std::uint8_t sf; // byte 4 of the D/E configuration message
    int samples;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const AltRCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the focus helpers from its base, because these cases depend on which box holds the caret
// when the shortcut arrives.
class SdWindowAltRTest : public SdWindowFocusTest,
                         public ::testing::WithParamInterface<AltRCase> {};

TEST_P(SdWindowAltRTest, CorrectsTheTypedBoxBeforeTheRunReadsIt) {
    const AltRCase& c = GetParam();
    Windows::setFactory(Windows::Id::SD_MOTH_Analysis, [] { return new RecordingAnalysis; });
    BoardSim board({"--start", "firmware-sd", "--model", "E1", "--sd-noise", "0"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    SdWindow& w = shown("RKT70E1");
    // Start-up has sent its command once these two bytes are in. Without the wait they could
    // arrive after the count taken below and shift the run's bytes.
    ASSERT_TRUE(waitUntil([&] { return board.received() == QByteArray("\x44\x30"); }));
    // The SF case would otherwise run with the 500 samples set at start-up. One sample keeps the
    // run short and matches the expected count of 1.
    if (std::string(c.box) == "SF")
        typeAndLeave(w, w.NumSamples(), "1");

    ComboBox& box = *child<ComboBox>(w, c.box);
    // The same steps as in typeAndLeave(), but the caret stays in the box: the uncorrected text is
    // still there when Alt+R is pressed.
    box.setFocus();
    ASSERT_TRUE(waitUntil([&] { return box.hasFocus(); }));
    typingField(box)->selectAll();
    QTest::keyClick(typingField(box), Qt::Key_Delete);
    QTest::keyClicks(typingField(box), c.typed);
    // Marks where the run begins in the board's record, so that start-up's bytes are not taken for
    // the configuration message.
    const qsizetype before = board.received().size();
    // The key goes to the window and not to the Run button; the shortcut comes from the "&Run"
    // text.
    QTest::keyClick(&w, Qt::Key_R, Qt::AltModifier);
    // The run's configuration has been sent in full when the last byte received is the letter S.
    ASSERT_TRUE(waitUntil([&] { return board.received().endsWith('S'); }));

    const QByteArray run = board.received().mid(before);
    // Ends the test before run[4] is read if the message is too short.
    ASSERT_GE(run.size(), 27);
    // The cast to uchar keeps a filter word of 80 hex or more from turning negative where char is
    // signed. Typing 8 must put 0D here, and the case that leaves SF alone must find 45.
    EXPECT_EQ(uchar(run[4]), c.sf);
    EXPECT_EQ(global::SampleCount, c.samples);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join('\n').toStdString();
}

// In the first case SF keeps its start-up value 45, so only the sample count is corrected; in the
// second the filter word is corrected and the count is the 1 typed before.
const AltRCase kAltRCases[] = {
    {"SampleCountZero", "NumSamples", "0", 0x45, 1}, // 0 becomes 1
    {"FilterWordBelowTheBound", "SF", "8", 0x0D, 1}, // below 0D becomes 0D
};

INSTANTIATE_TEST_SUITE_P(Boxes, SdWindowAltRTest, ::testing::ValuesIn(kAltRCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Register fields: each checked at its register's width.

TEST_F(SdWindowTest, RegisterFieldsAreCheckedAtTheirWidth) {
    SdWindow& w = open("RKT70E1");
    // 1FF is 511 and needs nine bits. A 16-bit field keeps it, an 8-bit field falls back to 0, and
    // a one-bit field takes any value other than zero as 1.
    struct Case {
        const char* field;
        const char* after1FF; // 16 bits keep 1FF, 8 bits drop it, one bit gives 1
    } cases[] = {
        {"T0SFR", "1FF"},     {"T1SFR", "1FF"},    {"DACData", "1FF"},   {"TCONSFR", "0"},
        {"TMODSFR", "0"},     {"TIMECONSFR", "0"}, {"PWMCONSFR", "0"},   {"PWM0HSFR", "0"},
        {"PWM0LSFR", "0"},    {"PWM1HSFR", "0"},   {"PWM1LSFR", "0"},    {"P0SFR", "0"},
        {"P2SFR", "0"},       {"P3SFR", "0"},      {"P1_0SFR", "1"},     {"P1_1SFR", "1"},
        {"PLLCONSFR", "1FF"}, {"SCONSFR", "1FF"},  {"RCAP2LSFR", "1FF"}, // shown, not checked
    };
    for (const Case& c : cases) {
        // The check runs when the text changes, so setText() is enough and the focus does not have
        // to leave the field.
        w.field(c.field).setText("1FF");
        EXPECT_EQ(w.field(c.field).text(), c.after1FF) << c.field;
    }
    // FFFF is the largest value 16 bits can hold. One digit more does not fit and gives 0; the
    // value is not cut down to its lower digits.
    w.field("T0SFR").setText("FFFF");
    EXPECT_EQ(w.field("T0SFR").text(), "FFFF");
    w.field("T0SFR").setText("1FFFF");
    EXPECT_EQ(w.field("T0SFR").text(), "0");
    // The field looked up by name has to be the same widget as the one the accessor returns, or
    // the two could show different values.
    EXPECT_EQ(&w.field("DACData"), &w.DACData());
}

// ---------------------------------------------------------------------------
// Switches and groups.

TEST_F(SdWindowTest, SwitchesEnableTheirSettings) {
    // An F1 is used because it offers both the auxiliary ADC and the DAC; on a model without them
    // the settings would stay disabled whatever the switch says.
    SdWindow& w = open("RKT70F1");
    struct Case {
        QCheckBox& button;
        std::vector<QWidget*> settings;
    } cases[] = {
        {w.PrimaryADCButton(),
         {&w.PrimaryMode(), &w.PrimaryReference(), &w.PrimaryInputChannel(),
          &w.PrimaryInputRange()}},
        {w.AuxillaryADCButton(),
         {&w.AuxMode(), &w.AuxReference(), &w.AuxInputChannel(), &w.AuxInputRange()}},
        {w.IEXC1Button(), {&w.IEXC1Pin()}},
        {w.IEXC2Button(), {&w.IEXC2Pin()}},
        {w.DACButton(), {&w.DACPin(), &w.DACRange(), &w.DACData()}},
    };
    for (const Case& c : cases) {
        // Both values are read before the first click, so the list is "the other state, then the
        // present one". The primary switch starts on, which gives false, then true: the second
        // click puts the switch back as it was.
        for (bool on : {!c.button.isChecked(), c.button.isChecked()}) {
            c.button.click();
            for (QWidget* s : c.settings)
                EXPECT_EQ(s->isEnabled(), on)
                    << c.button.objectName().toStdString() << " " << s->objectName().toStdString();
        }
    }
}

TEST_F(SdWindowTest, TheAuxiliaryChartSharesTheSpaceWhileItsADCIsOn) {
    SdWindow& w = open("RKT70F1");
    // Kept for the last check: the top label belongs to both layouts and must not move.
    const int maxTop = w.GraphMaxLabel().y();
    w.AuxillaryADCButton().click();
    // The chart's top lies at 3600 / 15 = 240 pixels, so with a height of 200 its middle is at
    // 340, where the middle label goes, and its lower edge is at 440.
    EXPECT_EQ(w.Graph().height(), px96(200));
    EXPECT_EQ(w.GraphMidLabel().y(), px96(340));
    EXPECT_EQ(w.GraphMinLabel().y(), px96(420));
    for (QWidget* c : std::initializer_list<QWidget*>{&w.AuxGraph(), &w.AuxGraphMaxLabel(),
                                                      &w.AuxGraphMidLabel(), &w.AuxGraphMinLabel()})
        EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();
    // The two charts do not overlap.
    EXPECT_LE(w.Graph().geometry().bottom(), w.AuxGraph().y());

    w.AuxillaryADCButton().click();
    EXPECT_EQ(w.Graph().height(), px96(408));
    EXPECT_EQ(w.GraphMidLabel().y(), px96(437));
    EXPECT_EQ(w.GraphMinLabel().y(), px96(590));
    EXPECT_TRUE(w.AuxGraph().isHidden());
    EXPECT_TRUE(w.AuxGraphMinLabel().isHidden());
    EXPECT_EQ(w.GraphMaxLabel().y(), maxTop);
}

TEST_F(SdWindowTest, ClickingAGroupOpensAndClosesIt) {
    SdWindow& w = open("RKT70F1");
    w.show();
    // The heights are in pixels at 96 dpi. The test starts from the collapsed state, so the first
    // click has to open the group and the second one to close it.
    struct Case {
        Frame& frame;
        int collapsed, expanded;
    } cases[] = {{w.DigitalFrame(), 25, 400}, {w.AdcSampFrame(), 75, 160}};
    for (const Case& c : cases) {
        // On the frame itself, next to its caption.
        const QPoint inside(c.frame.width() - 4, c.frame.height() - 4);
        // The point is taken from the collapsed frame, four pixels in from its lower right corner.
        // It therefore lies inside the open frame too, and the same point serves for closing.
        QTest::mouseClick(&c.frame, Qt::LeftButton, {}, inside);
        EXPECT_EQ(c.frame.height(), px96(c.expanded)) << c.frame.objectName().toStdString();
        QTest::mouseClick(&c.frame, Qt::LeftButton, {}, inside);
        EXPECT_EQ(c.frame.height(), px96(c.collapsed)) << c.frame.objectName().toStdString();
    }
    // Open, the groups lie over the charts.
    w.DigitalFrame_Click();
    // At 96 dpi the open frame reaches from 196 to 596 and the chart from 240 to 648, so a point
    // 10 pixels above the frame's lower edge lies over both.
    const QPoint overGraph = w.DigitalFrame().geometry().bottomLeft() + QPoint(10, -10);
    EXPECT_TRUE(w.DigitalFrame().geometry().intersects(w.Graph().geometry()));
    EXPECT_EQ(w.centralWidget()->childAt(overGraph)->window(), &w);
    QWidget* top = w.centralWidget()->childAt(overGraph);
    // childAt() returns the topmost widget. If the chart were stacked above the group, it would be
    // found here and would cover the register fields.
    EXPECT_TRUE(top == &w.DigitalFrame() || w.DigitalFrame().isAncestorOf(top));
}

// ---------------------------------------------------------------------------
// Leaving the window.

TEST_F(SdWindowTest, ExitAndTheCloseBoxEndTheProgram) {
    SdWindow& w = open("RKT70E1");
    w.show();
    w.findChild<QAction*>("FileExit")->trigger();
    // The fixture counts the requests to end and the test process goes on, so the second way out
    // can be tried on the same window.
    EXPECT_EQ(endRequests(), 1);
    w.close();
    EXPECT_EQ(endRequests(), 2);
    // Closing only asks for the end of the program; the window object must still be there
    // afterwards.
    EXPECT_TRUE(Windows::exists(Windows::Id::SD_MOTH));
}

} // namespace
