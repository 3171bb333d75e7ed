// A SAR run of 10000 samples at 57600 baud with the live strip chart, against
// the paced board simulator, ending with the analysis window. Prints
//   - wall time over the wire-time lower bound (every byte both ways at 10 bits
//     a byte, plus the 100 ms the firmware is given to take its configuration);
//   - the program's CPU time over the wall time of the run;
//   - the longest time the window thread spent in one event during the run.
// --samples N runs N samples instead (100..10000). With --usb-latency MS the
// board's bytes reach the program through the simulator's USB adapter model
// (sim/README.md), and the bench also prints what the model adds at most: MS ms
// to every block.
#include "BenchClock.h"
#include "BenchOptions.h"
#include "StallMeter.h"
#include "app/ProgramWiring.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/SerialLine.h"
#include "sar/SarAcquisition.h"
#include "sar/SarWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {
// A block: 100 records of a carriage return and four hex digits.
constexpr qint64 kBlockChars = 500;
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::optional<long> usbLatency = BenchOptions::usbLatency(argc, argv);
    const long samples = BenchOptions::number(argc, argv, "--samples", 100, 10000).value_or(10000);
    StallMeter app(argc, argv);
    SerialLine line(global::TimerExpired);
    ProgramWiring::install(app, line);
    int boxes = 0;
    MessageBox::setHook([&](const MessageBox::Shown& s) {
        ++boxes;
        std::fprintf(stderr, "message: %s\n", qPrintable(s.text));
    });
    Program::setEndHook([] {});

    QStringList boardArgs{"--start", "firmware", "--model", "C2", "--noise", "2.5"};
    if (usbLatency)
        boardArgs << "--usb-latency" << QString::number(*usbLatency);
    BoardSim board(boardArgs);
    if (!board.ok()) {
        std::fprintf(stderr, "the board simulator did not start\n");
        return 1;
    }
    board.attachAsCom(1);
    global::ModelName = "RKT70C2";
    auto& w = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
    w.show();
    w.NumSamples().setText(QString::number(samples));
    QApplication::processEvents();

    const double wall0 = BenchClock::wallSeconds();
    const double cpu0 = BenchClock::cpuSeconds();
    app.startMeasuring();
    const auto click0 = std::chrono::steady_clock::now();
    w.RunButton_Click();
    app.count(std::chrono::steady_clock::now() - click0);
    // The run goes on in the event loop until its end.
    while (SarAcquisition::running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    app.stopMeasuring();
    const double wall = BenchClock::wallSeconds() - wall0;
    const double cpu = BenchClock::cpuSeconds() - cpu0;

    const qint64 bytes = board.received().size() + board.sent().size();
    const double wire = double(bytes) * 10.0 / 57600.0 + 0.100;
    std::printf("SAR run of %d samples at 57600 baud with the live chart\n", global::SampleCount);
    std::printf("bytes on the line: %lld (to the board %lld, from it %lld)\n", bytes,
                board.received().size(), board.sent().size());
    BenchOptions::printRatio(usbLatency, board.sent().size() / kBlockChars, "blocks", wall, wire,
                             "<= 1.02");
    std::printf("cpu %.3f s, cpu/wall %.4f (target < 0.03)\n", cpu, cpu / wall);
    std::printf("longest stall %.1f ms (target < 20; in %s)\n", app.longestMs(),
                qPrintable(app.where().isEmpty() ? QStringLiteral("the Run click") : app.where()));
    return boxes == 0 && global::SampleCount == samples ? 0 : 1;
}
