// A full download of the largest firmware image at 9600 baud against the paced
// board simulator. Prints
//   - wall time over the wire-time lower bound (every byte both ways at 10 bits
//     a byte, 9600 bits a second): how close the program keeps the line busy;
//   - the program's CPU time over the wall time of the download: it sleeps
//     while it waits for the board instead of spinning.
// With --usb-latency MS the board's bytes reach the program through the
// simulator's USB adapter model (sim/README.md), and the bench also prints what
// the model adds at most: MS ms to every reply, for the bootloader one per packet.
#include "BenchClock.h"
#include "BenchOptions.h"
#include "app/ProgramWiring.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/SerialControl.h"
#include "platform/SerialLine.h"
#include "shell/DownloadButton.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {
// The bootloader's answer to identify: 25 bytes.
constexpr qint64 kIdentifyReplyLength = 25;
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::optional<long> usbLatency = BenchOptions::usbLatency(argc, argv);
    QApplication app(argc, argv);
    SerialLine line(global::TimerExpired);
    ProgramWiring::install(app, line);
    int boxes = 0;
    MessageBox::setHook([&](const MessageBox::Shown& s) {
        ++boxes;
        std::fprintf(stderr, "message: %s\n", qPrintable(s.text));
    });
    Program::setEndHook([] {});

    // The F-family image is the largest of the three.
    const QString image = QString(MOTH_BIN_DIR) + "/ASM/FXX_SDmoth.hex";
    QStringList boardArgs{"--model", "F1"};
    if (usbLatency)
        boardArgs << "--usb-latency" << QString::number(*usbLatency);
    BoardSim board(boardArgs);
    if (!board.ok()) {
        std::fprintf(stderr, "the board simulator did not start\n");
        return 1;
    }
    board.attachAsCom(1);
    MainWindow& moth = ProgramWiring::mainWindow();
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
    // The identify reply, then one acknowledge byte for each packet the board took.
    BenchOptions::printRatio(usbLatency, board.sent().size() - kIdentifyReplyLength + 1, "replies",
                             wall, wire, "<= 1.03");
    std::printf("cpu %.3f s, cpu/wall %.4f (target < 0.02)\n", cpu, cpu / wall);
    if (boxes != 0 || !Windows::exists(Windows::Id::SD_MOTH)) {
        std::fprintf(stderr, "the download did not succeed\n");
        return 1;
    }
    return 0;
}
