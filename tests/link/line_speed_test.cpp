// Every byte reaches the board at the speed it was sent with. The simulated
// chip clocks each byte in at the speed the line has while the byte is on the
// wire, and the terminal puts its earlier speed back the moment the port
// closes: a command that a close or a change of speed follows arrives whole
// only when the program lets it leave first. Also the end of the program in
// the middle of a run (the board is told to stop) and a second click on Run.
#include "app/ProgramWiring.h"
#include "platform/ComboBox.h"
#include "platform/Program.h"
#include "platform/SerialControl.h"
#include "sar/SarWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/RecordingAnalysis.h"
#include "support/SarRunWait.h"
#include "support/SdRunWait.h"
#include "support/UserPick.h"
#include "support/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// An event without its numbers and hex: "57600 sd-config", "9600 block";
// a clock-divider event keeps its value. Every hundredth packet is logged
// too; those are left out.
QStringList brief(const QStringList& events) {
    QStringList out;
    for (const QString& e : events) {
        const QStringList w = e.split(' ');
        if (w.size() < 2 || w[1] == "packet")
            continue;
        const bool keepAll = w[1] == "clock-divider" || w[1] == "garbled";
        out << (keepAll ? e : w[0] + " " + w[1]);
    }
    return out;
}

// A list as one line, so that a failure prints it readably.
std::string oneLine(const QStringList& list) {
    return list.join(" | ").toStdString();
}

// The board's events once the last command of a run (stop, 53) has been
// taken or refused as garbage.
QStringList eventsAfterTheStop(const BoardSim& board) {
    waitUntil(
        [&] {
            const QStringList e = brief(board.events());
            return !e.isEmpty() && (e.last().endsWith("stop") || e.last().contains("garbled 53"));
        },
        3000);
    return brief(board.events());
}

struct SdCase {
    const char* model;
    const char* start;
    bool fxx;
    QStringList events;
};

void PrintTo(const SdCase& c, std::ostream* os) {
    *os << c.model;
}

class LineSpeed : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Windows::setFactory(Windows::Id::SAR_MOTH_Analysis, [] { return new RecordingAnalysis; });
        Windows::setFactory(Windows::Id::SD_MOTH_Analysis, [] { return new RecordingAnalysis; });
    }
};

class SdLineSpeed : public LineSpeed, public ::testing::WithParamInterface<SdCase> {};

