#include "sigmadelta/core/SdModels.h"

#include "base/core/Catalogue.h"

#include <algorithm>

namespace {

// AINCOM-AINCOM, the last of the F-family's sixteen channels.
constexpr int kAincomAincom = 15;
// The F-family firmware runs at CD 3 (9600 baud).
constexpr int kFxxClockDivider = 3;

constexpr SdModelWidths k16Bit{
    .primaryBits = 16, .auxBits = 16, .auxLsbDivisor = 65536.0, .primaryCodeBits = 16};
constexpr SdModelWidths k24Bit{
    .primaryBits = 24, .auxBits = 16, .auxLsbDivisor = 65536.0, .primaryCodeBits = 24};
// A 16-bit converter whose codes the firmware sends as three bytes.
constexpr SdModelWidths k16BitIn24{
    .primaryBits = 16, .auxBits = 16, .auxLsbDivisor = 65536.0, .primaryCodeBits = 24};
// Two 24-bit converters.
constexpr SdModelWidths kTwice24Bit{
    .primaryBits = 24, .auxBits = 24, .auxLsbDivisor = 16777216.0, .primaryCodeBits = 24};

SdModel model(std::string_view name, const SdModelWidths& widths) {
    SdModel m;
    m.name = name;
    m.widths = widths;
    return m;
}

// The F-family: sixteen primary channels, CD 3.
SdModel fxx(std::string_view name, const SdModelWidths& widths) {
    // Ten single-ended inputs against AINCOM, five differential pairs, and
    // AINCOM against itself (a zero reading).
    static const std::vector<std::string> channels = {
        "AIN1-AINCOM", "AIN2-AINCOM", "AIN3-AINCOM", "AIN4-AINCOM",  "AIN5-AINCOM", "AIN6-AINCOM",
        "AIN7-AINCOM", "AIN8-AINCOM", "AIN9-AINCOM", "AIN10-AINCOM", "AIN1-AIN2",   "AIN3-AIN4",
        "AIN5-AIN6",   "AIN7-AIN8",   "AIN9-AIN10",  "AINCOM-AINCOM"};
    SdModel m = model(name, widths);
    m.startup.primaryChannel = kAincomAincom;
    m.primaryChannelItems = channels;
    m.startClockDivider = kFxxClockDivider;
    return m;
}

std::vector<SdModel> makeModels() {
    const std::vector<std::string> fxxDacPins = {"14", "13"};

    // No PWM on the D group.
    SdModel d1 = model("RKT70D1", k16Bit);
    d1.hasPwm = false;
    SdModel d2 = model("RKT70D2", k24Bit);
    d2.hasPwm = false;

    SdModel e1 = model("RKT70E1", k24Bit);
    SdModel e2 = model("RKT70E2", k16Bit);

    // The auxiliary converter has 24 bits too, and its own sixteen channels:
    // the temperature sensor in place of AIN9-AIN10.
    SdModel f1 = fxx("RKT70F1", kTwice24Bit);
    f1.auxChartRule = SdAuxChartRule::Steps;
    f1.auxStartMin = 0x1000000;
    f1.startup.auxChannel = kAincomAincom;
    f1.auxChannelItems.assign(f1.primaryChannelItems.begin(), f1.primaryChannelItems.begin() + 14);
    f1.auxChannelItems.insert(f1.auxChannelItems.end(), {"Temp Sens", "AINCOM-AINCOM"});
    f1.startup.dacPin = 0; // "14"
    f1.dacPinItems = fxxDacPins;

    // No auxiliary converter and no DAC. F2 still gets the family's DAC pin
    // list; F3 keeps the design's.
    SdModel f2 = fxx("RKT70F2", k24Bit);
    f2.hasAuxAdc = false;
    f2.hasDac = false;
    f2.startup.dacPin = 0; // "14"
    f2.dacPinItems = fxxDacPins;

    SdModel f3 = fxx("RKT70F3", k16BitIn24);
    f3.hasAuxAdc = false;
    f3.hasDac = false;

    std::vector<SdModel> models{d1, d2, e1, e2, f1, f2, f3};
    // The catalogue decides which firmware a model takes, and so its family.
    for (SdModel& m : models) {
        const Catalogue::ModelEntry* e = Catalogue::lookup(m.name);
        m.fFamily = e != nullptr && e->fFamily;
    }
    return models;
}

} // namespace

const std::vector<SdModel>& sdModels() {
    static const std::vector<SdModel> models = makeModels();
    return models;
}

bool isSdModel(std::string_view modelName) {
    const auto& models = sdModels();
    return std::any_of(models.begin(), models.end(),
                       [&](const SdModel& m) { return m.name == modelName; });
}

const SdModel& sdModel(std::string_view modelName) {
    static const SdModel outside;
    for (const SdModel& m : sdModels())
        if (m.name == modelName)
            return m;
    return outside;
}
