/*
 * Keeps the one mode the chip is running and passes each byte to it. The start option picks the
 * first mode; later a mode can name a firmware from receive(), and that firmware takes its place.
 * firmwareFor() builds no bootloader, so a started firmware is never followed by download mode.
 */
#include "sim/Board.h"

#include "sim/Bootloader.h"
#include "sim/SarFirmware.h"
#include "sim/SigmaDeltaFirmware.h"
#include "sim/SilentFirmware.h"

// Only a reference to the options is kept, here and in the bootloader, so they must outlive the
// board.
Board::Board(const Options& options) : options_(options) {
    switch (options.start) {
    case Options::Start::Firmware:
        mode_ = firmwareFor(FirmwareKind::Sar);
        break;
    case Options::Start::FirmwareSd:
        mode_ = firmwareFor(FirmwareKind::SigmaDelta);
        break;
    case Options::Start::FirmwareFxx:
        mode_ = firmwareFor(FirmwareKind::Fxx);
        break;
    case Options::Start::Download:
        mode_ = std::make_unique<Bootloader>(options);
        break;
    }
}

void Board::receive(std::uint8_t byte, Nanos at, BoardIo& io) {
    // The old mode is destroyed by the assignment, which is why it returns a kind by value and
    // does not swap itself.
    if (const auto started = mode_->receive(byte, at, io))
        mode_ = firmwareFor(*started);
}

std::unique_ptr<BoardMode> Board::firmwareFor(FirmwareKind kind) const {
    switch (kind) {
    case FirmwareKind::Sar:
        return std::make_unique<SarFirmware>(options_);
    case FirmwareKind::SigmaDelta:
        return std::make_unique<SigmaDeltaFirmware>(options_, SigmaDeltaFirmware::Layout::DE);
    case FirmwareKind::Fxx:
        return std::make_unique<SigmaDeltaFirmware>(options_, SigmaDeltaFirmware::Layout::F);
    case FirmwareKind::None:
        break;
    }
    // An image without a tag runs, but nothing on it answers.
    return std::make_unique<SilentFirmware>();
}
