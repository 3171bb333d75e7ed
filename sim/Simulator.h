#pragma once

#include "sim/Board.h"
#include "sim/BoardIo.h"
#include "sim/EventLog.h"
#include "sim/Options.h"
#include "sim/PacedLine.h"
#include "sim/Pty.h"
#include "sim/ReplyFaults.h"
#include "sim/UsbAdapter.h"

#include <csignal>
#include <deque>
#include <optional>

/// The single-threaded loop: sleeps in ppoll() until a byte comes from the
/// program, an incoming byte's arrival time, an outgoing byte's due time or
/// the board's next own action (a conversion), and hands bytes between the
/// pty, the line timing and the board.
class Simulator : private BoardIo {
public:
    Simulator(const Options& options, Pty& pty, EventLog& log);

    /// Runs until a signal sets `stop` or a hang-up fault ends the line; the
    /// signals that set it must be blocked by the caller (ppoll unblocks them).
    /// Returns the exit code.
    int run(const volatile std::sig_atomic_t& stop, const sigset_t& waitMask);

private:
    void send(const std::vector<std::uint8_t>& bytes) override;
    void sendBurst(const std::vector<std::uint8_t>& bytes) override;
    void event(const std::string& what) override;
    void hangUpWhenSent() override;
    long baud() const override;

    void deliverArrived(Nanos now);
    void wakeBoard(Nanos until);
    void hand(const std::vector<std::uint8_t>& bytes, bool burst);
    void releaseHeld(Nanos now);
    void releaseDue(Nanos now);
    void keepBabbling(Nanos now);
    void readIncoming();
    void hangUp(Nanos now);

    const Options& options_;
    Pty& pty_;
    EventLog& log_;
    Board board_;
    PacedLine line_;
    // With --usb-latency: what comes off the wire reaches the program through
    // an adapter's receive buffer and latency timer.
    std::optional<UsbAdapter> adapter_;
    ReplyFaults faults_;
    // Replies held back by --late-reply, in the order they were given; those
    // behind a held reply wait for it, as on a wire.
    struct Held {
        Nanos at;
        std::vector<std::uint8_t> bytes;
        bool burst;
    };
    std::deque<Held> held_;
    long sentTotal_ = 0;    // bytes sent to the program
    Nanos ioTime_ = 0;      // time of the byte the board is taking
    long rxBaud_ = 0;       // the speed of that byte; 0 outside the taking of one
    Nanos lastChunkAt_ = 0; // when outgoing bytes were last written
    long received_ = 0;     // bytes that have arrived from the program
    bool hangUpPending_ = false;
    Nanos allSentAt_ = 0; // when the last byte before a pending hang-up went out
    bool hungUp_ = false;
};
