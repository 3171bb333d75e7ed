#pragma once

#include "base/core/Catalogue.h"
#include "link/core/BootSteps.h"
#include "link/core/ChipIdentity.h"
#include "link/core/FirmwareImage.h"
#include "link/core/HexFile.h"
#include "platform/core/Session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The bootloader's exchanges as sessions (see platform/core/Session.h): each
/// is fed the bytes that come and the passing of time and ends with a result
/// value. Every command discards stale input, sends its message in one piece
/// and waits up to 500 ms for exactly its reply's length (identify 25 bytes,
/// every other command one byte, 06).
namespace BootSessions {

using session::Millis;

/// What the commands share: one command at a time, its reply wait and its
/// judgement. A subclass says what follows a judged command.
class BootSession : public session::Session {
public:
    void feed(std::string_view bytes, Millis now) override;
    void tick(Millis now) override;
    void lost(std::string_view reason, Millis now) override;
    void writeRefused(std::string_view reason, Millis now) override;

protected:
    /// Sends the command and starts the wait for its reply.
    void sendCommand(BootSteps::Step step, const std::vector<std::uint8_t>& message,
                     std::size_t replyLength, Millis now);
    /// The command sent last has been judged; `reply` is what came for it.
    virtual void commandEnded(const BootSteps::StepResult& result, const std::string& reply,
                              Millis now) = 0;
    bool awaiting() const { return awaiting_; }

private:
    void judge(bool inTime, bool portOpen, std::string_view reason, Millis now);

    session::ReplyWait wait_;
    BootSteps::Step step_ = BootSteps::Step::Identify;
    std::size_t replyLength_ = 0;
    bool awaiting_ = false;
};

/// Identify: the 25-byte reply; the device identification is its first 14
/// characters and the model name the first 7 of those.
class ResetDevice : public BootSession {
public:
    void start(Millis now) override;
    const BootSteps::StepResult& result() const { return result_; }
    /// Empty unless the step succeeded.
    const std::string& DeviceID() const { return deviceId_; }
    const std::string& ModelName() const { return modelName_; }
    /// The whole reply (25 bytes) once the step succeeded.
    const std::string& reply() const { return reply_; }

protected:
    void commandEnded(const BootSteps::StepResult& result, const std::string& reply,
                      Millis now) override;

private:
    BootSteps::StepResult result_{BootSteps::Step::Identify, BootSteps::Cause::None, {}, 0};
    std::string deviceId_;
    std::string modelName_;
    std::string reply_;
};

/// A command answered by the acknowledge byte alone: erase or run.
class AcknowledgedCommand : public BootSession {
public:
    AcknowledgedCommand(BootSteps::Step step, std::vector<std::uint8_t> packet);
    void start(Millis now) override;
    const BootSteps::StepResult& result() const { return result_; }

protected:
    void commandEnded(const BootSteps::StepResult& result, const std::string& reply,
                      Millis now) override;

private:
    BootSteps::Step step_;
    std::vector<std::uint8_t> packet_;
    BootSteps::StepResult result_;
};

/// Erases the code memory.
class EraseCode : public AcknowledgedCommand {
public:
    EraseCode();
};

/// Starts the downloaded firmware.
class RunCode : public AcknowledgedCommand {
public:
    RunCode();
};

/// Writes the data records of a checked file, one write packet each
/// (a record of more than 251 bytes as consecutive packets), each
/// acknowledged before the next. After a failed record the rest of the file
/// is still read (each line a progress step) but nothing more is sent. A line
/// that cannot be sent (the check refuses it) counts as refused.
class DownloadCode : public BootSession {
public:
    explicit DownloadCode(HexFile::HexDownload records);
    void start(Millis now) override;
    const BootSteps::StepResult& result() const { return result_; }
    /// Lines of the file (the progress bar runs from 0 to lineCount() - 1).
    int lineCount() const { return records_.lineCount; }
    /// Lines handled so far.
    int linesDone() const { return done_; }
    /// Whether every record was acknowledged so far.
    bool DownloadOK() const { return result_.ok(); }

protected:
    void commandEnded(const BootSteps::StepResult& result, const std::string& reply,
                      Millis now) override;

private:
    /// Sends the next record, or skips lines that send nothing, or ends.
    void next(Millis now);

