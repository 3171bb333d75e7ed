/*
 * Tests a run record from the outside in and returns a message for the first fault found, or an
 * empty optional when there is none. Settings of the whole run come first, because later tests
 * lean on them: the family picks the sample limits and the channels, and the pass count bounds the
 * sample indices. After that the channel scales are fetched and the samples are walked in stored
 * order, carrying the previous index from one to the next.
 */
#include "analysis/core/RunRecordFault.h"

#include "analysis/core/ChannelScale.h"

#include <cmath>
#include <string>

namespace {

constexpr std::int32_t Largest24BitCode = 0xFFFFFF;

std::string channelName(RunChannel channel) {
    switch (channel) {
    case RunChannel::Sar:
        return "the code";
    case RunChannel::Primary:
        return "the primary code";
    case RunChannel::Auxiliary:
        return "the auxiliary code";
    }
    return {};
}

RunError fault(std::string message) {
    return RunError{std::move(message)};
}

} // namespace

std::optional<RunError> runRecordFault(const RunRecord& r) {
    const std::optional<RunFamily> family = runFamilyOf(r.model);
    if (!family)
        return fault("the model \"" + r.model + "\" is not one this program knows");
    // The model's family must match the stored one, since the tests below branch on r.family
    // alone. A mismatch would apply the wrong limits and read the wrong group of settings.
    if (*family != r.family)
        return fault("the model " + r.model + " is not of the family the run names");
    if (!isRunDateTime(r.dateTime))
        return fault("the date and time \"" + r.dateTime +
                     "\" is not of the form 2026-12-18T19:14:39Z");
    if (r.baud <= 0)
        return fault("a line speed of " + std::to_string(r.baud) + " baud");
    if (r.decimalPoint != '.' && r.decimalPoint != ',')
        return fault(std::string("a decimal separator \"") + r.decimalPoint +
                     "\" other than . or ,");
    // An infinite Vref gives infinite (or undefined) volts: no file could hold them.
    if (!std::isfinite(runVrefVolts(r)))
        return fault("the Vref text \"" + (r.family == RunFamily::Sar ? r.sar.vref : r.sd.vref) +
                     "\" reads as no finite number of volts");
    if (r.samplesAsked < 0 || r.samplesAsked > maxSamplePasses(r.family))
        return fault("the run asked for " + std::to_string(r.samplesAsked) + " samples; a run of " +
                     r.model + " asks for 0 .. " + std::to_string(maxSamplePasses(r.family)));
    if (r.family == RunFamily::SigmaDelta &&
        (r.sd.primary.modeIndex < 0 || r.sd.primary.modeIndex > 1 || r.sd.aux.modeIndex < 0 ||
         r.sd.aux.modeIndex > 1))
        return fault("a coding other than bipolar (0) or unipolar (1)");
    // The range list has eight entries (-1: none selected, read as the narrowest); the core
    // clock divider CD is 0 .. 3.
    if (r.family == RunFamily::SigmaDelta &&
        (r.sd.primary.rangeIndex < -1 || r.sd.primary.rangeIndex > 7))
        return fault("a primary range position " + std::to_string(r.sd.primary.rangeIndex) +
                     " outside the range list (-1 .. 7)");
    if (r.family == RunFamily::SigmaDelta && (r.sd.clockDivider < 0 || r.sd.clockDivider > 3))
        return fault("a clock divider of " + std::to_string(r.sd.clockDivider) + " (CD is 0 .. 3)");
    // The DAC and each current source choose one of two pins.
    for (const int pin : {r.sd.dacPinIndex, r.sd.iexc1PinIndex, r.sd.iexc2PinIndex})
        if (r.family == RunFamily::SigmaDelta && (pin < -1 || pin > 1))
            return fault("a pin position " + std::to_string(pin) +
                         " outside its two-pin list (-1 .. 1)");
    if (r.samplePasses < 0 || r.samplePasses > maxSamplePasses(r.family))
        return fault("the run went through " + std::to_string(r.samplePasses) +
                     " sample positions; a run of " + r.model + " takes 0 .. " +
                     std::to_string(maxSamplePasses(r.family)));
    // The cast relies on the test just above having refused a negative pass count. Converted to an
    // unsigned size, -1 would become a huge limit and let any number of samples through.
    if (r.samples.size() > static_cast<std::size_t>(r.samplePasses))
        return fault("more samples than sample positions");

    const bool sd = r.family == RunFamily::SigmaDelta;
    const bool primaryOn = !sd || r.sd.primary.on;
    const bool auxOn = sd && r.sd.aux.on;
    const ChannelScale primary = channelScale(r, sd ? RunChannel::Primary : RunChannel::Sar);
    const ChannelScale aux = channelScale(r, RunChannel::Auxiliary);
    // True when the primary code is narrower than its three-byte value, so the two fields
    // legitimately differ and are compared by their top bits instead.
    const bool separate24 = sd && primary.codeBits < 24;

    // Starting at -1 makes the first accepted index 0 or higher, so the rising-order test also
    // refuses negative indices. Gaps are allowed: 0, 1, 4 passes, while 0, 1, 1 fails at the
    // repeat.
    std::int32_t previous = -1;
    for (const RunSample& s : r.samples) {
        const std::string at = "sample " + std::to_string(s.index) + ": ";
        if (s.index <= previous)
            return fault(at + "its index does not follow index " + std::to_string(previous));
        if (s.index >= r.samplePasses)
            return fault(at + "its index is not below the " + std::to_string(r.samplePasses) +
                         " sample positions of the run");
        previous = s.index;
        const RunChannel primaryChannel = sd ? RunChannel::Primary : RunChannel::Sar;
        // A SAR record has one converter, which cannot be switched off for a sample. Its code is
        // held in the primary field and is tested below against the SAR scale.
        if (!sd && (s.primaryOff || s.auxOff))
            return fault(at + "a SAR sample without its code");
        // A converter off in the configuration, or switched off for this sample, has no code.
        const bool primaryHere = primaryOn && !s.primaryOff;
        const bool auxHere = auxOn && !s.auxOff;
        if (primaryHere && (s.primary < 0 || s.primary > primary.maxCode))
            return fault(at + channelName(primaryChannel) + " " + std::to_string(s.primary) +
                         " is outside 0 .. " + std::to_string(primary.maxCode));
        // An absent code must be stored as zero in both fields, so a leftover value cannot be
        // mistaken for a reading.
        if (!primaryHere && (s.primary != 0 || s.primary24 != 0))
            return fault(at + "a primary code of a converter that was off");
        if (separate24 && primaryHere) {
            if (s.primary24 < 0 || s.primary24 > Largest24BitCode)
                return fault(at + "the three-byte primary value " + std::to_string(s.primary24) +
                             " is outside 0 .. " + std::to_string(Largest24BitCode));
            // The range test above has ruled out negative values, so the shift simply drops the
            // lowest byte. For example, 0x123456 shifted by 8 gives 0x1234, which must be the
            // stored primary code.
            if ((s.primary24 >> 8) != s.primary)
                return fault(at + "the three-byte primary value " + std::to_string(s.primary24) +
                             " does not begin with the primary code " + std::to_string(s.primary));
        } else if (s.primary24 != s.primary) {
            // Reached for SAR samples, for 24-bit primaries and for a primary that is off. The two
            // fields must then be equal; for a converter that is off both are already known to be
            // zero.
            return fault(at + "the three-byte primary value differs from the primary code");
        }
        if (auxHere && (s.aux < 0 || s.aux > aux.maxCode))
            return fault(at + "the auxiliary code " + std::to_string(s.aux) + " is outside 0 .. " +
                         std::to_string(aux.maxCode));
        // This covers SAR records too: auxOn is false for them, so their auxiliary field must be
        // zero.
        if (!auxHere && s.aux != 0)
            return fault(at + "an auxiliary code of a converter that was off");
    }
    return std::nullopt;
}
