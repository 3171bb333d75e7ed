// The Download button against boards that garble, pad, delay or babble their
// replies, or hang up part way. Every case ends with the message of the step
// that failed (or, where the board's timing decides the step, a message of
// one of the steps named), the port closed, both buttons usable and the
// program ready for a good board at once.
#include "robustness/DownloadFixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

const char* const kResetFailure =
    "Error: Could not RESET the device\r\r\nPlease ensure that...\r\r\n"
    "1. The power supply is connected\r\n2. All connections are correct\r\n"
    "3. A program is not already running\r\n4. The correct value for the crystal is "
    "selected\r\n5. PSEN is inserted\r\r\nSee downloading instructions under 'Help-->Index'";

// How a download ended, told from its one box (or from no box at all). A
// failed step's box is its message and, on a second line, the cause.
enum class End { Reset, UnknownCode, Erase, Write, Run, Success, Other };

struct Ending {
    End end = End::Other;
    QString cause; // the second line of a failed step
};

Ending endingOf(const QStringList& boxes) {
    if (boxes.isEmpty())
        return {End::Success, {}};
    if (boxes.size() != 1)
        return {};
    const QString& b = boxes[0];
    static const QRegularExpression unknown(
        "^Warning: Error: The chip reports the model code \".*\", which MOTH has no "
        "firmware for\\. Nothing was erased\\.$",
        QRegularExpression::DotMatchesEverythingOption);
    if (unknown.match(b).hasMatch())
        return {End::UnknownCode, {}};
    const std::pair<QString, End> steps[] = {
        {QString("Warning: ") + kResetFailure, End::Reset},
        {"Warning: Error: Could not ERASE code.", End::Erase},
        {"Warning: Error: Could not DOWNLOAD Code.", End::Write},
        {"Warning: Error: Could not RUN Code.", End::Run}};
    for (const auto& [message, end] : steps) {
        if (!b.startsWith(message + "\r\n"))
            continue;
        const QString cause = b.mid(message.size() + 2);
        if (cause.isEmpty() || cause.contains('\n') || cause.contains('\r'))
            return {};
        return {end, cause};
    }
    return {};
}

End endOf(const QStringList& boxes) {
    return endingOf(boxes).end;
}

// The second lines, as patterns.
const QString kNoAnswer = R"(The board did not answer within 500 ms\.)";
const QString kWrongByte = R"(The board answered (?!06|07)[0-9A-F]{2} where 06 was expected\.)";
const QString kTooMany = R"(The board sent \d+ bytes where its answer has (25|1) \(.+\)\.)";
// 25 bytes that hold what no chip sends, shown as they came.
const QString kNoIdentification =
    R"(The board's 25 bytes are no identification \(".*\\x[0-9A-F]{2}.*"\): a chip sends )"
    R"(printable characters before its line end\.)";
const QString kLost = R"(The connection to the board was lost \(.+\)\.)";

struct BoardCase {
    std::string name;
    QStringList boardArgs;
    std::set<End> ends; // one of these
    QString cause = {}; // the failed step's second line; any when empty
};

void PrintTo(const BoardCase& c, std::ostream* os) {
    *os << c.name;
}

// Replies of the three-record download: 1 identify, 2 erase, 3 to 5 the
// writes, 6 the run. The program sends 4 + 5 + 3 x 24 + 8 bytes (identify
// ends at byte 4, erase at 9, the writes at 33, 57 and 81, the run at 89);
// the board sends 25 + 1 + 3 + 1.
const std::set<End> kIdentifyEnds = {End::Reset, End::UnknownCode};

