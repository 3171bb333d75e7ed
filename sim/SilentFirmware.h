#pragma once

#include "sim/BoardMode.h"

/// A chip running an image this board has no model of: it takes every byte and
/// answers nothing.
class SilentFirmware : public BoardMode {
public:
    std::optional<FirmwareKind> receive(std::uint8_t, Nanos, BoardIo&) override {
        return std::nullopt;
    }
};
