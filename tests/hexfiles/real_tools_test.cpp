// Firmware files as Debian's 8051 tools write them: small programs of our own
// (programs/*.c) compiled with sdcc, rewritten with packihx, srec_cat and
// objcopy in the forms these tools write by default or with common options,
// then downloaded with moth-cli into the board simulator. What the simulator's
// code memory holds afterwards is compared with srec_cat's own reading of the
// same file, so the program's HEX reader is checked against another one. A
// file the chip cannot hold must be refused before the erase, with the limit
// and the file's highest address (as srec_info reads it) in the message.
#include "support/BoardSim.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolCase {
    const char* name;
    const char* program; // programs/<program>.c, compiled to prog.ihx
    int codeSize;        // sdcc's --code-size
    // Makes out.hex from prog.ihx in the case's folder.
    const char* make;
    bool accepted;
};

void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// A shell command in `folder`.
Outcome shell(const QString& folder, const QString& command) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start("/bin/sh", {"-c", command});
    EXPECT_TRUE(p.waitForFinished(60000)) << command.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The highest address srec_info finds in the file: the end of its last range.
QString highestAddress(const QString& folder) {
    const Outcome info = shell(folder, "srec_info out.hex -intel 2>/dev/null");
    const QRegularExpression range("([0-9A-F]+) - ([0-9A-F]+)\\s*$");
    const QRegularExpressionMatch m = range.match(QString::fromLatin1(info.out).trimmed());
    EXPECT_TRUE(m.hasMatch()) << info.out.toStdString();
    // As the program writes addresses: upper case, at least four digits.
    return QStringLiteral("%1")
        .arg(m.captured(2).toULongLong(nullptr, 16), 4, 16, QChar('0'))
        .toUpper();
}

