#pragma once

#include "sim/BoardMode.h"
#include "sim/Options.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

/// The sigma-delta evaluation firmware, for the groups D and E (the image
/// tagged "MOTH SD FIRMWARE") and for the F-family ("MOTH FXX FIRMWARE"). The
/// two images differ only in the layout of the configuration message; what
/// the six bytes of a data packet mean depends on the model.
///
/// 'D' and an ASCII digit '0'..'3': the core clock divider CD. The UART runs
/// at 9600 baud with CD 3 and at 57600 baud otherwise; a packet due while the
/// line is set to another speed would be garbage on a real wire, so it is not
/// sent and "baud-mismatch" is logged instead (once until a packet goes out
/// again or the next 'R').
/// 'C' and 26 more bytes: the configuration, no answer.
/// 'R': from now on one packet per conversion, CR and twelve upper-case hex
/// digits (bytes b1..b6), at 4096/(3 SF) conversions a second, or 4096/SF with
/// chopping switched off (F layout only); the noise of the run is drawn afresh from --seed and
/// the run's number, conversion by conversion. 'S': no more packets.
/// A conversion that ends while the previous packet is still on the wire is
/// lost, as the firmware waits for the UART before it looks at the ADC again.
class SigmaDeltaFirmware : public BoardMode {
public:
    enum class Layout { DE, F };

    /// What the firmware takes from the configuration message.
    struct Config {
        bool primaryOn = true;
        bool auxOn = false;
        int sf = 0x45;
        bool chopOff = false; // F layout only
        bool notchOn = false; // F layout only
        int bufferCode = 0;   // F layout only: 0 buffered, 2 bypassed
        int primaryReference = 1;
        int primaryChannel = 0;
        int primaryMode = 0; // 0 bipolar, 1 unipolar
        int primaryRange = 7;
        int auxReference = 0;
        int auxChannel = 0;
        int auxMode = 0;
    };

    static constexpr size_t kConfigSize = 27;

    SigmaDeltaFirmware(const Options& options, Layout layout);

    std::optional<FirmwareKind> receive(std::uint8_t byte, Nanos at, BoardIo& io) override;
    std::optional<Nanos> nextWake() const override;
    void wake(Nanos at, BoardIo& io) override;
    /// 9600 baud with CD 3, 57600 otherwise; a divider command is taken at
    /// the speed of the divider before it.
    long uartBaud() const override;

    static Config decode(Layout layout, const std::array<std::uint8_t, kConfigSize>& message);

    /// Standard deviation of a reading in 24-bit codes under the configuration:
    /// `--sd-noise` when given, else the converter's noise model (sim/README.md).
    static double noiseSigma(const Options& options, const Config& config, Layout layout,
                             bool primary);

private:
    void configure(Nanos at, BoardIo& io);
    /// A run begins: the noise generator starts afresh for it.
    void startDraws();
    Nanos conversionPeriod() const;
    /// The six packet bytes of one conversion.
    std::array<std::uint8_t, 6> convert();

    const Options& options_;
    const Layout layout_;
    const bool dualWide_; // RKT70F1: two 24-bit converters, one in b1..b3, one in b4..b6

    Config config_;
    std::array<std::uint8_t, kConfigSize> message_{};
    size_t messageFill_ = 0; // bytes of a configuration taken so far; 0 when none is coming
    bool dividerDigitNext_ = false;
    int clockDivider_ = 0;

    bool running_ = false;
    Nanos nextConversion_ = 0;
    Nanos lineBusyUntil_ = 0;
    bool mismatchLogged_ = false;
    long packets_ = 0; // since the firmware started
    // --sd-trickle: the characters of the packet still to go, and when the next leaves.
    std::vector<std::uint8_t> trickle_;
    Nanos nextTrickle_ = 0;

    long runs_ = 0; // 'R' commands since the firmware started
    std::mt19937 generator_;
    std::normal_distribution<double> gauss_{0.0, 1.0};
};
