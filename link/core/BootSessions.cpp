#include "link/core/BootSessions.h"

#include "link/core/BootPackets.h"
#include "link/core/SimulatorMarks.h"

#include <utility>

namespace BootSessions {

using BootSteps::Cause;
using BootSteps::Step;
using BootSteps::StepResult;

namespace {
std::string bytesOf(const std::vector<std::uint8_t>& message) {
    return std::string(message.begin(), message.end());
}
} // namespace

void BootSession::sendCommand(Step step, const std::vector<std::uint8_t>& message,
                              std::size_t replyLength, Millis now) {
    step_ = step;
    replyLength_ = replyLength;
    awaiting_ = true;
    // Stale bytes (a late answer to the command before) are never taken for
    // this command's reply.
    discardInput();
    write(bytesOf(message));
    wait_.start(now, BootPackets::kReplyTimeoutMs, replyLength);
    // Without this wake-up a silent board would bring no event, and the timeout would go
    // unnoticed.
    wakeAt(wait_.deadline());
}

void BootSession::feed(std::string_view bytes, Millis now) {
    // Bytes that arrive while no command is waiting are dropped.
    if (!awaiting_)
        return;
    if (wait_.feed(bytes) == session::ReplyWait::State::Complete)
        judge(true, true, {}, now);
}

void BootSession::tick(Millis now) {
    if (awaiting_ && wait_.tick(now) == session::ReplyWait::State::TimedOut)
        judge(false, true, {}, now);
}

void BootSession::lost(std::string_view reason, Millis now) {
    if (awaiting_)
        judge(false, false, reason, now);
}

// Nothing was received for a command that could not be sent, so this skips judge and reports the
// failure directly, with the port counted as still open.
void BootSession::writeRefused(std::string_view reason, Millis now) {
    if (!awaiting_)
        return;
    awaiting_ = false;
    wakeAt(std::nullopt);
    commandEnded(BootSteps::sendFailure(step_, true, reason), {}, now);
}

// Ends the wait with a verdict. The flag and the wake-up are cleared before commandEnded, because
// that call may send the next command and set both again; clearing them afterwards would cancel
// the new wait.
void BootSession::judge(bool inTime, bool portOpen, std::string_view reason, Millis now) {
    awaiting_ = false;
    wakeAt(std::nullopt);
    // Kept as a local copy because commandEnded may start wait_ afresh for another command while
    // the reply is still in use.
    const std::string reply = wait_.received();
    commandEnded(BootSteps::judgeReply(step_, inTime, reply, replyLength_, portOpen, reason), reply,
                 now);
}

void ResetDevice::start(Millis now) {
    sendCommand(Step::Identify, BootPackets::identifyMessage(),
                std::size_t(BootPackets::kIdentifyReplyLength), now);
}

void ResetDevice::commandEnded(const StepResult& result, const std::string& reply, Millis) {
    result_ = result;
    if (result) {
        reply_ = reply;
        deviceId_ = reply.substr(0, BootPackets::kDeviceIdLength);
        modelName_ = deviceId_.substr(0, 7);
    }
    finish();
}

// result_ begins with Cause::None, the same cause a success has, so it tells something only once
// the session has finished.
AcknowledgedCommand::AcknowledgedCommand(Step step, std::vector<std::uint8_t> packet)
    : step_(step), packet_(std::move(packet)), result_{step, Cause::None, {}, 0} {}

void AcknowledgedCommand::start(Millis now) {
    sendCommand(step_, packet_, std::size_t(BootPackets::kAcknowledgeReplyLength), now);
}

void AcknowledgedCommand::commandEnded(const StepResult& result, const std::string&, Millis) {
    result_ = result;
    finish();
}

EraseCode::EraseCode() : AcknowledgedCommand(Step::Erase, BootPackets::erasePacket()) {}

RunCode::RunCode() : AcknowledgedCommand(Step::Run, BootPackets::runPacket()) {}

DownloadCode::DownloadCode(HexFile::HexDownload records) : records_(std::move(records)) {}

void DownloadCode::start(Millis now) {
    next(now);
}

void DownloadCode::commandEnded(const StepResult& result, const std::string&, Millis now) {
    result_ = result;
    next(now);
}

void DownloadCode::next(Millis now) {
    const int handled = int(records_.lines.size());
    while (done_ < handled) {
        const std::optional<HexFile::HexWrites>& writes = records_.lines[std::size_t(done_)];
        if (result_.ok()) {
            // The check refuses such a line; one that came here all the same
            // counts as refused rather than being guessed at.
            if (!writes) {
                result_ = {Step::Write, Cause::Refused, {}, 0};
            } else if (part_ < writes->size()) {
                const HexFile::HexRecord& w = (*writes)[part_++];
                sendCommand(Step::Write, BootPackets::writePacket(w.address, w.data),
                            std::size_t(BootPackets::kAcknowledgeReplyLength), now);
                return;
            }
        }
        ++done_;
        part_ = 0;
    }
    finish();
}

DownloadSession::DownloadSession(FirmwareImage::Loader firmware) : firmware_(std::move(firmware)) {}

void DownloadSession::start(Millis now) {
    reset_.emplace();
    begin(*reset_, now);
}

// Pumping straight after start passes on the first command's requests, and also moves on from a
// step that finished without sending anything.
void DownloadSession::begin(BootSession& step, Millis now) {
    current_ = &step;
    step.start(now);
    pump(now);
}

void DownloadSession::feed(std::string_view bytes, Millis now) {
    // No step is current before start or after end, so late events are ignored; the other three
    // event methods guard in the same way.
    if (!current_)
        return;
    current_->feed(bytes, now);
    pump(now);
}

void DownloadSession::tick(Millis now) {
    if (!current_)
        return;
    current_->tick(now);
    pump(now);
}

void DownloadSession::lost(std::string_view reason, Millis now) {
    if (!current_)
        return;
    current_->lost(reason, now);
    pump(now);
}

void DownloadSession::writeRefused(std::string_view reason, Millis now) {
    if (!current_)
        return;
    current_->writeRefused(reason, now);
    pump(now);
}

// Passes the step's requests on in the order they were made, so the discard of stale input stays
// ahead of the write. It has to follow every call into the current step, or that step's requests
// would stay unsent and its end unnoticed.
void DownloadSession::pump(Millis now) {
    for (session::Request& r : current_->takeRequests()) {
        switch (r.kind) {
        case session::Request::Kind::DiscardInput:
            discardInput();
            break;
        case session::Request::Kind::Write:
            write(std::move(r.bytes));
            break;
        case session::Request::Kind::Settings:
            changeSettings(std::move(r.bytes));
            break;
        case session::Request::Kind::Close:
            closePort();
            break;
        }
    }
    // Copies the step's deadline, or clears ours if it has none. This comes before advance, which
    // may begin another step with its own deadline or set current_ to null.
    wakeAt(current_->wakeAt());
    if (current_->finished())
        advance(now);
}

void DownloadSession::advance(Millis now) {
    if (!erase_) {
        result_.step = reset_->result();
        if (!reset_->result())
            return end(DownloadEnd::ResetFailed);
        identified_ = true;
        result_.DeviceID = reset_->DeviceID();
        result_.chip = identifyChip(reset_->reply());
        result_.ModelName = result_.chip.reply.catalogueName;
        result_.entry = result_.chip.entry;
        // Never erase a chip that there is no firmware for: a model code the
        // catalogue lacks, or an image that cannot be read or fails its
        // check, stops here.
        if (!result_.entry)
            return end(DownloadEnd::UnknownModel);
        image_ = firmware_(*result_.entry);
        result_.firmware = image_.where;
        if (!image_.readable())
            return end(DownloadEnd::FileUnreadable);
        result_.hexFault = image_.fault;
        if (result_.hexFault)
            return end(DownloadEnd::FileInvalid);
        // The simulator's image is filler: in a chip it would leave no
        // firmware. Only a board that marks itself as the simulator gets it.
        result_.simulatorTag = std::string(SimulatorMarks::tagIn(image_.code));
        if (!result_.simulatorTag.empty() && !result_.chip.reply.simulator)
            return end(DownloadEnd::SimulatorImage);
        erase_.emplace();
        return begin(*erase_, now);
    }
    if (!write_) {
        result_.step = erase_->result();
        if (!erase_->result())
            return end(DownloadEnd::EraseFailed);
        write_.emplace(std::move(image_.records));
        return begin(*write_, now);
    }
    if (!run_) {
        result_.step = write_->result();
        if (!write_->result())
            return end(DownloadEnd::WriteFailed);
        run_.emplace();
        return begin(*run_, now);
    }
    result_.step = run_->result();
    end(run_->result() ? DownloadEnd::Done : DownloadEnd::RunFailed);
}

void DownloadSession::end(DownloadEnd how) {
    result_.end = how;
    // Cleared so that events arriving after the end find no step to go to.
    current_ = nullptr;
    closePort();
    finish();
}

std::string resetFailureText() {
    const std::string crcrlf = "\r\r\n";
    const std::string crlf = "\r\n";
    return "Error: Could not RESET the device" + crcrlf + "Please ensure that..." + crcrlf +
           "1. The power supply is connected" + crlf + "2. All connections are correct" + crlf +
           "3. A program is not already running" + crlf +
           "4. The correct value for the crystal is selected" + crlf + "5. PSEN is inserted" +
           crcrlf + "See downloading instructions under 'Help-->Index'";
}

namespace {
// "A", "A and B", "A, B and C".
std::string folderList(const std::vector<std::string>& folders) {
    std::string text;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0)
            text += i + 1 == folders.size() ? " and " : ", ";
        text += folders[i];
    }
    return text;
}
} // namespace

