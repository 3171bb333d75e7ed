// The Download button from end to end, against the simulated board through the
// real serial control.
#include "link/MiscFunctions_Module.h"
#include "link/core/BootSessions.h"
#include "platform/ComboBox.h"
#include "platform/SerialControl.h"
#include "platform/SessionDriver.h"
#include "platform/Timer.h"
#include "shell/DownloadButton.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

// The explicit lengths here and in kRun are needed because the packets contain zero bytes, at
// which a QByteArray made from a bare literal would stop.
const QByteArray kIdentify("\x21\x5A\x00\xA6", 4);
// The last byte brings the sum from the third byte on to a multiple of 256, as in the write
// packets: 01 + 43 + BC = 100 hex.
const QByteArray kErase("\x07\x0E\x01\x43\xBC", 5);
const QByteArray kRun("\x07\x0E\x04\x55\x00\x00\x00\xA7", 8);

// Compared character for character with the start of the message shown, so the uneven runs of CR
// and LF are part of the expectation.
const char* const kResetFailure =
    "Error: Could not RESET the device\r\r\nPlease ensure that...\r\r\n"
    "1. The power supply is connected\r\n2. All connections are correct\r\n"
    "3. A program is not already running\r\n4. The correct value for the crystal is "
    "selected\r\n5. PSEN is inserted\r\r\nSee downloading instructions under 'Help-->Index'";

// Gives 0 to 255. Digits that are not hex yield 0 without any error, since no success flag is
// passed to toInt.
int hexPair(const QString& s, int pos) {
    return s.mid(pos, 2).toInt(nullptr, 16);
}

// The write packets a HEX file must produce, built here from the record text:
// 07 0E N 57 00 AH AL data CS with N = data + 4.
QByteArray expectedWrites(const QString& hexPath) {
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // If the open fails, the test is marked failed and the result is empty.
    QFile f(hexPath);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray out;
    // Splitting at LF leaves a CR on each line of a CR LF file; trimmed() takes it off, without
    // which the end record would not match and the lengths below would be wrong. An end record is
    // skipped, not obeyed, so records after one still count.
    for (QString line : QString::fromLatin1(f.readAll()).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line == ":00000001FF")
            continue;
        // A record has 11 characters besides its data: the colon, two for the count, four for the
        // address, two for the type and two for the checksum. A line of 43 characters thus gives n
        // = 16.
        const int n = (line.size() - 11) / 2;
        QByteArray p;
        // The length byte covers the W, the zero and the two address bytes as well as the data,
        // hence n + 4: 16 data bytes give 14 hex.
        p.append(char(n + 4)).append('W').append('\0');
        p.append(char(hexPair(line, 3))).append(char(hexPair(line, 5)));
        for (int i = 0; i < n; ++i)
            p.append(char(hexPair(line, 9 + 2 * i)));
        // The sum starts at the length byte and leaves out the leading 07 0E.
        int sum = 0;
        for (char c : p)
            sum += uchar(c);
        // The outer remainder turns 256 into 0 when the sum is already a multiple of 256. A record
        // of 16 bytes makes a packet of 24: two lead bytes, 21 summed ones and the checksum.
        out += QByteArray("\x07\x0E", 2) + p + char((256 - sum % 256) % 256);
    }
    return out;
}

// The code bytes of every write packet among the received bytes, in order.
QByteArray writtenImage(const QByteArray& received) {
    QByteArray image;
    // Four bytes must be left, since the length and the command letter are read at offsets 2 and
    // 3.
    for (int i = 0; i + 3 < received.size();) {
        if (received[i] == '\x07' && received[i + 1] == '\x0E') {
            const int n = uchar(received[i + 2]);
            // The data starts at offset 7, after 07 0E N 57 00 AH AL, and N counts four bytes that
            // are not data.
            if (received[i + 3] == 'W')
                image += received.mid(i + 7, n - 4);
            // A whole packet is N + 4 bytes: two lead bytes, the length, N bytes and the checksum.
            // Jumping over it keeps a 07 0E inside the data from being taken for a new packet.
            i += 4 + n;
        } else {
            // Bytes outside a packet, such as those of the identify request, are passed one at a
            // time until the next 07 0E.
            ++i;
        }
    }
    return image;
}