class RealToolFile : public ::testing::TestWithParam<ToolCase> {
protected:
    void SetUp() override {
        for (const char* tool : {"sdcc", "packihx", "srec_cat", "srec_info", "objcopy"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
                << tool << " is missing: scripts/deps.sh installs sdcc, srecord and binutils";
        ASSERT_TRUE(dir_.isValid());
    }
    QTemporaryDir dir_;
};

TEST_P(RealToolFile, DownloadsExactlyWhatSrecCatReadsOrIsRefusedBeforeTheErase) {
    const ToolCase& c = GetParam();
    const QString folder = dir_.path();
    const QString source = QStringLiteral(MOTH_TESTS_DIR "/hexfiles/programs/%1.c").arg(c.program);
    const Outcome compiled = shell(
        folder,
        QStringLiteral("sdcc -mmcs51 --code-size %1 -o prog.ihx '%2'").arg(c.codeSize).arg(source));
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err.toStdString();
    const Outcome made = shell(folder, QString::fromLatin1(c.make));
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    ASSERT_TRUE(QFile::exists(folder + "/out.hex"));

    const QString dump = folder + "/code.bin";
    BoardSim board({"--model", "C2", "--code-dump", dump});
    ASSERT_TRUE(board.ok());
    QProcess cli;
    cli.start(
        QStringLiteral(MOTH_BIN_DIR "/moth-cli"),
        {"download", "--port", board.devicePath(), "--firmware", folder + "/out.hex", "--quiet"});
    // An 8 KB image takes some 11 s at 9600 baud.
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString err = QString::fromLatin1(cli.readAllStandardError());
    const QStringList events = board.events();

    if (!c.accepted) {
        EXPECT_EQ(cli.exitCode(), 1);
        EXPECT_TRUE(err.startsWith("Hex File too big\r\nThe chip's code memory holds 8192 bytes "
                                   "(addresses 0000 to 1FFF); the file uses addresses up to " +
                                   highestAddress(folder) + " ("))
            << err.toStdString();
        EXPECT_TRUE(err.contains("Error Invalid Hex File.")) << err.toStdString();
        // Refused before the erase: the chip heard identify and nothing else.
        EXPECT_EQ(events, QStringList{"9600 identify"});
        EXPECT_FALSE(QFile::exists(dump));
        return;
    }

    ASSERT_EQ(cli.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(events.contains("9600 run")) << events.join(" | ").toStdString();
    // Flash takes each byte once: a byte written twice would hold the AND of both.
    EXPECT_TRUE(events.filter("programmed twice").isEmpty()) << events.join(" | ").toStdString();
    QFile code(dump);
    ASSERT_TRUE(code.open(QIODevice::ReadOnly));
    const QByteArray held = code.readAll();
    const Outcome reference = shell(
        folder,
        "srec_cat out.hex -intel -crop 0 0x2000 -fill 0xFF 0 0x2000 -o - -binary 2>/dev/null");
    ASSERT_EQ(reference.exitCode, 0);
    ASSERT_EQ(reference.out.size(), 8192);
    // The reset vector is sdcc's jump to its start-up code.
    EXPECT_EQ(uchar(reference.out[0]), 0x02);
    ASSERT_EQ(held.size(), 8192);
    for (int a = 0; a < 8192; ++a)
        ASSERT_EQ(uchar(held[a]), uchar(reference.out[a])) << "at address " << std::hex << a;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RealToolFile,
    ::testing::Values(
        // Records of up to 32 bytes, the reset jump first, then the vectors and the code.
        ToolCase{"SdccIhx", "blink", 8192, "cp prog.ihx out.hex", true},
        ToolCase{"Packihx", "blink", 8192, "packihx prog.ihx > out.hex", true},
        ToolCase{"ObjcopyCopy", "blink", 8192, "objcopy -I ihex -O ihex prog.ihx out.hex", true},
        // i32hex: it starts with the extended linear address record 04 of base 0.
        ToolCase{"SrecCatDefault", "blink", 8192, "srec_cat prog.ihx -intel -o out.hex -intel",
                 true},
        ToolCase{"SrecCatI8hex", "blink", 8192,
                 "srec_cat prog.ihx -intel -o out.hex -intel -address-length=2", true},
        // Start addresses (03 in i16hex, 05 in i32hex) are no code.
        ToolCase{"SrecCatI16hexWithStartAddress", "blink", 8192,
                 "srec_cat prog.ihx -intel -o out.hex -intel -address-length=3 "
                 "-execution-start-address=0",
                 true},
        ToolCase{"SrecCatI32hexWithStartAddress", "blink", 8192,
                 "srec_cat prog.ihx -intel -o out.hex -intel -execution-start-address=0", true},
        ToolCase{
            "Records16", "table", 8192,
            "srec_cat prog.ihx -intel -o out.hex -intel -address-length=2 -Output_Block_Size 16",
            true},
        ToolCase{"Records251", "table", 8192,
                 "srec_cat prog.ihx -intel -o out.hex -intel -address-length=2 "
                 "-Output_Block_Size 251",
                 true},
        // Longer than a write packet takes: sent as packets of 251 and the rest.
        ToolCase{"Records255", "table", 8192,
                 "srec_cat prog.ihx -intel -o out.hex -intel -Output_Block_Size 255", true},
        ToolCase{"CrLf", "blink", 8192, "srec_cat prog.ihx -intel -o out.hex -intel -CRLF", true},
        ToolCase{"LowerCase", "blink", 8192, "packihx prog.ihx | tr A-F a-f > out.hex", true},
        ToolCase{"Exactly8K", "blink", 8192,
                 "srec_cat prog.ihx -intel -fill 0x00 0 0x2000 -o out.hex -intel "
                 "-address-length=2",
                 true},
        // Code the chip cannot hold.
        ToolCase{"ObjcopyMovedTo64K", "blink", 8192,
                 "objcopy -I ihex -O ihex --change-addresses 0x10000 prog.ihx out.hex", false},
        ToolCase{"BlockAbove64KBesideCodeAtZero", "blink", 8192,
                 "head -c 100 /dev/zero > block.bin && srec_cat prog.ihx -intel block.bin -binary "
                 "-offset 0x10000 -o out.hex -intel",
                 false},
        ToolCase{"LargerThanTheChip", "oversized", 16384, "packihx prog.ihx > out.hex", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
