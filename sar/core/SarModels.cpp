/*
 * Builds one start-up record per chip model from a common design record, each maker overriding
 * only what differs. sarModelSetup() finds the name in sarModelNames() and uses its position as
 * the index into its own table, so both orders must agree. The order of the list items matters as
 * well: adcControlByte() encodes the ConvTime position, not the divider written in the item.
 */
#include "sar/core/SarModels.h"

#include <algorithm>

namespace {

const std::vector<std::string>& designChannels() {
    static const std::vector<std::string> items{"ADC0", "ADC1", "ADC2", "ADC3",        "ADC4",
                                                "ADC5", "ADC6", "ADC7", "TEMP SENSOR", "DAC0",
                                                "DAC1", "AGND", "VREF"};
    return items;
}

SarModelSetup designSetup() {
    SarModelSetup s;
    s.adcChanItems = designChannels();
    s.convTimeItems = {"Mclk /16", "Mclk /2 ", "Mclk /4 ", "Mclk /8 "};
    s.convTimeStart = 2;
    s.masterClock = "11.0592";
    s.rcap2l = "FA";
    return s;
}

// RKT70B1 is the design itself.
SarModelSetup makeB1() {
    return designSetup();
}

// "TEMP" stays at position 8, the place "TEMP SENSOR" has in the design list. Without the
// reference bit, adcControlByte() puts the ADC switch in bit 6 instead of bit 7.
SarModelSetup makeA1() {
    SarModelSetup s = designSetup();
    s.adcChanItems = {"ADC0", "ADC1", "ADC2", "ADC3", "ADC4", "ADC5", "ADC6", "ADC7", "TEMP"};
    s.convTimeItems = {"Mclk /1 ", "Mclk /2 ", "Mclk /4 ", "Mclk /8 "};
    s.convTimeStart = 2;
    s.pwmDisabled = true;
    s.adcControlHasReference = false;
    return s;
}

// The two " -- " items hold positions 6 and 7 open. Without them TEMP would move from 8 to 6 and
// the wrong channel number would be sent. The lock channels below name these same two positions.
SarModelSetup makeA2() {
    SarModelSetup s = designSetup();
    // Channels 6 and 7 are the DAC output pins on this model.
    s.adcChanItems = {"ADC0", "ADC1", "ADC2", "ADC3", "ADC4", "ADC5", " -- ",
                      " -- ", "TEMP", "DAC0", "DAC1", "AGND", "VREF"};
    s.convTimeItems = {"16.77/8 ", "16.77/4 ", "16.77/16", "16.77/32"};
    // Divider 4 is the second item here, so the start position moves with the list order.
    s.convTimeStart = 1;
    s.masterClock = "16.777";
    s.rcap2l = "F7";
    s.pwmDisabled = true;
    s.p0p2Disabled = true;
    s.dac0LockChannel = 6;
    s.dac1LockChannel = 7;
    return s;
}

SarModelSetup makeB2() {
    SarModelSetup s = designSetup();
    s.convTimeItems = {"16.77/16", "16.77/2 ", "16.77/4 ", "16.77/8 "};
    s.convTimeStart = 2;
    s.masterClock = "16.777";
    s.rcap2l = "F7";
    return s;
}

SarModelSetup makeC1() {
    SarModelSetup s = designSetup();
    s.convTimeItems = {"Mclk /2 ", "Mclk /4 ", "Mclk /8 ", "Mclk /32"};
    s.convTimeStart = 1;
    s.rcap2l = "EE";
    return s;
}

SarModelSetup makeC2() {
    SarModelSetup s = designSetup();
    s.convTimeItems = {"16.77/2 ", "16.77/4 ", "16.77/8 ", "16.77/32"};
    s.convTimeStart = 1;
    s.masterClock = "16.777";
    s.rcap2l = "F7";
    return s;
}

// Starts from the C2 record, so a change to makeC2() also reaches this model.
SarModelSetup makeC3() {
    SarModelSetup s = makeC2();
    s.dacDisabled = true;
    return s;
}

} // namespace

const std::array<std::string_view, 7>& sarModelNames() {
    static const std::array<std::string_view, 7> names{"RKT70A1", "RKT70A2", "RKT70B1", "RKT70B2",
                                                       "RKT70C1", "RKT70C2", "RKT70C3"};
    return names;
}

bool isSarModel(std::string_view modelName) {
    const auto& names = sarModelNames();
    return std::find(names.begin(), names.end(), modelName) != names.end();
}

const SarModelSetup& sarModelSetup(std::string_view modelName) {
    // Same order as sarModelNames(), then the design defaults.
    static const std::array<SarModelSetup, 8> setups{makeA1(), makeA2(), makeB1(), makeB2(),
                                                     makeC1(), makeC2(), makeC3(), designSetup()};
    const auto& names = sarModelNames();
    const auto it = std::find(names.begin(), names.end(), modelName);
    // An unknown name leaves the iterator at the end, which gives index 7, the extra design entry.
    // The table is static, so the returned reference stays valid after the call.
    return setups[static_cast<std::size_t>(it - names.begin())];
}
