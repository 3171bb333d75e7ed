/*
 * Exercises the main window in-process, through its click methods, menu actions and real key
 * events, and reads the outcome from its widgets, the `global` variables, the serial control and
 * the recorded messages. The layout and start-state tests compare the window with its design. The
 * others follow a choice of port and model through Next to the evaluation window that should open,
 * or to the message that should appear instead. Tests that need a board attach a simulated one
 * before any port is opened. Ending the process for real is tested in a child process, and the
 * port-list tests feed the window a device list that they change between openings.
 */
#include "platform/ComboBox.h"
#include "platform/Program.h"
#include "platform/SerialControl.h"
#include "platform/Timer.h"
#include "platform/Twips.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/DesignChecks.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/UserPick.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "support/WaitUntil.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// One control's expected place. The name is the widget's Qt object name, which is how the test
// finds it, so renaming a widget means changing its row too.
struct PlaceCase {
    const char* name;
    int left, top, width, height;
};

// The design of the main window, in twips.
const PlaceCase kPlaces[] = {
    {"Picture1", 720, 120, 2775, 975},         {"Label7", 3960, 240, 4215, 735},
    {"Label9", 8160, 120, 375, 495},           {"Label8", 960, 1200, 7095, 975},
    {"ProgressBar", 360, 2280, 4935, 375},     {"TarvixText", 5760, 2160, 3135, 495},
    {"DownloadButton", 1200, 2880, 2535, 735}, {"NextButton", 5400, 2880, 2535, 735},
    {"ComSelect", 1200, 3960, 2535, 330},      {"TarvixCombobox", 5400, 3960, 2535, 330},
};

using DesignChecks::px;

// Shared base of the window tests. The port-list fixture and the parameterised Next test derive
// from it, so a change to its helpers reaches them as well.
class MainWindowTest : public ProgramFixture {
protected:
    MainWindow& moth() { return Windows::MOTH(); }
    // Finds a descendant by type and object name. A miss is recorded with EXPECT, which does not
    // stop the test, and null is returned. A caller that wants to end cleanly on a missing widget
    // has to ASSERT on the result itself.
    template <class T> T* child(const char* name) {
        T* w = moth().findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Picks an entry through the shared `userPick` helper rather than by setting the index, so
    // that the box's reaction to a choice from the list is what gets tested.
    void choose(ComboBox& box, int index) { userPick(box, index); }
};

// Positions may differ by one pixel because twips seldom divide evenly into pixels. At 96 dpi a
// pixel is 15 twips: a left edge of 720 is exactly 48 pixels, but a height of 330 is 22 and one of
// 495 is 33, while other scales leave fractions.
TEST_F(MainWindowTest, ControlsStandWhereTheDesignPutsThem) {
    for (const PlaceCase& c : kPlaces) {
        QWidget* w = child<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        const QRect r = w->geometry();
        EXPECT_NEAR(r.left(), px(c.left), 1) << c.name;
        EXPECT_NEAR(r.top(), px(c.top), 1) << c.name;
        EXPECT_NEAR(r.width(), px(c.width), 1) << c.name;
        EXPECT_NEAR(r.height(), px(c.height), 1) << c.name;
    }
    // The central widget is measured, not the window, so the menu bar's height does not count
    // against the design's 9300 by 4665 twips. No tolerance is allowed here.
    EXPECT_EQ(moth().centralWidget()->size(), QSize(px(9300), px(4665)));
}

TEST_F(MainWindowTest, CaptionsFontsAndColours) {
    EXPECT_EQ(moth().windowTitle(), "MOTH");
    const QColor blue(0, 0, 255);
    struct LabelCase {
        const char* name;
        QString text;
        double points;
        bool bold;
    } labels[] = {
        {"Label7", "Tarvix", 27.75, true},
        {"Label9", QString(QChar(0x00AE)), 20.25, true},
        {"Label8", "Mixed-signal Operations Test Harness (MOTH) v6.04", 20.25, true},
    };
    // The sizes are multiples of a quarter point, which a double holds exactly, so they can be
    // compared without a tolerance.
    for (const LabelCase& c : labels) {
        QLabel* l = child<QLabel>(c.name);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), c.text);
        EXPECT_DOUBLE_EQ(l->font().pointSizeF(), c.points) << c.name;
        EXPECT_EQ(l->font().bold(), c.bold) << c.name;
        EXPECT_EQ(l->palette().color(QPalette::WindowText), blue) << c.name;
    }
    EXPECT_EQ(child<QLabel>("Label7")->font().family(), "Arial");
    EXPECT_EQ(child<QLabel>("Label9")->font().family(), "Symbol");
    // The alignment is a set of flags. Masking it tests the horizontal part alone and leaves the
    // vertical alignment free.
    EXPECT_TRUE(child<QLabel>("Label8")->alignment() & Qt::AlignHCenter);

    QLineEdit* text = child<QLineEdit>("TarvixText");
    EXPECT_TRUE(text->font().italic());
    EXPECT_DOUBLE_EQ(text->font().pointSizeF(), 15.75);
    EXPECT_EQ(text->palette().color(QPalette::Text), QColor(0, 0, 192));

    for (const char* name : {"DownloadButton", "NextButton"}) {
        QPushButton* b = child<QPushButton>(name);
        EXPECT_EQ(b->font().family(), "Arial");
        EXPECT_DOUBLE_EQ(b->font().pointSizeF(), 12);
        EXPECT_TRUE(b->font().bold());
        EXPECT_EQ(b->palette().color(QPalette::Button), QColor(192, 192, 192));
    }
    EXPECT_EQ(child<QPushButton>("DownloadButton")->text(), "&Download");
    EXPECT_EQ(child<QPushButton>("NextButton")->text(), "&Next");
    EXPECT_DOUBLE_EQ(moth().ComSelect().font().pointSizeF(), 8.25);
    EXPECT_EQ(moth().centralWidget()->palette().color(QPalette::Window), QColor(192, 192, 192));

    QLabel* logo = child<QLabel>("Picture1");
    // A label without a picture would make the size comparison below meaningless, so a null pixmap
    // ends the test here.
    ASSERT_FALSE(logo->pixmap().isNull());
    EXPECT_EQ(logo->pixmap().size(), QSize(188, 72));

    // File, Exit first; the Help menu follows it.
    ASSERT_EQ(moth().menuBar()->actions().size(), 2);
    QAction* file = moth().menuBar()->actions().first();
    EXPECT_EQ(file->text(), "&File");
    // The counts are asserted before first() and at(1) are used, since both need the entry to
    // exist.
    ASSERT_EQ(file->menu()->actions().size(), 1);
    EXPECT_EQ(file->menu()->actions().first()->text(), "&Exit");
    EXPECT_EQ(moth().menuBar()->actions().at(1)->text(), "&Help");
}

