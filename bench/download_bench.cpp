// A full download of the largest firmware image at 9600 baud against the paced
// board simulator. Prints
//   - wall time over the wire-time lower bound (every byte both ways at 10 bits
//     a byte, 9600 bits a second): how close the program keeps the line busy;
//   - the program's CPU time over the wall time of the download: it sleeps
//     while it waits for the board instead of spinning.
#include "BenchClock.h"
#include "app/ProgramWiring.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/SerialControl.h"
#include "shell/DownloadButton.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "support/BoardSim.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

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

    // The F-family image is the largest of the three.
    const QString image = QString(MOTH_BIN_DIR) + "/ASM/FXX_SDmoth.hex";
    BoardSim board({"--model", "F1"});
    if (!board.ok()) {
        std::fprintf(stderr, "the board simulator did not start\n");
        return 1;
    }
    board.attachAsCom(1);
    MainWindow& moth = Windows::MOTH();
    moth.show();
    moth.ComSelect().setListIndex(1);

    const double wall0 = BenchClock::wallSeconds();
    const double cpu0 = BenchClock::cpuSeconds();
    // The click starts the download and returns; the event loop runs it.
    moth.DownloadButton_Click();
    while (DownloadProcedure::running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double wall = BenchClock::wallSeconds() - wall0;
    const double cpu = BenchClock::cpuSeconds() - cpu0;

    const qint64 bytes = board.received().size() + board.sent().size();
    const double wire = double(bytes) * 10.0 / 9600.0;
    std::printf("download of %s (%lld bytes of file) at 9600 baud\n",
                qPrintable(QFileInfo(image).fileName()), QFileInfo(image).size());
    std::printf("bytes on the line: %lld (to the board %lld, from it %lld)\n", bytes,
                board.received().size(), board.sent().size());
    std::printf("wall %.3f s, wire-time lower bound %.3f s, ratio %.4f (target <= 1.03)\n", wall,
                wire, wall / wire);
    std::printf("cpu %.3f s, cpu/wall %.4f (target < 0.02)\n", cpu, cpu / wall);
    if (boxes != 0 || !Windows::exists(Windows::Id::SD_MOTH)) {
        std::fprintf(stderr, "the download did not succeed\n");
        return 1;
    }
    return 0;
}
