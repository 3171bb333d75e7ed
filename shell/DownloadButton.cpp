#include "shell/DownloadButton.h"

#include "base/core/Catalogue.h"
#include "link/core/BootSessions.h"
#include "link/core/BootSteps.h"
#include "link/core/FirmwareImage.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFiles.h"
#include "platform/SerialControl.h"
#include "platform/SessionDriver.h"
#include "shell/Help.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace DownloadProcedure {

namespace {
using BootSessions::DownloadEnd;

class DownloadRun;
QPointer<DownloadRun>& active();

QString& programFolderOverride() {
    static QString folder;
    return folder;
}

void warn(const QString& text) {
    MessageBox::show(text, "Warning");
}

// One download under way: its session, and what the main window shows of it.
// A child of the main window, so that it goes with the window.
class DownloadRun : public QObject {
public:
    DownloadRun(MainWindow& moth, std::vector<std::string> folders)
        : QObject(&moth), moth_(moth),
          session_(FirmwareImage::loaderFor({std::move(folders), {}}, global::HexSizeLimit)) {
        SessionDriver& driver = moth.Driver();
        connect(&driver, &SessionDriver::progressed, this, [this] { follow(); });
        connect(&driver, &SessionDriver::finished, this, [this] { end(); });
    }
    bool start() { return moth_.Driver().start(session_); }

private:
    // The identification as soon as it came, and the bar during the writes.
    void follow() {
        if (!identityShown_ && session_.identified()) {
            identityShown_ = true;
            const BootSessions::DownloadResult& r = session_.result();
            global::DeviceID = r.DeviceID;
            global::ModelName = r.ModelName;
            global::FxxModel = r.entry != nullptr && r.entry->fFamily;
            // Control and non-ASCII bytes of the reply show as \xNN.
            moth_.TarvixText().setText(QString::fromLatin1(r.chip.versionText));
        }
        if (const BootSessions::DownloadCode* write = session_.writing()) {
            QProgressBar& bar = moth_.ProgressBar();
            if (!barShown_) {
                barShown_ = true;
                // A file of fewer than two lines has nothing to send; keep the
                // bar's range valid all the same.
                bar.setMinimum(0);
                bar.setMaximum(std::max(write->lineCount() - 1, 1));
                bar.setValue(bar.minimum());
                bar.show();
            }
            bar.setValue(write->linesDone());
        }
    }

    void end() {
        disconnect(&moth_.Driver(), nullptr, this, nullptr);
        follow();
        if (const BootSessions::DownloadCode* write = session_.writing()) {
            global::DownloadOK = write->DownloadOK();
            moth_.ProgressBar().hide();
        }
        const BootSessions::DownloadResult& r = session_.result();
        // The texts are the sessions' own, so that the command line says the same.
        const std::vector<std::string> texts = BootSessions::failureMessages(r);
        switch (r.end) {
        case DownloadEnd::Done:
            break;
        case DownloadEnd::ResetFailed:
            // The message points to the downloading instructions: its Help
            // button opens the guide there.
            MessageBox::show(QString::fromStdString(texts.front()), "Warning",
                             MessageBox::Icon::Exclamation,
                             [] { Help::openGuide(Help::kDownloadingSection); });
            break;
        case DownloadEnd::FileInvalid:
            MessageBox::show(QString::fromStdString(texts.front()),
                             QString::fromStdString(r.hexFault->title));
            warn(QString::fromStdString(texts.back()));
            break;
        case DownloadEnd::FileUnreadable:
        case DownloadEnd::SimulatorImage:
            warn(QDir::toNativeSeparators(QString::fromStdString(texts.front())));
            break;
        case DownloadEnd::UnknownModel:
            // Unprintable bytes of the chip's reply already show as \xNN.
            warn(QString::fromLatin1(texts.front()));
            break;
        case DownloadEnd::EraseFailed:
        case DownloadEnd::WriteFailed:
        case DownloadEnd::RunFailed:
            warn(QString::fromStdString(texts.front()));
            break;
        }
        moth_.EnableButtons();
        if (r.ok()) {
            moth_.hide();
            Windows::show(r.entry->window == Catalogue::EvaluationWindow::SAR_MOTH
                              ? Windows::Id::SAR_MOTH
                              : Windows::Id::SD_MOTH);
        }
        active().clear();
        deleteLater();
    }

    MainWindow& moth_;
    BootSessions::DownloadSession session_;
    bool identityShown_ = false;
    bool barShown_ = false;
};

QPointer<DownloadRun>& active() {
    static QPointer<DownloadRun> run;
    return run;
}
} // namespace

QStringList programFolders() {
    const QString folder = programFolderOverride();
    QStringList folders = folder.isEmpty() ? ProgramFiles::firmwareFolders() : QStringList{folder};
    for (QString& f : folders)
        f = QDir::toNativeSeparators(f);
    return folders;
}

void setProgramFolderForTests(const QString& folder) {
    programFolderOverride() = folder;
}

QString resetFailureMessage() {
    return QString::fromStdString(BootSessions::resetFailureText());
}

bool running() {
    return !active().isNull();
}

void DownloadButton_Click() {
    MainWindow& moth = Windows::MOTH();
    // The buttons are disabled while a download runs; a click that comes all
    // the same (a queued one, a shortcut) starts nothing.
    if (running() || moth.Driver().busy())
        return;
    // Text typed into the port box is the port it names; text that names none opens nothing.
    if (!moth.takeTypedPort()) {
        warn(moth.typedPortMessage());
        return;
    }
    moth.DisableButtons();
    global::DownloadOK = true;
    if (!moth.OpenCommPort()) {
        warn(moth.MSComm1().openFailureMessage());
        moth.EnableButtons();
        return;
    }
    global::HexSizeLimit = FirmwareImage::kCodeSpaceBytes;
    std::vector<std::string> folders;
    for (const QString& folder : programFolders())
        folders.push_back(folder.toStdString());
    auto* run = new DownloadRun(moth, std::move(folders));
    active() = run;
    if (!run->start()) {
        delete run;
        moth.MSComm1().setPortOpen(false);
        moth.EnableButtons();
    }
}

} // namespace DownloadProcedure
