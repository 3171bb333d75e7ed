// The note about a slow USB serial adapter on the evaluation windows' status
// line, with a sysfs folder of the test's own: runs against the simulated
// board through the program's one serial control.
#include "platform/ComboBox.h"
#include "platform/SerialControl.h"
#include "platform/core/AdapterLatency.h"
#include "sar/SarWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/SarRunWait.h"
#include "support/SysfsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
    const char* name;
    std::optional<QByteArray> timer; // none: the device has no latency_timer
    bool noted;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SlowAdapterOnTheSarWindow : public ProgramFixture, public testing::WithParamInterface<Case> {
protected:
    void giveTimer(const BoardSim& board, const QByteArray& content) {
        ASSERT_TRUE(sys_.setTimerOf(board.devicePath(), content));
    }
    QString root() const { return sys_.root(); }

    SysfsFolder sys_;
};

QString noteOn(QMainWindow& w) {
    auto* label = w.findChild<QLabel*>("adapterNote");
    return label ? label->text() : QString();
}

// Two runs on one board: the note comes with the first opening and stays,
// one line of it; a fast adapter or none leaves the window as designed.
TEST_P(SlowAdapterOnTheSarWindow, ShowsTheNoteOnceOrNotAtAll) {
    BoardSim board({"--start", "firmware"});
    ASSERT_TRUE(board.ok());
    if (GetParam().timer)
        giveTimer(board, *GetParam().timer);
    board.attachAsCom(1);
    SerialControl& port = line().MSComm1();
    port.adapter().setSysfsRoot(root());
    global::ModelName = "RKT70C2";
    auto& w = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
    w.show();
    w.NumSamples().setText("100");
    EXPECT_EQ(w.findChild<QStatusBar*>(), nullptr);

    for (int run = 0; run < 2; ++run) {
        w.RunButton_Click();
        ASSERT_TRUE(waitForSarRun(10000));
        EXPECT_EQ(global::SampleCount, 100);
        if (!GetParam().noted) {
            EXPECT_EQ(noteOn(w), QString());
            EXPECT_TRUE(w.findChild<QStatusBar*>() == nullptr ||
                        w.findChild<QStatusBar*>()->isHidden());
            continue;
        }
        EXPECT_EQ(noteOn(w), QString::fromStdString(slowAdapterNote(
                                 board.devicePath().toStdString(),
                                 GetParam().timer->trimmed().toInt(), root().toStdString())));
        EXPECT_EQ(w.findChildren<QLabel*>("adapterNote").size(), 1);
        ASSERT_NE(w.findChild<QStatusBar*>(), nullptr);
        EXPECT_TRUE(w.findChild<QStatusBar*>()->isVisible());
    }
    EXPECT_EQ(port.adapter().takeNote(), QString());
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Window, SlowAdapterOnTheSarWindow,
                         testing::Values(Case{"timer_16", QByteArray("16\n"), true},
                                         Case{"timer_1", QByteArray("1\n"), false},
                                         Case{"no_timer", std::nullopt, false}),
                         [](const testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.name);
                         });

class SlowAdapterBeforeTheWindow : public SlowAdapterOnTheSarWindow {};

// An opening before the evaluation window is made (the download's, in the
// main window) leaves its note for the window of either family.
TEST_F(SlowAdapterBeforeTheWindow, ComesToTheWindowMadeAfterIt) {
    for (const auto id : {Windows::Id::SAR_MOTH, Windows::Id::SD_MOTH}) {
        ProgramFixture::TearDown();
        ProgramFixture::SetUp();
        BoardSim board;
        ASSERT_TRUE(board.ok());
        giveTimer(board, "16\n");
        board.attachAsCom(1);
        SerialControl& port = line().MSComm1();
        port.adapter().setSysfsRoot(root());
        ASSERT_TRUE(moth().OpenCommPort());
        port.setPortOpen(false);
        global::ModelName = id == Windows::Id::SAR_MOTH ? "RKT70C2" : "RKT70F1";
        auto& w = dynamic_cast<QMainWindow&>(Windows::get(id));
        EXPECT_TRUE(noteOn(w).startsWith("The USB serial adapter of " + board.devicePath() +
                                         " adds up to 16 ms"))
            << noteOn(w).toStdString();
    }
}

} // namespace
