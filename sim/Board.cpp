#include "sim/Board.h"

#include "sim/Bootloader.h"
#include "sim/SarFirmware.h"
#include "sim/SilentFirmware.h"

Board::Board(const Options& options) : options_(options) {
    if (options.start == Options::Start::Firmware)
        mode_ = firmwareFor(FirmwareKind::Sar);
    else
        mode_ = std::make_unique<Bootloader>(options);
}

void Board::receive(std::uint8_t byte, Nanos at, BoardIo& io) {
    if (const auto started = mode_->receive(byte, at, io))
        mode_ = firmwareFor(*started);
}

std::unique_ptr<BoardMode> Board::firmwareFor(FirmwareKind kind) const {
    // Only the SAR firmware has a model so far; the sigma-delta images and an
    // image without a tag run but stay silent.
    if (kind == FirmwareKind::Sar)
        return std::make_unique<SarFirmware>(options_);
    return std::make_unique<SilentFirmware>();
}
