#pragma once

#include "sim/BoardIo.h"
#include "sim/Clock.h"
#include "sim/FirmwareKind.h"

#include <cstdint>
#include <optional>

/// One thing the chip can be running: the bootloader or one of the firmwares.
class BoardMode {
public:
    virtual ~BoardMode() = default;
    /// Takes one byte at the time its stop bit arrived. Returns the firmware to
    /// start when this byte completed a run command.
    virtual std::optional<FirmwareKind> receive(std::uint8_t byte, Nanos at, BoardIo& io) = 0;
    /// When the mode next acts on its own (a conversion that ends), if it does.
    virtual std::optional<Nanos> nextWake() const { return std::nullopt; }
    /// Acts at the time nextWake() gave; afterwards nextWake() lies later or is empty.
    virtual void wake(Nanos, BoardIo&) {}
    /// The speed the chip's UART receives at now, in baud; 0 for a mode that
    /// takes bytes at any speed (an image nothing here has a model of).
    virtual long uartBaud() const { return 0; }
};