TEST_F(MainWindowTest, StartState) {
    // The first entry ends in a space. It is part of the text compared here and in the port-list
    // tests, so trimming it in the window would fail them.
    const QStringList ports = {"Select COM Port ", "COM 1", "COM 2", "COM 3"};
    ComboBox& com = moth().ComSelect();
    ASSERT_EQ(com.count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(com.itemText(i), ports[i]);
    EXPECT_EQ(com.ListIndex(), 0);
    EXPECT_EQ(com.Text(), "Select COM Port ");

    ComboBox& models = moth().TarvixCombobox();
    ASSERT_EQ(models.count(), 14);
    EXPECT_EQ(models.itemText(0), "RKT70A1");
    EXPECT_EQ(models.itemText(13), "RKT70F3");
    // The box shows a prompt that is not one of its items: the list begins directly with the first
    // model. Next takes this prompt as the model name if nothing is chosen.
    EXPECT_EQ(models.Text(), "Tarvix Select");
    EXPECT_TRUE(moth().TarvixText().text().isEmpty());
    EXPECT_TRUE(moth().ProgressBar().isHidden());
    EXPECT_TRUE(moth().DownloadButton().isEnabled());
    EXPECT_TRUE(moth().NextButton().isEnabled());
    EXPECT_EQ(moth().Timer1().Interval(), 0);
    // The control already stands at port 1 although the list shows its prompt. The port number
    // alone therefore does not tell whether the user has chosen a port.
    EXPECT_EQ(moth().MSComm1().CommPort(), 1);
    EXPECT_FALSE(moth().MSComm1().PortOpen());
    EXPECT_TRUE(global::DeviceID.empty());
    EXPECT_FALSE(global::FxxModel);
}

TEST_F(MainWindowTest, TabOrderStartsWithDownload) {
    moth().show();
    moth().activateWindow();
    // Keyboard focus is given to a widget once its window is active, and activation arrives
    // asynchronously, so reading the focus widget without this wait would be a race.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&moth()));
    EXPECT_EQ(QApplication::focusWidget(), &moth().DownloadButton());
    EXPECT_EQ(moth().DownloadButton().nextInFocusChain(), &moth().NextButton());
}

TEST_F(MainWindowTest, PortChoiceSetsThePortNumberAndTheFirstEntryKeepsIt) {
    choose(moth().ComSelect(), 3);
    EXPECT_EQ(moth().MSComm1().CommPort(), 3);
    // Entry 0 is the prompt, not a port. Picking it after COM 3 must leave 3 in force rather than
    // set port 0.
    choose(moth().ComSelect(), 0);
    EXPECT_EQ(moth().MSComm1().CommPort(), 3);
    choose(moth().ComSelect(), 2);
    EXPECT_EQ(moth().MSComm1().CommPort(), 2);
}

TEST_F(MainWindowTest, NextWithoutAPortShowsTheMessageAndLeavesTheWindow) {
    moth().show();
    // A valid model is selected so that the port is the one thing missing.
    moth().TarvixCombobox().setListIndex(4);
    moth().NextButton_Click();
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_EQ(MessageRecorder::shown()[0].text, "Error: Please select a COM port.");
    EXPECT_EQ(MessageRecorder::shown()[0].title, "Warning");
    EXPECT_EQ(MessageRecorder::shown()[0].icon, MessageBox::Icon::Exclamation);
    EXPECT_TRUE(moth().isVisible());
    EXPECT_FALSE(Windows::exists(Windows::Id::SAR_MOTH));
    // An empty model name shows that the port is checked before the model is stored: a refused
    // Next leaves no trace in the global state.
    EXPECT_TRUE(global::ModelName.empty());
}

TEST_F(MainWindowTest, NextWithANameThatIsNoModelShowsTheWindowAgainSilently) {
    moth().show();
    choose(moth().ComSelect(), 2);
    moth().NextButton_Click();
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
    EXPECT_TRUE(moth().isVisible());
    // With a port chosen, Next stores the box's text before finding that it names no model. The
    // prompt therefore ends up in the global name, while neither evaluation window is created.
    EXPECT_EQ(global::ModelName, "Tarvix Select");
    EXPECT_FALSE(Windows::exists(Windows::Id::SAR_MOTH));
    EXPECT_FALSE(Windows::exists(Windows::Id::SD_MOTH));
}

// One way of leaving the main window. `typed` selects between entering the model as text and
// picking it from the list, and `fxx` is the value expected in `global::FxxModel` afterwards.
struct NextCase {
    const char* model;
    bool typed;
    Windows::Id window;
    bool fxx;
};

// Lets GoogleTest print a readable case on failure instead of the struct's raw bytes.
void PrintTo(const NextCase& c, std::ostream* os) {
    *os << c.model << (c.typed ? " typed" : " chosen");
}

class NextTarget : public MainWindowTest, public ::testing::WithParamInterface<NextCase> {};

// Typed and chosen models must lead to the same result: the right window is open and titled with
// the model, the main window is hidden, and no message was shown.
TEST_P(NextTarget, OpensTheEvaluationWindowOfTheModel) {
    const NextCase& c = GetParam();
    // A board already running its firmware: the sigma-delta window sends it
    // the clock divider as it opens.
    BoardSim board({"--start", "firmware"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    moth().show();
    choose(moth().ComSelect(), 1);
    if (c.typed) {
        moth().TarvixCombobox().setText(c.model);
    } else {
        const int i = moth().TarvixCombobox().findText(c.model);
        // findText gives -1 for a model that is not in the list. Stopping here avoids passing that
        // on as a pick.
        ASSERT_GE(i, 0);
        choose(moth().TarvixCombobox(), i);
    }
    moth().NextButton_Click();
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
    EXPECT_EQ(global::ModelName, c.model);
    EXPECT_EQ(global::FxxModel, c.fxx);
    ASSERT_TRUE(Windows::exists(c.window));
    QWidget& w = Windows::get(c.window);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QString("MOTH - ") + c.model);
    EXPECT_FALSE(moth().isVisible());
    // Next leaves no port open: the chip already runs its firmware (a
    // sigma-delta window's first command closes it once it has left).
    EXPECT_TRUE(waitUntil([&] { return !moth().MSComm1().PortOpen(); }, 1000));
}

INSTANTIATE_TEST_SUITE_P(Models, NextTarget,
                         ::testing::Values(NextCase{"RKT70B2", false, Windows::Id::SAR_MOTH, false},
                                           NextCase{"RKT70E1", false, Windows::Id::SD_MOTH, false},
                                           NextCase{"RKT70F3", false, Windows::Id::SD_MOTH, true},
                                           NextCase{"RKT70C1", true, Windows::Id::SAR_MOTH, false}),
                         [](const ::testing::TestParamInfo<NextCase>& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. The suffix keeps a model distinct if it is listed both
                             // ways, for example RKT70C1_typed.
                             return std::string(info.param.model) +
                                    (info.param.typed ? "_typed" : "_chosen");
                         });

// Typed text is no pick: Next takes the port it names, and text that names none is no port.
TEST_F(MainWindowTest, TypedPortTextIsThePortItNames) {
    moth().show();
    // COM 3 is chosen first so that there is an earlier port to fall back on. The text typed over
    // it must not quietly use that port.
    choose(moth().ComSelect(), 3);
    moth().ComSelect().setText("COM 9");
    EXPECT_EQ(moth().ComSelect().ListIndex(), -1);
    moth().TarvixCombobox().setText("RKT70A1");
    moth().NextButton_Click();
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    // A typed text that names no port earns a longer message than the untouched prompt does: more
    // lines follow the usual sentence, so just its start is compared.
    EXPECT_TRUE(
        MessageRecorder::shown()[0].text.startsWith("Error: Please select a COM port.\r\n"));
    EXPECT_FALSE(Windows::exists(Windows::Id::SAR_MOTH));
    // The refused text leaves the previously chosen port number as it was.
    EXPECT_EQ(moth().MSComm1().CommPort(), 3);

    // The recorder keeps earlier messages, so it is emptied to let the next check speak for the
    // second Next alone.
    MessageRecorder::clear();
    moth().ComSelect().setText("COM 2");
    moth().NextButton_Click();
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
    EXPECT_TRUE(Windows::exists(Windows::Id::SAR_MOTH));
    EXPECT_EQ(moth().MSComm1().CommPort(), 2);
}

TEST_F(MainWindowTest, AccessKeysClickTheButtons) {
    moth().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&moth()));
    moth().activateWindow();
    int downloads = 0;
    // The download is replaced by a counter, so that Alt+D proves the button was clicked without
    // needing a board.
    MainWindow::setDownloadProcedure([&] { ++downloads; });
    QTest::keyClick(&moth(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return downloads == 1; }));
    QTest::keyClick(&moth(), Qt::Key_N, Qt::AltModifier);
    // Next with no port chosen: its message shows that it ran.
    EXPECT_TRUE(waitUntil([] { return MessageRecorder::shown().size() == 1; }));
}

