// moth-board --usb-latency: the board's replies reach the other end of the
// pseudo-terminal as through a USB serial adapter, in pieces of at most 62
// bytes, each when full or the latency timer after its first byte. Times are
// checked from below only: a loaded machine makes a reader late, never early.
#include "support/BoardSim.h"
#include "support/RawPort.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Bytes = QByteArray;

const Bytes kIdentify("\x21\x5A\x00\xA6", 4);

Bytes sarConfig() {
    Bytes c("\x43\x90\x00\x00\x04\x00\x00\x00\x00", 9);
    c += Bytes(12, '\0');
    c += Bytes("\xFF\x01\x01\xFF\xFF", 5);
    return c;
}

TEST(UsbLatency, TheOptionTakesAnAdaptersTimerOnly) {
    for (const char* value : {"0", "256", "16ms", ""}) {
        QProcess process;
        process.start(BoardSim::program(), {"--usb-latency", value});
        ASSERT_TRUE(process.waitForFinished(5000));
        EXPECT_EQ(process.exitCode(), 2) << value;
        EXPECT_TRUE(process.readAllStandardError().contains("--usb-latency must be 1..255"))
            << value;
    }
}

// 25 bytes at 9600 baud take 26 ms, less than the timer: the identify reply
// comes in one piece, the timer's length after its first byte arrived.
TEST(UsbLatency, AShortReplyComesWholeWhenTheTimerRunsOut) {
    BoardSim sim({"--usb-latency", "60"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    QElapsedTimer clock;
    clock.start();
    port.send(kIdentify);
    const Bytes first = port.readFirstPiece(2000);
    // 4 bytes out (4.2 ms), the reply's first byte back (1 ms), then the timer.
    EXPECT_GE(clock.elapsed(), 4 + 1 + 60);
    EXPECT_EQ(first.size(), 25);
    EXPECT_TRUE(first.startsWith("RKT70C2 BLV21"));
}

// A SAR block of 500 characters: eight pieces of 62 at the line's pace, the
// last four bytes the timer's length after the first of them.
TEST(UsbLatency, ABlockComesInPiecesOf62AndItsRestAfterTheTimer) {
    BoardSim sim({"--start", "firmware", "--usb-latency", "40"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B57600);
    port.send(sarConfig());
    QThread::msleep(30);
    QElapsedTimer clock;
    clock.start();
    port.send("R");
    Bytes block;
    QList<qsizetype> reads;
    while (block.size() < 500 && clock.elapsed() < 2000) {
        const Bytes piece = port.readFirstPiece(1000);
        if (piece.isEmpty())
            break;
        reads << piece.size();
        block += piece;
    }
    ASSERT_EQ(block.size(), 500);
    // A late reader may find several pieces together, never a part of one:
    // whole pieces of 62, and the last four with the last read.
    for (qsizetype i = 0; i + 1 < reads.size(); ++i)
        EXPECT_EQ(reads[i] % 62, 0) << "read " << i << " of " << reads[i];
    EXPECT_EQ(reads.last() % 62, 4) << reads.last();
    // The request (0.2 ms), 500 characters (86.8 ms) and the timer for the last four.
    EXPECT_GE(clock.elapsed(), 86 + 40 - 1);
}

} // namespace
