#pragma once

#include "sim/BoardMode.h"
#include "sim/Options.h"

#include <memory>

/// The chip on the board: starts in the bootloader (or straight in one of the
/// firmwares) and, after a run command, runs the firmware that was written.
class Board {
public:
    explicit Board(const Options& options);

    void receive(std::uint8_t byte, Nanos at, BoardIo& io);
    std::optional<Nanos> nextWake() const { return mode_->nextWake(); }
    void wake(Nanos at, BoardIo& io) { mode_->wake(at, io); }
    /// The speed the chip receives at now; 0 for any.
    long uartBaud() const { return mode_->uartBaud(); }

private:
    std::unique_ptr<BoardMode> firmwareFor(FirmwareKind kind) const;

    const Options& options_;
    std::unique_ptr<BoardMode> mode_;
};
