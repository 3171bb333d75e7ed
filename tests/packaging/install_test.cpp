// What `cmake --install` puts into a prefix: no firmware image of the
// simulated board (its filler must never reach a chip), the firmware
// folder's README in its place, and the documents an installed program
// points to.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// The tags the simulated board's images carry at code address 0x0040, and by
// which moth-board tells which firmware it was given.
const QList<QByteArray> kSimulatorTags = {"MOTH SAR FIRMWARE", "MOTH SD FIRMWARE",
                                          "MOTH FXX FIRMWARE"};

// The code bytes an Intel HEX text puts in memory, by address (data records,
// with the extended segment and linear address records); empty when the text
// is not Intel HEX at all.
std::map<quint32, char> hexMemory(const QByteArray& text) {
    std::map<quint32, char> memory;
    quint32 base = 0;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(':'))
            return {};
        const QByteArray bytes = QByteArray::fromHex(line.mid(1));
        if (bytes.size() < 5 || bytes.size() != 5 + quint8(bytes[0]))
            return {};
        const quint32 address = quint8(bytes[1]) << 8 | quint8(bytes[2]);
        const QByteArray data = bytes.mid(4, quint8(bytes[0]));
        const quint32 word = data.size() >= 2 ? quint8(data[0]) << 8 | quint8(data[1]) : 0;
        switch (bytes[3]) {
        case 0x00:
            for (int i = 0; i < data.size(); ++i)
                memory[base + address + quint32(i)] = data[i];
            break;
        case 0x02:
            base = word << 4;
            break;
        case 0x04:
            base = word << 16;
            break;
        default:
            break;
        }
    }
    return memory;
}

// The files under `folder` whose text is Intel HEX with a simulator's tag in
// the code it writes, whatever the files are called.
QStringList simulatorImagesUnder(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::map<quint32, char> memory = hexMemory(file.readAll());
        if (memory.empty())
            continue;
        // The code as one run of bytes from its lowest address, gaps as FF.
        QByteArray code;
        for (const auto& [address, byte] : memory) {
            const quint32 at = address - memory.begin()->first;
            if (at > 0x100000)
                break;
            if (quint32(code.size()) < at)
                code.append(int(at - quint32(code.size())), char(0xFF));
            code.append(byte);
        }
        for (const QByteArray& tag : kSimulatorTags)
            if (code.contains(tag))
                found << QDir(folder).relativeFilePath(file.fileName()) + ": " + tag;
    }
    return found;
}

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new QTemporaryDir;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(MOTH_CMAKE_COMMAND,
                      {"--install", MOTH_BUILD_DIR, "--prefix", prefix_->path()});
        installed_ = install.waitForFinished(120000) &&
                     install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
        output_ = new QByteArray(install.readAll());
    }
    static void TearDownTestSuite() {
        delete prefix_;
        delete output_;
    }
    void SetUp() override { ASSERT_TRUE(installed_) << output_->toStdString(); }

    static QString path(const QString& relative) { return prefix_->filePath(relative); }

    static inline QTemporaryDir* prefix_ = nullptr;
    static inline QByteArray* output_ = nullptr;
    static inline bool installed_ = false;
};

TEST_F(Installed, HoldsNoFirmwareImageOfTheSimulatedBoard) {
    // The scan finds the images where the build puts them for the simulator,
    // so an empty answer below is not a blind one.
    EXPECT_EQ(simulatorImagesUnder(MOTH_BIN_DIR "/ASM").size(), kSimulatorTags.size());

    const QStringList images = simulatorImagesUnder(prefix_->path());
    EXPECT_TRUE(images.isEmpty()) << images.join('\n').toStdString();
    const QStringList inAsm = QDir(path("share/moth/ASM")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(inAsm.join(' ').toStdString(), "README");
}

TEST_F(Installed, TheFirmwareFolderSaysWhatGoesThereAndWhereDownloadLooks) {
    QFile readme(path("share/moth/ASM/README"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    for (const char* file : {"SAR_MOTH.hex", "SD_MOTH.hex", "FXX_SDmoth.hex"})
        EXPECT_TRUE(text.contains(file)) << file;
    EXPECT_TRUE(text.contains("chip maker's evaluation firmware"));
    // Beside the program, then the user's data folder, then this one.
    const qsizetype beside = text.indexOf("beside the program");
    const qsizetype user = text.indexOf("~/.local/share/moth/ASM");
    const qsizetype here = text.indexOf("this folder");
    EXPECT_GE(beside, 0);
    EXPECT_GT(user, beside);
    EXPECT_GT(here, user);
}

TEST_F(Installed, CarriesTheGuideAndTheManPagesAndNotTheSourceTreesReadme) {
    for (const char* file :
         {"share/moth/doc/guide.html", "share/man/man1/moth.1.gz", "share/man/man1/moth-cli.1.gz",
          "share/man/man1/moth-board.1.gz", "share/doc/moth/copyright",
          "share/doc/moth/changelog.gz", "share/icons/hicolor/scalable/apps/moth.svg",
          "share/icons/hicolor/16x16/apps/moth.png", "share/icons/hicolor/256x256/apps/moth.png"})
        EXPECT_TRUE(QFileInfo(path(file)).isFile()) << file;
    EXPECT_FALSE(QFileInfo::exists(path("share/doc/moth/README.md")));
    // The documentation folder's guide is the program's own copy.
    EXPECT_EQ(QFileInfo(path("share/doc/moth/guide.html")).canonicalFilePath(),
              QFileInfo(path("share/moth/doc/guide.html")).canonicalFilePath());
}

TEST_F(Installed, MothBoardHelpNamesAnInstalledDocument) {
    QProcess board;
    board.start(path("bin/moth-board"), {"--help"});
    ASSERT_TRUE(board.waitForFinished(30000));
    const QString help = QString::fromUtf8(board.readAllStandardOutput());
    const QRegularExpressionMatch page = QRegularExpression(R"(\bman (moth-board)\b)").match(help);
    ASSERT_TRUE(page.hasMatch()) << help.toStdString();
    EXPECT_TRUE(QFileInfo(path("share/man/man1/" + page.captured(1) + ".1.gz")).isFile());
    EXPECT_FALSE(help.contains("README")) << "names a file of the source tree";
}

} // namespace
