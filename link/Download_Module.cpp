#include "link/Download_Module.h"

#include "link/MiscFunctions_Module.h"
#include "link/core/BootPackets.h"
#include "link/core/HexFile.h"
#include "link/core/HexLines.h"
#include "platform/MessageBox.h"
#include "platform/SerialControl.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Catalogue.h"
#include "shell/core/Global.h"

#include <QProgressBar>

#include <algorithm>

namespace Download_Module {

namespace {
std::optional<std::vector<std::string>> fileLines(const QString& path) {
    return HexLines::readLines(Catalogue::openablePath(path.toStdString()));
}
} // namespace

bool sendAcknowledgedPacket(const std::vector<std::uint8_t>& packet) {
    using namespace MiscFunctions_Module;
    DiscardInput();
    SendBytes(QByteArray(reinterpret_cast<const char*>(packet.data()), qsizetype(packet.size())));
    if (!WaitForBytes(BootPackets::kReplyTimeoutMs, BootPackets::kAcknowledgeReplyLength))
        return false;
    const QByteArray reply = Windows::MOTH().MSComm1().Input();
    return !reply.isEmpty() && BootPackets::isAcknowledge(std::uint8_t(reply[0]));
}

bool EraseCode() {
    return sendAcknowledgedPacket(BootPackets::erasePacket());
}

bool CheckHexFile(const QString& Path) {
    const auto lines = fileLines(Path);
    if (!lines) {
        MessageBox::show("Invalid Hex File", "Warning");
        return false;
    }
    const auto fault = HexFile::CheckHexFile(*lines, global::HexSizeLimit);
    if (fault) {
        MessageBox::show(QString::fromStdString(fault->text), QString::fromStdString(fault->title));
        return false;
    }
    return true;
}

bool DownloadCode(const QString& Path) {
    const auto lines = fileLines(Path);
    if (!lines)
        return global::DownloadOK = false;
    const HexFile::HexDownload file = HexFile::downloadRecords(*lines);

    // A file of fewer than two lines has nothing to send; keep the bar's range
    // valid all the same.
    QProgressBar& bar = Windows::MOTH().ProgressBar();
    bar.setMinimum(0);
    bar.setMaximum(std::max(file.lineCount - 1, 1));
    bar.setValue(bar.minimum());
    bar.show();

    int lineCounter = 0;
    for (const auto& record : file.lines) {
        if (record && global::DownloadOK) {
            // The file is read afresh for the download: one changed since its
            // check may hold a record too long for a write packet, which counts
            // as a refused record rather than being cut or sent in pieces.
            global::DownloadOK =
                record->data.size() <= BootPackets::kMaxWriteBytes &&
                sendAcknowledgedPacket(BootPackets::writePacket(record->address, record->data));
        }
        ++lineCounter;
        bar.setValue(lineCounter);
    }
    bar.hide();
    return global::DownloadOK;
}

} // namespace Download_Module
