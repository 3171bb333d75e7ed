// moth-cli identify and download run as processes against the board simulator on a
// pseudo-terminal: the bytes the board receives, the messages, the exit codes and Ctrl+C.
#include "support/BoardSim.h"
#include "support/CliProcess.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

// The length is given because the packet holds a zero byte, where a plain C string would end. The
// last byte is a checksum over what follows the 21: 5A + 00 + A6 = 100 hex, which is 0 modulo 256.
const QByteArray kIdentify("\x21\x5A\x00\xA6", 4);
// The checksum leaves out the leading 07 0E: 01 + 43 + BC = 100 hex.
const QByteArray kErase("\x07\x0E\x01\x43\xBC", 5);
// The explicit length keeps the three zero bytes; 04 + 55 + A7 = 100 hex. A complete download
// sends this after its last write packet.
const QByteArray kRun("\x07\x0E\x04\x55\x00\x00\x00\xA7", 8);

// This is compared character for character, so the uneven mix of \r\r\n and \r\n has to stay. Its
// length is also used to find where the cause starts in the error output.
const char* const kResetFailure =
    "Error: Could not RESET the device\r\r\nPlease ensure that...\r\r\n"
    "1. The power supply is connected\r\n2. All connections are correct\r\n"
    "3. A program is not already running\r\n4. The correct value for the crystal is "
    "selected\r\n5. PSEN is inserted\r\r\nSee downloading instructions under 'Help-->Index'\r\n";

// Text that is not hex, or a position past the end of the string, gives 0 and no error, so callers
// have to pass well-formed records.
int hexPair(const QString& s, int pos) {
    return s.mid(pos, 2).toInt(nullptr, 16);
}

// The write packets a HEX file must produce, built here from the record text, as the window's
// download test builds them: 07 0E N 57 00 AH AL data CS with N = data + 4.
QByteArray expectedWrites(const QString& hexPath) {
    // ASSERT_TRUE cannot be used in a function that returns a value. A failed open is therefore
    // recorded as a test failure and the function goes on to return an empty array.
    QFile f(hexPath);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << hexPath.toStdString();
    QByteArray out;
    for (QString line : QString::fromLatin1(f.readAll()).split('\n')) {
        line = line.trimmed();
        // The end record makes no packet. The record type at position 7 is not read, so the file
        // must hold nothing but data records and this exact end record.
        if (line.isEmpty() || line == ":00000001FF")
            continue;
        // Eleven characters are not data: the colon, two for the count, four for the address, two
        // for the type and two for the checksum. For :0400000001020304F2 that gives (19 - 11) / 2
        // = 4 data bytes.
        const int n = (line.size() - 11) / 2;
        QByteArray p;
        // The 4 added to the data count covers the W, the zero and the two address bytes.
        p.append(char(n + 4)).append('W').append('\0');
        p.append(char(hexPair(line, 3))).append(char(hexPair(line, 5)));
        for (int i = 0; i < n; ++i)
            p.append(char(hexPair(line, 9 + 2 * i)));
        // The sum starts at N, before 07 0E is put in front. The record :0400000001020304F2
        // becomes 08 57 00 00 00 01 02 03 04, which sums to 105, so the checksum is 256 - 105 =
        // 151, or 97 hex.
        int sum = 0;
        for (char c : p)
            sum += uchar(c);
        // The outer modulo turns 256 into 0 when the sum is already a multiple of 256.
        out += QByteArray("\x07\x0E", 2) + p + char((256 - sum % 256) % 256);
    }
    return out;
}

// The version is given to the simulator as two digits, and the expected output has a point between
// them: "32" is shown as 3.2.
struct IdentifyCase {
    const char* model;
    const char* version;
    const char* shown;
};

TEST(MothCliIdentify, PrintsTheModelAndVersionOfSarAndSigmaDeltaChips) {
    const IdentifyCase cases[] = {
        {"C2", "32", "RKT70C2 version 3.2\n"},
        {"D1", "30", "RKT70D1 version 3.0\n"},
        {"F1", "42", "RKT70F1 version 4.2\n"},
    };
    for (const IdentifyCase& c : cases) {
        // Each case starts its own simulator, so the bytes and events checked below come from a
        // single run.
        BoardSim board({"--model", c.model, "--version", c.version});
        ASSERT_TRUE(board.ok());
        const CliResult r = runCli({"identify", "--port", board.devicePath()});
        EXPECT_EQ(r.exitCode, 0) << c.model << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, QLatin1String(c.shown));
        // For identify the result goes to standard output and the error output stays empty;
        // download reports the same line on the error output.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        // Both sides are turned into spaced hex so that a mismatch prints as readable bytes.
        EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' '));
        EXPECT_EQ(board.events(), QStringList{"9600 identify"}) << c.model;
    }
}

