#include "cli/core/AcquireSettings.h"

#include "base/core/Catalogue.h"
#include "base/core/NumberText.h"
#include "evaluation/core/RegisterValidators.h"
#include "run/core/SampleLimits.h"
#include "sar/core/SarDesignItems.h"
#include "sar/core/SarModels.h"
#include "sigmadelta/core/SdClockDivider.h"
#include "sigmadelta/core/SdDesignItems.h"
#include "sigmadelta/core/SdFilter.h"
#include "sigmadelta/core/SdModels.h"
#include "sigmadelta/core/SdRanges.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

// How a control takes its value.
enum class Kind {
    List,       // an item's text or its position
    Check,      // 0 or 1
    Reg16,      // hexadecimal, 0 to FFFF
    Reg8,       // 0 to FF
    Reg1,       // 0 or 1
    DacData,    // 0 to FFF: the field takes three digits
    Vref,       // volts, a number above 0 first
    FilterWord, // SF: 0D to FF
};

using Items = std::vector<std::string>;

struct Setting {
    std::string name;
    Kind kind;
    // Lists: the items the window shows for the settings as they stand.
    std::function<Items(const AcquireSettings&)> items;
    // Lists and check boxes: takes the position or the check state.
    std::function<void(AcquireSettings&, int)> select;
    // Fields: the text the value goes to.
    std::function<std::string&(AcquireSettings&)> text;
    // Why the window keeps the control disabled with these settings; empty when it is enabled.
    std::function<std::string(const AcquireSettings&)> disabled;
};

// Controls the window has but only shows, with what to use instead.
struct ShownOnly {
    const char* name;
    const char* why;
};

template <std::size_t N> Items itemsOf(const std::array<const char*, N>& items) {
    return Items(items.begin(), items.end());
}

std::function<Items(const AcquireSettings&)> fixed(Items items) {
    return [items = std::move(items)](const AcquireSettings&) { return items; };
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A hexadecimal value as a command line writes it: its digits, with or without 0x before them.
std::string_view hexDigits(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    return text;
}

// The value of a hexadecimal text made of digits only, none for anything else.
std::optional<unsigned> hexValue(std::string_view text) {
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    for (char c : text)
        if (hexDigitValue(c) < 0)
            return std::nullopt;
    return static_cast<unsigned>(unsignedHexReading(text));
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// Edits (a letter put in, left out or changed, case aside) that turn one name into the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The names nearest to a misspelt one: those a third of its letters (at least one, at most
// three) away, nearest first, or else those it is the beginning of; at most four.
std::vector<std::string> nearestNames(std::string_view name,
                                      const std::vector<std::string>& names) {
    const std::size_t reach = std::clamp<std::size_t>(name.size() / 3, 1, 3);
    std::vector<std::pair<std::size_t, std::string>> near;
    for (const std::string& n : names)
        if (const std::size_t d = editDistance(name, n); d <= reach)
            near.emplace_back(d, n);
    if (near.empty() && name.size() >= 2)
        for (const std::string& n : names)
            if (n.size() > name.size() &&
                sameLetters(name, std::string_view(n).substr(0, name.size())))
                near.emplace_back(0, n);
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (const auto& [d, n] : near)
        if (out.size() < 4 && std::find(out.begin(), out.end(), n) == out.end())
            out.push_back(n);
    return out;
}

// "A", "A or B", "A, B or C".
std::string alternatives(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += i + 1 == names.size() ? " or " : ", ";
        out += names[i];
    }
    return out;
}

// A decimal number and nothing else: digits with an optional fraction and exponent, as 2.5,
// 0.5, 1e-3. The window reads the leading number of its field and ignores what follows, so
// "2,5" would be 2 volts and "2.5V" 2.5 volts there; a command line says what it means.
bool wholeDecimal(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty())
            out += ", ";
        out += n;
    }
    return out;
}

std::string listChoices(const Items& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += std::to_string(i) + " \"" + items[i] + "\"";
    }
    return out;
}

// ---------------------------------------------------------------------------
// The SAR window.

Setting listSetting(std::string name, std::function<Items(const AcquireSettings&)> items,
                    std::function<void(AcquireSettings&, int)> select,
                    std::function<std::string(const AcquireSettings&)> disabled = {}) {
    return {std::move(name),   Kind::List, std::move(items),
            std::move(select), {},         std::move(disabled)};
}