TEST_F(MainWindowTest, ButtonsDisableAndEnableTogether) {
    moth().DisableButtons();
    EXPECT_FALSE(moth().DownloadButton().isEnabled());
    EXPECT_FALSE(moth().NextButton().isEnabled());
    // The port list is deliberately checked as still enabled: DisableButtons covers the two
    // buttons, not the whole window.
    EXPECT_TRUE(moth().ComSelect().isEnabled());
    moth().EnableButtons();
    EXPECT_TRUE(moth().DownloadButton().isEnabled());
    EXPECT_TRUE(moth().NextButton().isEnabled());
}

TEST_F(MainWindowTest, TimerEventOnlySetsTheFlag) {
    // The flag is global, so a value left from earlier would satisfy the wait at once. The
    // interval also has to be set, as it is 0 at the start.
    global::TimerExpired = false;
    moth().Timer1().setInterval(20);
    moth().Timer1().setEnabled(true);
    EXPECT_TRUE(waitUntil([] { return global::TimerExpired; }));
    moth().Timer1().setEnabled(false);
}

TEST_F(MainWindowTest, ExitAndTheCloseBoxEndTheProgram) {
    QAction* exit = moth().menuBar()->actions().first()->menu()->actions().first();
    exit->trigger();
    // The fixture counts requests to end instead of letting the program stop. The count adds up,
    // so the menu gives 1 and the close box then makes it 2.
    EXPECT_EQ(endRequests(), 1);
    moth().show();
    moth().close();
    EXPECT_EQ(endRequests(), 2);
}