// 25 bytes with what no chip sends are no identification: the reset failure
// with the bytes as they came, exit 1, and no chip name anywhere.
TEST(MothCliIdentify, AGarbledIdentificationShowsNoName) {
    struct Case {
        QStringList board;
        const char* cause; // the line after the reset failure; empty: any
    };
    // The first reply is known to the byte: 5 + 2 + 1 + 5 + 1 + 9 + 2 = 25, counting the line end,
    // so its whole message is compared. For the garbled reply only the start of the cause is
    // checked.
    const Case cases[] = {
        {{"--model", "\x01Z"},
         "The board's 25 bytes are no identification (\"RKT70\\x01Z BLV21 [MOTHSIM]\\x0D\\x0A\"): "
         "a chip sends printable characters before its line end.\n"},
        {{"--garble-reply", "1"}, ""},
    };
    for (const Case& c : cases) {
        for (const char* sub : {"identify", "download"}) {
            // A new board for each subcommand lets the check at the end of the loop expect exactly
            // one identify packet. Download must stop there too, before any erase.
            BoardSim board(c.board);
            ASSERT_TRUE(board.ok());
            const CliResult r = runCli({sub, "--port", board.devicePath()});
            EXPECT_EQ(r.exitCode, 1) << sub;
            EXPECT_TRUE(r.out.isEmpty()) << sub << ": " << r.out.toStdString();
            ASSERT_TRUE(r.err.startsWith(QLatin1String(kResetFailure))) << r.err.toStdString();
            const QString cause = r.err.mid(int(strlen(kResetFailure)));
            if (*c.cause)
                EXPECT_EQ(cause.toStdString(), c.cause);
            else
                EXPECT_TRUE(cause.startsWith("The board's 25 bytes are no identification"))
                    << cause.toStdString();
            // A successful identification line contains the word "version", so its absence shows
            // that no such line was printed before the failure.
            EXPECT_FALSE(r.err.contains("version")) << r.err.toStdString();
            EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' ')) << sub;
        }
    }
}

TEST(MothCliIdentify, ABoardThatNeverAnswersGivesTheResetFailureAndItsCause) {
    // One board serves both subcommands here, so its received bytes add up to two identify packets
    // by the end.
    BoardSim board({"--no-identify"});
    ASSERT_TRUE(board.ok());
    for (const char* sub : {"identify", "download"}) {
        const CliResult r = runCli({sub, "--port", board.devicePath()});
        EXPECT_EQ(r.exitCode, 1) << sub;
        EXPECT_TRUE(r.out.isEmpty()) << sub;
        EXPECT_TRUE(r.err.startsWith(QLatin1String(kResetFailure))) << r.err.toStdString();
        // The cause line says what the line did: nothing came within the wait.
        EXPECT_GT(r.err.size(), int(strlen(kResetFailure)) + 1) << r.err.toStdString();
    }
    // Nothing follows an unanswered identify.
    EXPECT_EQ(board.received().toHex(' '), (kIdentify + kIdentify).toHex(' '));
}

TEST(MothCliIdentify, AMissingPortGivesItsOpenFailure) {
    for (const char* sub : {"identify", "download"}) {
        const CliResult r = runCli({sub, "--port", "/tmp/moth-cli-no-such-device"});
        EXPECT_EQ(r.exitCode, 1) << sub;
        // The message is compared whole: a port that cannot be opened must not produce the reset
        // failure, which is kept for a board that does not identify itself.
        EXPECT_EQ(
            r.err,
            QLatin1String("There is no device /tmp/moth-cli-no-such-device on this computer.\n"));
    }
}

struct DownloadCase {
    const char* model;
    const char* image;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DownloadCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const DownloadCase& c, std::ostream* os) {
    *os << c.model;
}

class MothCliDownload : public ::testing::TestWithParam<DownloadCase> {};

