#pragma once

#include "sim/BoardMode.h"
#include "sim/Options.h"
#include "sim/SignalModel.h"

#include <array>
#include <cstdint>

/// The SAR evaluation firmware.
///
/// 'C' and 25 more bytes: the configuration (channel in byte 2, DAC control
/// in byte 4, DAC0 data in bytes 5-6 and DAC1 data in bytes 7-8), no answer.
/// 'R': one block of 100 records, each CR and four upper-case hex digits of
/// the code, 500 characters in all. 'S': stop, no answer. Anything else is
/// ignored. Blocks are counted from 1 since the firmware started. Its UART
/// runs at 57600 baud.
class SarFirmware : public BoardMode {
public:
    static constexpr size_t kConfigSize = 26;
    static constexpr int kRecordsPerBlock = 100;

    explicit SarFirmware(const Options& options);

    std::optional<FirmwareKind> receive(std::uint8_t byte, Nanos at, BoardIo& io) override;
    /// The SAR firmware's UART runs at 57600 baud.
    long uartBaud() const override { return 57600; }

private:
    void configure(BoardIo& io);
    void sendBlock(BoardIo& io);

    const Options& options_;
    SignalModel signal_;
    std::array<std::uint8_t, kConfigSize> config_{};
    size_t configFill_ = 0; // bytes of a configuration taken so far; 0 when none is coming
    int channel_ = 0;
    SignalModel::DacOutputs dacs_;
    long blocks_ = 0;
};