TEST_F(MainWindowTest, ControlsAreVisibleToAssistiveTechnology) {
    moth().show();
    for (const char* name : {"DownloadButton", "NextButton", "Label8", "ComSelect",
                             "TarvixCombobox", "TarvixText", "Picture1"}) {
        // Asks Qt for what a screen reader would see. Labels, the text field and the picture need
        // a non-empty accessible name just as the buttons do.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(child<QWidget>(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << name;
    }
}

// The real end of the program, in a child process run as the program runs:
// File, Exit leaves the event loop with 0, and the windows go down cleanly.
TEST(MainWindowExit, FileExitEndsTheProcess) {
    // The threadsafe style runs the test binary afresh for the child instead of continuing from a
    // plain fork, so the child builds its own QApplication.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Clearing the end hook lets Exit really end the program. The child's exit code carries the
    // result: 0 is the event loop's own return, and 3 comes from the watchdog.
    EXPECT_EXIT(
        {
            ProgramFixture::startProgram();
            Program::setEndHook({});
            Windows::MOTH().show();
            QTimer::singleShot(0, [] {
                // Runs from a zero timer so that the event loop is already going. A quit requested
                // before exec() would have no loop to leave.
                Windows::MOTH().menuBar()->actions().first()->menu()->actions().first()->trigger();
            });
            // A watchdog: an Exit that did not end the loop fails the test.
            QTimer::singleShot(5000, [] { std::_Exit(3); });
            const int code = qApp->exec();
            Windows::destroyAll();
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// Typing an item's text is no pick of it: the box has no item selected until
// one is chosen from the list.
TEST(ComboBoxTyping, TypedTextThatEqualsAnItemLeavesNoItemSelected) {
    // Declared first and on the stack: it is the Qt parent of the box and the line edit, and
    // deletes both when the test ends.
    QWidget host;
    auto* box = new ComboBox(true, &host);
    box->addItems({"COM 1", "COM 2"});
    auto* other = new QLineEdit(&host);
    int clicks = 0;
    QObject::connect(box, &ComboBox::Click, [&] { ++clicks; });
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    box->setFocus();
    ASSERT_TRUE(waitUntil([&] { return box->hasFocus(); }));
    // Selecting everything makes the typed characters replace what the field holds instead of
    // being added to it.
    typingField(*box)->selectAll();
    QTest::keyClicks(typingField(*box), "COM 2");
    // Moving the focus away finishes the edit. At that moment a plain QComboBox would select an
    // item whose text equals the typed one, which is the behaviour this box must not show.
    other->setFocus();
    ASSERT_TRUE(waitUntil([&] { return other->hasFocus(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(box->Text(), "COM 2");
    EXPECT_EQ(box->ListIndex(), -1);
    EXPECT_EQ(clicks, 0);
    // The counterpart: setting the index does select the item and gives one Click, which also
    // proves that the counter was connected during the typing.
    box->setListIndex(1);
    EXPECT_EQ(box->ListIndex(), 1);
    EXPECT_EQ(clicks, 1);
}

} // namespace

namespace {

// The port list with the system's serial devices replaced by a list the test changes between
// two openings of the list.
class PortListTest : public MainWindowTest {
protected:
    // The base set-up has to come first, as the window is used right after it. The source reads
    // `devices_` at each call, so a test changes what the system reports just by assigning to that
    // member.
    void SetUp() override {
        MainWindowTest::SetUp();
        moth().setSerialDeviceSource([this] { return devices_; });
    }
    // Opens the list (which reads the devices anew) and closes it again.
    void openList() {
        moth().ComSelect().showPopup();
        moth().ComSelect().hidePopup();
    }
    QStringList items() {
        QStringList texts;
        for (int i = 0; i < moth().ComSelect().count(); ++i)
            texts << moth().ComSelect().itemText(i);
        return texts;
    }
    const QStringList kFixed = {"Select COM Port ", "COM 1", "COM 2", "COM 3"};
    // The expected list: the four fixed entries, then the devices, so the first device has index
    // 4.
    QStringList withDevices(const QStringList& devices) const { return kFixed + devices; }
    QList<SerialDevice> devices_;
};

TEST_F(PortListTest, WithoutDevicesTheListIsTheDesignOnes) {
    openList();
    EXPECT_EQ(items(), kFixed);
    EXPECT_EQ(moth().ComSelect().Text(), "Select COM Port ");
}

TEST_F(PortListTest, DevicesComeBelowCom3AndChoosingOneOpensIt) {
    BoardSim board;
    ASSERT_TRUE(board.ok());
    // The second device has no description, so its entry should be the bare path, without the " -
    // " separator.
    devices_ = {{board.devicePath(), "FT232R USB UART"}, {"/dev/ttyACM0", ""}};
    openList();
    EXPECT_EQ(items(), withDevices({board.devicePath() + " - FT232R USB UART", "/dev/ttyACM0"}));

    // COM 1 leads nowhere (the fixture's environment); the chosen adapter is the board.
    choose(moth().ComSelect(), 4);
    EXPECT_EQ(moth().MSComm1().devicePathInUse(), board.devicePath());
    ASSERT_TRUE(moth().OpenCommPort());
    EXPECT_TRUE(moth().MSComm1().setOutput(QByteArray(1, '!')));
    // The byte arriving at the simulated board proves that the chosen path, and not COM 1, was
    // opened.
    EXPECT_TRUE(waitUntil([&] { return board.received() == "!"; }, 3000));
    moth().MSComm1().setPortOpen(false);

    // A numbered port again: its device, not the adapter.
    choose(moth().ComSelect(), 2);
    EXPECT_EQ(moth().MSComm1().CommPort(), 2);
    // Choosing a numbered port has to drop the adapter's path, or the control would go on opening
    // the adapter under the number 2.
    EXPECT_EQ(moth().MSComm1().devicePathInUse(), SerialControl::devicePath(2));
    EXPECT_FALSE(moth().OpenCommPort());
    // The first entry changes nothing, as with the numbered ports.
    choose(moth().ComSelect(), 5);
    choose(moth().ComSelect(), 0);
    EXPECT_EQ(moth().MSComm1().devicePathInUse(), "/dev/ttyACM0");
}

TEST_F(PortListTest, AChosenDeviceThatVanishesStaysChosenAndFailsToOpen) {
    devices_ = {{"/dev/ttyUSB0", "FT232R USB UART"}, {"/dev/ttyUSB1", "CP2102 USB to UART"}};
    openList();
    // Index 5 is the second device, /dev/ttyUSB1, since the fixed entries take 0 to 3.
    choose(moth().ComSelect(), 5);
    EXPECT_EQ(moth().MSComm1().devicePathInUse(), "/dev/ttyUSB1");

    // Both adapters pulled out, a new one plugged in: the unchosen one leaves the list, the
    // chosen one stays selected and says it is gone, and opening it fails.
    devices_ = {{"/dev/ttyACM0", "Pico"}};
    openList();
    EXPECT_EQ(items(), withDevices({"/dev/ttyACM0 - Pico", "/dev/ttyUSB1 - not present"}));
    EXPECT_EQ(moth().ComSelect().Text(), "/dev/ttyUSB1 - not present");
    // The index is 5 again because the new adapter takes 4 and the missing one is listed after it.
    // The selection follows the path, not the old position.
    EXPECT_EQ(moth().ComSelect().ListIndex(), 5);
    EXPECT_EQ(moth().MSComm1().devicePathInUse(), "/dev/ttyUSB1");
    EXPECT_FALSE(moth().OpenCommPort());
    EXPECT_FALSE(moth().MSComm1().PortOpen());

    // Back under the same path: listed as before, still chosen.
    devices_ = {{"/dev/ttyACM0", "Pico"}, {"/dev/ttyUSB1", "CP2102 USB to UART"}};
    openList();
    EXPECT_EQ(items(), withDevices({"/dev/ttyACM0 - Pico", "/dev/ttyUSB1 - CP2102 USB to UART"}));
    EXPECT_EQ(moth().ComSelect().Text(), "/dev/ttyUSB1 - CP2102 USB to UART");
    EXPECT_EQ(moth().MSComm1().devicePathInUse(), "/dev/ttyUSB1");
}

// Reopening rebuilds the list, which must disturb neither a numbered choice when the devices below
// it vanish nor a typed text that matches no entry.
TEST_F(PortListTest, OpeningTheListKeepsANumberedChoiceAndTypedText) {
    devices_ = {{"/dev/ttyUSB0", "FT232R USB UART"}};
    openList();
    choose(moth().ComSelect(), 3);
    devices_.clear();
    openList();
    EXPECT_EQ(moth().ComSelect().Text(), "COM 3");
    EXPECT_EQ(moth().ComSelect().ListIndex(), 3);

    moth().ComSelect().setText("/dev/ttyUSB9");
    devices_ = {{"/dev/ttyUSB0", "FT232R USB UART"}};
    openList();
    EXPECT_EQ(moth().ComSelect().Text(), "/dev/ttyUSB9");
    // Index -1 shows that the typed path stayed free text, although a device with a similar path
    // was listed again.
    EXPECT_EQ(moth().ComSelect().ListIndex(), -1);
    // Typing alone changes nothing (Download and Next take the text): the last choice stands.
    EXPECT_EQ(moth().MSComm1().devicePathInUse(), SerialControl::devicePath(3));
}

} // namespace