// A small image of three 16-byte records, a record file of our own.
QString record(int address, int firstByte) {
    // Always two digits for a value up to FF, so that the columns of the record stay fixed.
    auto hex2 = [](int v) { return QString("%1").arg(v, 2, 16, QChar('0')); };
    QString line = ":10" + hex2(address >> 8) + hex2(address & 0xFF) + "00";
    // The checksum covers count, address, type and data; the type is 00 and adds nothing. For
    // record(0x0010, 0x40) the head gives 20 hex and the data 40 to 4F gives 478, in all 498, so
    // the record ends in 100 - 98 = 68.
    int sum = 0x10 + (address >> 8) + (address & 0xFF);
    for (int i = 0; i < 16; ++i) {
        const int b = (firstByte + i) & 0xFF;
        sum += b;
        line += hex2(b);
    }
    line += hex2((256 - sum % 256) % 256);
    return line.toUpper();
}

class Download : public ProgramFixture {
protected:
    void TearDown() override {
        DownloadProcedure::setProgramFolderForTests({});
        ProgramFixture::TearDown();
    }

    // The click starts the download and returns; the results are there once
    // it has ended.
    void download() {
        moth().DownloadButton_Click();
        // A download that does not end within 60 seconds is recorded as a failure, but the test
        // still goes on to its own checks.
        EXPECT_TRUE(waitUntil([] { return !DownloadProcedure::running(); }, 60000));
    }

    // Makes the board COM1 and selects it in the main window; the list index equals the port
    // number. A failing ASSERT leaves only this helper, not the test that called it.
    void attach(BoardSim& board) {
        ASSERT_TRUE(board.ok());
        board.attachAsCom(1);
        moth().show();
        moth().ComSelect().setListIndex(1);
    }

    // A program folder of our own whose ASM folder holds the given SAR image.
    void useSarImage(const QStringList& lines) {
        // Call this before download(). The file name is the one the download looks for with a SAR
        // chip, so the board must report such a model for this image to be used.
        ASSERT_TRUE(folder_.isValid());
        QDir(folder_.path()).mkpath("ASM");
        QFile f(folder_.path() + "/ASM/SAR_MOTH.hex");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((lines.join("\r\n") + "\r\n").toLatin1());
        DownloadProcedure::setProgramFolderForTests(folder_.path());
    }
    // Three records of 16 bytes and the end record, which make three write packets of 24 bytes
    // each.
    QStringList threeRecords() const {
        return {record(0x0000, 0x02), record(0x0010, 0x40), record(0x0020, 0x80), ":00000001FF"};
    }

    // Joins title and text of each message in the order shown. It also checks the icon, so calling
    // it is an assertion in itself.
    QStringList messages() const {
        QStringList m;
        for (const auto& s : MessageRecorder::shown()) {
            EXPECT_EQ(s.icon, MessageBox::Icon::Exclamation);
            m << s.title + ": " + s.text;
        }
        return m;
    }

    // The state a download that failed must leave behind: port closed, buttons usable again, main
    // window still in front with no measuring window opened, and the timer stopped with its
    // expired flag cleared.
    void expectEndedOnMainWindow() {
        EXPECT_FALSE(moth().MSComm1().PortOpen());
        EXPECT_TRUE(moth().DownloadButton().isEnabled());
        EXPECT_TRUE(moth().NextButton().isEnabled());
        EXPECT_TRUE(moth().isVisible());
        EXPECT_FALSE(Windows::exists(Windows::Id::SAR_MOTH));
        EXPECT_FALSE(Windows::exists(Windows::Id::SD_MOTH));
        EXPECT_FALSE(moth().Timer1().running());
        EXPECT_FALSE(global::TimerExpired);
    }

    // A new folder for each test, removed with the fixture object and therefore after TearDown.
    QTemporaryDir folder_;
};

// A chip as the simulator is told to play it, and what the download must make of it. The version
// is two digits, shown with a point between them; windowLoad is what the opened window sends by
// itself after the run command.
struct ModelCase {
    const char* code;
    const char* version;
    const char* image;
    const char* tag;
    Windows::Id window;
    bool fxx;
    QByteArray windowLoad;
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.code;
}

// Parameter values come through WithParamInterface because Download already brings the test base
// class; TestWithParam would add a second one.
class DownloadModel : public Download, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(DownloadModel, WritesTheImageOfTheChipAndOpensItsWindow) {
    const ModelCase& c = GetParam();
    BoardSim board({"--model", c.code, "--version", c.version});
    attach(board);
    // The model box plays no part: the chip's identification decides.
    moth().TarvixCombobox().setListIndex(0);
    download();

