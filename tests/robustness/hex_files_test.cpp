// Firmware files: a bad one must end the download with the check's messages
// (or the unreadable-file message) after identify and before any erase, never
// hang on the file, never crash on it, and leave the program ready for the
// next download; one written the way other tools write HEX files must send
// what its plain twin sends.
#include "robustness/DownloadFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kIdentify("\x21\x5A\x00\xA6", 4);

// Whichever, the chip hears identify and nothing else: it is not erased.
enum class Expect {
    Invalid,    // "Invalid Hex File" and "Error Invalid Hex File."
    TooBig,     // "Hex File too big" and "Error Invalid Hex File."
    Unreadable, // the file is named
    Missing     // the file is named, and the folder it was looked for in
};

struct FileCase {
    const char* name;
    // Puts the case's file at the image path (given), in the fixture's folder.
    std::function<void(const QString& path)> make;
    Expect expect;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(content), content.size());
}

QByteArray goodImage() {
    return threeRecordImage();
}

// Many good records over the whole code space, about 44 bytes a line.
QByteArray manyRecords(int count) {
    QByteArray text;
    text.reserve(qsizetype(count) * 45);
    for (int i = 0; i < count; ++i)
        text += hexRecord((i * 16) % 0x2000, i & 0xFF) + "\r\n";
    return text;
}

auto content(QByteArray bytes) {
    return [bytes](const QString& path) { writeFile(path, bytes); };
}

// For the large files: made when the case runs, not when the table is built
// (every test process builds the whole table).
auto contentOf(std::function<QByteArray()> make) {
    return [make](const QString& path) { writeFile(path, make()); };
}

// The process's peak resident memory so far, in MB. A peak that comes in a
// case shows as growth; one reached earlier hides the case's, never adds to it.
long peakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The good image with one text replaced.
QByteArray goodWith(const QByteArray& from, const QByteArray& to) {
    QByteArray text = threeRecordImage();
    EXPECT_TRUE(text.contains(from));
    return text.replace(from, to);
}

QByteArray randomBytes(int count) {
    std::mt19937 generator(7);
    QByteArray bytes(count, '\0');
    for (char& c : bytes)
        c = char(generator() >> 24);
    bytes[0] = '\0'; // whatever follows, the first line is no record
    return bytes;
}

QByteArray utf16le(const QByteArray& latin1) {
    QByteArray out("\xFF\xFE", 2);
    for (char c : latin1)
        out.append(c).append('\0');
    return out;
}

class BadFirmwareFile : public DownloadFixture, public ::testing::WithParamInterface<FileCase> {};

