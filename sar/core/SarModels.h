#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// What the SAR window sets up per chip model when it starts: the channel and
// clock-divider lists, the master clock, the baud-rate reload value and the
// controls that the model has no hardware for.
struct SarModelSetup {
    // ADCChan items; the position of an item is the channel number sent.
    std::vector<std::string> adcChanItems;
    // ConvTime items, each exactly 8 characters with the divider in
    // characters 7 and 8. Their order differs per model.
    std::array<std::string, 4> convTimeItems;
    // ConvTime position selected at start: the item with divider 4.
    int convTimeStart = 2;
    // MasterClockTextbox text, in MHz.
    std::string masterClock;
    // RCAP2LSFR text: timer 2 reload low byte for 57600 baud at this clock.
    std::string rcap2l;
    // The PWM frame, its five fields and their name labels.
    bool pwmDisabled = false;
    // The P0SFR and P2SFR fields (ports not brought out on this package).
    bool p0p2Disabled = false;
    // The whole DAC frame with its switches, ranges, data fields and labels.
    bool dacDisabled = false;
    // On a model whose DAC outputs share pins with ADC inputs, choosing the
    // channel at this position switches the DAC off and locks its switch;
    // -1 where there is no such channel.
    int dac0LockChannel = -1;
    int dac1LockChannel = -1;
    // The ADC control byte carries the reference choice (all but RKT70A1).
    bool adcControlHasReference = true;
};

/// The seven SAR models, in catalogue order.
const std::array<std::string_view, 7>& sarModelNames();

/// True for an exact SAR model name ("RKT70A1" ... "RKT70C3").
bool isSarModel(std::string_view modelName);

/// The start-up data of the model named exactly so; any other name gets the
/// window's design defaults (the RKT70B1 lists, "11.0592", "FA").
const SarModelSetup& sarModelSetup(std::string_view modelName);
