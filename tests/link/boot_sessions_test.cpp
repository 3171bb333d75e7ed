// The bootloader's exchanges as sessions, on the session bench: a board that
// answers each request as the simulator does (06, the identify reply, 07,
// silence, garbage), the bytes of a reply fed in one piece or one by one at the
// line's pace. Both ways must come to the same result.
#include "link/core/BootPackets.h"
#include "link/core/BootSessions.h"
#include "link/core/FirmwareImage.h"
#include "sigmadelta/core/SdClockDivider.h"
#include "support/core/SessionBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using BootSessions::DownloadEnd;
using BootSessions::DownloadSession;
using BootSteps::Cause;
using BootSteps::Step;
using session::Millis;
using session::Request;

// One character at 9600 baud, 8N1: ten bits, in microseconds.
constexpr std::int64_t kCharUs = 10'000'000 / 9600;

// A chip's identification: characters 15-25 are none that the program reads.
std::string identifyReply(const std::string& code = "C2", const std::string& version = "21") {
    return "RKT70" + code + " BLV" + version + " ADC-MCU  \r\n";
}

// The board simulator's, with its mark at characters 15-23.
std::string simulatorReply(const std::string& code = "C2") {
    return "RKT70" + code + " BLV21 [MOTHSIM]\r\n";
}

// What the fake board does with one request: the bytes it answers, after how
// long, or that the device goes away instead. A reply of the wrong length
// comes as one burst, as the simulator sends it, so that no feed can see the
// right count on its way past.
struct Answer {
    std::string bytes;
    Millis delayMs = 1;
    bool hangUp = false;
    bool burst = false;
    bool refuseWrite = false; // the system does not take the request
};
using Board = std::function<Answer(const std::string& request, int index)>;

// A board that acknowledges everything and identifies as the given model, as
// a chip or as the simulator.
Board goodBoard(const std::string& code = "C2", bool simulator = false) {
    return [code, simulator](const std::string& request, int) {
        if (request == std::string("\x21\x5A\x00\xA6", 4))
            return Answer{simulator ? simulatorReply(code) : identifyReply(code)};
        return Answer{"\x06"};
    };
}

// The board's way of answering request number `at` (0 is identify) changed.
Board except(int at, Answer answer, Board base = goodBoard()) {
    return [=](const std::string& request, int index) {
        return index == at ? answer : base(request, index);
    };
}

struct LineLog {
    std::vector<std::string> writes;
    std::vector<Request> requests;
    Millis endedAt = 0;
    int discards = 0;
};

// Runs a session to its end on the session bench. Time passes as on the wire:
// each write takes its bytes' time, then the board's delay, then its reply's
// bytes one character time each. The board answers only its latest request: a
// discard or the next write calls off what it had still to send.
LineLog run(session::Session& s, const Board& board, bool byteByByte) {
    LineLog log;
    SessionBench bench(s);
    bench.onRequest = [&](const Request& r) {
        log.requests.push_back(r);
        if (r.kind == Request::Kind::DiscardInput) {
            ++log.discards;
            bench.dropScheduled();
        }
        if (r.kind != Request::Kind::Write)
            return;
        log.writes.push_back(r.bytes);
        bench.pass(std::int64_t(r.bytes.size()) * kCharUs);
        const Answer a = board(r.bytes, int(log.writes.size()) - 1);
        bench.dropScheduled();
        if (a.refuseWrite) {
            s.writeRefused("", bench.now());
            return;
        }
        const SessionBench::Micros firstUs = bench.nowUs() + a.delayMs * 1000;
        if (a.hangUp) {
            bench.loseAt(firstUs, "Input/output error");
        } else if (byteByByte && !a.burst) {
            for (std::size_t k = 0; k < a.bytes.size(); ++k)
                bench.arrive(firstUs + std::int64_t(k + 1) * kCharUs, a.bytes.substr(k, 1));
        } else if (!a.bytes.empty()) {
            bench.arrive(firstUs + std::int64_t(a.bytes.size()) * kCharUs, a.bytes);
        }
    };
    bench.play(100000);
    log.endedAt = bench.now();
    return log;
}

