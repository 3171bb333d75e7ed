/*
 * Describes the controls of one model as a list of values and functions, and turns the settings
 * they fill into the record of a run. The descriptions hold no settings of their own: their
 * functions read or write the SdWindowSettings passed to each call, which sdWindowStartup first
 * fills. Rules answer with an empty string for an enabled control, or with the reason it is
 * disabled. List controls mostly store the index of the picked item, and sdRunSettings later looks
 * up the texts for those indexes, so both functions have to work from the same item lists.
 */
#include "sigmadelta/core/SdSettingsDescription.h"

#include "sigmadelta/core/SdClockDivider.h"
#include "sigmadelta/core/SdDesignItems.h"
#include "sigmadelta/core/SdFilter.h"
#include "sigmadelta/core/SdModels.h"
#include "sigmadelta/core/SdRanges.h"

namespace {

using S = SdWindowSettings;
using Rule = std::function<std::string(const S&)>;
using Items = std::vector<std::string>;

// Copies a fixed list into a vector, so that it can stand beside a model's own list in one
// conditional expression, whose two sides need a common type.
template <class List> Items itemsOf(const List& items) {
    return Items(items.begin(), items.end());
}

} // namespace

// Only the sd part depends on the model; Vref, the divider and the SF entry keep the initial
// values of the struct.
SdWindowSettings sdWindowStartup(std::string_view modelName) {
    SdWindowSettings s;
    s.sd = sdStartupSettings(modelName);
    return s;
}