    EXPECT_TRUE(MessageRecorder::shown().isEmpty()) << messages().join("\n").toStdString();
    const QString name = QString("RKT70") + c.code;
    EXPECT_EQ(moth().TarvixText().text(), name + " version " + c.version[0] + "." + c.version[1]);
    EXPECT_EQ(global::ModelName, name.toStdString());
    EXPECT_EQ(global::FxxModel, c.fxx);
    EXPECT_EQ(global::DeviceID.size(), 14u);
    EXPECT_EQ(global::DeviceID.substr(5, 2), c.code);

    const QString image = QString(MOTH_BIN_DIR) + "/ASM/" + c.image;
    // After the run command the download has sent everything; a sigma-delta
    // window then tells the firmware its clock divider as it opens (CD 0, and
    // CD 3 on the F-family).
    const QByteArray expected = kIdentify + kErase + expectedWrites(image) + kRun + c.windowLoad;
    EXPECT_TRUE(waitUntil([&] { return board.received().size() >= expected.size(); }, 2000));
    EXPECT_EQ(board.received().toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(writtenImage(board.received()).contains(c.tag));
    // Each command at its own speed: the run command at the bootloader's,
    // the window's first clock divider at the firmware's.
    const QStringList events = board.events();
    EXPECT_TRUE(events.contains("9600 run")) << events.join(" | ").toStdString();
    if (!c.windowLoad.isEmpty())
        EXPECT_TRUE(events.contains("57600 clock-divider 0")) << events.join(" | ").toStdString();
    EXPECT_TRUE(events.filter("garbled").isEmpty()) << events.join(" | ").toStdString();

    // Closed from the event loop once the window's first command has left.
    EXPECT_TRUE(waitUntil([&] { return !moth().MSComm1().PortOpen(); }, 1000));
    EXPECT_TRUE(moth().DownloadButton().isEnabled());
    EXPECT_TRUE(moth().NextButton().isEnabled());
    EXPECT_TRUE(moth().ProgressBar().isHidden());
    EXPECT_EQ(moth().ProgressBar().value(), moth().ProgressBar().maximum());
    EXPECT_FALSE(moth().isVisible());
    ASSERT_TRUE(Windows::exists(c.window));
    EXPECT_TRUE(Windows::get(c.window).isVisible());
    EXPECT_EQ(Windows::get(c.window).windowTitle(), "MOTH - " + name);
}

// E2 and F1 open the same window but differ in image, in the Fxx flag and in what the window
// sends: F1 adds D3 to the D0 of the other.
INSTANTIATE_TEST_SUITE_P(
    Models, DownloadModel,
    ::testing::Values(ModelCase{"C2", "21", "SAR_MOTH.hex", "MOTH SAR FIRMWARE",
                                Windows::Id::SAR_MOTH, false, ""},
                      ModelCase{"E2", "30", "SD_MOTH.hex", "MOTH SD FIRMWARE", Windows::Id::SD_MOTH,
                                false, "D0"},
                      ModelCase{"F1", "42", "FXX_SDmoth.hex", "MOTH FXX FIRMWARE",
                                Windows::Id::SD_MOTH, true, "D0D3"}),
    [](const auto& info) { return std::string(info.param.code); });

// The simulator's image to a board that does not mark itself as the
// simulator (a chip): identify and nothing else, and a message that names the
// file, says what it is and where the chip's own firmware goes. The chip keeps
// what it held. An image without the tag goes to the same board record by record.
TEST_F(Download, TheSimulatorsImageIsNotWrittenToAChip) {
    QFile simulatorImage(QString(MOTH_BIN_DIR) + "/ASM/SAR_MOTH.hex");
    ASSERT_TRUE(simulatorImage.open(QIODevice::ReadOnly));
    useSarImage(QString::fromLatin1(simulatorImage.readAll()).trimmed().split("\r\n"));
    BoardSim board({"--model", "C2", "--unmarked"});
    attach(board);
    download();
    const QString path = folder_.path() + "/ASM/SAR_MOTH.hex";
    EXPECT_EQ(messages(),
              QStringList({"Warning: Error: " + path +
                           " is the board simulator's image (\"MOTH SAR FIRMWARE\"), not the "
                           "chip's firmware. Nothing was erased.\r\nPut the chip maker's "
                           "evaluation firmware SAR_MOTH.hex in its place; Download takes the "
                           "first it finds in " +
                           folder_.path() + "/ASM."}));
    EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' '));
    EXPECT_EQ(board.events(), QStringList{"9600 identify"});
    EXPECT_EQ(moth().TarvixText().text(), "RKT70C2 version 2.1");
    expectEndedOnMainWindow();

    MessageRecorder::clear();
    useSarImage(threeRecords());
    download();
    EXPECT_TRUE(MessageRecorder::shown().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(board.received().toHex(' '),
              (kIdentify + kIdentify + kErase + expectedWrites(path) + kRun).toHex(' '));
}

