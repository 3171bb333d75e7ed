#pragma once

#include "sim/Options.h"

#include <array>
#include <random>
#include <string>
#include <vector>

/// What the 12-bit converter sees on each channel, and the noise on top.
///
/// The channel number is the position in the model's input list: ADC0..ADC7
/// are external inputs with their own DC level, then the temperature sensor,
/// the two DAC outputs, analog ground and the reference. RKT70A1 stops after
/// TEMP; RKT70A2 has only ADC0..ADC5 and two unused positions before TEMP.
class SignalModel {
public:
    enum class Source { Input, Temperature, Dac0, Dac1, Ground, Reference, Unused };

    struct Channel {
        Source source;
        int input; // ADCn for Source::Input
    };

    /// What the DACs drive, from the DAC control byte and the two data words.
    struct DacOutputs {
        bool dac0On = false;
        bool dac1On = false;
        int dac0Data = 0;
        int dac1Data = 0;
    };

    static constexpr int kFullScale = 4095;

    explicit SignalModel(const Options& options);

    static Channel channel(const std::string& model, int position);

    /// One conversion of the channel at list position `position`, 0..4095.
    int sample(int position, const DacOutputs& dacs);

    /// The level of channel `position` before noise: a DC level, or the
    /// waveform of `--input` on the external inputs.
    double level(int position, const DacOutputs& dacs) const;

private:
    /// The code the converter gives for an input of `value` codes, with the
    /// code widths of `--code-widths`.
    int code(double value) const;

    Options::Waveform input_;
    // Where present: transitions_[k] is the input in codes at which code k
    // begins (k 1..4095); empty for an ideal converter.
    std::vector<double> transitions_;
    std::string model_;
    std::array<int, 8> inputLevels_{};
    double noise_;
    std::mt19937 generator_;
    std::normal_distribution<double> gauss_{0.0, 1.0};
    long conversions_ = 0;
};