std::vector<SettingDescription<S>> sdSettingDescriptions(std::string_view modelName) {
    // The rules outlive this call and modelName is only a view, so they capture this copy of the
    // name.
    const std::string model(modelName);
    // The rules capture m by reference and run after this function has returned, so the model that
    // sdModel hands out has to live as long as the descriptions.
    const SdModel& m = sdModel(modelName);

    // Makes a rule from a switch's name and a test of that switch. Only the pointer to the name is
    // kept, so pass a string literal; the test is a plain function pointer, so its lambda must
    // capture nothing. With PrimaryADCButton off, the rule answers "it is enabled only with
    // PrimaryADCButton=1".
    const auto needs = [](const char* what, bool (*on)(const S&)) -> Rule {
        return [what, on](const S& s) {
            return on(s) ? std::string() : std::string("it is enabled only with ") + what + "=1";
        };
    };
    const Rule primary = needs("PrimaryADCButton", [](const S& s) { return s.sd.primaryOn; });
    const Rule aux = [model, &m](const S& s) -> std::string {
        // The model is asked before the switch: without the converter no switch could enable the
        // control, so advice to turn one on would mislead. The DAC rule keeps the same order.
        if (!m.hasAuxAdc)
            return model + " has no auxiliary ADC";
        return s.sd.auxOn ? std::string() : "it is enabled only with AuxillaryADCButton=1";
    };
    // Names the switch the rule above reads. Without an auxiliary ADC the answer depends on the
    // model alone, so there is no control to name.
    const auto auxBy = m.hasAuxAdc ? Items{"AuxillaryADCButton"} : Items{};
    const Rule dac = [model, &m](const S& s) -> std::string {
        if (!m.hasDac)
            return model + " has no DAC";
        return s.sd.dacOn ? std::string() : "it is enabled only with DACButton=1";
    };
    const auto dacBy = m.hasDac ? Items{"DACButton"} : Items{};
    // Only the F layout of the configuration message carries chop and buffer.
    const Rule fOnly = [model, &m](const S&) {
        return m.fFamily ? std::string() : model + " has no such sampling option (F family only)";
    };
    const Rule noPwm = [model, &m](const S&) {
        return m.hasPwm ? std::string() : model + " has no PWM";
    };
    // Turns a pointer to a register's text field into an accessor for it. The explicit reference
    // return type matters: a deduced one would give a copy, and writes would miss the settings.
    const auto digital = [](std::string DigitalRegisterTexts::*field) {
        return [field](S& s) -> std::string& { return s.sd.digital.*field; };
    };
    using D = DigitalRegisterTexts;

    // A model's own items, when it has any, replace the common ones entirely; the two are not
    // merged. sdRunSettings makes the same choice for both channel lists, and a change here has to
    // be made there too, or a stored index would be recorded under another channel's text.
    const Items primaryChannels =
        m.primaryChannelItems.empty() ? itemsOf(kPrimaryInputChannelItems) : m.primaryChannelItems;
    const Items auxChannels =
        m.auxChannelItems.empty() ? itemsOf(kAuxInputChannelItems) : m.auxChannelItems;
    const Items dacPins = m.dacPinItems.empty() ? itemsOf(kDacPinItems) : m.dacPinItems;

    SettingDescription<S> vref;
    vref.name = "VrefTextbox";
    vref.kind = SettingKind::Volts;
    vref.text = [](S& s) -> std::string& { return s.vref; };
    // The field shows its volts with the unit, as at start-up ("2.5V").
    vref.correct = [](std::string_view volts) { return std::string(volts) + "V"; };

    // Starts as a 16-bit register; the assignments below then set the limits for a 12-bit code, so
    // they must stay after this call.
    SettingDescription<S> dacData = registerSetting<S>(
        "DACData", 16, [](S& s) -> std::string& { return s.sd.dacData; }, dac, dacBy);
    // The field takes three characters: 0 to FFF.
    dacData.maxValue = 0xFFF;
    dacData.maxDigits = 3;

    // Enabled on every model while SF's last pick is not "0D" (the start-up picks "45"); only
    // the F layout of the configuration message carries it.
    const SettingDescription<S> notch = checkSetting<S>(
        "notchEnChkBox", [](S& s, int v) { s.sd.notchEnabled = v != 0; },
        [](const S& s) {
            // Asks about the picked entry and not the word in s.sd.sf, so the rule's answer
            // changes only through sf.select below.
            return notchEnabledForFilterEntry(s.sfEntry) ? std::string()
                                                         : "it is disabled while SF=0D is picked";
        },
        {"SF"});

    SettingDescription<S> sf;
    sf.name = "SF";
    sf.kind = SettingKind::FilterWord;
    sf.items = fixedItems<S>(kSfItems);
    sf.select = [](S& s, int i) {
        // The checked lookup throws for an index outside the list, a negative one included, since
        // it turns into a huge unsigned value. Because it comes first, a bad index leaves both the
        // word and sfEntry as they were.
        s.sd.sf = kSfItems.at(std::size_t(i));
        s.sfEntry = i;
    };
    // Gives access to the word alone, which is why typing does not move sfEntry.
    sf.text = [](S& s) -> std::string& { return s.sd.sf; };
    sf.minValue = kMinFilterWord;
    sf.maxValue = 0xFF;
    sf.correct = [](std::string_view word) { return correctedFilterWord(word); };

    // The order of this list is the order callers get. CDBits differs from the other lists in
    // storing the divider that belongs to the item, not the item's index.
    return {
        checkSetting<S>("PrimaryADCButton", [](S& s, int v) { s.sd.primaryOn = v != 0; }),
        listSetting<S>("PrimaryMode", fixedItems<S>(kPrimaryModeItems),
                       [](S& s, int i) { s.sd.primaryMode = i; }, primary, {"PrimaryADCButton"}),
        listSetting<S>("PrimaryReference", fixedItems<S>(kPrimaryReferenceItems),
                       [](S& s, int i) { s.sd.primaryReference = i; }, primary,
                       {"PrimaryADCButton"}),
        listSetting<S>("PrimaryInputChannel", fixedItems<S>(primaryChannels),
                       [](S& s, int i) { s.sd.primaryChannel = i; }, primary, {"PrimaryADCButton"}),
        // The range texts follow the reference, Vref and mode as they stand.
        listSetting<S>(
            "PrimaryInputRange",
            [](const S& s) {
                // Worked out anew on each call from the settings passed in. Only the index is
                // stored, so after a change of reference, Vref or mode the same primaryRange can
                // stand for a different text.
                const PrimaryRangeTexts t =
                    primaryRangeTexts(s.sd.primaryReference, s.vref, s.sd.primaryMode);
                return Items(t.begin(), t.end());
            },
            [](S& s, int i) { s.sd.primaryRange = i; }, primary, {"PrimaryADCButton"}),
        checkSetting<S>(
            "AuxillaryADCButton", [](S& s, int v) { s.sd.auxOn = v != 0; },
            [model, &m](const S&) {
                // Looks at the model only: a rule that also asked for auxOn would leave the switch
                // disabled whenever it is off.
                return m.hasAuxAdc ? std::string() : model + " has no auxiliary ADC";
            }),
        listSetting<S>(
            "AuxMode", fixedItems<S>(kAuxModeItems), [](S& s, int i) { s.sd.auxMode = i; }, aux,
            auxBy),
        listSetting<S>(
            "AuxReference", fixedItems<S>(kAuxReferenceItems),
            [](S& s, int i) { s.sd.auxReference = i; }, aux, auxBy),
        listSetting<S>(
            "AuxInputChannel", fixedItems<S>(auxChannels), [](S& s, int i) { s.sd.auxChannel = i; },
            aux, auxBy),
        vref,
        checkSetting<S>("IEXC1Button", [](S& s, int v) { s.sd.iexc1On = v != 0; }),
        listSetting<S>(
            "IEXC1Pin", fixedItems<S>(kIexc1PinItems), [](S& s, int i) { s.sd.iexc1Pin = i; },
            needs("IEXC1Button", [](const S& s) { return s.sd.iexc1On; }), {"IEXC1Button"}),
        checkSetting<S>("IEXC2Button", [](S& s, int v) { s.sd.iexc2On = v != 0; }),
        listSetting<S>(
            "IEXC2Pin", fixedItems<S>(kIexc2PinItems), [](S& s, int i) { s.sd.iexc2Pin = i; },
            needs("IEXC2Button", [](const S& s) { return s.sd.iexc2On; }), {"IEXC2Button"}),
        checkSetting<S>(
            "DACButton", [](S& s, int v) { s.sd.dacOn = v != 0; },
            [model, &m](const S&) { return m.hasDac ? std::string() : model + " has no DAC"; }),
        listSetting<S>(
            "DACRange", fixedItems<S>(kDacRangeItems), [](S& s, int i) { s.sd.dacRange = i; }, dac,
            dacBy),
        listSetting<S>(
            "DACPin", fixedItems<S>(dacPins), [](S& s, int i) { s.sd.dacPin = i; }, dac, dacBy),
        dacData,
        checkSetting<S>(
            "chopEnChkBox", [](S& s, int v) { s.sd.chopDisabled = v != 0; }, fOnly),
        notch,
        listSetting<S>(
            "bufCfgCBox", fixedItems<S>(kBufCfgItems), [](S& s, int i) { s.sd.bufferConfig = i; },
            fOnly),
        sf,
        listSetting<S>("CDBits", fixedItems<S>(kCdBitsItems),
                       [](S& s, int i) { s.clockDivider = clockDividerOfItem(i); }),
        registerSetting<S>("PWMCONSFR", 8, digital(&D::pwmcon), noPwm),
        registerSetting<S>("PWM0HSFR", 8, digital(&D::pwm0h), noPwm),
        registerSetting<S>("PWM0LSFR", 8, digital(&D::pwm0l), noPwm),
        registerSetting<S>("PWM1HSFR", 8, digital(&D::pwm1h), noPwm),
        registerSetting<S>("PWM1LSFR", 8, digital(&D::pwm1l), noPwm),
        registerSetting<S>("P0SFR", 8, digital(&D::p0)),
        registerSetting<S>("P1_0SFR", 1, digital(&D::p1_0)),
        registerSetting<S>("P1_1SFR", 1, digital(&D::p1_1)),
        registerSetting<S>("P2SFR", 8, digital(&D::p2)),
        registerSetting<S>("P3SFR", 8, digital(&D::p3)),
        registerSetting<S>("TCONSFR", 8, digital(&D::tcon)),
        registerSetting<S>("TMODSFR", 8, digital(&D::tmod)),
        registerSetting<S>("T0SFR", 16, digital(&D::t0)),
        registerSetting<S>("T1SFR", 16, digital(&D::t1)),
        registerSetting<S>("TIMECONSFR", 8, digital(&D::timecon)),
    };
}