TEST_F(Download, APortThatCannotBeOpenedChangesNothingButTheMessage) {
    // MOTH_COM3 names the device behind COM3, which is why index 3 is selected below.
    qputenv("MOTH_COM3", "/dev/moth-no-such-device");
    moth().show();
    moth().ComSelect().setListIndex(3);
    // Recognisable old values, so that the checks after the download can tell untouched from
    // cleared.
    moth().TarvixText().setText("before");
    global::ModelName = "RKT70B1";
    download();
    // Nothing is at that path: no other host has it, so the message says that.
    EXPECT_EQ(
        messages(),
        QStringList({"Warning: There is no device /dev/moth-no-such-device on this computer."}));
    EXPECT_EQ(moth().TarvixText().text(), "before");
    EXPECT_EQ(global::ModelName, "RKT70B1");
    expectEndedOnMainWindow();
}

// The lock file the serial facility takes for a device: /dev/ left off, each
// / made _.
QString lockFileOf(const QString& device) {
    // /dev/pts/3 becomes LCK..pts_3. A path outside /dev keeps its leading slash, which turns into
    // an underscore: /tmp/x gives LCK.._tmp_x.
    QString name = device.startsWith("/dev/") ? device.mid(5) : device;
    return "/run/lock/LCK.." + name.replace('/', '_');
}

TEST_F(Download, APortHeldByAnotherHostIsReported) {
    BoardSim board;
    attach(board);
    SerialControl other;
    // setPortOpen returns an empty text on success and the failure message otherwise. This second
    // control holds the port until the test ends, so the download finds it taken by this very
    // process.
    ASSERT_TRUE(other.setPortOpen(true).isEmpty());
    download();
    // The holder is the test program itself, hence its own name and process number in the expected
    // text.
    EXPECT_EQ(messages(),
              QStringList({"Warning: Com Port Already Open by another host\r\n" +
                           QString("%1 is in use by %2 (process %3), says its lock file %4.")
                               .arg(board.devicePath(), QCoreApplication::applicationName())
                               .arg(QCoreApplication::applicationPid())
                               .arg(lockFileOf(board.devicePath()))}));
    EXPECT_TRUE(board.received().isEmpty());
    expectEndedOnMainWindow();
}

// Another program's lock, as that program would have written it: its PID,
// its name and the host, one a line.
TEST_F(Download, AnotherProgramsLockNamesThatProgram) {
    BoardSim board;
    attach(board);
    QProcess holder;
    // A real process stands behind the lock, so the number written into it belongs to something
    // that is running during the download.
    holder.start("sleep", {"30"});
    ASSERT_TRUE(holder.waitForStarted());
    const qint64 pid = holder.processId();
    const QString lock = lockFileOf(board.devicePath());
    {
        // The inner block closes the file, and so writes out its buffer, before the download reads
        // the lock.
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(pid) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() +
                "\n");
    }
    download();
    // The lock lies in the system's lock folder, which no temporary folder cleans up. It is
    // removed, and the process ended, before the checks.
    QFile::remove(lock);
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(messages(),
              QStringList({"Warning: Com Port Already Open by another host\r\n" +
                           QString("%1 is in use by sleep (process %2), says its lock file %3.")
                               .arg(board.devicePath())
                               .arg(pid)
                               .arg(lock)}));
    EXPECT_TRUE(board.received().isEmpty());
    expectEndedOnMainWindow();
}

// A device that was there and is not any more is not called missing from the
// start, nor held by another host.
TEST_F(Download, ADeviceThatWentAwaySaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Nothing exists at this path yet; the board creates the link only when it is started below.
    // The same path can therefore be absent, present and absent again.
    const QString link = dir.filePath("ttyBoard");
    qputenv("MOTH_COM1", QFile::encodeName(link));
    moth().show();
    moth().ComSelect().setListIndex(1);
    SerialControl& port = moth().MSComm1();
    // The first of three stages on one and the same control: no device so far gives NoDevice, a
    // successful open follows, and only after that does a missing device count as DeviceGone.
    ASSERT_FALSE(port.setPortOpen(true).isEmpty());
    EXPECT_EQ(port.lastOpenFailure(), SerialControl::OpenFailure::NoDevice);

    BoardSim board({"--link", link});
    ASSERT_TRUE(board.ok());
    ASSERT_TRUE(port.setPortOpen(true).isEmpty());
    // Closed again before the board stops, so the download has to open the port afresh and meets
    // the missing device there.
    port.setPortOpen(false);
    board.stop();
    download();
    EXPECT_EQ(port.lastOpenFailure(), SerialControl::OpenFailure::DeviceGone);
    EXPECT_EQ(messages(), QStringList({"Warning: The device " + link +
                                       " has gone: it was there before and is not now (was the "
                                       "board's cable or adapter unplugged?)."}));
    expectEndedOnMainWindow();
}

