/*
 * Takes a firmware file through reading, checking and writing to the chip. The text is read once
 * and handed to both the check and the write pass. Erase and write packets all go through
 * sendCommand, which does the exchange on the main window's serial control and leaves the verdict
 * to BootSteps. The write pass also depends on global::DownloadOK: it must be true beforehand, or
 * no record is sent.
 */
#include "link/Download_Module.h"

#include "link/MiscFunctions_Module.h"
#include "link/core/BootPackets.h"
#include "link/core/HexFile.h"
#include "platform/MessageBox.h"
#include "platform/SerialControl.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Catalogue.h"
#include "shell/core/Global.h"

#include <QProgressBar>

#include <algorithm>

namespace Download_Module {

using BootSteps::Step;
using BootSteps::StepResult;

HexLines::FileText ReadHexFile(const QString& Path) {
    return HexLines::readFile(Catalogue::openablePath(Path.toStdString()));
}

StepResult sendCommand(Step step, const std::vector<std::uint8_t>& message, int replyLength,
                       QByteArray* Reply) {
    using namespace MiscFunctions_Module;
    SerialControl& port = Windows::MOTH().MSComm1();
    // Bytes left from an earlier exchange would otherwise count towards replyLength and be judged
    // as this reply.
    DiscardInput();
    if (!SendBytes(
            QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size()))))
        return BootSteps::sendFailure(step, port.PortOpen(), port.lostReason().toStdString());
    const bool inTime = WaitForBytes(BootPackets::kReplyTimeoutMs, std::int16_t(replyLength));
    // Read even after a timeout, so that a partial reply still reaches judgeReply and the caller.
    const QByteArray reply = port.Input();
    if (Reply)
        *Reply = reply;
    return BootSteps::judgeReply(step, inTime, std::string_view(reply.constData(), reply.size()),
                                 std::size_t(replyLength), port.PortOpen(),
                                 port.lostReason().toStdString());
}

StepResult sendAcknowledgedPacket(Step step, const std::vector<std::uint8_t>& packet) {
    return sendCommand(step, packet, BootPackets::kAcknowledgeReplyLength);
}

StepResult EraseCode() {
    return sendAcknowledgedPacket(Step::Erase, BootPackets::erasePacket());
}

bool CheckHexFile(const HexLines::FileText& File) {
    std::optional<HexFile::HexFault> fault;
    // Each status either sets a fault or leaves it empty, and an empty one means the file passed.
    switch (File.status) {
    case HexLines::ReadStatus::Read:
        fault = HexFile::CheckHexFile(File.text, global::HexSizeLimit);
        break;
    case HexLines::ReadStatus::TooBig:
        fault = HexFile::HexFault{"Hex File too big", "Warning Hex File"};
        break;
    case HexLines::ReadStatus::Unreadable:
        fault = HexFile::HexFault{"Invalid Hex File", "Warning"};
        break;
    }
    if (fault) {
        MessageBox::show(QString::fromStdString(fault->text), QString::fromStdString(fault->title));
        return false;
    }
    return true;
}

StepResult DownloadCode(std::string_view HexText) {
    // A file of fewer than two lines has nothing to send; keep the bar's range
    // valid all the same.
    QProgressBar& bar = Windows::MOTH().ProgressBar();
    bar.setMinimum(0);
    bar.setMaximum(std::max(HexFile::downloadLineCount(HexText) - 1, 1));
    bar.setValue(bar.minimum());
    bar.show();

    // Returned unchanged when no record is sent.
    StepResult result{Step::Write, BootSteps::Cause::None, {}, 0};
    int lineCounter = 0;
    HexFile::forEachDownloadLine(HexText, [&](const std::optional<HexFile::HexRecord>& record) {
        // The first failure clears DownloadOK, so later records are skipped and result keeps the
        // exchange that failed.
        if (record && global::DownloadOK) {
            // The check refuses such a record; one that came here all the same
            // counts as refused rather than being cut or sent in pieces.
            if (record->data.size() > BootPackets::kMaxWriteBytes)
                result = {Step::Write, BootSteps::Cause::Refused, {}, 0};
            else
                result = sendAcknowledgedPacket(
                    Step::Write, BootPackets::writePacket(record->address, record->data));
            global::DownloadOK = result.ok();
        }
        // Counts skipped lines too, so the bar keeps moving after a failure.
        ++lineCounter;
        bar.setValue(lineCounter);
    });
    bar.hide();
    return result;
}

} // namespace Download_Module
