#pragma once

// A download against the simulated board from a program folder of the
// test's own, and the state a download must leave behind whatever went
// wrong.

#include "platform/ComboBox.h"
#include "platform/SerialControl.h"
#include "platform/Timer.h"
#include "robustness/CaseEnd.h"
#include "shell/DownloadButton.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/BoardSim.h"
#include "support/ProgramFixture.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

/// A record of 16 bytes first, first + 1, ... at address, with its checksum.
inline QByteArray hexRecord(int address, int first) {
    QByteArray bytes;
    bytes.append(char(0x10)).append(char(address >> 8)).append(char(address & 0xFF));
    bytes.append('\0');
    for (int i = 0; i < 16; ++i)
        bytes.append(char(first + i));
    int sum = 0;
    for (char c : bytes)
        sum += uchar(c);
    bytes.append(char((256 - sum % 256) % 256));
    return ":" + bytes.toHex().toUpper();
}

/// Three records and the end record: one identify, one erase, three writes
/// and the run on the line.
inline QByteArray threeRecordImage() {
    return hexRecord(0x0000, 0x02) + "\r\n" + hexRecord(0x0010, 0x40) + "\r\n" +
           hexRecord(0x0020, 0x80) + "\r\n:00000001FF\r\n";
}

class DownloadFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(folder_.isValid());
        useProgramFolder(folder_.path());
    }
    void TearDown() override {
        DownloadProcedure::setProgramFolderForTests({});
        ProgramFixture::TearDown();
    }

    void useProgramFolder(const QString& folder) {
        programFolder_ = folder;
        QDir(folder).mkpath("ASM");
        DownloadProcedure::setProgramFolderForTests(folder);
    }
    QString imagePath() const { return programFolder_ + "/ASM/SAR_MOTH.hex"; }
    /// Removes whatever stands at the image's path: a file, a link, a folder.
    void clearImage() {
        if (QFileInfo(imagePath()).isDir() && !QFileInfo(imagePath()).isSymLink())
            QDir(imagePath()).removeRecursively();
        else
            QFile::remove(imagePath());
    }
    void writeImage(const QByteArray& content) {
        clearImage();
        QFile f(imagePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(content), content.size());
    }

    void attach(BoardSim& board) {
        ASSERT_TRUE(board.ok());
        board.attachAsCom(1);
        moth().show();
        moth().ComSelect().setListIndex(1);
    }
    void clickDownload() {
        MessageRecorder::clear();
        moth().DownloadButton().click();
        // The click starts the download; its results are there once it ended.
        EXPECT_TRUE(waitUntil([] { return !DownloadProcedure::running(); }, 60000));
    }

    bool evaluationWindowOpen() const {
        return Windows::exists(Windows::Id::SAR_MOTH) &&
               Windows::get(Windows::Id::SAR_MOTH).isVisible();
    }

    /// Port closed, Timer1 at rest, the bar hidden, both buttons usable, and
    /// the main window or (after a success) the SAR window in front.
    void expectDownloadEnded(bool success) {
        EXPECT_FALSE(moth().MSComm1().PortOpen());
        EXPECT_FALSE(moth().Timer1().running());
        EXPECT_FALSE(global::TimerExpired);
        EXPECT_TRUE(moth().ProgressBar().isHidden());
        EXPECT_TRUE(moth().DownloadButton().isEnabled());
        EXPECT_TRUE(moth().NextButton().isEnabled());
        EXPECT_EQ(moth().isVisible(), !success);
        EXPECT_EQ(evaluationWindowOpen(), success);
        EXPECT_TRUE(stillResponsive());
    }

    /// After a failure, a good board on the same COM port downloads at once.
    void expectAGoodBoardDownloads() {
        BoardSim good;
        attach(good);
        writeImage(threeRecordImage());
        clickDownload();
        EXPECT_TRUE(boxesMatch(shownBoxes(), {}));
        EXPECT_TRUE(evaluationWindowOpen());
        EXPECT_FALSE(moth().MSComm1().PortOpen());
    }

    QTemporaryDir folder_;
    QString programFolder_;
};