std::vector<BoardCase> cases() {
    std::vector<BoardCase> c = {
        // Random bytes are no identification: no chip name, nothing erased.
        {"GarbledIdentifyReply", {"--garble-reply", "1"}, {End::Reset}, kNoIdentification},
        {"GarbageInTheIdentifyReply", {"--garbage-in-reply", "1:5"}, {End::Reset}, kTooMany},
        // 3025 bytes at once, more than the 1024-byte receive buffer holds:
        // they take 3 s on the line and come after the time-out.
        {"IdentifyReplyBeyondTheReceiveBuffer",
         {"--garbage-in-reply", "1:3000"},
         {End::Reset},
         kNoAnswer},
        {"GarbledEraseAcknowledge", {"--garble-reply", "2"}, {End::Erase}, kWrongByte},
        {"GarbageBeforeTheEraseAcknowledge", {"--garbage-in-reply", "2:3"}, {End::Erase}, kTooMany},
        {"GarbledSecondWriteAcknowledge", {"--garble-reply", "4"}, {End::Write}, kWrongByte},
        {"GarbledRunAcknowledge", {"--garble-reply", "6"}, {End::Run}, kWrongByte},
        {"EveryReplyGarbled", {"--garble-reply", "1+"}, {End::Reset}, kNoIdentification},
        // A board that never stops sending: the exact count of a reply may be
        // caught on its way past with noise in it, or never.
        {"BabbleFromTheStart", {"--babble-after", "0"}, kIdentifyEnds},
        {"BabbleAfterTheIdentifyReply",
         {"--babble-after", "1"},
         {End::Reset, End::UnknownCode, End::Erase}},
        {"BabbleAfterTheLastWrite", {"--babble-after", "5"}, {End::Write, End::Run}},
        // Replies just after their 500 ms time-out.
        {"LateIdentifyReply", {"--late-reply", "1:600"}, {End::Reset}, kNoAnswer},
        {"LateEraseAcknowledge", {"--late-reply", "2:600"}, {End::Erase}, kNoAnswer},
        {"LateSecondWriteAcknowledge", {"--late-reply", "4:600"}, {End::Write}, kNoAnswer},
        {"LateRunAcknowledge", {"--late-reply", "6:600"}, {End::Run}, kNoAnswer},
        // A byte lost on its way to the board: the command is never whole.
        {"ByteOfTheIdentifyLost", {"--drop-received", "2"}, {End::Reset}, kNoAnswer},
        {"ByteOfTheEraseLost", {"--drop-received", "7"}, {End::Erase}, kNoAnswer},
        {"ByteOfTheSecondWriteLost", {"--drop-received", "40"}, {End::Write}, kNoAnswer},
        {"ByteOfTheRunLost", {"--drop-received", "85"}, {End::Run}, kNoAnswer},
        // Slow, but within every time-out.
        {"EveryReplySlowButInTime", {"--late-reply", "1+:350"}, {End::Success}},
    };
    // Hang-ups at byte counts the program has sent: inside and at the ends of
    // every command.
    const std::pair<int, End> received[] = {
        {1, End::Reset},  {4, End::Reset},  {5, End::Erase},  {9, End::Erase}, {10, End::Write},
        {33, End::Write}, {34, End::Write}, {81, End::Write}, {82, End::Run},  {89, End::Run}};
    for (const auto& [k, end] : received)
        c.push_back({"HangUpAtReceivedByte" + std::to_string(k),
                     {"--hangup-after", QString::number(k)},
                     {end},
                     kLost});
    // Hang-ups at byte counts the board has sent; after the last one the
    // download is complete.
    const std::pair<int, End> sent[] = {{1, End::Reset},   {24, End::Reset}, {25, End::Erase},
                                        {26, End::Write},  {28, End::Write}, {29, End::Run},
                                        {30, End::Success}};
    for (const auto& [k, end] : sent)
        c.push_back({"HangUpAfterSentByte" + std::to_string(k),
                     {"--hangup-after-sent", QString::number(k)},
                     {end},
                     end == End::Success ? QString() : kLost});
    return c;
}

class FaultyBoardDownload : public DownloadFixture,
                            public ::testing::WithParamInterface<BoardCase> {};

