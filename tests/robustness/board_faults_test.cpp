// The simulator's line faults, seen from a raw terminal: what a garbled,
// padded, late or babbling reply looks like on the line, and the hang-up after
// a count of sent bytes.
#include "support/BoardSim.h"
#include "support/RawPort.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Each test starts a simulator with one fault option, opens its device at 9600 baud, sends raw
// command bytes and compares what comes back with the plain reply. Some also check the simulator's
// own record of bytes and events. Faults name a reply or byte by its place, counted from 1, so the
// order of sends decides which one is hit. The last suite runs the simulator program directly with
// unusable options. The explicit length here keeps the 00 byte, at which a plain C string would
// end.
const QByteArray kIdentify("\x21\x5A\x00\xA6", 4);
const QByteArray kErase("\x07\x0E\x01\x43\xBC", 5);
const QByteArray kIdentifyReply = "RKT70C2 BLV21 [MOTHSIM]\r\n";

TEST(LineFaults, AGarbledReplyKeepsItsLengthAndChangesEveryByte) {
    BoardSim sim({"--garble-reply", "1"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    port.send(kIdentify);
    const QByteArray reply = port.read(25, 1000);
    // Must stop the test on a short reply, because the loop indexes all 25 bytes.
    ASSERT_EQ(reply.size(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_NE(reply[i], kIdentifyReply[i]) << i;
    // Only the reply named: the next one is whole.
    port.send(kIdentify);
    EXPECT_EQ(port.read(25, 1000), kIdentifyReply);
    EXPECT_TRUE(port.readFor(50).isEmpty());
}

// The "1+" garbles the first reply and every later one. Twenty rounds make it unlikely that a
// garbled byte which could be 06 slips through by luck.
TEST(LineFaults, AGarbledAcknowledgeIsNeverOne) {
    BoardSim sim({"--garble-reply", "1+"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    for (int i = 0; i < 20; ++i) {
        port.send(kErase);
        const QByteArray reply = port.read(1, 1000);
        ASSERT_EQ(reply.size(), 1);
        EXPECT_NE(reply[0], '\x06');
    }
}

TEST(LineFaults, GarbageInAReplyComesInItsMiddleInOnePiece) {
    BoardSim sim({"--garbage-in-reply", "1:5"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    port.send(kIdentify);
    const QByteArray reply = port.readFirstPiece(1000);
    // 25 bytes of reply plus 5 of garbage: 12 before, 5 in the middle, 13 after.
    ASSERT_EQ(reply.size(), 30);
    EXPECT_EQ(reply.left(12), kIdentifyReply.left(12));
    EXPECT_EQ(reply.right(13), kIdentifyReply.right(13));
    // Without an 06 the garbage cannot pass for an acknowledge.
    EXPECT_FALSE(reply.mid(12, 5).contains('\x06'));
}

TEST(LineFaults, ALateReplyLeavesAfterItsDelayAndTheNextWaitsBehindIt) {
    BoardSim sim({"--late-reply", "1:300"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    port.send(kIdentify);
    // The board took the command some 4 ms after it was sent: nothing can
    // come before 300 ms after that.
    EXPECT_TRUE(port.read(1, 250).isEmpty());
    // Sent while the identify reply is still held back. The acknowledge has no delay of its own,
    // yet must come as byte 26, behind the 25 late ones.
    port.send(kErase);
    EXPECT_EQ(port.read(26, 2000), kIdentifyReply + '\x06');
}

TEST(LineFaults, ABabblingBoardNeverStopsAndItsRepliesComeWholeInBetween) {
    BoardSim sim({"--babble-after", "0"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    port.send(kIdentify);
    // The reply is searched for anywhere in the bytes, since babble may stand before and after it.
    const QByteArray got =
        port.readUntil([](const QByteArray& b) { return b.contains(kIdentifyReply); }, 2000);
    EXPECT_TRUE(got.contains(kIdentifyReply));
    // Still talking afterwards, at the line's pace (about a byte a millisecond).
    const QByteArray more = port.read(100, 2000);
    EXPECT_EQ(more.size(), 100);
    EXPECT_FALSE(more.contains('\x06'));
}

TEST(LineFaults, AfterTheNamedCountOfSentBytesTheBoardHangsUp) {
    BoardSim sim({"--hangup-after-sent", "10"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    port.send(kIdentify);
    // Asks for the whole reply, but only "RKT70C2 BL" gets out before the hang-up.
    EXPECT_EQ(port.read(25, 1000), kIdentifyReply.left(10));
    EXPECT_TRUE(port.hungUp(1000));
    EXPECT_EQ(sim.sent(), kIdentifyReply.left(10));
    // The identify is logged although its reply was cut short.
    EXPECT_EQ(sim.events(), QStringList({"9600 identify", "9600 hangup"}));
}

TEST(LineFaults, AByteLostOnTheLineIsLoggedButNeverSeenByTheBoard) {
    // Byte 2 is the 5A of the first identify. The read below asks for one byte more than a reply
    // has, so that a second answer would show.
    BoardSim sim({"--drop-received", "2"});
    ASSERT_TRUE(sim.ok());
    RawPort port(sim.devicePath(), B9600);
    port.send(kIdentify);
    port.send(kIdentify);
    // 21 00 A6 21 5A 00 A6: only the second identify is whole.
    EXPECT_EQ(port.read(26, 1000), kIdentifyReply);
    EXPECT_EQ(sim.received(), kIdentify + kIdentify);
    EXPECT_EQ(sim.events(), QStringList({"9600 identify"}));
}

struct UsageCase {
    const char* name;
    QStringList args;
};

// GoogleTest finds this by argument-dependent lookup and prints the name when a case fails.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class LineFaultUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(LineFaultUsage, EndsTheSimulatorWithCode2) {
    QProcess process;
    process.start(BoardSim::program(), GetParam().args);
    // A simulator that accepted the options and kept running would fail here.
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().startsWith("moth-board: "));
}

// Babble takes 0, as used above, so only a negative count is an error there; the other counts
// start at 1. The names become part of the test names, so they must be unique and hold no blanks
// or dashes.
INSTANTIATE_TEST_SUITE_P(
    Options, LineFaultUsage,
    ::testing::Values(UsageCase{"ReplyZero", {"--garble-reply", "0"}},
                      UsageCase{"GarbageWithoutCount", {"--garbage-in-reply", "2"}},
                      UsageCase{"GarbageOfNoBytes", {"--garbage-in-reply", "2:0"}},
                      UsageCase{"LateWithoutDelay", {"--late-reply", "3+"}},
                      UsageCase{"BabbleNegative", {"--babble-after", "-1"}},
                      UsageCase{"HangUpAfterNoByte", {"--hangup-after-sent", "0"}},
                      UsageCase{"DropByteZero", {"--drop-received", "0"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