// One comparison of the complete byte stream checks both content and order: identify, erase, one
// write per data record, then run.
TEST_P(MothCliDownload, SendsTheWindowsBytesForTheModelsImage) {
    const DownloadCase& c = GetParam();
    BoardSim board({"--model", c.model, "--version", "32"});
    ASSERT_TRUE(board.ok());
    const CliResult r = runCli({"download", "--port", board.devicePath()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray expected =
        kIdentify + kErase + expectedWrites(QStringLiteral(MOTH_BIN_DIR "/ASM/") + c.image) + kRun;
    EXPECT_EQ(board.received().toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(board.events().contains("9600 run")) << board.events().join(" | ").toStdString();
    // Not a terminal: the identification, one progress line per tenth, the end.
    QStringList progress;
    // Both ends count, so there are 11 progress lines, from 0% to 100%; with the identification
    // and the closing line the error output has 13.
    for (int p = 0; p <= 100; p += 10)
        progress << QStringLiteral("writing %1%").arg(p);
    const QString name = QStringLiteral("RKT70") + c.model;
    const QStringList lines =
        QStringList{name + " version 3.2"} + progress + QStringList{name + " written and running"};
    EXPECT_EQ(r.err.toStdString(), (lines.join('\n') + '\n').toStdString());
    EXPECT_TRUE(r.out.isEmpty());
}

// The model doubles as the test name suffix, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Images, MothCliDownload,
                         ::testing::Values(DownloadCase{"C2", "SAR_MOTH.hex"},
                                           DownloadCase{"D1", "SD_MOTH.hex"},
                                           DownloadCase{"F1", "FXX_SDmoth.hex"}),
                         [](const auto& info) { return std::string(info.param.model); });

TEST(MothCliDownloadFile, AGivenFileIsCheckedAndWrittenQuietly) {
    QTemporaryDir dir;
    // Two records of a small image of our own: the write carries exactly them.
    const QString good = dir.filePath("small.hex");
    {
        // The inner scope closes the file, which flushes it to disk before moth-cli reads it.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first record's bytes sum to 0E hex, and 0E + F2 = 100 hex; the second's sum to 177
        // hex, and 77 + 89 = 100 hex.
        f.write(":0400000001020304F2\r\n:02001000AABB89\r\n:00000001FF\r\n");
    }
    BoardSim board({"--model", "C2"});
    ASSERT_TRUE(board.ok());
    const CliResult r =
        runCli({"download", "--port", board.devicePath(), "--firmware", good, "--quiet"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    // The two records become packets of 12 and 10 bytes, so with identify, erase and run the board
    // should receive 4 + 5 + 22 + 8 = 39 bytes.
    EXPECT_EQ(board.received().toHex(' '),
              (kIdentify + kErase + expectedWrites(good) + kRun).toHex(' '));
}

TEST(MothCliDownloadFile, ABadOrMissingFileStopsAfterIdentify) {
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.hex");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The checksum should be F2.
        f.write(":0400000001020304F3\r\n:00000001FF\r\n");
    }
    const QString missing = dir.filePath("missing.hex");
    struct Case {
        QString file;
        QStringList messages;
    };
    // The messages are split at \n alone, so the \r of a \r\n ending stays at the end of its part
    // and belongs in the expected text.
    const Case cases[] = {
        // The check's own message with its cause, then the window's second warning.
        {bad,
         {"Invalid Hex File\r",
          "Line 1 has a bad checksum (its bytes sum to 01 modulo 256, not 00).",
          "Error Invalid Hex File.\r", bad + " was not written; nothing was erased."}},
        {missing, {"Error: Cannot read the firmware file " + missing + ". Nothing was erased."}},
    };
    for (const Case& c : cases) {
        BoardSim board({"--model", "C2"});
        ASSERT_TRUE(board.ok());
        const CliResult r =
            runCli({"download", "--port", board.devicePath(), "--firmware", c.file, "--quiet"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.split('\n', Qt::SkipEmptyParts), c.messages);
        // Identify is the only packet sent, which shows that the file is read and checked before
        // the erase. A bad file therefore leaves the chip's old program in place.
        EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' '));
    }
}

// A copy of moth-cli with no ASM folder beside it, as an installed program
// without the images: the model's image comes from the user's data folder
// (XDG_DATA_HOME), and when it is missing there too the message names every
// folder searched.
TEST(MothCliDownloadFile, TheImageComesFromTheUsersDataFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("prefix/bin"));
    const QString copy = dir.filePath("prefix/bin/moth-cli");
    // QFile::copy also copies the permissions, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(cli(), copy));
    // The trailing underscore is needed because asm is a C++ keyword.
    const QString asm_ = dir.filePath("data/moth/ASM");
    ASSERT_TRUE(QDir().mkpath(asm_));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing this into the temporary folder keeps an image in the real user's data folder from
    // changing the result.
    env.insert("XDG_DATA_HOME", dir.filePath("data"));

    // The process is started here directly because it needs the copied program and the changed
    // environment. The lambda returns a value, so a timeout is recorded with EXPECT_TRUE and does
    // not end the test.
    const auto download = [&](const QString& device) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(copy, {"download", "--port", device, "--quiet"});
        EXPECT_TRUE(p.waitForFinished(60000));
        return CliResult{p.exitCode(), QString::fromLatin1(p.readAllStandardOutput()),
                      QString::fromLatin1(p.readAllStandardError())};
    };
    {
        // This run has to come before the image is written below, since it expects the search to
        // fail in all three folders.
        BoardSim board({"--model", "C2"});
        ASSERT_TRUE(board.ok());
        const CliResult r = download(board.devicePath());
        EXPECT_EQ(r.exitCode, 1);
        // The path named first is the one beside the program. The folders then follow in order:
        // beside the program, the user's data folder, and share/moth/ASM under the same prefix.
        EXPECT_EQ(r.err.toStdString(), ("Error: Cannot read the firmware file " +
                                        dir.filePath("prefix/bin/ASM/SAR_MOTH.hex") +
                                        ". Nothing was erased.\r\nLooked for SAR_MOTH.hex in " +
                                        dir.filePath("prefix/bin/ASM") + ", " + asm_ + " and " +
                                        dir.filePath("prefix/share/moth/ASM") + ".\n")
                                           .toStdString());
        EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' '));
    }
    const QString image = asm_ + "/SAR_MOTH.hex";
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(":0400000001020304F2\r\n:02001000AABB89\r\n:00000001FF\r\n");
    }
    // The image now exists in the second folder alone, so a successful download proves that the
    // search goes on past the first.
    BoardSim board({"--model", "C2", "--unmarked"});
    ASSERT_TRUE(board.ok());
    const CliResult r = download(board.devicePath());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(board.received().toHex(' '),
              (kIdentify + kErase + expectedWrites(image) + kRun).toHex(' '));
}

