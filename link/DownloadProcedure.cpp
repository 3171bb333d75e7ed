#include "link/DownloadProcedure.h"

#include "link/Download_Module.h"
#include "link/MiscFunctions_Module.h"
#include "link/Reset_Module.h"
#include "link/Run_Module.h"
#include "link/core/BootSteps.h"
#include "link/core/ChipIdentity.h"
#include "link/core/HexLines.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFiles.h"
#include "platform/SerialControl.h"
#include "shell/Help.h"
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

// A step's message, and on a second line what went wrong on the line.
QString withCause(const QString& message, const BootSteps::StepResult& result) {
    return message + "\r\n" + QString::fromStdString(BootSteps::causeText(result));
}
} // namespace

QString programFolder() {
    QString folder = programFolderOverride();
    if (folder.isEmpty()) {
        // Beside the executable first; an installed program keeps its images
        // in its data folder. With neither, the messages name the first.
        folder = ProgramFiles::folderHolding("ASM");
        if (folder.isEmpty())
            folder = QCoreApplication::applicationDirPath();
    }
    return QDir::toNativeSeparators(folder);
}

void setProgramFolderForTests(const QString& folder) {
    programFolderOverride() = folder;
}

QString portOpenFailureMessage() {
    const SerialControl& port = Windows::MOTH().MSComm1();
    const QString hint = port.lastOpenHint();
    // A device that is not there is no port held by another host: say that
    // alone (the line names the device).
    const SerialControl::OpenFailure failure = port.lastOpenFailure();
    if ((failure == SerialControl::OpenFailure::NoDevice ||
         failure == SerialControl::OpenFailure::DeviceGone) &&
        !hint.isEmpty())
        return hint;
    QString text = "Com Port Already Open by another host";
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
        if (const auto reset = Reset_Module::ResetDevice(); !reset) {
            // The message points to the downloading instructions: its Help
            // button opens the guide there.
            MessageBox::show(withCause(resetFailureMessage(), reset), "Warning",
                             MessageBox::Icon::Exclamation,
                             [] { Help::openGuide(Help::kDownloadingSection); });
            return;
        }
        const ChipIdentity chip = identifyChip(global::DeviceID);
        global::ModelName = chip.reply.catalogueName;
        entry = chip.entry;
        global::FxxModel = entry != nullptr && entry->fFamily;
        // Control and non-ASCII bytes of the reply show as \xNN.
        moth.TarvixText().setText(QString::fromLatin1(chip.versionText));

        // Never erase a chip that there is no firmware for: a model code the
        // catalogue lacks, or an image that cannot be read or fails its check,
        // stops here.
        if (!entry) {
            warn(QString::fromLatin1(chip.unknownModelText));
            return;
        }
        const QString path =
            QString::fromStdString(Catalogue::firmwarePath(programFolder().toStdString(), *entry));
        // The file is read once; the check and the write pass share the text.
        const HexLines::FileText file = Download_Module::ReadHexFile(path);
        if (file.status == HexLines::ReadStatus::Unreadable) {
            warn(QString("Error: Cannot read the firmware file %1. Nothing was erased.")
                     .arg(QDir::toNativeSeparators(
                         QString::fromStdString(Catalogue::openablePath(path.toStdString())))));
            return;
        }
        global::HexSizeLimit = kHexSizeLimit;
        if (!Download_Module::CheckHexFile(file)) {
            warn("Error Invalid Hex File.");
            return;
        }

        if (const auto erase = Download_Module::EraseCode(); !erase) {
            warn(withCause("Error: Could not ERASE code.", erase));
            return;
        }
        if (const auto write = Download_Module::DownloadCode(file.text); !write) {
            warn(withCause("Error: Could not DOWNLOAD Code.", write));
            return;
        }
        if (const auto run = Run_Module::RunCode(); !run) {
            warn(withCause("Error: Could not RUN Code.", run));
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