// Settings are copied whether or not their converter, DAC or current source is on, so a reader of
// the record has to check the on flags before taking the other values as in use.
SdRunSettings sdRunSettings(std::string_view modelName, const SdSettings& d, std::string_view vref,
                            int clockDivider, char decimalPoint) {
    const SdModel& m = sdModel(modelName);
    const std::string vrefText(vref);
    SdRunSettings s;
    s.primary.on = d.primaryOn;
    s.primary.referenceIndex = d.primaryReference;
    s.primary.modeIndex = d.primaryMode;
    // The index counts from 0, so a primaryChannel of 2 names the third item of whichever list
    // applies.
    s.primary.inputChannel = m.primaryChannelItems.empty()
                                 ? itemText(kPrimaryInputChannelItems, d.primaryChannel)
                                 : itemText(m.primaryChannelItems, d.primaryChannel);
    s.primary.rangeIndex = d.primaryRange;
    // Rebuilds the range texts from the reference, Vref and mode being recorded, so the text
    // agrees with them; the index is kept beside it in rangeIndex.
    s.primary.inputRange = itemText(
        primaryRangeTexts(d.primaryReference, vrefText, d.primaryMode, decimalPoint),
        d.primaryRange);
    s.aux.on = d.auxOn;
    s.aux.referenceIndex = d.auxReference;
    s.aux.modeIndex = d.auxMode;
    s.aux.inputChannel = m.auxChannelItems.empty() ? itemText(kAuxInputChannelItems, d.auxChannel)
                                                   : itemText(m.auxChannelItems, d.auxChannel);
    // Mode comes before reference here, the reverse of primaryRangeTexts. Both are item indexes,
    // so a swap could compile unnoticed.
    s.aux.inputRange = auxRangeText(d.auxMode, d.auxReference, vrefText);
    s.vref = vrefText;
    s.sf = d.sf;
    // Derived from the same SF word and chop flag that are recorded around it, so the three belong
    // together.
    s.updateRate = updateRateText(d.sf, d.chopDisabled, decimalPoint);
    s.chopDisabled = d.chopDisabled;
    s.notchEnabled = d.notchEnabled;
    s.bufferIndex = d.bufferConfig;
    // A plain number from the caller, because the window's own divider may be empty while nothing
    // has been picked in CDBits.
    s.clockDivider = clockDivider;
    s.dacOn = d.dacOn;
    s.dacData = d.dacData;
    s.dacPinIndex = d.dacPin;
    s.dacRangeIndex = d.dacRange;
    s.iexc1On = d.iexc1On;
    s.iexc1PinIndex = d.iexc1Pin;
    s.iexc2On = d.iexc2On;
    s.iexc2PinIndex = d.iexc2Pin;
    return s;
}