// What the simulator is told to do wrong, and how far the download may get. The message is
// compared literally while cause is a regular expression, so brackets and full stops in cause need
// a backslash.
struct FailureCase {
    const char* name;
    QStringList boardArgs;
    QString message;        // the step's message, with its title
    QString cause;          // its second line, a pattern
    int packetsReceived;    // identify, erase, writes, run: how many went out
    // The value -1 means that whole packets arrived, and lets a row leave this member out.
    int bytesReceived = -1; // fewer when the board hangs up in the middle of one
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class DownloadFailure : public Download, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailure, StopsWithTheStepsMessageAndItsCauseAndSendsNothingMore) {
    const FailureCase& c = GetParam();
    useSarImage(threeRecords());
    BoardSim board(c.boardArgs);
    attach(board);
    moth().TarvixText().setText("before");
    download();
    const QStringList shown = messages();
    // Exactly one message is required, and the lines below index into the list.
    ASSERT_EQ(shown.size(), 1) << shown.join("\n").toStdString();
    ASSERT_TRUE(shown[0].startsWith(c.message + "\r\n")) << shown[0].toStdString();
    // The 2 steps over the CR LF between the step's message and its cause.
    const QString cause = shown[0].mid(c.message.size() + 2);
    // The anchors make the pattern cover the whole cause. A row's pattern must not have a bar
    // outside brackets, as each anchor would then hold for one alternative only.
    EXPECT_TRUE(QRegularExpression("^" + c.cause + "$").match(cause).hasMatch())
        << cause.toStdString();
    expectEndedOnMainWindow();

    const QByteArray writes = expectedWrites(folder_.path() + "/ASM/SAR_MOTH.hex");
    // The packets in sending order. The cuts at 24 and 48 rely on all three records having 16 data
    // bytes; another record size in threeRecords() would need other cuts.
    const QList<QByteArray> packets = {
        kIdentify, kErase, writes.mid(0, 24), writes.mid(24, 24), writes.mid(48, 24), kRun};
    QByteArray expected;
    for (int i = 0; i < c.packetsReceived; ++i)
        expected += packets[i];
    // In the hang-up row four packets are 4 + 5 + 24 + 24 = 57 bytes, cut to 40: identify, erase
    // and the first write make 33, so the line breaks 7 bytes into the second write.
    if (c.bytesReceived >= 0)
        expected.truncate(c.bytesReceived);
    EXPECT_EQ(board.received().toHex(' '), expected.toHex(' '));
}

// These begin with the window title because messages() puts it in front of the text.
const QString kEraseFailed = "Warning: Error: Could not ERASE code.";
const QString kWriteFailed = "Warning: Error: Could not DOWNLOAD Code.";
const QString kRunFailed = "Warning: Error: Could not RUN Code.";
// Patterns for the cause member, not plain texts.
const QString kRefusedCause = R"(The chip refused the command \(it answered 07\)\.)";
const QString kSilentCause = R"(The board did not answer within 500 ms\.)";