TEST_P(FaultyBoardDownload, EndsWithTheFailedStepsMessageAndRecovers) {
    const BoardCase& c = GetParam();
    writeImage(threeRecordImage());
    BoardSim board(c.boardArgs);
    attach(board);

    const CaseClock clock;
    clickDownload();
    EXPECT_TRUE(sleptWhileWaiting(clock));

    const QStringList boxes = shownBoxes();
    const Ending ending = endingOf(boxes);
    const End end = ending.end;
    EXPECT_TRUE(c.ends.count(end)) << "boxes: " << boxes.join("\n").toStdString();
    if (!c.cause.isEmpty()) {
        EXPECT_TRUE(QRegularExpression("^" + c.cause + "$").match(ending.cause).hasMatch())
            << "second line: " << ending.cause.toStdString();
    }
    expectDownloadEnded(end == End::Success);
    if (end == End::Success)
        return;
    board.stop();
    expectAGoodBoardDownloads();
}

INSTANTIATE_TEST_SUITE_P(Boards, FaultyBoardDownload, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// A reply that comes after its time-out waits on the line for the next
// download. Clicked again at once, the late reply lands in the next download's
// waits; once the board has said all it will, the next download drops what
// is left before it sends and goes through.
TEST_F(DownloadFixture, LateRepliesLeftOnTheLineDoNotSpoilALaterDownload) {
    writeImage(threeRecordImage());
    BoardSim board({"--late-reply", "1:600"});
    attach(board);
    clickDownload();
    const Ending first = endingOf(shownBoxes());
    EXPECT_EQ(first.end, End::Reset);
    EXPECT_EQ(first.cause, "The board did not answer within 500 ms.");
    expectDownloadEnded(false);

    // Straight away: the late identify reply arrives during this download.
    clickDownload();
    const End second = endOf(shownBoxes());
    EXPECT_TRUE((std::set<End>{End::Reset, End::Erase, End::Success}.count(second)))
        << shownBoxes().join("\n").toStdString();
    expectDownloadEnded(second == End::Success);
    if (second == End::Success)
        return;

    // Every identify is answered with 25 bytes, every packet with one.
    const auto answered = [&] {
        int bytes = 0;
        for (const QString& e : board.events())
            bytes += e.endsWith("identify") ? 25 : 1;
        return bytes;
    };
    ASSERT_TRUE(waitUntil([&] { return board.sent().size() == answered(); }, 3000));
    clickDownload();
    EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
    expectDownloadEnded(true);
    EXPECT_EQ(moth().TarvixText().text(), "RKT70C2 version 2.1");
}

// A COM port that names no serial line at all (a bad cable, a wrong
// mapping): the opening fails and nothing else happens, also where reading
// would never end (/dev/zero).
struct DeviceCase {
    const char* name;
    std::function<QString(const QString& folder)> device;
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
    *os << c.name;
}

class NoSerialLine : public DownloadFixture, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(NoSerialLine, IsReportedAsAPortThatCannotBeOpened) {
    const QString device = GetParam().device(folder_.path());
    qputenv("MOTH_COM2", QFile::encodeName(device));
    writeImage(threeRecordImage());
    moth().show();
    moth().ComSelect().setListIndex(2);
    moth().TarvixText().setText("before");
    const CaseClock clock;
    clickDownload();
    EXPECT_TRUE(sleptWhileWaiting(clock));
    // The second line names the device and what the system said of it.
    EXPECT_TRUE(boxesMatch(
        shownBoxes(), {QRegularExpression("^Warning: Com Port Already Open by another host\r\n" +
                                          QRegularExpression::escape(device) +
                                          " (would not open|is no serial port) \\(.+\\)\\.$")}));
    EXPECT_EQ(moth().TarvixText().text(), "before");
    expectDownloadEnded(false);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, NoSerialLine,
    ::testing::Values(DeviceCase{"Null", [](const QString&) { return QString("/dev/null"); }},
                      DeviceCase{"EndlessZeros",
                                 [](const QString&) { return QString("/dev/zero"); }},
                      DeviceCase{"PlainFile",
                                 [](const QString& folder) {
                                     QFile f(folder + "/ttyFake");
                                     EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                                     f.write("RKT70C2 BLV21 [MOTHSIM]\r\n");
                                     return f.fileName();
                                 }},
                      DeviceCase{"Folder", [](const QString& folder) { return folder; }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
