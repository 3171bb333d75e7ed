#pragma once

#include "sim/BoardMode.h"
#include "sim/Options.h"

#include <memory>

/// The chip on the board: starts in the bootloader (or straight in the SAR
/// firmware) and, after a run command, runs the firmware that was written.
class Board {
public:
    explicit Board(const Options& options);

    void receive(std::uint8_t byte, Nanos at, BoardIo& io);

private:
    std::unique_ptr<BoardMode> firmwareFor(FirmwareKind kind) const;

    const Options& options_;
    std::unique_ptr<BoardMode> mode_;
};