// The packet numbers count from the identify request: the second record is packet 4 and the third
// packet 5. The noise row accepts any byte but 06 and 07, since 06 would be success and 07 a
// refusal with a different text. A reply that is late with nothing received by the time-out reads
// as silence.
INSTANTIATE_TEST_SUITE_P(
    Steps, DownloadFailure,
    ::testing::Values(
        FailureCase{"NoIdentifyReply",
                    {"--no-identify"},
                    QString("Warning: ") + kResetFailure,
                    kSilentCause,
                    1},
        FailureCase{"ShortIdentifyReply",
                    {"--identify-length", "24"},
                    QString("Warning: ") + kResetFailure,
                    R"(The board sent only 24 of the 25 bytes of its answer within 500 ms )"
                    R"(\(52 4B 54 37 30 43 32 20 \.\.\.\)\.)",
                    1},
        FailureCase{"LongIdentifyReply",
                    {"--identify-length", "26"},
                    QString("Warning: ") + kResetFailure,
                    R"(The board sent 26 bytes where its answer has 25 \(52 4B 54 .*\)\.)",
                    1},
        FailureCase{"EraseRefused", {"--refuse-erase"}, kEraseFailed, kRefusedCause, 2},
        FailureCase{"EraseAnsweredWithNoise",
                    {"--garble-reply", "2"},
                    kEraseFailed,
                    "The board answered (?!06|07)[0-9A-F]{2} where 06 was expected\\.",
                    2},
        FailureCase{"ThirdRecordRefused", {"--refuse-record", "3"}, kWriteFailed, kRefusedCause, 5},
        FailureCase{
            "SecondRecordAnswerLate", {"--late-reply", "4:600"}, kWriteFailed, kSilentCause, 4},
        FailureCase{"RunRefused", {"--refuse-run"}, kRunFailed, kRefusedCause, 6},
        FailureCase{"HangUpMidDownload",
                    {"--hangup-after", "40"},
                    kWriteFailed,
                    R"(The connection to the board was lost \(.+\)\.)",
                    4,
                    40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Download, AFailedResetKeepsTheFormerIdentification) {
    BoardSim board({"--no-identify"});
    attach(board);
    // Values of an earlier chip; without an identify reply there is nothing to replace them with,
    // and they must survive.
    global::DeviceID = "OLDID";
    global::ModelName = "RKT70B1";
    global::FxxModel = false;
    moth().TarvixText().setText("RKT70B1 version 1.0");
    download();
    EXPECT_EQ(global::DeviceID, "OLDID");
    EXPECT_EQ(global::ModelName, "RKT70B1");
    EXPECT_EQ(moth().TarvixText().text(), "RKT70B1 version 1.0");
}

TEST_F(Download, AFailureAfterTheResetStillShowsTheIdentifiedChip) {
    useSarImage(threeRecords());
    // Version 13 must appear as 1.3. The refused erase comes after the identification, whose
    // results are kept although the download fails.
    BoardSim board({"--model", "B2", "--version", "13", "--refuse-erase"});
    attach(board);
    download();
    EXPECT_EQ(moth().TarvixText().text(), "RKT70B2 version 1.3");
    EXPECT_EQ(global::ModelName, "RKT70B2");
}

TEST_F(Download, ARefusedThirdRecordReadsTheFileToItsEndAndFillsTheBar) {
    // Six records and the end record in the middle: seven handled lines.
    const QStringList lines = {record(0x0000, 0x02), record(0x0010, 0x40), record(0x0020, 0x80),
                               ":00000001FF",        record(0x0030, 0x11), record(0x0040, 0x22),
                               record(0x0050, 0x33), ":00000001FF"};
    useSarImage(lines);
    BoardSim board({"--refuse-record", "3"});
    attach(board);
    // Records the highest value the bar ever reached, so the check does not depend on its final
    // value alone.
    int highest = 0;
    QObject::connect(&moth().ProgressBar(), &QProgressBar::valueChanged,
                     [&](int v) { highest = std::max(highest, v); });
    download();
    EXPECT_EQ(messages(), QStringList({"Warning: Error: Could not DOWNLOAD Code.\r\nThe chip "
                                       "refused the command (it answered 07)."}));
    EXPECT_FALSE(global::DownloadOK);
    // Records four onwards are not sent: identify, erase and three writes.
    const QByteArray writes = expectedWrites(folder_.path() + "/ASM/SAR_MOTH.hex");
    // Both end records are left out, which leaves six packets of 24 bytes. The first three are the
    // ones the board may see, the refused one included.
    EXPECT_EQ(writes.size(), 6 * 24);
    EXPECT_EQ(board.received().toHex(' '), (kIdentify + kErase + writes.left(3 * 24)).toHex(' '));
    // Every line but the last was still read: the bar ran from 0 to 7.
    EXPECT_EQ(moth().ProgressBar().maximum(), 7);
    EXPECT_EQ(highest, 7);
    EXPECT_EQ(moth().ProgressBar().value(), 7);
    EXPECT_TRUE(moth().ProgressBar().isHidden());
    expectEndedOnMainWindow();
}

TEST_F(Download, ABadChecksumShowsBothMessagesAndNothingIsErased) {
    QStringList lines = threeRecords();
    QString bad = lines[1];
    bad[bad.size() - 1] = bad.back() == 'F' ? QChar('E') : QChar('F');
    lines[1] = bad;
    useSarImage(lines);
    BoardSim board;
    attach(board);
    download();
    // Each box with its second line: the line at fault, then the file that was not written.
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 2) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown[0].startsWith("Warning: Invalid Hex File\r\nLine 2 has a bad checksum"))
        << shown[0].toStdString();
    EXPECT_EQ(shown[1], "Warning: Error Invalid Hex File.\r\n" + folder_.path() +
                            "/ASM/SAR_MOTH.hex was not written; nothing was erased.");
    EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' '));
    expectEndedOnMainWindow();
}