TEST(MothCliDownloadRefusal, AModelWithoutFirmwareIsNamedAndNothingIsErased) {
    BoardSim board({"--model", "Z9"});
    ASSERT_TRUE(board.ok());
    const CliResult r = runCli({"download", "--port", board.devicePath()});
    EXPECT_EQ(r.exitCode, 1);
    // The identification line comes first because the chip did answer properly; it is the choice
    // of firmware by model code that fails.
    EXPECT_EQ(r.err.toStdString(),
              "RKT70Z9 version 2.1\nError: The chip reports the model code \"Z9\", which "
              "MOTH has no firmware for. Nothing was erased.\n");
    EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' '));
}

// The images the build makes for the simulator are filler: to a board that
// does not mark itself as the simulator (a chip), identify goes out and
// nothing else, with the file named and where the chip's own firmware goes.
// An image without the tag goes to the same board record by record.
TEST(MothCliDownloadRefusal, TheSimulatorsImageIsNotWrittenToAChip) {
    const QString image = QStringLiteral(MOTH_BIN_DIR "/ASM/SAR_MOTH.hex");
    // The same file is refused both when found by the search and when named with --firmware; just
    // the advice in the second part of the message differs.
    for (const bool given : {false, true}) {
        BoardSim board({"--model", "C2", "--unmarked"});
        ASSERT_TRUE(board.ok());
        QStringList args{"download", "--port", board.devicePath()};
        if (given)
            args << "--firmware" << image;
        const CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, 1);
        const QString where =
            given ? QStringLiteral("Give the chip maker's evaluation firmware in its place.")
                  : QStringLiteral("Put the chip maker's evaluation firmware SAR_MOTH.hex in its "
                                   "place; Download takes the first it finds in " MOTH_BIN_DIR
                                   "/ASM, ");
        // Only the start is compared, because in the searched case the advice goes on with further
        // folders after the comma.
        EXPECT_TRUE(r.err.startsWith("RKT70C2 version 2.1\nError: " + image +
                                     " is the board simulator's image (\"MOTH SAR FIRMWARE\"), "
                                     "not the chip's firmware. Nothing was erased.\r\n" +
                                     where))
            << r.err.toStdString();
        EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' '));
        EXPECT_EQ(board.events(), QStringList{"9600 identify"});
    }

    // The refusal depends on the image and not on the board alone: an untagged file goes to an
    // equally unmarked board in full.
    QTemporaryDir dir;
    const QString own = dir.filePath("own.hex");
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(":0400000001020304F2\r\n:02001000AABB89\r\n:00000001FF\r\n");
    }
    BoardSim board({"--model", "C2", "--unmarked"});
    ASSERT_TRUE(board.ok());
    const CliResult r =
        runCli({"download", "--port", board.devicePath(), "--firmware", own, "--quiet"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(board.received().toHex(' '),
              (kIdentify + kErase + expectedWrites(own) + kRun).toHex(' '));
}

TEST(MothCliDownloadRefusal, EachRefusedStepGivesTheWindowsWarningAndItsCause) {
    struct Case {
        // The fault is a simulator option; arg is its value, or null for an option that takes
        // none.
        const char* fault;
        const char* arg;
        const char* message;
    };
    const Case cases[] = {
        {"--refuse-erase", nullptr, "Error: Could not ERASE code."},
        {"--refuse-record", "2", "Error: Could not DOWNLOAD Code."},
        {"--refuse-run", nullptr, "Error: Could not RUN Code."},
    };
    for (const Case& c : cases) {
        QStringList args{"--model", "C2", c.fault};
        if (c.arg)
            args << c.arg;
        BoardSim board(args);
        ASSERT_TRUE(board.ok());
        const CliResult r = runCli({"download", "--port", board.devicePath(), "--quiet"});
        EXPECT_EQ(r.exitCode, 1) << c.fault;
        // With --quiet there are no identification or progress lines, so the error output is
        // exactly the step's warning and the cause, which is the same for all three steps.
        EXPECT_EQ(r.err.toStdString(),
                  std::string(c.message) + "\r\nThe chip refused the command (it answered 07).\n");
    }
}

TEST(MothCliDownloadInterrupt, CtrlCMidWriteClosesThePortAndSaysTheChipIsHalfWritten) {
    BoardSim board({"--model", "C2"});
    ASSERT_TRUE(board.ok());
    // QProcess is used directly because the test needs the process ID while the download is still
    // running.
    QProcess p;
    // The built image must be long enough to give well over 400 bytes of packets; identify and
    // erase account for just 9 of them.
    p.start(cli(), {"download", "--port", board.devicePath()});
    ASSERT_TRUE(p.waitForStarted());
    // Well into the write pass: identify, erase and some records have gone.
    ASSERT_TRUE(waitUntil([&] { return board.received().size() > 400; }, 30000));
    // The serial port's lock while the port is open: /dev/pts/N as LCK..pts_N.
    const QString lock = QStringLiteral("/var/lock/LCK..") +
                         board.devicePath().mid(int(strlen("/dev/"))).replace('/', '_');
    // Seeing the lock before the signal gives meaning to the later check that it is gone.
    EXPECT_TRUE(QFile::exists(lock)) << lock.toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(10000));
    // A process killed by SIGINT's default action would be reported as CrashExit, so this shows
    // that moth-cli handled the signal and ended by itself.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromLatin1(p.readAllStandardError());
    EXPECT_TRUE(err.contains("interrupted while writing")) << err.toStdString();
    EXPECT_TRUE(err.contains("the chip is half-written")) << err.toStdString();
    EXPECT_FALSE(QFile::exists(lock)) << lock.toStdString();
    // Both checks below use this one copy. The missing run packet and the total below identify,
    // erase and all writes together show that the download stopped partway.
    const QByteArray received = board.received();
    EXPECT_FALSE(received.endsWith(kRun));
    EXPECT_LT(received.size(),
              (kIdentify + kErase + expectedWrites(MOTH_BIN_DIR "/ASM/SAR_MOTH.hex")).size());
    // The port was given back: the next program opens it and the board answers.
    const CliResult again = runCli({"identify", "--port", board.devicePath()});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
}

} // namespace