    HexFile::HexDownload records_;
    int done_ = 0;
    // Writes of the current line sent so far.
    std::size_t part_ = 0;
    BootSteps::StepResult result_{BootSteps::Step::Write, BootSteps::Cause::None, {}, 0};
};

/// How a whole download ended.
enum class DownloadEnd {
    Done,           ///< written and started
    ResetFailed,    ///< identify failed (see step)
    UnknownModel,   ///< the chip's model code has no catalogue entry
    FileUnreadable, ///< the firmware file could not be read
    FileInvalid,    ///< the file failed its check (see hexFault)
    SimulatorImage, ///< the file is the simulator's image and the board no simulator
    EraseFailed,    ///< erase failed (see step)
    WriteFailed,    ///< a record's write failed (see step)
    RunFailed,      ///< the run command failed (see step)
};

struct DownloadResult {
    DownloadEnd end = DownloadEnd::Done;
    /// The failed step's result; for Done the run's.
    BootSteps::StepResult step;
    /// From the identify reply, when it succeeded.
    std::string DeviceID;
    /// The catalogue's form of the model name ("RKT70" and the code).
    std::string ModelName;
    const Catalogue::ModelEntry* entry = nullptr;
    /// The reply's fields, its catalogue entry and the texts the window shows.
    ChipIdentity chip;
    /// Where the firmware was looked for (empty before the lookup).
    FirmwareImage::Location firmware;
    std::optional<HexFile::HexFault> hexFault;
    /// The simulator's tag found in the file's code, for SimulatorImage.
    std::string simulatorTag;
    bool ok() const { return end == DownloadEnd::Done; }
};

/// The Download button's exchange on an open port at 9600 baud: identify,
/// look the model up in the catalogue, take its firmware image from the
/// loader (found, read and checked there: this session opens no file), and
/// only then erase, write and run. A chip with no firmware, a file that
/// cannot be read or fails its check, and the simulator's image on a board
/// that is no simulator, are never erased. The port is closed at the end
/// whatever happened.
class DownloadSession : public session::Session {
public:
    /// `firmware` is asked for the image once, right after the identification
    /// named a model the catalogue has; nothing else is waited for in
    /// between, so on the line the erase follows the identify reply at once.
    explicit DownloadSession(FirmwareImage::Loader firmware);
    void start(Millis now) override;
    void feed(std::string_view bytes, Millis now) override;
    void tick(Millis now) override;
    void lost(std::string_view reason, Millis now) override;
    void writeRefused(std::string_view reason, Millis now) override;

    /// Final once finished().
    const DownloadResult& result() const { return result_; }
    /// Whether identify has succeeded (result().DeviceID and ModelName hold).
    bool identified() const { return identified_; }
    /// The write pass, once it has begun (for the progress bar).
    const DownloadCode* writing() const { return write_ ? &*write_ : nullptr; }

private:
    /// Runs `step` as the current exchange, passing its requests on.
    void begin(BootSession& step, Millis now);
    void pump(Millis now);
    void advance(Millis now);
    void end(DownloadEnd how);

    FirmwareImage::Loader firmware_;
    DownloadResult result_;
    bool identified_ = false;
    FirmwareImage::Image image_;
    std::optional<ResetDevice> reset_;
    std::optional<EraseCode> erase_;
    std::optional<DownloadCode> write_;
    std::optional<RunCode> run_;
    BootSession* current_ = nullptr;
};

/// The warning of a failed identify, without the line that says what went
/// wrong on the line.
std::string resetFailureText();

/// The warnings the window shows, in order, for a download that did not end
/// in Done (none for Done), with the cause line where the window shows one.
/// The unreadable file is named as the platform opens it.
std::vector<std::string> failureMessages(const DownloadResult& result);

} // namespace BootSessions

/// The exchanges under the names of the modules they belong to: identify in
/// the reset module, erase, the file check and the write pass in the
/// download module, the start of the firmware in the run module.
namespace Reset_Module {
using BootSessions::ResetDevice;
} // namespace Reset_Module

namespace Download_Module {
using BootSessions::DownloadCode;
using BootSessions::EraseCode;
using HexFile::CheckHexFile;
} // namespace Download_Module

namespace Run_Module {
using BootSessions::RunCode;
} // namespace Run_Module