// The same code in three spellings, because a byte that is not printable looks different on the
// command line, on the wire and in the window.
struct UnknownCodeCase {
    const char* name;
    QString boardModel;   // as the simulator's command line takes it
    QByteArray codeBytes; // the two bytes of the reply
    QString shown;        // how the window writes them
};

class DownloadUnknownCode : public Download,
                            public ::testing::WithParamInterface<UnknownCodeCase> {};

TEST_P(DownloadUnknownCode, StopsBeforeTheEraseAndShowsTheCodeOneCharacterPerByte) {
    const UnknownCodeCase& c = GetParam();
    BoardSim board({"--model", c.boardModel});
    attach(board);
    // Set to true beforehand, so that the check for false below shows that the download itself
    // cleared it.
    global::FxxModel = true;
    download();
    const QString code = c.shown;
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_TRUE(MessageRecorder::shown()[0].text.contains("\"" + code + "\""));
    EXPECT_EQ(MessageRecorder::shown()[0].title, "Warning");
    EXPECT_EQ(board.received(), kIdentify);
    // The global name keeps the raw bytes; only the message and the text box get the written-out
    // form.
    EXPECT_EQ(global::ModelName, ("RKT70" + c.codeBytes).toStdString());
    EXPECT_EQ(moth().TarvixText().text(), "RKT70" + code + " version 2.1");
    EXPECT_FALSE(global::FxxModel);
    expectEndedOnMainWindow();
}