std::vector<std::string> failureMessages(const DownloadResult& r) {
    // A step's message, and on a second line what went wrong on the line.
    const auto withCause = [&r](const std::string& message) {
        return message + "\r\n" + BootSteps::causeText(r.step);
    };
    switch (r.end) {
    case DownloadEnd::Done:
        return {};
    case DownloadEnd::ResetFailed:
        return {withCause(resetFailureText())};
    case DownloadEnd::UnknownModel:
        return {r.chip.unknownModelText};
    case DownloadEnd::FileUnreadable: {
        std::string text = "Error: Cannot read the firmware file " +
                           Catalogue::openablePath(r.firmware.path) + ". Nothing was erased.";
        if (r.firmware.missing)
            text +=
                "\r\nLooked for " + r.firmware.name + " in " + folderList(r.firmware.folders) + ".";
        return {text};
    }
    case DownloadEnd::FileInvalid: {
        if (!r.hexFault)
            return {"Error Invalid Hex File."};
        return {r.hexFault->text + "\r\n" + r.hexFault->cause,
                "Error Invalid Hex File.\r\n" + Catalogue::openablePath(r.firmware.path) +
                    " was not written; nothing was erased."};
    }
    case DownloadEnd::SimulatorImage: {
        const std::string where = r.firmware.folders.empty()
                                      ? "Give the chip maker's evaluation firmware in its place."
                                      : "Put the chip maker's evaluation firmware " +
                                            r.firmware.name +
                                            " in its place; Download takes the first it finds in " +
                                            folderList(r.firmware.folders) + ".";
        return {"Error: " + Catalogue::openablePath(r.firmware.path) +
                " is the board simulator's image (\"" + r.simulatorTag +
                "\"), not the chip's firmware. Nothing was erased.\r\n" + where};
    }
    case DownloadEnd::EraseFailed:
        return {withCause("Error: Could not ERASE code.")};
    case DownloadEnd::WriteFailed:
        return {withCause("Error: Could not DOWNLOAD Code.")};
    case DownloadEnd::RunFailed:
        return {withCause("Error: Could not RUN Code.")};
    }
    return {};
}

} // namespace BootSessions