TEST_P(BadFirmwareFile, EndsWithItsMessageAndTheNextDownloadWorks) {
    const FileCase& c = GetParam();
    c.make(imagePath());
    if (HasFatalFailure())
        return;
    BoardSim board;
    attach(board);

    const long memoryBeforeMb = peakMemoryMb();
    clickDownload();

    const QString named =
        "Warning: Error: Cannot read the firmware file " + imagePath() + ". Nothing was erased.";
    // The check's box has a cause line of its own; the second names the file.
    const QRegularExpression notWritten =
        exactly("Warning: Error Invalid Hex File.\r\n" + imagePath() +
                " was not written; nothing was erased.");
    switch (c.expect) {
    case Expect::Invalid:
        EXPECT_TRUE(
            boxesMatch(shownBoxes(), {QRegularExpression("^Warning: Invalid Hex File\r\n[^\r\n]+$"),
                                      notWritten}));
        break;
    case Expect::TooBig:
        EXPECT_TRUE(boxesMatch(
            shownBoxes(),
            {QRegularExpression("^Warning Hex File: Hex File too big\r\n[^\r\n]+$"), notWritten}));
        break;
    case Expect::Unreadable:
        EXPECT_TRUE(boxesMatch(shownBoxes(), {exactly(named)}));
        break;
    case Expect::Missing:
        EXPECT_TRUE(boxesMatch(shownBoxes(), {exactly(named + "\r\nLooked for SAR_MOTH.hex in " +
                                                      programFolder_ + "/ASM.")}));
        break;
    }
    EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' '));
    // Whatever the file, holding it costs no more than the largest file read
    // (16 MB) and some change; a file of lines split into strings cost 32
    // bytes a line.
    EXPECT_LT(peakMemoryMb() - memoryBeforeMb, 40) << "MB more at the peak";
    expectDownloadEnded(false);
    board.stop();
    expectAGoodBoardDownloads();
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFirmwareFile,
    ::testing::Values(
        FileCase{"Empty", content(""), Expect::Invalid},
        FileCase{"OnlyBlankLines", content("\r\n\r\n  \r\n\t\r\n"), Expect::Invalid},
        FileCase{"NulBytesWithoutNewline", content(QByteArray(4096, '\0')), Expect::Invalid},
        FileCase{"RandomBinary", content(randomBytes(1 << 16)), Expect::Invalid},
        // The faults of the records themselves, in every letter case.
        FileCase{"BadChecksum", content(goodWith("4F68\r\n", "4F69\r\n")), Expect::Invalid},
        FileCase{"BadChecksumInLowerCase", content(goodWith("4F68\r\n", "4F69\r\n").toLower()),
                 Expect::Invalid},
        FileCase{"NoColon", content(goodImage().mid(1)), Expect::Invalid},
        FileCase{"BlankLineInTheMiddle", content(goodWith(":00000001FF", "\r\n:00000001FF")),
                 Expect::Invalid},
        FileCase{"CutShortWithoutTheEndRecord", content(goodWith(":00000001FF\r\n", "")),
                 Expect::Invalid},
        FileCase{"CutInsideARecord", content(goodImage().left(60)), Expect::Invalid},
        FileCase{"LineLongerThanItsCount", content(goodWith("4F68\r\n", "4F6800\r\n")),
                 Expect::Invalid},
        FileCase{"RecordPastTheCodeSpace",
                 content(goodWith(hexRecord(0x0020, 0x80), hexRecord(0x1FF1, 0x80))),
                 Expect::TooBig},
        FileCase{"RecordPastTheCodeSpaceInLowerCase",
                 content(goodWith(hexRecord(0x0020, 0x80), hexRecord(0x1FF1, 0x80)).toLower()),
                 Expect::TooBig},
        // After the end record only blanks and the end-of-file mark may follow.
        FileCase{"TextAfterTheEndRecord", content(goodWith(":00000001FF", ":00000001FF x")),
                 Expect::Invalid},
        FileCase{"EndOfFileMarkBeforeTheEndRecord",
                 content(goodWith(":00000001FF", "\x1A\r\n:00000001FF")), Expect::Invalid},
        // 16 MB is the most a firmware file may have. At the limit: one line of
        // digits without an end record, and newlines only.
        FileCase{"OneEnormousLineAtTheLimit",
                 contentOf([] { return ":" + QByteArray((16 << 20) - 1, '0'); }), Expect::Invalid},
        FileCase{"NewlinesUpToTheLimit", contentOf([] { return QByteArray(16 << 20, '\n'); }),
                 Expect::Invalid},
        // Over it: refused as too big, whatever the file holds.
        FileCase{"OneByteOverTheLimit", contentOf([] { return ":" + QByteArray(16 << 20, '0'); }),
                 Expect::TooBig},
        FileCase{"ThirtyTwoMegabytesOfNewlines",
                 contentOf([] { return QByteArray(32 << 20, '\n'); }), Expect::TooBig},
        FileCase{"EnormousLineThenEndRecord", contentOf([] {
                     return ":10000000" + QByteArray(16 << 20, 'A') + "\r\n:00000001FF\r\n";
                 }),
                 Expect::TooBig},
        // About 30 MB of good records with a fault only at the end.
        FileCase{"HugeFileWithABadChecksumAtTheEnd", contentOf([] {
                     return manyRecords(700000) + ":10000000" + QByteArray(32, '0') + "00\r\n" +
                            ":00000001FF\r\n";
                 }),
                 Expect::TooBig},
        FileCase{"Utf8ByteOrderMark", content("\xEF\xBB\xBF" + goodImage()), Expect::Invalid},
        FileCase{"Utf16Text", content(utf16le(goodImage())), Expect::Invalid},
        // "é" in UTF-8 (two bytes) stands where two digits of a record were.
        FileCase{"NonAsciiCharacterInARecord", content(goodImage().replace(9, 2, "\xC3\xA9")),
                 Expect::Invalid},
        FileCase{"FullwidthColon", content("\xEF\xBC\x9A" + goodImage().mid(1)), Expect::Invalid},
        FileCase{"Latin1HighBytesAsDigits", content(goodImage().replace(9, 4, "\xB2\xB3\xFF\xA0")),
                 Expect::Invalid},
        // Lines ended by CR alone: the file is one line, never examined.
        FileCase{"CarriageReturnsOnly", content(goodImage().replace("\r\n", "\r")),
                 Expect::Invalid},
        FileCase{"Directory", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
                 Expect::Unreadable},
        // A named pipe that nobody writes: opening it to read would wait for ever.
        FileCase{"NamedPipe",
                 [](const QString&
                        path) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
                 Expect::Unreadable},
        FileCase{"LinkToNothing",
                 [](const QString& path) { ASSERT_TRUE(QFile::link(path + ".gone", path)); },
                 Expect::Missing},
        // A file whose reading fails, as on a bad disk: the program's own
        // memory file reads with an I/O error at offset 0.
        FileCase{"ReadingFails",
                 [](const QString& path) { ASSERT_TRUE(QFile::link("/proc/self/mem", path)); },
                 Expect::Unreadable}),
    [](const auto& info) { return std::string(info.param.name); });

