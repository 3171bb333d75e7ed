#include "link/DownloadProcedure.h"

#include "link/Download_Module.h"
#include "link/MiscFunctions_Module.h"
#include "link/Reset_Module.h"
#include "link/Run_Module.h"
#include "link/core/ChipIdentity.h"
#include "link/core/HexLines.h"
#include "platform/MessageBox.h"
#include "platform/SerialControl.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Catalogue.h"
#include "shell/core/Global.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>

namespace DownloadProcedure {

namespace {
constexpr std::int16_t kHexSizeLimit = 8192;

QString& programFolderOverride() {
    static QString folder;
    return folder;
}

void warn(const QString& text) {
    MessageBox::show(text, "Warning");
}
} // namespace

QString programFolder() {
    const QString folder = programFolderOverride().isEmpty()
                               ? QCoreApplication::applicationDirPath()
                               : programFolderOverride();
    return QDir::toNativeSeparators(folder);
}

void setProgramFolderForTests(const QString& folder) {
    programFolderOverride() = folder;
}

QString portOpenFailureMessage() {
    QString text = "Com Port Already Open by another host";
    const QString hint = Windows::MOTH().MSComm1().lastOpenHint();
    if (!hint.isEmpty())
        text += "\r\n" + hint;
    return text;
}

QString resetFailureMessage() {
    const QString crcrlf = "\r\r\n";
    const QString crlf = "\r\n";
    return "Error: Could not RESET the device" + crcrlf + "Please ensure that..." + crcrlf +
           "1. The power supply is connected" + crlf + "2. All connections are correct" + crlf +
           "3. A program is not already running" + crlf +
           "4. The correct value for the crystal is selected" + crlf + "5. PSEN is inserted" +
           crcrlf + "See downloading instructions under 'Help-->Index'";
}

void DownloadButton_Click() {
    MainWindow& moth = Windows::MOTH();
    bool success = false;
    const Catalogue::ModelEntry* entry = nullptr;

    moth.DisableButtons();
    global::DownloadOK = true;
    if (!moth.OpenCommPort()) {
        warn(portOpenFailureMessage());
        moth.EnableButtons();
        return;
    }

    [&] {
        if (!Reset_Module::ResetDevice()) {
            warn(resetFailureMessage());
            return;
        }
        const ChipIdentity chip = identifyChip(global::DeviceID);
        global::ModelName = chip.reply.catalogueName;
        entry = chip.entry;
        global::FxxModel = entry != nullptr && entry->fFamily;
        // The reply is text of one character per byte, whatever the bytes.
        moth.TarvixText().setText(QString::fromLatin1(chip.versionText));

        // Never erase a chip that there is no firmware for: a model code the
        // catalogue lacks, or an image that cannot be read, stops here.
        if (!entry) {
            warn(QString::fromLatin1(chip.unknownModelText));
            return;
        }
        const QString path =
            QString::fromStdString(Catalogue::firmwarePath(programFolder().toStdString(), *entry));
        if (!HexLines::readLines(Catalogue::openablePath(path.toStdString()))) {
            warn(QString("Error: Cannot read the firmware file %1. Nothing was erased.")
                     .arg(QDir::toNativeSeparators(
                         QString::fromStdString(Catalogue::openablePath(path.toStdString())))));
            return;
        }

        if (!Download_Module::EraseCode()) {
            warn("Error: Could not ERASE code.");
            return;
        }
        global::HexSizeLimit = kHexSizeLimit;
        if (!Download_Module::CheckHexFile(path)) {
            warn("Error Invalid Hex File.");
            return;
        }
        if (!Download_Module::DownloadCode(path)) {
            warn("Error: Could not DOWNLOAD Code.");
            return;
        }
        if (!Run_Module::RunCode()) {
            warn("Error: Could not RUN Code.");
            return;
        }
        success = true;
    }();

    MiscFunctions_Module::ClosePort();
    moth.EnableButtons();
    if (success) {
        moth.hide();
        Windows::show(entry->window == Catalogue::EvaluationWindow::SAR_MOTH
                          ? Windows::Id::SAR_MOTH
                          : Windows::Id::SD_MOTH);
    }
}

} // namespace DownloadProcedure
