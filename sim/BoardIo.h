#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// What a mode of the board may do besides taking bytes: answer, log an event
/// for the tests, go away once its last answer is on the wire, or look at the
/// speed the other end set on the line.
class BoardIo {
public:
    virtual ~BoardIo() = default;
    /// Queues bytes for the line; they leave at the line's baud rate.
    virtual void send(const std::vector<std::uint8_t>& bytes) = 0;
    /// Queues bytes that reach the other end all together, when the last of
    /// them would have arrived.
    virtual void sendBurst(const std::vector<std::uint8_t>& bytes) = 0;
    /// One line of the event log, e.g. "erase" or "block 3".
    virtual void event(const std::string& what) = 0;
    /// Closes the line and ends the simulator once everything queued has been sent.
    virtual void hangUpWhenSent() = 0;
    /// The baud rate the program last set on the line.
    virtual long baud() const = 0;
};