struct AcceptedCase {
    const char* name;
    QByteArray content;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.name;
}

class FileAsOtherToolsWriteIt : public DownloadFixture,
                                public ::testing::WithParamInterface<AcceptedCase> {
protected:
    // Every byte the chip heard in a download of the given file.
    QByteArray downloadOf(const QByteArray& file) {
        writeImage(file);
        BoardSim board;
        attach(board);
        clickDownload();
        EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
        expectDownloadEnded(true);
        Windows::get(Windows::Id::SAR_MOTH).hide();
        moth().show();
        return board.received();
    }
};

TEST_P(FileAsOtherToolsWriteIt, SendsTheBytesOfItsUpperCaseTwin) {
    const QByteArray twin = downloadOf(goodImage());
    const QByteArray heard = downloadOf(GetParam().content);
    EXPECT_EQ(heard.toHex(' '), twin.toHex(' '));
    // identify, erase, three writes of 24 bytes, run
    EXPECT_EQ(twin.size(), 4 + 5 + 3 * 24 + 8);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileAsOtherToolsWriteIt,
    ::testing::Values(AcceptedCase{"LowerCaseDigits", goodImage().toLower()},
                      AcceptedCase{"LowerCaseEndRecord", goodWith(":00000001FF", ":00000001ff")},
                      AcceptedCase{"EndOfFileMarkOnTheLastLine", goodImage() + "\x1A"},
                      AcceptedCase{"EndOfFileMarkRightAfterTheEndRecord",
                                   goodWith(":00000001FF\r\n", ":00000001FF\x1A")},
                      AcceptedCase{"BlanksAfterTheEndRecord",
                                   goodWith(":00000001FF", ":00000001FF \t ")},
                      AcceptedCase{"BlankLinesAfterTheEndRecord", goodImage() + "\r\n  \r\n\t\r\n"},
                      AcceptedCase{"AllOfThemWithLineFeeds",
                                   goodImage().toLower().replace("\r\n", "\n") + " \n\n\x1A"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file is read once: one that changes during the download (an editor
// saving, a build writing a new image) does not change what is sent, which is
// what was checked. The board takes 400 ms to acknowledge the erase, and the
// file changes meanwhile.
TEST_F(DownloadFixture, AFileChangedDuringTheDownloadSendsWhatWasChecked) {
    writeImage(goodImage());
    BoardSim board({"--late-reply", "2:400"});
    attach(board);
    bool replaced = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!replaced && board.events().join(' ').contains("erase")) {
            writeImage(goodWith(hexRecord(0x0010, 0x40), hexRecord(0x0010, 0x55)));
            replaced = true;
        }
    });
    probe.start(5);
    clickDownload();
    probe.stop();
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
    const QByteArray heard = board.received();
    writeImage(goodImage());
    Windows::get(Windows::Id::SAR_MOTH).hide();
    moth().show();
    BoardSim twin;
    attach(twin);
    clickDownload();
    EXPECT_EQ(heard.toHex(' '), twin.received().toHex(' '));
}

// Without read permission the file is unreadable; the superuser reads it all
// the same, so there the case cannot be made.
TEST_F(DownloadFixture, AFileWithoutReadPermissionIsNamedAndNothingIsErased) {
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser reads a file of mode 000";
    writeImage(goodImage());
    ASSERT_EQ(chmod(QFile::encodeName(imagePath()).constData(), 0), 0);
    BoardSim board;
    attach(board);
    clickDownload();
    EXPECT_TRUE(boxesMatch(shownBoxes(), {exactly("Warning: Error: Cannot read the firmware file " +
                                                  imagePath() + ". Nothing was erased.")}));
    EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' '));
    expectDownloadEnded(false);
}

// A program folder whose name has letters beyond ASCII and blanks finds its
// image like any other.
TEST_F(DownloadFixture, AProgramFolderWithANonAsciiNameDownloads) {
    const QString folder = folder_.path() + QString::fromUtf8("/Prüf stand \xE2\x9C\x93 ü");
    useProgramFolder(folder);
    writeImage(goodImage());
    BoardSim board;
    attach(board);
    clickDownload();
    EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
    expectDownloadEnded(true);
}

} // namespace
