// Bad firmware files: the download against a good board must end with the
// check's messages (or the unreadable-file message before any erase), never
// hang on the file, never crash on it, and leave the program ready for the
// next download.
#include "robustness/DownloadFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kIdentify("\x21\x5A\x00\xA6", 4);
const QByteArray kErase("\x07\x0E\x01\x43\xBC", 5);

enum class Expect {
    Invalid,   // erased, then "Invalid Hex File" and "Error Invalid Hex File."
    TooBig,    // erased, then "Hex File too big" and "Error Invalid Hex File."
    Unreadable // not erased: the file is named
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

    clickDownload();

    const QString named =
        "Warning: Error: Cannot read the firmware file " + imagePath() + ". Nothing was erased.";
    switch (c.expect) {
    case Expect::Invalid:
        EXPECT_TRUE(boxesMatch(shownBoxes(), {exactly("Warning: Invalid Hex File"),
                                              exactly("Warning: Error Invalid Hex File.")}));
        EXPECT_EQ(board.received().toHex(' '), (kIdentify + kErase).toHex(' '));
        break;
    case Expect::TooBig:
        EXPECT_TRUE(boxesMatch(shownBoxes(), {exactly("Warning Hex File: Hex File too big"),
                                              exactly("Warning: Error Invalid Hex File.")}));
        EXPECT_EQ(board.received().toHex(' '), (kIdentify + kErase).toHex(' '));
        break;
    case Expect::Unreadable:
        EXPECT_TRUE(boxesMatch(shownBoxes(), {exactly(named)}));
        EXPECT_EQ(board.received().toHex(' '), kIdentify.toHex(' '));
        break;
    }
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
        // 16 MB of digits on one line, with and without an end record after it.
        FileCase{"OneEnormousLine", contentOf([] { return ":" + QByteArray(16 << 20, '0'); }),
                 Expect::Invalid},
        FileCase{"EnormousLineThenEndRecord", contentOf([] {
                     return ":10000000" + QByteArray(16 << 20, 'A') + "\r\n:00000001FF\r\n";
                 }),
                 Expect::Invalid},
        // About 30 MB of good records: the fault is found only at the end.
        FileCase{"HugeFileWithABadChecksumAtTheEnd", contentOf([] {
                     return manyRecords(700000) + ":10000000" + QByteArray(32, '0') + "00\r\n" +
                            ":00000001FF\r\n";
                 }),
                 Expect::Invalid},
        FileCase{"HugeFileWithARecordPastTheCodeSpaceAtTheEnd", contentOf([] {
                     return manyRecords(700000) + ":101FF100" + QByteArray(32, '0') + "00\r\n" +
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
                 [](const QString& path) {
                     ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                 },
                 Expect::Unreadable},
        FileCase{"LinkToNothing",
                 [](const QString& path) { ASSERT_TRUE(QFile::link(path + ".gone", path)); },
                 Expect::Unreadable},
        // A file whose reading fails, as on a bad disk: the program's own
        // memory file reads with an I/O error at offset 0.
        FileCase{"ReadingFails",
                 [](const QString& path) { ASSERT_TRUE(QFile::link("/proc/self/mem", path)); },
                 Expect::Unreadable}),
    [](const auto& info) { return std::string(info.param.name); });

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
