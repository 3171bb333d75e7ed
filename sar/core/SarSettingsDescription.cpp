/*
 * Builds the settable controls of the SAR window for one model and turns chosen list positions
 * into the texts a run records. Accessors and setters work on whatever SarWindowSettings they are
 * handed; a rule returns the reason a control is disabled, or an empty text when it is enabled.
 * The ADC channel acts on a DAC twice: its setter switches the DAC off, and the DAC switch's own
 * rule then keeps it locked.
 */
#include "sar/core/SarSettingsDescription.h"

#include "sar/core/SarDesignItems.h"
#include "sar/core/SarModels.h"
#include "sar/core/SarTiming.h"

#include <string>

namespace {

using S = SarWindowSettings;
using Rule = std::function<std::string(const S&)>;

} // namespace

// Only the sar part depends on the model; vref keeps its member default.
SarWindowSettings sarWindowStartup(std::string_view modelName) {
    SarWindowSettings s;
    s.sar = sarStartupSettings(modelName);
    return s;
}

std::vector<SettingDescription<S>> sarSettingDescriptions(std::string_view modelName) {
    // The rules outlive this call, so they carry their own copy of the name.
    const std::string model(modelName);
    // Rules and setters in the result keep a reference to this setup, so it must live as long as
    // the descriptions do.
    const SarModelSetup& m = sarModelSetup(modelName);

    // A DAC's switch: none on a model without DACs; locked off while the ADC converts the
    // channel on that DAC's output pin.
    const auto dacSwitch = [model, &m](int which) -> Rule {
        return [model, &m, which](const S& s) -> std::string {
            if (m.dacDisabled)
                return model + " has no DAC";
            // A negative lock channel means that no channel locks this DAC. Were dac1LockChannel
            // 1, position 1 of ADCChan would give "ADCChan=1 switches DAC1 off and locks
            // DAC1Button".
            const int lock = which == 0 ? m.dac0LockChannel : m.dac1LockChannel;
            if (lock >= 0 && s.sar.adcChan == lock)
                return "ADCChan=" + std::to_string(lock) + " switches DAC" + std::to_string(which) +
                       " off and locks DAC" + std::to_string(which) + "Button";
            return {};
        };
    };
    // Names the setting the switch's rule depends on, or nothing where no channel can lock that
    // DAC.
    const auto lockedBy = [&m](int which) {
        const int lock = which == 0 ? m.dac0LockChannel : m.dac1LockChannel;
        return lock >= 0 ? std::vector<std::string>{"ADCChan"} : std::vector<std::string>{};
    };
    // A DAC's range and data: enabled with its switch.
    const auto dacPart = [model, &m](int which) -> Rule {
        return [model, &m, which](const S& s) -> std::string {
            if (m.dacDisabled)
                return model + " has no DAC";
            // Looks at the switch alone: choosing a locking channel clears it in the ADCChan
            // setter, so range and data become disabled with it.
            const bool on = which == 0 ? s.sar.dac0On : s.sar.dac1On;
            return on ? std::string()
                      : "it is enabled only with DAC" + std::to_string(which) + "Button=1";
        };
    };
    // Without DACs no other setting could enable these parts, so none is named.
    const auto dacPartBy = [&m](int which) {
        return m.dacDisabled ? std::vector<std::string>{}
                             : std::vector<std::string>{"DAC" + std::to_string(which) + "Button"};
    };
    const Rule noPwm = [model, &m](const S&) {
        return m.pwmDisabled ? model + " has no PWM" : std::string();
    };
    const Rule noP0P2 = [model, &m](const S&) {
        return m.p0p2Disabled ? model + " has no ports 0 and 2" : std::string();
    };
    // The accessor returns a reference into the settings passed in, so writing through it changes
    // them, and the reference must not be kept longer than they live.
    const auto digital = [](std::string DigitalRegisterTexts::*field) {
        return [field](S& s) -> std::string& { return s.sar.digital.*field; };
    };
    using D = DigitalRegisterTexts;

    SettingDescription<S> vref;
    vref.name = "VrefTextbox";
    vref.kind = SettingKind::Volts;
    vref.text = [](S& s) -> std::string& { return s.vref; };
    // The field holds the number as typed.
    vref.correct = [](std::string_view volts) { return std::string(volts); };
    // Position 0 of ADCRef disables the voltage; other positions leave it enabled.
    vref.disabled = [](const S& s) {
        return s.sar.adcRef == 0 ? "it is enabled only with ADCRef=External" : std::string();
    };
    vref.enabledBy = {"ADCRef"};

    SettingDescription<S> dac0Data = registerSetting<S>(
        "DAC0Data", 16, [](S& s) -> std::string& { return s.sar.dac0Data; }, dacPart(0),
        dacPartBy(0));
    SettingDescription<S> dac1Data = registerSetting<S>(
        "DAC1Data", 16, [](S& s) -> std::string& { return s.sar.dac1Data; }, dacPart(1),
        dacPartBy(1));
    // The DAC data fields take three characters: 0 to FFF.
    for (SettingDescription<S>* d : {&dac0Data, &dac1Data}) {
        // 0xFFF is 4095, a tighter limit than the 16 bits given above. It must be set before the
        // list below copies the descriptions.
        d->maxValue = 0xFFF;
        d->maxDigits = 3;
    }

    return {
        listSetting<S>("ADCChan", fixedItems<S>(m.adcChanItems),
                       [&m](S& s, int i) {
                           // Leaving the locking channel later unlocks the button but does not
                           // switch the DAC back on.
                           s.sar.adcChan = i;
                           // A channel on a DAC's output pin switches that DAC off.
                           if (i == m.dac0LockChannel)
                               s.sar.dac0On = false;
                           if (i == m.dac1LockChannel)
                               s.sar.dac1On = false;
                       }),
        listSetting<S>("ADCRef", fixedItems<S>(kAdcRefItems),
                       [](S& s, int i) { s.sar.adcRef = i; }),
        listSetting<S>("ConvTime", fixedItems<S>(m.convTimeItems),
                       [](S& s, int i) { s.sar.convTime = i; }),
        listSetting<S>("AcqTime", fixedItems<S>(kAcqTimeItems),
                       [](S& s, int i) { s.sar.acqTime = i; }),
        vref,
        checkSetting<S>(
            "DAC0Button", [](S& s, int v) { s.sar.dac0On = v != 0; }, dacSwitch(0), lockedBy(0)),
        checkSetting<S>(
            "DAC1Button", [](S& s, int v) { s.sar.dac1On = v != 0; }, dacSwitch(1), lockedBy(1)),
        listSetting<S>(
            "DAC0Range", fixedItems<S>(kDacRangeItems), [](S& s, int i) { s.sar.dac0Range = i; },
            dacPart(0), dacPartBy(0)),
        listSetting<S>(
            "DAC1Range", fixedItems<S>(kDacRangeItems), [](S& s, int i) { s.sar.dac1Range = i; },
            dacPart(1), dacPartBy(1)),
        dac0Data,
        dac1Data,
        registerSetting<S>("PWMCONSFR", 8, digital(&D::pwmcon), noPwm),
        registerSetting<S>("PWM0HSFR", 8, digital(&D::pwm0h), noPwm),
        registerSetting<S>("PWM0LSFR", 8, digital(&D::pwm0l), noPwm),
        registerSetting<S>("PWM1HSFR", 8, digital(&D::pwm1h), noPwm),
        registerSetting<S>("PWM1LSFR", 8, digital(&D::pwm1l), noPwm),
        registerSetting<S>("TCONSFR", 8, digital(&D::tcon)),
        registerSetting<S>("TMODSFR", 8, digital(&D::tmod)),
        registerSetting<S>("T0SFR", 16, digital(&D::t0)),
        registerSetting<S>("T1SFR", 16, digital(&D::t1)),
        registerSetting<S>("TIMECONSFR", 8, digital(&D::timecon)),
        registerSetting<S>("P0SFR", 8, digital(&D::p0), noP0P2),
        registerSetting<S>("P1_0SFR", 1, digital(&D::p1_0)),
        registerSetting<S>("P1_1SFR", 1, digital(&D::p1_1)),
        registerSetting<S>("P2SFR", 8, digital(&D::p2), noP0P2),
        registerSetting<S>("P3SFR", 8, digital(&D::p3)),
    };
}

SarRunSettings sarRunSettings(std::string_view modelName, const SarSettings& settings,
                              std::string_view vref, char decimalPoint) {
    const SarModelSetup& m = sarModelSetup(modelName);
    SarRunSettings s;
    s.channel = itemText(m.adcChanItems, settings.adcChan);
    s.reference = itemText(kAdcRefItems, settings.adcRef);
    s.referenceIndex = settings.adcRef;
    s.conversionClock = itemText(m.convTimeItems, settings.convTime);
    s.acquisitionTime = itemText(kAcqTimeItems, settings.acqTime);
    s.vref = std::string(vref);
    s.masterClock = m.masterClock;
    // conversionClock must be filled in before this call, since the divider is read from that
    // text. With a clock of "11.0592", the item "Mclk /16" and acquisition position 0, the time is
    // 17 / 11.0592 * 16, shown as 24.595 microseconds, and 1000 / 24.595 gives about 40.66 kHz.
    const SarTimingTexts timing =
        sarTimingTexts(m.masterClock, s.conversionClock, settings.acqTime, decimalPoint);
    s.samplingRate = timing.samplingFrequency;
    s.conversionTime = timing.conversionTime;
    return s;
}
