// A sigma-delta run of 2000 samples of RKT70D1 at its fastest update rate (SF
// 0D, chopped: 4096 / 39 = 105 conversions a second) at 57600 baud, with both
// live strip charts, against the paced board simulator, ending with the
// analysis window. Prints
//   - wall time over the lower bound: the 100 ms the firmware is given to take
//     its configuration plus the longer of the conversion time (one conversion
//     per sample, the first one a conversion after the run command) and the
//     wire time (every byte both ways at 10 bits a byte);
//   - the program's CPU time over the wall time of the run;
//   - the longest time the window thread spent in one event during the run.
#include "BenchClock.h"
#include "StallMeter.h"
#include "app/ProgramWiring.h"
#include "base/core/Catalogue.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdAcquisition.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    StallMeter app(argc, argv);
    ProgramWiring::install(app);
    int boxes = 0;
    MessageBox::setHook([&](const MessageBox::Shown& s) {
        ++boxes;
        std::fprintf(stderr, "message: %s\n", qPrintable(s.text));
    });
    Program::setEndHook([] {});

    BoardSim board({"--start", "firmware-sd", "--model", "D1", "--sd-noise", "3"});
    if (!board.ok()) {
        std::fprintf(stderr, "the board simulator did not start\n");
        return 1;
    }
    board.attachAsCom(1);
    Catalogue::setCurrentModel("RKT70D1");
    auto& w = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
    w.show();
    // The window tells the chip its clock divider as it opens.
    QElapsedTimer settle;
    settle.start();
    while (board.received().size() < 2 && settle.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    w.SF().setText("0D");
    w.PrimaryADCButton().setChecked(true);
    w.AuxillaryADCButton().setChecked(true);
    w.NumSamples().setText("2000");
    QApplication::processEvents();
    const qsizetype startUpSent = board.sent().size();
    const qsizetype startUpReceived = board.received().size();

    const double wall0 = BenchClock::wallSeconds();
    const double cpu0 = BenchClock::cpuSeconds();
    app.startMeasuring();
    const auto click0 = std::chrono::steady_clock::now();
    w.RunButton_Click();
    app.count(std::chrono::steady_clock::now() - click0);
    // The run goes on from the event loop; the analysis window ends it.
    // (the form with a time limit would not sleep between events).
    while (SdAcquisition::running())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    app.stopMeasuring();
    const double wall = BenchClock::wallSeconds() - wall0;
    const double cpu = BenchClock::cpuSeconds() - cpu0;

    int received = 0;
    for (int i = 0; i < global::SampleCount; ++i)
        received += global::SdReceived[size_t(i)];
    const qint64 bytes =
        (board.received().size() - startUpReceived) + (board.sent().size() - startUpSent);
    const int samples = global::SampleCount;
    const double conversions = double(samples) * 3.0 * 13.0 / 4096.0;
    const double wireTime = double(bytes) * 10.0 / 57600.0;
    const double bound = std::max(conversions, wireTime) + 0.100;
    std::printf("sigma-delta run of %d samples (%d received) of RKT70D1 at SF 0D, 57600 baud, "
                "both live charts\n",
                samples, received);
    std::printf("bytes on the line: %lld; conversion time %.3f s, wire time %.3f s\n", bytes,
                conversions, wireTime);
    std::printf("wall %.3f s, lower bound %.3f s, ratio %.4f (target <= 1.03)\n", wall, bound,
                wall / bound);
    std::printf("cpu %.3f s, cpu/wall %.4f (target < 0.03)\n", cpu, cpu / wall);
    std::printf("longest stall %.1f ms (target < 20; in %s)\n", app.longestMs(),
                qPrintable(app.where().isEmpty() ? QStringLiteral("the Run click") : app.where()));
    return boxes == 0 && samples == 2000 && received == 2000 ? 0 : 1;
}
