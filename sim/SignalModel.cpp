#include "sim/SignalModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The on-chip sensor sits near 0x500 and wanders a few codes over some
// thousand conversions, like a die warming up and cooling down.
constexpr double kTemperatureCode = 0x500;
constexpr double kTemperatureSwing = 4.0;
constexpr double kTemperaturePeriod = 20000.0; // conversions

} // namespace

SignalModel::SignalModel(const Options& options)
    : input_(options.sarInput), model_(options.model), noise_(options.noise),
      generator_(options.seed) {
    if (!options.codeWidths.empty()) {
        // An ideal converter's code k begins at k - 0.5; each code is as wide
        // as the file says, and every code after it shifts by the difference.
        transitions_.assign(kFullScale + 1, 0.0);
        transitions_[1] = 0.5;
        for (int k = 1; k < kFullScale; ++k) {
            const auto width = options.codeWidths.find(k);
            transitions_[size_t(k + 1)] =
                transitions_[size_t(k)] + (width == options.codeWidths.end() ? 1.0 : width->second);
        }
    }
    // Inputs spread over the range: 0x100, 0x300, ... 0xF00.
    for (int n = 0; n < 8; ++n)
        inputLevels_[size_t(n)] = 0x100 + n * 0x200;
    for (const auto& [input, code] : options.levels)
        inputLevels_[size_t(input)] = code;
}

SignalModel::Channel SignalModel::channel(const std::string& model, int position) {
    if (model == "A1") {
        if (position >= 0 && position <= 7)
            return {Source::Input, position};
        if (position == 8)
            return {Source::Temperature, 0};
        return {Source::Unused, 0};
    }
    // Has to come before the general input test below, which would take positions 6 and 7 as
    // inputs.
    if (model == "A2" && (position == 6 || position == 7))
        return {Source::Unused, 0};
    if (position >= 0 && position <= 7)
        return {Source::Input, position};
    switch (position) {
    case 8:
        return {Source::Temperature, 0};
    case 9:
        return {Source::Dac0, 0};
    case 10:
        return {Source::Dac1, 0};
    case 11:
        return {Source::Ground, 0};
    case 12:
        return {Source::Reference, 0};
    default:
        return {Source::Unused, 0};
    }
}

double SignalModel::level(int position, const DacOutputs& dacs) const {
    const Channel c = channel(model_, position);
    switch (c.source) {
    case Source::Input:
        switch (input_.kind) {
        case Options::Waveform::Kind::Ramp: {
            const double phase = double(conversions_) / input_.period;
            return input_.a + (input_.b - input_.a) * (phase - std::floor(phase));
        }
        case Options::Waveform::Kind::Sine:
            return input_.a +
                   input_.b * std::sin(2 * std::numbers::pi * double(conversions_) / input_.period);
        case Options::Waveform::Kind::Level:
            break;
        }
        return inputLevels_[size_t(c.input)];
    case Source::Temperature:
        return kTemperatureCode +
               kTemperatureSwing *
                   std::sin(2 * std::numbers::pi * double(conversions_) / kTemperaturePeriod);
    case Source::Dac0:
        return dacs.dac0On ? std::min(dacs.dac0Data, kFullScale) : 0;
    case Source::Dac1:
        return dacs.dac1On ? std::min(dacs.dac1Data, kFullScale) : 0;
    case Source::Reference:
        return kFullScale;
    case Source::Ground:
    case Source::Unused:
        break;
    }
    return 0;
}

int SignalModel::sample(int position, const DacOutputs& dacs) {
    double value = level(position, dacs);
    if (noise_ > 0)
        value += noise_ * gauss_(generator_);
    ++conversions_;
    return code(value);
}

int SignalModel::code(double value) const {
    if (transitions_.empty())
        return std::clamp(int(std::lround(value)), 0, kFullScale);
    // The highest code whose transition lies at or below the input.
    const auto above = std::upper_bound(transitions_.begin() + 1, transitions_.end(), value);
    return int(above - transitions_.begin()) - 1;
}