void PrintTo(const UnknownCodeCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Codes, DownloadUnknownCode,
                         ::testing::Values(UnknownCodeCase{"Z9", "Z9", "Z9", "Z9"},
                                           UnknownCodeCase{"Punctuation", "?!", "?!", "?!"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply with bytes no chip sends is no identification: no name appears,
// not even after the failure, and the chip is not erased. The cause shows
// the reply with those bytes as \xNN.
class DownloadGarbledIdentification : public Download,
                                      public ::testing::WithParamInterface<UnknownCodeCase> {};

TEST_P(DownloadGarbledIdentification, FailsTheResetAndShowsNoName) {
    const UnknownCodeCase& c = GetParam();
    BoardSim board({"--model", c.boardModel});
    attach(board);
    moth().TarvixText().setText("");
    global::ModelName = "RKT70B1";
    download();
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QString("Warning: ") + kResetFailure +
                            "\r\nThe board's 25 bytes are no identification (\"RKT70" + c.shown +
                            " BLV21 [MOTHSIM]\\x0D\\x0A\"): a chip sends printable characters "
                            "before its line end.");
    EXPECT_EQ(board.received(), kIdentify);
    EXPECT_EQ(moth().TarvixText().text(), "");
    EXPECT_EQ(global::ModelName, "RKT70B1");
    expectEndedOnMainWindow();
}

INSTANTIATE_TEST_SUITE_P(Codes, DownloadGarbledIdentification,
                         ::testing::Values(
                             // Two bytes C3 A9 (what a line may garble a code into) are two bytes
                             // written out, not one decoded character.
                             UnknownCodeCase{"HighBytes", QString(QChar(0xE9)), "\xC3\xA9",
                                             R"(\xC3\xA9)"},
                             // Control bytes too: a tab and a DEL.
                             UnknownCodeCase{"ControlBytes", "\t\x7F", "\t\x7F", R"(\x09\x7F)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Download, AMissingFirmwareFileIsNamedAndNothingIsErased) {
    ASSERT_TRUE(folder_.isValid());
    DownloadProcedure::setProgramFolderForTests(folder_.path());
    BoardSim board;
    attach(board);
    download();
    // The file as it was looked for, and on a second line the folders searched.
    EXPECT_EQ(messages(),
              QStringList({"Warning: Error: Cannot read the firmware file " + folder_.path() +
                           "/ASM/SAR_MOTH.hex. Nothing was erased.\r\nLooked for "
                           "SAR_MOTH.hex in " +
                           folder_.path() + "/ASM."}));
    EXPECT_EQ(board.received(), kIdentify);
    expectEndedOnMainWindow();
}

TEST_F(Download, AFileOfOneLineSendsNoRecordAndKeepsAValidBar) {
    // One line less the last leaves no line to handle, yet the bar's maximum must stay above its
    // minimum. Erase and run are sent all the same, and the window opens.
    useSarImage({":00000001FF"});
    BoardSim board;
    attach(board);
    download();
    EXPECT_TRUE(MessageRecorder::shown().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(board.received(), kIdentify + kErase + kRun);
    EXPECT_GT(moth().ProgressBar().maximum(), moth().ProgressBar().minimum());
    EXPECT_TRUE(Windows::exists(Windows::Id::SAR_MOTH));
}

// The write pass given a text that was not checked: a line that is no record
// counts as refused and is not sent, nor is anything after it; the rest of the
// file is still read.
TEST_F(Download, ALineThatIsNoRecordIsRefusedAndNotSent) {
    const QString noRecord = ":10000000020G6032000000000000000000000000000047";
    const QStringList lines = {record(0x0000, 0x02), noRecord, record(0x0010, 0x40), ":00000001FF"};
    BoardSim board;
    attach(board);
    ASSERT_TRUE(moth().OpenCommPort());
    const std::string text = (lines.join("\r\n") + "\r\n").toStdString();
    Download_Module::DownloadCode write(HexFile::downloadRecords(text));
    bool ended = false;
    QObject::connect(&moth().Driver(), &SessionDriver::finished, [&] { ended = true; });
    ASSERT_TRUE(moth().Driver().start(write));
    EXPECT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_FALSE(write.DownloadOK());
    EXPECT_EQ(write.result().cause, BootSteps::Cause::Refused);
    EXPECT_EQ(write.linesDone(), 3);
    EXPECT_TRUE(waitUntil([&] { return !board.events().isEmpty(); }));
    EXPECT_EQ(board.events(), QStringList({"9600 write 0000 16"}));
    EXPECT_FALSE(moth().Timer1().running());
    EXPECT_FALSE(global::TimerExpired);
    MiscFunctions_Module::ClosePort(line().MSComm1());
}

TEST_F(Download, ButtonsAreDisabledWhileTheDownloadRuns) {
    useSarImage(threeRecords());
    BoardSim board;
    attach(board);
    bool sawDisabled = false;
    bool sawBar = false;
    QTimer probe;
    // The state in question lasts only while the download runs, so it is sampled every 5 ms and
    // each hit is remembered. The port list is expected to stay enabled while the buttons are not.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        sawDisabled |= !moth().DownloadButton().isEnabled() && !moth().NextButton().isEnabled() &&
                       moth().ComSelect().isEnabled();
        sawBar |= moth().ProgressBar().isVisible();
    });
    probe.start(5);
    download();
    EXPECT_TRUE(sawDisabled);
    EXPECT_TRUE(sawBar);
}

// The click returns at once and the window stays live; a second click while
// the download runs starts nothing: the board sees one download.
TEST_F(Download, ASecondClickDuringADownloadDoesNothing) {
    useSarImage(threeRecords());
    BoardSim board;
    attach(board);
    moth().DownloadButton_Click();
    EXPECT_TRUE(DownloadProcedure::running());
    EXPECT_FALSE(moth().DownloadButton().isEnabled());
    EXPECT_FALSE(moth().NextButton().isEnabled());
    // Once the erase has gone out the download is well under way.
    EXPECT_TRUE(waitUntil([&] { return board.received().size() > kIdentify.size(); }));
    // Two ways to click: the direct call gets past the disabled button and tests the procedure's
    // own guard, while click() on a disabled button does nothing in Qt.
    moth().DownloadButton_Click();
    moth().DownloadButton().click();
    EXPECT_TRUE(waitUntil([] { return !DownloadProcedure::running(); }, 60000));
    EXPECT_TRUE(MessageRecorder::shown().isEmpty()) << messages().join("\n").toStdString();
    const QByteArray expected =
        kIdentify + kErase + expectedWrites(folder_.path() + "/ASM/SAR_MOTH.hex") + kRun;
    // The bytes of exactly one download; a second start would add to them or mix into them.
    EXPECT_EQ(board.received().toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(Windows::exists(Windows::Id::SAR_MOTH));
    EXPECT_FALSE(moth().Timer1().running());
    EXPECT_FALSE(global::TimerExpired);
}

} // namespace