Setting field(std::string name, Kind kind, std::function<std::string&(AcquireSettings&)> text,
              std::function<std::string(const AcquireSettings&)> disabled = {}) {
    return {std::move(name), kind, {}, {}, std::move(text), std::move(disabled)};
}

Setting check(std::string name, std::function<void(AcquireSettings&, int)> select,
              std::function<std::string(const AcquireSettings&)> disabled = {}) {
    return {std::move(name), Kind::Check, {}, std::move(select), {}, std::move(disabled)};
}

std::vector<Setting> sarSettingsOf(const std::string& model) {
    const SarModelSetup& m = sarModelSetup(model);
    auto dacSwitch = [model, &m](int which) {
        return [model, &m, which](const AcquireSettings& s) -> std::string {
            if (m.dacDisabled)
                return model + " has no DAC";
            const int lock = which == 0 ? m.dac0LockChannel : m.dac1LockChannel;
            if (lock >= 0 && s.sar.adcChan == lock)
                return "ADCChan=" + std::to_string(lock) + " switches DAC" + std::to_string(which) +
                       " off and locks DAC" + std::to_string(which) + "Button";
            return {};
        };
    };
    auto dacPart = [model, &m](int which) {
        return [model, &m, which](const AcquireSettings& s) -> std::string {
            if (m.dacDisabled)
                return model + " has no DAC";
            const bool on = which == 0 ? s.sar.dac0On : s.sar.dac1On;
            return on ? std::string()
                      : "it is enabled only with DAC" + std::to_string(which) + "Button=1";
        };
    };
    auto noPwm = [model, &m](const AcquireSettings&) {
        return m.pwmDisabled ? model + " has no PWM" : std::string();
    };
    auto noP0P2 = [model, &m](const AcquireSettings&) {
        return m.p0p2Disabled ? model + " has no ports 0 and 2" : std::string();
    };
    using S = AcquireSettings;
    return {
        listSetting("ADCChan", fixed(m.adcChanItems),
                    [&m](S& s, int i) {
                        s.sar.adcChan = i;
                        // A channel on a DAC's output pin switches that DAC off.
                        if (i == m.dac0LockChannel)
                            s.sar.dac0On = false;
                        if (i == m.dac1LockChannel)
                            s.sar.dac1On = false;
                    }),
        listSetting("ADCRef", fixed(itemsOf(kAdcRefItems)), [](S& s, int i) { s.sar.adcRef = i; }),
        listSetting("ConvTime", fixed(Items(m.convTimeItems.begin(), m.convTimeItems.end())),
                    [](S& s, int i) { s.sar.convTime = i; }),
        listSetting("AcqTime", fixed(itemsOf(kAcqTimeItems)),
                    [](S& s, int i) { s.sar.acqTime = i; }),
        field(
            "VrefTextbox", Kind::Vref, [](S& s) -> std::string& { return s.vref; },
            [](const S& s) {
                return s.sar.adcRef == 0 ? "it is enabled only with ADCRef=External"
                                         : std::string();
            }),
        check(
            "DAC0Button", [](S& s, int v) { s.sar.dac0On = v != 0; }, dacSwitch(0)),
        check(
            "DAC1Button", [](S& s, int v) { s.sar.dac1On = v != 0; }, dacSwitch(1)),
        listSetting(
            "DAC0Range", fixed(itemsOf(kDacRangeItems)), [](S& s, int i) { s.sar.dac0Range = i; },
            dacPart(0)),
        listSetting(
            "DAC1Range", fixed(itemsOf(kDacRangeItems)), [](S& s, int i) { s.sar.dac1Range = i; },
            dacPart(1)),
        field(
            "DAC0Data", Kind::DacData, [](S& s) -> std::string& { return s.sar.dac0Data; },
            dacPart(0)),
        field(
            "DAC1Data", Kind::DacData, [](S& s) -> std::string& { return s.sar.dac1Data; },
            dacPart(1)),
        field(
            "PWMCONSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.pwmcon; },
            noPwm),
        field(
            "PWM0HSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.pwm0h; },
            noPwm),
        field(
            "PWM0LSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.pwm0l; },
            noPwm),
        field(
            "PWM1HSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.pwm1h; },
            noPwm),
        field(
            "PWM1LSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.pwm1l; },
            noPwm),
        field("TCONSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.tcon; }),
        field("TMODSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.tmod; }),
        field("T0SFR", Kind::Reg16, [](S& s) -> std::string& { return s.sar.digital.t0; }),
        field("T1SFR", Kind::Reg16, [](S& s) -> std::string& { return s.sar.digital.t1; }),
        field("TIMECONSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.timecon; }),
        field(
            "P0SFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.p0; }, noP0P2),
        field("P1_0SFR", Kind::Reg1, [](S& s) -> std::string& { return s.sar.digital.p1_0; }),
        field("P1_1SFR", Kind::Reg1, [](S& s) -> std::string& { return s.sar.digital.p1_1; }),
        field(
            "P2SFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.p2; }, noP0P2),
        field("P3SFR", Kind::Reg8, [](S& s) -> std::string& { return s.sar.digital.p3; }),
    };
}

const ShownOnly kSarShownOnly[] = {
    {"ADCButton", "the ADC is always on for a run"},
    {"MasterClockTextbox", "it shows the model's master clock"},
    {"SampFreqTextbox", "it shows the sampling rate of ConvTime and AcqTime"},
    {"ConversionTimeTextbox", "it shows the conversion time of ConvTime and AcqTime"},
    {"Text1", "it shows the DAC's resolution"},
    {"Text2", "it shows the DAC's resolution"},
    {"PLLCONSFR", "the UART group is shown only, never sent"},
    {"SCONSFR", "the UART group is shown only, never sent"},
    {"T2CONSFR", "the UART group is shown only, never sent"},
    {"RCAP2HSFR", "the UART group is shown only, never sent"},
    {"RCAP2LSFR", "the UART group is shown only, never sent"},
    {"NumSamples", "the sample count is given with --samples"},
};

// ---------------------------------------------------------------------------
// The sigma-delta window.

std::vector<Setting> sdSettingsOf(const std::string& model) {
    const SdModel& m = sdModel(model);
    using S = AcquireSettings;
    auto needs = [](const char* what, auto on) {
        return [what, on](const S& s) {
            return on(s) ? std::string() : std::string("it is enabled only with ") + what + "=1";
        };
    };
    auto primary = needs("PrimaryADCButton", [](const S& s) { return s.sd.primaryOn; });
    auto aux = [model, &m](const S& s) -> std::string {
        if (!m.hasAuxAdc)
            return model + " has no auxiliary ADC";
        return s.sd.auxOn ? std::string() : "it is enabled only with AuxillaryADCButton=1";
    };
    auto dac = [model, &m](const S& s) -> std::string {
        if (!m.hasDac)
            return model + " has no DAC";
        return s.sd.dacOn ? std::string() : "it is enabled only with DACButton=1";
    };
    auto fOnly = [model, &m](const S&) {
        return m.fFamily ? std::string() : model + " has no such sampling option (F family only)";
    };
    auto noPwm = [model, &m](const S&) { return m.hasPwm ? std::string() : model + " has no PWM"; };
    const Items primaryChannels =
        m.primaryChannelItems.empty() ? itemsOf(kPrimaryInputChannelItems) : m.primaryChannelItems;
    const Items auxChannels =
        m.auxChannelItems.empty() ? itemsOf(kAuxInputChannelItems) : m.auxChannelItems;
    const Items dacPins = m.dacPinItems.empty() ? itemsOf(kDacPinItems) : m.dacPinItems;
    Items cdItems;
    for (const char* item : kCdBitsItems)
        cdItems.emplace_back(item);
    return {
        check("PrimaryADCButton", [](S& s, int v) { s.sd.primaryOn = v != 0; }),
        listSetting(
            "PrimaryMode", fixed(itemsOf(kPrimaryModeItems)),
            [](S& s, int i) { s.sd.primaryMode = i; }, primary),
        listSetting(
            "PrimaryReference", fixed(itemsOf(kPrimaryReferenceItems)),
            [](S& s, int i) { s.sd.primaryReference = i; }, primary),
        listSetting(
            "PrimaryInputChannel", fixed(primaryChannels),
            [](S& s, int i) { s.sd.primaryChannel = i; }, primary),
        // The range texts follow the reference, Vref and mode as they stand.
        listSetting(
            "PrimaryInputRange",
            [](const S& s) {
                const PrimaryRangeTexts t =
                    primaryRangeTexts(s.sd.primaryReference, s.vref, s.sd.primaryMode);
                return Items(t.begin(), t.end());
            },
            [](S& s, int i) { s.sd.primaryRange = i; }, primary),
        check(
            "AuxillaryADCButton", [](S& s, int v) { s.sd.auxOn = v != 0; },
            [model, &m](const S&) {
                return m.hasAuxAdc ? std::string() : model + " has no auxiliary ADC";
            }),
        listSetting(
            "AuxMode", fixed(itemsOf(kAuxModeItems)), [](S& s, int i) { s.sd.auxMode = i; }, aux),
        listSetting(
            "AuxReference", fixed(itemsOf(kAuxReferenceItems)),
            [](S& s, int i) { s.sd.auxReference = i; }, aux),
        listSetting(
            "AuxInputChannel", fixed(auxChannels), [](S& s, int i) { s.sd.auxChannel = i; }, aux),
        field("VrefTextbox", Kind::Vref, [](S& s) -> std::string& { return s.vref; }),
        check("IEXC1Button", [](S& s, int v) { s.sd.iexc1On = v != 0; }),
        listSetting(
            "IEXC1Pin", fixed(itemsOf(kIexc1PinItems)), [](S& s, int i) { s.sd.iexc1Pin = i; },
            needs("IEXC1Button", [](const S& s) { return s.sd.iexc1On; })),
        check("IEXC2Button", [](S& s, int v) { s.sd.iexc2On = v != 0; }),
        listSetting(
            "IEXC2Pin", fixed(itemsOf(kIexc2PinItems)), [](S& s, int i) { s.sd.iexc2Pin = i; },
            needs("IEXC2Button", [](const S& s) { return s.sd.iexc2On; })),
        check(
            "DACButton", [](S& s, int v) { s.sd.dacOn = v != 0; },
            [model, &m](const S&) { return m.hasDac ? std::string() : model + " has no DAC"; }),
        listSetting(
            "DACRange", fixed(itemsOf(kDacRangeItems)), [](S& s, int i) { s.sd.dacRange = i; },
            dac),
        listSetting(
            "DACPin", fixed(dacPins), [](S& s, int i) { s.sd.dacPin = i; }, dac),
        field(
            "DACData", Kind::DacData, [](S& s) -> std::string& { return s.sd.dacData; }, dac),
        check(
            "chopEnChkBox", [](S& s, int v) { s.sd.chopDisabled = v != 0; }, fOnly),
        // Enabled on every model once SF is 45 (the start-up choice); only the F layout of the
        // configuration message carries it.
        check("notchEnChkBox", [](S& s, int v) { s.sd.notchEnabled = v != 0; }),
        listSetting(
            "bufCfgCBox", fixed(itemsOf(kBufCfgItems)), [](S& s, int i) { s.sd.bufferConfig = i; },
            fOnly),
        field("SF", Kind::FilterWord, [](S& s) -> std::string& { return s.sd.sf; }),
        listSetting("CDBits", fixed(cdItems),
                    [](S& s, int i) { s.clockDivider = clockDividerOfItem(i); }),
        field(
            "PWMCONSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.pwmcon; },
            noPwm),
        field(
            "PWM0HSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.pwm0h; }, noPwm),
        field(
            "PWM0LSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.pwm0l; }, noPwm),
        field(
            "PWM1HSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.pwm1h; }, noPwm),
        field(
            "PWM1LSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.pwm1l; }, noPwm),
        field("P0SFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.p0; }),
        field("P1_0SFR", Kind::Reg1, [](S& s) -> std::string& { return s.sd.digital.p1_0; }),
        field("P1_1SFR", Kind::Reg1, [](S& s) -> std::string& { return s.sd.digital.p1_1; }),
        field("P2SFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.p2; }),
        field("P3SFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.p3; }),
        field("TCONSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.tcon; }),
        field("TMODSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.tmod; }),
        field("T0SFR", Kind::Reg16, [](S& s) -> std::string& { return s.sd.digital.t0; }),
        field("T1SFR", Kind::Reg16, [](S& s) -> std::string& { return s.sd.digital.t1; }),
        field("TIMECONSFR", Kind::Reg8, [](S& s) -> std::string& { return s.sd.digital.timecon; }),
    };
}

const ShownOnly kSdShownOnly[] = {
    {"ConversionRate", "it shows the update rate of SF and chopEnChkBox"},
    {"AuxInputRange", "it shows the auxiliary range of AuxReference and AuxMode"},
    {"PLLCONSFR", "it shows the clock divider: set CDBits"},
    {"SCONSFR", "the UART group is shown only, never sent"},
    {"T2CONSFR", "the UART group is shown only, never sent"},
    {"RCAP2HSFR", "the UART group is shown only, never sent"},
    {"RCAP2LSFR", "the UART group is shown only, never sent"},
    {"NumSamples", "the sample count is given with --samples"},
};

std::vector<Setting> settingsOf(const std::string& model) {
    return isSarModel(model) ? sarSettingsOf(model) : sdSettingsOf(model);
}

// Applies one value; returns why it is refused, or an empty text.
std::string apply(const Setting& setting, AcquireSettings& s, std::string_view value) {
    const std::string& name = setting.name;
    switch (setting.kind) {
    case Kind::List: {
        const Items items = setting.items(s);
        const std::string want = trimmed(value);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (trimmed(items[i]) == want) {
                setting.select(s, int(i));
                return {};
            }
        if (allDigits(want) && want.size() < 4 && std::stoul(want) < items.size()) {
            setting.select(s, int(std::stoul(want)));
            return {};
        }
        return name + " takes an item or its position: " + listChoices(items);
    }
    case Kind::Check:
        if (value == "0" || value == "1") {
            setting.select(s, value == "1" ? 1 : 0);
            return {};
        }
        return name + " takes 0 (unchecked) or 1 (checked)";
    case Kind::Reg16:
    case Kind::Reg8:
    case Kind::Reg1:
    case Kind::DacData: {
        const unsigned max = setting.kind == Kind::Reg16  ? 0xFFFF
                             : setting.kind == Kind::Reg8 ? 0xFF
                             : setting.kind == Kind::Reg1 ? 1
                                                          : 0xFFF;
        const std::string_view digits = hexDigits(value);
        const std::optional<unsigned> v = hexValue(digits);
        if (!v || *v > max || (setting.kind == Kind::DacData && digits.size() > 3))
            return name + " takes a hexadecimal number from 0 to " + hexText(max) +
                   " (0x before it or not)";
        std::string& text = setting.text(s);
        text = setting.kind == Kind::Reg8   ? Verify8bitSFR(digits)
               : setting.kind == Kind::Reg1 ? Verify1bitSFR(digits)
                                            : Verify16bitSFR(digits);
        return {};
    }
    case Kind::FilterWord: {
        const std::string_view digits = hexDigits(value);
        const std::optional<unsigned> v = hexValue(digits);
        if (!v || *v < kMinFilterWord || *v > 0xFF)
            return name + " takes a hexadecimal filter word from 0D to FF (0x before it or not)";
        setting.text(s) = correctedFilterWord(digits);
        return {};
    }
    case Kind::Vref: {
        const std::string number = trimmed(value);
        if (!wholeDecimal(number)) {
            // The number meant, where a decimal comma or the unit V is all that is wrong.
            std::string meant = number;
            std::replace(meant.begin(), meant.end(), ',', '.');
            if (!meant.empty() && (meant.back() == 'V' || meant.back() == 'v'))
                meant = trimmed(std::string_view(meant).substr(0, meant.size() - 1));
            if (!wholeDecimal(meant))
                meant = "2.5";
            return name +
                   " takes volts as a number alone, with a decimal point and no unit: " + "write " +
                   meant + ", not \"" + std::string(value) + "\"";
        }
        const double volts = Val(number);
        if (!(volts > 0.0) || !std::isfinite(volts))
            return name + " takes a reference in volts above 0, such as 2.5";
        // As the window's field shows it: "2.5V" on the sigma-delta window, "2.5" on the SAR one.
        setting.text(s) = s.sigmaDelta ? number + "V" : number;
        return {};
    }
    }
    return name + " cannot be set";
}

} // namespace

std::vector<std::string> settingNames(std::string_view model) {
    std::vector<std::string> names;
    if (!isSarModel(model) && !isSdModel(model))
        return names;
    for (const Setting& s : settingsOf(std::string(model)))
        names.push_back(s.name);
    return names;
}

std::optional<std::string> catalogueModel(std::string_view text) {
    for (const Catalogue::ModelEntry& e : Catalogue::entries())
        if (sameLetters(text, e.name) || sameLetters(text, e.code))
            return e.name;
    return std::nullopt;
}

AcquireSettingsResult acquireSettings(std::string_view modelName,
                                      const std::vector<std::string>& sets,
                                      std::string_view samplesText) {
    AcquireSettingsResult result;
    const std::optional<std::string> named = catalogueModel(modelName);
    if (!named || (!isSarModel(*named) && !isSdModel(*named))) {
        result.error = "unknown model \"" + std::string(modelName) +
                       "\"; the models are: " + joined(Catalogue::modelList()) +
                       " (or their codes, such as C2 for RKT70C2)";
        return result;
    }
    const std::string model = *named;
    AcquireSettings s;
    s.model = model;
    s.sigmaDelta = isSdModel(model);
    if (s.sigmaDelta) {
        s.sd = sdStartupSettings(model);
        s.vref = "2.5V";
    } else {
        s.sar = sarStartupSettings(model);
        s.vref = "2.5";
    }

    const long long maxSamples = s.sigmaDelta ? kSdMaxSamples : kSarMaxSamples;
    const std::string count = trimmed(samplesText);
    if (!allDigits(count) || count.size() > 6 || std::stoll(count) < 1 ||
        std::stoll(count) > maxSamples) {
        result.error = "--samples takes a whole number from 1 to " + std::to_string(maxSamples) +
                       " for " + model + ", not \"" + std::string(samplesText) + "\"";
        return result;
    }
    s.samples = std::stoll(count);

    const std::vector<Setting> table = settingsOf(model);
    std::vector<std::string> names;
    for (const Setting& t : table)
        names.push_back(t.name);

    // Every control given, by its place in the table, for the check against the final state.
    std::set<std::size_t> given;
    std::vector<std::string> givenTexts(table.size());
    for (const std::string& set : sets) {
        const auto eq = set.find('=');
        if (eq == std::string::npos || eq == 0) {
            result.error = "--set takes NAME=VALUE, not \"" + set + "\"";
            return result;
        }
        std::string name = set.substr(0, eq);
        const std::string value = set.substr(eq + 1);
        // The short name the control's caption suggests.
        if (sameLetters(name, "Vref"))
            name = "VrefTextbox";
        // Names are matched whatever their case: adcchan is ADCChan.
        const auto it = std::find_if(table.begin(), table.end(),
                                     [&](const Setting& t) { return sameLetters(t.name, name); });
        if (it == table.end()) {
            const auto& shown =
                s.sigmaDelta
                    ? std::vector<ShownOnly>(std::begin(kSdShownOnly), std::end(kSdShownOnly))
                    : std::vector<ShownOnly>(std::begin(kSarShownOnly), std::end(kSarShownOnly));
            for (const ShownOnly& o : shown)
                if (sameLetters(name, o.name)) {
                    result.error = std::string(o.name) + " cannot be set: " + o.why;
                    return result;
                }
            std::vector<std::string> known = names;
            known.emplace_back("Vref");
            for (const ShownOnly& o : shown)
                known.emplace_back(o.name);
            const std::vector<std::string> near = nearestNames(name, known);
            result.error = "unknown setting \"" + name + "\" for " + model +
                           (near.empty() ? "; the names are: " + joined(names)
                                         : "; did you mean " + alternatives(near) + "?");
            return result;
        }
        if (const std::string why = apply(*it, s, value); !why.empty()) {
            result.error = "--set " + set + " is refused: " + why;
            return result;
        }
        const std::size_t index = std::size_t(it - table.begin());
        given.insert(index);
        givenTexts[index] = set;
    }
    // A control the window disables for the settings that result takes no value.
    for (std::size_t index : given)
        if (table[index].disabled)
            if (const std::string why = table[index].disabled(s); !why.empty()) {
                result.error = "--set " + givenTexts[index] + " is refused: " + why;
                return result;
            }
    result.settings = std::move(s);
    return result;
}

std::vector<std::uint8_t> configurationMessage(const AcquireSettings& settings) {
    if (settings.sigmaDelta) {
        const SdConfigMessage m = sdConfigMessage(settings.sd, sdModel(settings.model).fFamily);
        return {m.begin(), m.end()};
    }
    const SarConfigMessage m = sarConfigMessage(settings.sar);
    return {m.begin(), m.end()};
}

std::vector<std::array<std::uint8_t, 2>> clockDividerCommands(const AcquireSettings& settings) {
    std::vector<std::array<std::uint8_t, 2>> commands;
    if (!settings.sigmaDelta)
        return commands;
    commands.push_back(clockDividerCommand(0));
    const int start = sdModel(settings.model).startClockDivider;
    if (start != 0)
        commands.push_back(clockDividerCommand(start));
    if (settings.clockDivider)
        commands.push_back(clockDividerCommand(*settings.clockDivider));
    return commands;
}
