#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// How a bootloader command ended: which step, and when it failed, why, in
/// words the user can act on. Pure: the procedures in link/ fill it from what
/// the port saw.
namespace BootSteps {

enum class Step { Identify, Erase, Write, Run };

enum class Cause {
    None,            ///< the step succeeded
    PortClosed,      ///< the port was closed, or its device went away
    WriteRefused,    ///< the system did not take the command for sending
    NoAnswer,        ///< fewer bytes than the reply has came within the time-out
    Refused,         ///< the chip answered 07: it refused the command
    UnexpectedBytes, ///< the board answered, but not with a reply of this command
};

struct StepResult {
    Step step = Step::Identify;
    Cause cause = Cause::None;
    /// What was seen, for the message: the system's reason for a closed port
    /// or a refused write; for an identify reply of 25 bytes that is no
    /// identification its bytes as printableText writes them; for the other
    /// causes the first bytes that came, in hexadecimal ("21 5A ..."), empty
    /// when none came.
    std::string detail;
    /// How many bytes came in answer (NoAnswer, UnexpectedBytes).
    std::size_t received = 0;

    bool ok() const { return cause == Cause::None; }
    explicit operator bool() const { return ok(); }
};

/// Judges the end of the wait for a reply of expectedLength bytes: whether the
/// wait saw exactly that many (inTime), the bytes waiting then, and whether the
/// port is still open (with the system's reason when it is not). An identify
/// reply that came in time must be an identification (BootPackets::
/// isIdentification); of a one-byte reply the first byte must be 06, 07 being
/// the chip's refusal.
StepResult judgeReply(Step step, bool inTime, std::string_view received, std::size_t expectedLength,
                      bool portOpen, std::string_view lostReason);

/// A command that could not be sent: with the port still open the system did
/// not take it; with the port closed (never opened, or its device went away
/// while sending) it had nowhere to go. reason is the system's, if any.
StepResult sendFailure(Step step, bool portStillOpen, std::string_view reason);

/// The failure's cause in plain words, one line without a line break; empty for
/// a step that succeeded.
std::string causeText(const StepResult& result);

/// Bytes from the board as text: printable ASCII (20 to 7E) as itself, every
/// other byte as \xNN, so that control and non-ASCII bytes can be seen and
/// told apart.
std::string printableText(std::string_view bytes);

} // namespace BootSteps
