// The window program on SIGTERM, SIGHUP and Ctrl+C's SIGINT: it ends as File, Exit ends it (a run
// under way tells the board to stop and the command leaves the line first) and exits with
// 128 + the signal's number, as a shell or a service manager expects.
#include "app/ProgramWiring.h"
#include "platform/ComboBox.h"
#include "platform/EndingSignals.h"
#include "platform/Program.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

struct SignalCase {
    const char* name;
    int signal;
    int exitCode;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

const SignalCase kCases[] = {
    {"SIGTERM", SIGTERM, 143},
    {"SIGHUP", SIGHUP, 129},
    {"SIGINT", SIGINT, 130},
};

// Whether the process has a handler for the signal yet: /proc lists the caught ones as a mask.
bool catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

class ProgramSignal : public ::testing::TestWithParam<SignalCase> {};

// The program itself, as installed: the main window shown, then the signal.
TEST_P(ProgramSignal, TheProgramEndsWithItsExitCode) {
    const SignalCase& c = GetParam();
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.filePath("xdg"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MOTH_BIN_DIR "/moth"), {});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return catches(p.processId(), c.signal); }, 20000));
    ::kill(pid_t(p.processId()), c.signal);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "killed by the signal";
    EXPECT_EQ(p.exitCode(), c.exitCode) << p.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignal, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The child's part: a sigma-delta run (a board that streams until it is told to stop) that the
// signal ends. Exits 0 when the board took the stop at the run's speed and the program's loop
// returned the signal's exit code, 4 when the board was not told, 6 for another exit code.
[[noreturn]] void signalDuringARun(const SignalCase& c) {
    ProgramFixture::startProgram();
    MessageRecorder::install();
    Program::setEndHook({});
    EndingSignals endings;
    ProgramWiring::endOnSignals(endings);
    auto* board = new BoardSim({"--start", "firmware-sd", "--model", "D2"});
    board->attachAsCom(1);
    static bool told = false;
    Program::setCleanup([board] {
        ProgramWiring::endOfProgram(ProgramFixture::line());
        // The port is closed: whatever reached the board is in its log.
        told = waitUntil([board] { return board->events().contains("57600 sd-stop"); }, 1000);
    });
    global::ModelName = "RKT70D2";
    auto& w = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
    w.show();
    w.NumSamples().setText("2000");
    // Once packets are coming.
    QTimer::singleShot(800, [signal = c.signal] { ::raise(signal); });
    QTimer::singleShot(20000, [] { std::_Exit(5); });
    w.RunButton_Click();
    const int code = qApp->exec();
    const bool streamed = board->events().contains("57600 sd-run");
    board->stop();
    std::_Exit(!told || !streamed ? 4 : code == c.exitCode ? 0 : 6);
}

class SignalDuringARun : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalDuringARun, TellsTheBoardToStopAndEndsWithTheSignalsCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(signalDuringARun(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringARun, ::testing::Values(kCases[0], kCases[1]),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
