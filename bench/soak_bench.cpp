// Soak: 200 SAR runs of 10000 samples and 200 sigma-delta runs of 2000 samples,
// one of each in turn, back to back through the windows and two unpaced board
// simulators, each run followed by its analysis window. Prints the program's
// resident memory after the 50th and after the last pair of runs, and its CPU
// while it sits idle for 10 s with every window open afterwards:
//   rss growth X %   (50th to last; target < 2 %)
//   idle cpu Y %     (target < 0.5 %)
// SOAK_RUNS=n runs fewer (or more) pairs; the growth is then measured from
// run n/4.
#include "BenchClock.h"
#include "app/ProgramWiring.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/SerialControl.h"
#include "sar/SarAcquisition.h"
#include "sar/SarWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdAcquisition.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <malloc.h>

#include <unistd.h>

namespace {

double residentMegabytes() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

// Bytes the allocator has handed out and not got back: tells growing data from
// a resident size that only grows by fragmentation.
double heapInUseMegabytes() {
    return double(mallinfo2().uordblks) / 1e6;
}

void pointCom1At(const BoardSim& board) {
    qputenv("MOTH_COM1", board.devicePath().toLocal8Bit());
}

} // namespace

// Lets the event loop run, sleeping, until the run under way has ended.
static void runToEnd(bool (*running)()) {
    QElapsedTimer clock;
    clock.start();
    while (running() && clock.elapsed() < 60000) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgramWiring::install(app);
    int boxes = 0;
    MessageBox::setHook([&](const MessageBox::Shown& s) {
        ++boxes;
        std::fprintf(stderr, "message: %s\n", qPrintable(s.text));
    });
    Program::setEndHook([] {});

    const int runs =
        qEnvironmentVariableIsEmpty("SOAK_RUNS") ? 200 : qEnvironmentVariableIntValue("SOAK_RUNS");
    const int warm = std::max(1, runs / 4);

    BoardSim sar({"--start", "firmware", "--model", "C2", "--noise", "2.5", "--no-pacing"});
    BoardSim sd({"--start", "firmware-fxx", "--model", "F1", "--no-pacing"});
    if (!sar.ok() || !sd.ok()) {
        std::fprintf(stderr, "a board simulator did not start\n");
        return 1;
    }

    Windows::MOTH().show();
    global::ModelName = "RKT70C2";
    pointCom1At(sar);
    auto& sarWindow = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
    sarWindow.show();
    sarWindow.NumSamples().setText("10000");

    // The sigma-delta window sends its clock divider as it opens.
    global::ModelName = "RKT70F1";
    global::FxxModel = true;
    pointCom1At(sd);
    auto& sdWindow = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
    sdWindow.show();
    sdWindow.NumSamples().setText("2000");
    sdWindow.AuxillaryADCButton().setChecked(true);
    QApplication::processEvents();

    double rssWarm = 0;
    int shortRuns = 0;
    const double wall0 = BenchClock::wallSeconds();
    for (int run = 1; run <= runs; ++run) {
        global::ModelName = "RKT70C2";
        global::FxxModel = false;
        pointCom1At(sar);
        // The sigma-delta run left the line at its own speed; the SAR window
        // set 57600 baud when it opened, as it does after a download.
        Windows::MOTH().MSComm1().setSettings(QString::fromLatin1(kSarLineSettings));
        sarWindow.RunButton_Click();
        // The run goes on in the event loop once Run has been clicked.
        runToEnd(SarAcquisition::running);
        shortRuns += global::SampleCount != 10000;

        global::ModelName = "RKT70F1";
        global::FxxModel = true;
        pointCom1At(sd);
        sdWindow.RunButton_Click();
        runToEnd(SdAcquisition::running);
        shortRuns += global::SampleCount != 2000;
        // The program's clicks come from the event loop, which deletes the
        // objects the click released with deleteLater() (the chart's legend
        // markers of the histograms, for one) once the click has been
        // handled; the runs here are called from main, outside any loop.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (run == 1 || run % 25 == 0 || run == warm || run == runs) {
            const double rss = residentMegabytes();
            std::printf("after run %d: rss %.2f MB, heap in use %.3f MB, %.0f s\n", run, rss,
                        heapInUseMegabytes(), BenchClock::wallSeconds() - wall0);
            std::fflush(stdout);
            if (run == warm)
                rssWarm = rss;
            if (run == runs)
                std::printf("rss growth %.2f %% (run %d to run %d; target < 2 %%)\n",
                            (rss - rssWarm) / rssWarm * 100.0, warm, runs);
        }
    }

    // Idle with the main window, both evaluation windows and both analyses open.
    for (const auto id : {Windows::Id::SAR_MOTH, Windows::Id::SD_MOTH,
                          Windows::Id::SAR_MOTH_Analysis, Windows::Id::SD_MOTH_Analysis})
        Windows::show(id);
    Windows::MOTH().show();
    QApplication::processEvents();
    const double idleWall0 = BenchClock::wallSeconds();
    const double idleCpu0 = BenchClock::cpuSeconds();
    QEventLoop idle;
    QTimer::singleShot(10000, &idle, &QEventLoop::quit);
    idle.exec();
    const double idleCpu = BenchClock::cpuSeconds() - idleCpu0;
    const double idleWall = BenchClock::wallSeconds() - idleWall0;
    std::printf("idle cpu %.3f %% (%.3f s of CPU in %.1f s, every window open; target < 0.5 %%)\n",
                idleCpu / idleWall * 100.0, idleCpu, idleWall);
    std::printf("runs short of their samples: %d, message boxes: %d\n", shortRuns, boxes);
    return boxes == 0 && shortRuns == 0 ? 0 : 1;
}