// The window's start-up sends the clock divider (CD 0, and CD 3 on the
// F-family) and closes the port after each; the run sends its configuration
// and, after the samples, the stop, and closes the port.
TEST_P(SdLineSpeed, StartUpDividersAndTheRunArriveAtTheirSpeed) {
    const SdCase& c = GetParam();
    BoardSim board({"--start", c.start, "--model", QString(c.model).mid(5), "--sd-noise", "0"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    global::ModelName = c.model;
    global::FxxModel = c.fxx;
    auto& w = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
    w.show();
    w.NumSamples().setText("5");
    EXPECT_TRUE(clickRunAndWait(w));
    EXPECT_EQ(oneLine(eventsAfterTheStop(board)), oneLine(c.events));
    EXPECT_EQ(global::SampleCount, 5);
    EXPECT_TRUE(MessageRecorder::shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Models, SdLineSpeed,
    ::testing::Values(
        SdCase{"RKT70D1",
               "firmware-sd",
               false,
               {"57600 clock-divider 0", "57600 sd-config", "57600 sd-run", "57600 sd-stop"}},
        SdCase{"RKT70E1",
               "firmware-sd",
               false,
               {"57600 clock-divider 0", "57600 sd-config", "57600 sd-run", "57600 sd-stop"}},
        // 44 30 then 44 33 at 57600; from then on the chip talks
        // at 9600.
        SdCase{"RKT70F1",
               "firmware-fxx",
               true,
               {"57600 clock-divider 0", "57600 clock-divider 3", "9600 sd-config", "9600 sd-run",
                "9600 sd-stop"}}),
    [](const auto& info) { return std::string(info.param.model); });

// A pick in the divider list later: each command at the speed of the divider
// before it, and the next run at the new one.
TEST_F(LineSpeed, ADividerPickedLaterArrivesAtThePreviousSpeed) {
    BoardSim board({"--start", "firmware-sd", "--model", "D2", "--sd-noise", "0"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    global::ModelName = "RKT70D2";
    auto& w = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
    w.show();
    for (int index : {1, 0, 1}) {
        userPick(w.CDBits(), index);
    }
    w.NumSamples().setText("3");
    EXPECT_TRUE(clickRunAndWait(w));
    EXPECT_EQ(oneLine(eventsAfterTheStop(board)),
              oneLine({"57600 clock-divider 0", "57600 clock-divider 3", "9600 clock-divider 0",
                       "57600 clock-divider 3", "9600 sd-config", "9600 sd-run", "9600 sd-stop"}));
    EXPECT_EQ(global::SampleCount, 3);
}

// A change of speed while the port is open waits for what was sent before
// it: the divider command at 57600, then the run at 9600, on one opening.
TEST_F(LineSpeed, AChangeOfSpeedWhileOpenLetsTheBytesBeforeItLeaveFirst) {
    BoardSim board({"--start", "firmware-sd", "--model", "D2", "--sd-noise", "0"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    SerialControl& port = ProgramFixture::line().MSComm1();
    ASSERT_TRUE(port.setSettings("57600,N,8,1"));
    ASSERT_TRUE(port.setPortOpen(true).isEmpty());
    ASSERT_TRUE(port.setOutput("D3"));
    ASSERT_TRUE(port.setSettings("9600,N,8,1"));
    ASSERT_TRUE(port.setOutput("R"));
    ASSERT_TRUE(port.waitForAtLeast(26, 2000)); // two packets
    ASSERT_TRUE(port.setOutput("S"));
    port.setPortOpen(false);
    EXPECT_EQ(oneLine(eventsAfterTheStop(board)),
              oneLine({"57600 clock-divider 3", "9600 sd-run", "9600 sd-stop"}));
}

TEST_F(LineSpeed, TheSarRunsConfigurationAndStopArriveAtItsSpeed) {
    BoardSim board({"--start", "firmware", "--model", "C2", "--noise", "0"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    global::ModelName = "RKT70C2";
    auto& w = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
    w.show();
    w.NumSamples().setText("200");
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_EQ(oneLine(eventsAfterTheStop(board)),
              oneLine({"57600 config", "57600 block", "57600 block", "57600 stop"}));
    EXPECT_EQ(global::SampleCount, 200);
}

// A second click on Run while the run waits for the firmware to take its
// configuration: no warning that the port is open, no second configuration.
TEST_F(LineSpeed, ASecondRunClickDuringTheConfigurationPauseIsIgnored) {
    for (const bool sar : {true, false}) {
        SCOPED_TRACE(sar ? "SAR" : "sigma-delta");
        Windows::destroyAll();
        MessageRecorder::clear();
        BoardSim board(sar ? QStringList{"--start", "firmware", "--model", "C2"}
                           : QStringList{"--start", "firmware-sd", "--model", "D2"});
        ASSERT_TRUE(board.ok());
        board.attachAsCom(1);
        global::ModelName = sar ? "RKT70C2" : "RKT70D2";
        global::ClockDivider = 0;
        QWidget& w = Windows::get(sar ? Windows::Id::SAR_MOTH : Windows::Id::SD_MOTH);
        w.show();
        QPushButton& run =
            sar ? dynamic_cast<SarWindow&>(w).RunButton() : dynamic_cast<SdWindow&>(w).RunButton();
        ComboBox& samples = sar ? dynamic_cast<SarWindow&>(w).NumSamples()
                                : dynamic_cast<SdWindow&>(w).NumSamples();
        samples.setText(sar ? "100" : "3");
        // The sigma-delta window's divider command goes out as it opens.
        if (!sar)
            ASSERT_TRUE(waitUntil([&] { return board.received().size() >= 2; }, 2000));
        const qsizetype before = board.received().size();
        bool hiddenAtSecondClick = false;
        // 30 ms into the 100 ms pause.
        QTimer::singleShot(30, &run, [&] {
            hiddenAtSecondClick = run.isHidden();
            run.click();
        });
        run.click();
        // Both runs go on from the event loop.
        if (sar)
            ASSERT_TRUE(waitForSarRun());
        else
            EXPECT_TRUE(waitUntil([] { return !SdAcquisition::running(); }, 10000));
        EXPECT_TRUE(hiddenAtSecondClick);
        EXPECT_TRUE(MessageRecorder::shown().isEmpty());
        EXPECT_TRUE(waitUntil([&] { return board.received().endsWith('S'); }, 3000));
        const QByteArray sent = board.received().mid(before);
        // One configuration message (26 or 27 bytes), one request or run
        // command, the stop.
        EXPECT_EQ(sent.size(), (sar ? 26 : 27) + 2) << sent.toHex(' ').toStdString();
        EXPECT_TRUE(sent.endsWith("RS"));
        EXPECT_FALSE(run.isHidden());
        // The port closes from the event loop once the stop command has left.
        EXPECT_TRUE(waitUntil([] { return !ProgramFixture::line().MSComm1().PortOpen(); }, 1000));
    }
}

// Ending the program in the middle of a run, in a child process with the
// real end: the board is told to stop, and the command leaves the line before
// the process does. The child's exit code tells what the board saw.
struct EndCase {
    const char* name;
    bool sar;
    bool closeBox; // else File, Exit
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

// The child's part: a run that the program's end interrupts. Exits 0 when the
// board took the stop at the run's speed, 4 when it did not, 5 when the end
// let the run go on.
[[noreturn]] void endDuringARun(const EndCase& c) {
    ProgramFixture::startProgram();
    MessageRecorder::install();
    Program::setEndHook({});
    auto* board = new BoardSim(c.sar ? QStringList{"--start", "firmware", "--model", "C2"}
                                     : QStringList{"--start", "firmware-sd", "--model", "D2"});
    board->attachAsCom(1);
    const QString stop = c.sar ? "57600 stop" : "57600 sd-stop";
    Program::setCleanup([board, stop] {
        ProgramWiring::endOfProgram(ProgramFixture::line());
        // The port is closed: whatever reached the board is in its log.
        QStringList events;
        for (int i = 0; i < 100; ++i) {
            events = brief(board->events());
            if (events.contains(stop) || events.join(' ').contains("garbled"))
                break;
            QThread::msleep(10);
        }
        board->stop();
        const bool told = events.contains(stop) && !events.join(' ').contains("garbled");
        std::_Exit(told ? 0 : 4);
    });
    global::ModelName = c.sar ? "RKT70C2" : "RKT70D2";
    QWidget& w = Windows::get(c.sar ? Windows::Id::SAR_MOTH : Windows::Id::SD_MOTH);
    w.show();
    if (c.sar)
        dynamic_cast<SarWindow&>(w).NumSamples().setText("10000");
    else
        dynamic_cast<SdWindow&>(w).NumSamples().setText("2000");
    QAction* exit = w.findChild<QAction*>("FileExit");
    QTimer::singleShot(300, &w, [&w, exit, closeBox = c.closeBox] {
        if (closeBox)
            w.close();
        else
            exit->trigger();
    });
    if (c.sar) {
        dynamic_cast<SarWindow&>(w).RunButton_Click();
        waitForSarRun();
    } else {
        dynamic_cast<SdWindow&>(w).RunButton_Click();
        // The sigma-delta run goes on from the event loop until the program ends.
        waitUntil([] { return false; }, 30000);
    }
    std::_Exit(5);
}

class EndDuringARun : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndDuringARun, TellsTheBoardToStopFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endDuringARun(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, EndDuringARun,
                         ::testing::Values(EndCase{"SarCloseBox", true, true},
                                           EndCase{"SarFileExit", true, false},
                                           EndCase{"SdCloseBox", false, true},
                                           EndCase{"SdFileExit", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