// A program folder of its own with a SAR image of the given lines.
class ProgramFolder {
public:
    ProgramFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("moth-boot-sessions-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_ / "ASM");
    }
    ~ProgramFolder() { std::filesystem::remove_all(path_); }
    void writeSarImage(const std::vector<std::string>& lines) const {
        std::ofstream f(path_ / "ASM" / "SAR_MOTH.hex", std::ios::binary);
        for (const std::string& l : lines)
            f << l << "\r\n";
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// A path under a folder as the messages name it: with the system's separator
// (\ on Windows, / elsewhere).
std::string shownPath(const std::string& folder, const std::string& rest) {
#ifdef _WIN32
    std::string p = folder + "/" + rest;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
#else
    return folder + "/" + rest;
#endif
}

std::string hex2(int v) {
    static const char* digits = "0123456789ABCDEF";
    return {digits[(v >> 4) & 15], digits[v & 15]};
}

// A 16-byte data record at address, bytes first, first + 1, ...
std::string record(int address, int first) {
    std::string line = ":10" + hex2(address >> 8) + hex2(address & 0xFF) + "00";
    int sum = 0x10 + (address >> 8) + (address & 0xFF);
    for (int i = 0; i < 16; ++i) {
        sum += (first + i) & 0xFF;
        line += hex2((first + i) & 0xFF);
    }
    return line + hex2((256 - sum % 256) % 256);
}

const std::vector<std::string> kThreeRecords = {record(0x0000, 0x02), record(0x0010, 0x40),
                                                record(0x0020, 0x80), ":00000001FF"};

struct DownloadCase {
    const char* name;
    Board board;
    std::vector<std::string> image; // empty: no file at all
    DownloadEnd end;
    Step step;
    Cause cause;
    int writes; // requests that went out: identify, erase, records, run
};

void PrintTo(const DownloadCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> withBadChecksum() {
    std::vector<std::string> lines = kThreeRecords;
    lines[1].back() = lines[1].back() == 'F' ? 'E' : 'F';
    return lines;
}

class DownloadSessionCase : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(DownloadSessionCase, EndsTheSameFedInBulkAndByteByByte) {
    const DownloadCase& c = GetParam();
    ProgramFolder folder;
    if (!c.image.empty())
        folder.writeSarImage(c.image);
    DownloadSession bulk(FirmwareImage::loaderFor({{folder.path()}, {}}, 8192));
    DownloadSession bytewise(FirmwareImage::loaderFor({{folder.path()}, {}}, 8192));
    const LineLog a = run(bulk, c.board, false);
    const LineLog b = run(bytewise, c.board, true);
    for (const auto* s : {&bulk, &bytewise}) {
        SCOPED_TRACE(s == &bulk ? "in bulk" : "byte by byte");
        ASSERT_TRUE(s->finished());
        EXPECT_EQ(s->result().end, c.end);
        EXPECT_EQ(s->result().step.step, c.step);
        EXPECT_EQ(s->result().step.cause, c.cause);
    }
    EXPECT_EQ(bulk.result().step.detail, bytewise.result().step.detail);
    EXPECT_EQ(bulk.result().step.received, bytewise.result().step.received);
    EXPECT_EQ(bulk.result().DeviceID, bytewise.result().DeviceID);
    EXPECT_EQ(a.writes, b.writes);
    EXPECT_EQ(int(a.writes.size()), c.writes);
    // Every command drops stale input before it goes out, and the port is
    // closed at the end whatever happened.
    EXPECT_EQ(a.discards, c.writes);
    ASSERT_FALSE(a.requests.empty());
    EXPECT_EQ(a.requests.back().kind, Request::Kind::Close);
    ASSERT_FALSE(b.requests.empty());
    EXPECT_EQ(b.requests.back().kind, Request::Kind::Close);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, DownloadSessionCase,
    ::testing::Values(
        DownloadCase{"Success", goodBoard(), kThreeRecords, DownloadEnd::Done, Step::Run,
                     Cause::None, 6},
        DownloadCase{"SilentBoard", [](const std::string&, int) { return Answer{}; }, kThreeRecords,
                     DownloadEnd::ResetFailed, Step::Identify, Cause::NoAnswer, 1},
        DownloadCase{"ShortIdentify", except(0, {identifyReply().substr(0, 24)}), kThreeRecords,
                     DownloadEnd::ResetFailed, Step::Identify, Cause::NoAnswer, 1},
        // One byte too many never makes the count: the wait runs out.
        DownloadCase{"LongIdentify", except(0, {identifyReply() + "!", 1, false, true}),
                     kThreeRecords, DownloadEnd::ResetFailed, Step::Identify,
                     Cause::UnexpectedBytes, 1},
        DownloadCase{"UnknownModel", goodBoard("Z9"), kThreeRecords, DownloadEnd::UnknownModel,
                     Step::Identify, Cause::None, 1},
        DownloadCase{
            "NoFile", goodBoard(), {}, DownloadEnd::FileUnreadable, Step::Identify, Cause::None, 1},
        DownloadCase{"BadChecksum", goodBoard(), withBadChecksum(), DownloadEnd::FileInvalid,
                     Step::Identify, Cause::None, 1},
        DownloadCase{"EraseRefused", except(1, {"\x07"}), kThreeRecords, DownloadEnd::EraseFailed,
                     Step::Erase, Cause::Refused, 2},
        DownloadCase{"ThirdRecordRefused", except(4, {"\x07"}), kThreeRecords,
                     DownloadEnd::WriteFailed, Step::Write, Cause::Refused, 5},
        DownloadCase{"RecordGarbage", except(2, {"\x55"}), kThreeRecords, DownloadEnd::WriteFailed,
                     Step::Write, Cause::UnexpectedBytes, 3},
        // The acknowledge after 500 ms is too late; it is no answer.
        DownloadCase{"LateAcknowledge", except(3, {"\x06", 600}), kThreeRecords,
                     DownloadEnd::WriteFailed, Step::Write, Cause::NoAnswer, 4},
        // The system refuses to send: judged at once, no wait for a reply.
        DownloadCase{"EraseNotTaken", except(1, {{}, 1, false, false, true}), kThreeRecords,
                     DownloadEnd::EraseFailed, Step::Erase, Cause::WriteRefused, 2},
        DownloadCase{"HangUpAtTheRun", except(5, {{}, 5, true}), kThreeRecords,
                     DownloadEnd::RunFailed, Step::Run, Cause::PortClosed, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DownloadSessionResult, CarriesTheIdentificationAndTheCatalogueEntry) {
    ProgramFolder folder;
    folder.writeSarImage(kThreeRecords);
    DownloadSession s(FirmwareImage::loaderFor({{folder.path()}, {}}, 8192));
    run(s, goodBoard("C2"), true);
    ASSERT_TRUE(s.result().ok());
    EXPECT_TRUE(s.identified());
    EXPECT_EQ(s.result().DeviceID, "RKT70C2 BLV21 ");
    EXPECT_EQ(s.result().DeviceID.size(), 14u);
    EXPECT_EQ(s.result().ModelName, "RKT70C2");
    ASSERT_NE(s.result().entry, nullptr);
    EXPECT_EQ(s.result().entry->window, Catalogue::EvaluationWindow::SAR_MOTH);
    ASSERT_NE(s.writing(), nullptr);
    EXPECT_EQ(s.writing()->lineCount(), 4);
    EXPECT_EQ(s.writing()->linesDone(), 3);
}

// A refused record stops the sending but the file is still read to its end:
// the progress reaches the last handled line.
TEST(DownloadSessionResult, ARefusedRecordStillReadsTheFileToItsEnd) {
    ProgramFolder folder;
    folder.writeSarImage({record(0x0000, 1), record(0x0010, 2), ":00000001FF", record(0x0020, 3),
                          record(0x0030, 4), ":00000001FF"});
    DownloadSession s(FirmwareImage::loaderFor({{folder.path()}, {}}, 8192));
    const LineLog log = run(s, except(3, {"\x07"}), false);
    EXPECT_EQ(s.result().end, DownloadEnd::WriteFailed);
    ASSERT_NE(s.writing(), nullptr);
    EXPECT_FALSE(s.writing()->DownloadOK());
    EXPECT_EQ(s.writing()->linesDone(), 5);
    EXPECT_EQ(log.writes.size(), 4u);
}

// The largest image at 9600 baud on the fake clock: every packet of it goes
// out, and the time the session took is the wire's, with no waiting of its own.
TEST(DownloadSessionResult, AFullImageAtTheLinesPace) {
    const std::string folder = MOTH_BIN_DIR;
    DownloadSession s(FirmwareImage::loaderFor({{folder}, {}}, 8192));
    const LineLog log = run(s, goodBoard("F1", true), true);
    ASSERT_TRUE(s.result().ok()) << BootSteps::causeText(s.result().step);
    std::size_t sent = 0;
    for (const std::string& w : log.writes)
        sent += w.size();
    const std::size_t received = 25 + (log.writes.size() - 1);
    ASSERT_GT(log.writes.size(), 100u);
    // Each reply comes a millisecond after its request: the whole took the
    // wire time of both directions plus that, to the millisecond per request.
    const std::int64_t wireMs = std::int64_t(sent + received) * kCharUs / 1000;
    EXPECT_GE(log.endedAt, wireMs);
    EXPECT_LE(log.endedAt, wireMs + 3 * std::int64_t(log.writes.size()));
}

// The simulator's images carry a tag in their code; written to a chip they
// would leave it without firmware. Only a board whose identification marks it
// as the simulator is given one; any other stops after identify, before the
// erase, with the file named. A file without the tag goes to both.
TEST(DownloadSessionResult, TheSimulatorsImageGoesOnlyToTheSimulator) {
    // "MOTH SAR FIRMWARE" at 0040, across two records as the images have it.
    const std::string tag = "MOTH SAR FIRMWARE";
    std::vector<std::string> image = {record(0x0000, 0x02)};
    for (int at = 0x40; at < 0x40 + int(tag.size()); at += 16) {
        std::string line = ":10" + hex2(at >> 8) + hex2(at & 0xFF) + "00";
        int sum = 0x10 + (at >> 8) + (at & 0xFF);
        for (int i = 0; i < 16; ++i) {
            const int b = at - 0x40 + i < int(tag.size()) ? tag[std::size_t(at - 0x40 + i)] : 0;
            sum += b;
            line += hex2(b);
        }
        image.push_back(line + hex2((256 - sum % 256) % 256));
    }
    image.push_back(":00000001FF");
    ProgramFolder folder;
    folder.writeSarImage(image);

    DownloadSession toChip(FirmwareImage::loaderFor({{folder.path()}, {}}, 8192));
    const LineLog chip = run(toChip, goodBoard("C2"), false);
    EXPECT_EQ(toChip.result().end, DownloadEnd::SimulatorImage);
    EXPECT_EQ(chip.writes, std::vector<std::string>{std::string("\x21\x5A\x00\xA6", 4)});
    const std::string path = shownPath(folder.path(), "ASM/SAR_MOTH.hex");
    EXPECT_EQ(BootSessions::failureMessages(toChip.result()),
              std::vector<std::string>{
                  "Error: " + path +
                  " is the board simulator's image (\"MOTH SAR FIRMWARE\"), not the chip's "
                  "firmware. Nothing was erased.\r\nPut the chip maker's evaluation firmware "
                  "SAR_MOTH.hex in its place; Download takes the first it finds in " +
                  shownPath(folder.path(), "ASM") + "."});

    DownloadSession toSimulator(FirmwareImage::loaderFor({{folder.path()}, {}}, 8192));
    const LineLog simulator = run(toSimulator, goodBoard("C2", true), false);
    EXPECT_TRUE(toSimulator.result().ok());
    EXPECT_EQ(simulator.writes.size(), 2u + 3u + 1u); // identify, erase, three records, run

    folder.writeSarImage(kThreeRecords);
    DownloadSession untagged(FirmwareImage::loaderFor({{folder.path()}, {}}, 8192));
    run(untagged, goodBoard("C2"), false);
    EXPECT_TRUE(untagged.result().ok());
}

// The model's image is looked for in each folder's ASM folder in turn: the
// first that has it is written. Missing everywhere, the message names the
// first place and on a second line every folder searched.
TEST(DownloadSessionResult, TheImageComesFromTheFirstFolderThatHasIt) {
    ProgramFolder beside;
    ProgramFolder user;
    std::filesystem::remove(std::filesystem::path(beside.path()) / "ASM" / "SAR_MOTH.hex");
    user.writeSarImage(kThreeRecords);
    // A folder that is not there at all is passed over too.
    const std::vector<std::string> folders = {beside.path() + "-none", beside.path(), user.path()};
    DownloadSession found(FirmwareImage::loaderFor({folders, {}}, 8192));
    const LineLog log = run(found, goodBoard(), false);
    EXPECT_TRUE(found.result().ok());
    EXPECT_EQ(found.result().firmware.path, user.path() + "\\ASM\\SAR_MOTH.hex");
    EXPECT_EQ(log.writes.size(), 6u);

    std::filesystem::remove(std::filesystem::path(user.path()) / "ASM" / "SAR_MOTH.hex");
    DownloadSession missing(FirmwareImage::loaderFor({folders, {}}, 8192));
    run(missing, goodBoard(), false);
    EXPECT_EQ(missing.result().end, DownloadEnd::FileUnreadable);
    EXPECT_EQ(BootSessions::failureMessages(missing.result()),
              std::vector<std::string>{"Error: Cannot read the firmware file " +
                                       shownPath(beside.path() + "-none", "ASM/SAR_MOTH.hex") +
                                       ". Nothing was erased.\r\nLooked for SAR_MOTH.hex in " +
                                       shownPath(beside.path() + "-none", "ASM") + ", " +
                                       shownPath(beside.path(), "ASM") + " and " +
                                       shownPath(user.path(), "ASM") + "."});
}

// A record of 255 bytes goes as two packets at their own addresses, 251 and 4
// bytes, each acknowledged; it is one line of the progress.
TEST(DownloadSessionResult, ARecordLongerThanAPacketGoesInTwo) {
    std::string line = ":FF010000";
    int sum = 0xFF + 0x01;
    for (int i = 0; i < 255; ++i) {
        line += hex2(i);
        sum += i;
    }
    line += hex2((256 - sum % 256) % 256);
    ProgramFolder folder;
    folder.writeSarImage({line, ":00000001FF"});
    DownloadSession s(FirmwareImage::loaderFor({{folder.path()}, {}}, 8192));
    const LineLog log = run(s, goodBoard(), true);
    ASSERT_TRUE(s.result().ok()) << BootSteps::causeText(s.result().step);
    ASSERT_EQ(log.writes.size(), 5u);
    std::vector<std::uint8_t> first(251), second(4);
    for (int i = 0; i < 251; ++i)
        first[std::size_t(i)] = std::uint8_t(i);
    for (int i = 0; i < 4; ++i)
        second[std::size_t(i)] = std::uint8_t(251 + i);
    const auto bytes = [](const std::vector<std::uint8_t>& v) {
        return std::string(v.begin(), v.end());
    };
    EXPECT_EQ(log.writes[2], bytes(BootPackets::writePacket(0x0100, first)));
    EXPECT_EQ(log.writes[3], bytes(BootPackets::writePacket(0x01FB, second)));
    EXPECT_EQ(s.writing()->linesDone(), 1);
    EXPECT_EQ(s.writing()->lineCount(), 2);
}

// The session is handed its image, it reads no file: the loader is asked
// once, after the identification named a model and before anything goes to
// the chip, and never for a chip that failed to identify or that the
// catalogue lacks. What it hands over is what is written.
TEST(DownloadSessionResult, TakesTheImageFromItsLoaderBetweenIdentifyAndErase) {
    struct Asked {
        std::string model;
        std::size_t writesBefore;
    };
    std::vector<Asked> asked;
    std::size_t writesSoFar = 0;
    const auto loader = [&](const Catalogue::ModelEntry& entry) {
        asked.push_back({entry.name, writesSoFar});
        FirmwareImage::Image image;
        image.status = HexLines::ReadStatus::Read;
        image.code.assign(8192, 0xFF);
        image.records = HexFile::downloadRecords(std::vector<std::string>{":03000000020060"
                                                                          "9B",
                                                                          ":00000001FF"});
        return image;
    };
    const auto counting = [&](Board board) {
        return [&writesSoFar, board](const std::string& request, int index) {
            writesSoFar = std::size_t(index) + 1;
            return board(request, index);
        };
    };

    DownloadSession s(loader);
    const LineLog log = run(s, counting(goodBoard("C2")), false);
    EXPECT_TRUE(s.result().ok());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].model, "RKT70C2");
    EXPECT_EQ(asked[0].writesBefore, 1u); // identify only
    ASSERT_EQ(log.writes.size(), 4u);
    // 07 0E, N = 7, 'W', 00, address 0000, 02 00 60, checksum 40.
    EXPECT_EQ(log.writes[2], std::string("\x07\x0E\x07\x57\x00\x00\x00\x02\x00\x60\x40", 11));

    for (const Board& board :
         {Board([](const std::string&, int) { return Answer{}; }), goodBoard("Z9")}) {
        asked.clear();
        DownloadSession refused(loader);
        const LineLog none = run(refused, counting(board), false);
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(none.writes.size(), 1u);
        EXPECT_FALSE(refused.result().ok());
    }
}

struct ReplyCase {
    const char* name;
    std::string reply;
    Cause cause;
    std::size_t received;
    bool burst = false;
    bool judgedAtOnce = false; // a reply of the right length that is no identification
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class ResetDeviceReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ResetDeviceReply, TakesExactlyTwentyFiveBytes) {
    const ReplyCase& c = GetParam();
    const Board board = [&](const std::string&, int) { return Answer{c.reply, 1, false, c.burst}; };
    for (bool byteByByte : {false, true}) {
        SCOPED_TRACE(byteByByte ? "byte by byte" : "in bulk");
        BootSessions::ResetDevice s;
        const LineLog log = run(s, board, byteByByte);
        ASSERT_TRUE(s.finished());
        EXPECT_EQ(s.result().cause, c.cause);
        EXPECT_EQ(s.result().received, c.received);
        ASSERT_EQ(log.writes.size(), 1u);
        EXPECT_EQ(log.writes[0], std::string("\x21\x5A\x00\xA6", 4));
        if (c.cause == Cause::None) {
            EXPECT_EQ(s.DeviceID(), c.reply.substr(0, 14));
            EXPECT_EQ(s.ModelName(), c.reply.substr(0, 7));
            EXPECT_LT(log.endedAt, 500);
        } else if (c.judgedAtOnce) {
            EXPECT_TRUE(s.DeviceID().empty());
            EXPECT_LT(log.endedAt, 500);
        } else {
            EXPECT_TRUE(s.DeviceID().empty());
            // A failed wait ends at its time-out, never earlier.
            EXPECT_GE(log.endedAt, 500);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ResetDeviceReply,
    ::testing::Values(ReplyCase{"Exact", identifyReply("B1", "32"), Cause::None, 25},
                      ReplyCase{"Silence", "", Cause::NoAnswer, 0},
                      ReplyCase{"Refusal", "\x07", Cause::NoAnswer, 1},
                      ReplyCase{"OneShort", identifyReply().substr(0, 24), Cause::NoAnswer, 24},
                      ReplyCase{"OneOver", identifyReply() + "\x06", Cause::UnexpectedBytes, 26,
                                true},
                      ReplyCase{"Simulator", simulatorReply("F2"), Cause::None, 25},
                      // 25 bytes, but not a chip's: a byte that is no printable ASCII.
                      ReplyCase{"Garbled", "RKT70\xEAt BLV0C ADC-MCU  \r\n", Cause::UnexpectedBytes,
                                25, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A reply to an earlier command that arrives late is dropped before the next
// command goes out, never taken for its reply.
TEST(BootCommand, StaleInputIsDroppedBeforeTheCommand) {
    BootSessions::EraseCode s;
    s.start(0);
    const std::vector<Request> r = s.takeRequests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, Request::Kind::DiscardInput);
    EXPECT_EQ(r[1], (Request{Request::Kind::Write, std::string("\x07\x0E\x01\x43\xBC", 5)}));
    ASSERT_TRUE(s.wakeAt());
    EXPECT_EQ(*s.wakeAt(), 500);
    // Time that comes early does nothing; the deadline ends the wait.
    s.tick(499);
    EXPECT_FALSE(s.finished());
    s.tick(500);
    ASSERT_TRUE(s.finished());
    EXPECT_EQ(s.result().cause, Cause::NoAnswer);
    // What comes after the end changes nothing.
    s.feed("\x06", 501);
    EXPECT_EQ(s.result().cause, Cause::NoAnswer);
}

TEST(BootCommand, RunIsAcknowledgedOrJudged) {
    const struct {
        std::string reply;
        Cause cause;
    } cases[] = {{"\x06", Cause::None},
                 {"\x07", Cause::Refused},
                 {"A", Cause::UnexpectedBytes},
                 {"\x06\x06", Cause::UnexpectedBytes},
                 {"", Cause::NoAnswer}};
    for (const auto& c : cases) {
        for (bool byteByByte : {false, true}) {
            BootSessions::RunCode s;
            const LineLog log = run(
                s,
                [&](const std::string&, int) {
                    return Answer{c.reply, 1, false, true};
                },
                byteByByte);
            EXPECT_EQ(s.result().cause, c.cause) << BootSteps::printableText(c.reply);
            EXPECT_EQ(s.result().step, Step::Run);
            ASSERT_EQ(log.writes.size(), 1u);
            EXPECT_EQ(log.writes[0], std::string("\x07\x0E\x04\x55\x00\x00\x00\xA7", 8));
        }
    }
}

// The CDBits command: the port takes the speed the firmware listens at now,
// the two bytes go out, and the port stays open for what follows; nothing is
// awaited.
TEST(ClockDivider, SendsAtTheOldSpeedAndEndsAtOnce) {
    const std::optional<CdBitsClick> click = cdBitsClick(1, 0); // CD 3 from CD 0
    ASSERT_TRUE(click);
    ClockDividerSession s(*click);
    s.start(0);
    EXPECT_TRUE(s.finished());
    EXPECT_FALSE(s.wakeAt());
    EXPECT_EQ(s.takeRequests(), (std::vector<Request>{{Request::Kind::Settings, "57600,N,8,1"},
                                                      {Request::Kind::Write, "D3"}}));
}

} // namespace
