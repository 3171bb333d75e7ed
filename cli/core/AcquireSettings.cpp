#include "cli/core/AcquireSettings.h"

#include "base/core/Catalogue.h"
#include "base/core/NumberText.h"
#include "evaluation/core/RegisterValidators.h"
#include "run/core/SampleLimits.h"
#include "sar/core/SarDesignItems.h"
#include "sar/core/SarModels.h"
#include "sar/core/SarSettingsDescription.h"
#include "sigmadelta/core/SdClockDivider.h"
#include "sigmadelta/core/SdModels.h"
#include "sigmadelta/core/SdSettingsDescription.h"

#include <algorithm>
#include <cmath>
#include <set>

// moth-cli's side of the settings: NAME=VALUE texts parsed against the family's description of
// the window's controls (sar/core/SarSettingsDescription, sigmadelta/core/SdSettingsDescription),
// which also tells which controls the window enables for the result.

namespace {

using Items = std::vector<std::string>;

// Controls the window has but only shows, with what to use instead.
struct ShownOnly {
    const char* name;
    // Ends the message "NAME cannot be set: ...", so it reads as a clause without a full stop.
    const char* why;
};

// Strips spaces and tabs at both ends and keeps those inside. A text of nothing else gives an
// empty string; the early return is needed because substr would throw if asked to start at npos.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// An empty text counts as no digits, and a sign or a space fails too. The callers rely on this
// before std::stoul and std::stoll, which throw when there is nothing to read.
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
    // Eight hexadecimal digits are the most a 32-bit unsigned holds. The length is what counts, so
    // nine digits are refused even when the leading ones are zeros.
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

// Puts the separator before each name but the first, so one name stands bare and an empty list
// gives an empty text.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty())
            out += ", ";
        out += n;
    }
    return out;
}

// Numbers the items from 0, the same positions apply accepts: items A and B give 0 "A", 1 "B".
std::string listChoices(const Items& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += std::to_string(i) + " \"" + items[i] + "\"";
    }
    return out;
}

// Looked up after the settable table has no match, so a name present in both would be settable.
// These names do not appear in settingNames.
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

// The counterpart of the SAR list. PLLCONSFR differs from the other registers here in that another
// control, CDBits, sets what it shows.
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

// Applies one value to the settings; returns why it is refused, or an empty text.
template <class State>
std::string apply(const SettingDescription<State>& setting, State& s, std::string_view value) {
    const std::string& name = setting.name;
    switch (setting.kind) {
    case SettingKind::List: {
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
    case SettingKind::Check:
        if (value == "0" || value == "1") {
            setting.select(s, value == "1" ? 1 : 0);
            return {};
        }
        return name + " takes 0 (unchecked) or 1 (checked)";
    case SettingKind::Register: {
        const std::string_view digits = hexDigits(value);
        const std::optional<unsigned> v = hexValue(digits);
        if (!v || *v > setting.maxValue || digits.size() > setting.maxDigits)
            return name + " takes a hexadecimal number from 0 to " + hexText(setting.maxValue) +
                   " (0x before it or not)";
        setting.text(s) = setting.correct(digits);
        return {};
    }
    case SettingKind::FilterWord: {
        const std::string_view digits = hexDigits(value);
        const std::optional<unsigned> v = hexValue(digits);
        if (!v || *v < setting.minValue || *v > setting.maxValue) {
            // Two digits, as the list writes its words: 0D.
            const std::string lowest = hexText(setting.minValue);
            return name + " takes a hexadecimal filter word from " +
                   (lowest.size() < 2 ? "0" + lowest : lowest) + " to " +
                   hexText(setting.maxValue) + " (0x before it or not)";
        }
        // The word of one of the list's items is that item picked, as in the window's list
        // (the notch box follows a pick); any other word is typed into the box.
        const Items items = setting.items(s);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (hexValue(items[i]) == v) {
                setting.select(s, int(i));
                return {};
            }
        setting.text(s) = setting.correct(digits);
        return {};
    }
    case SettingKind::Volts: {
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
        setting.text(s) = setting.correct(number);
        return {};
    }
    }
    return name + " cannot be set";
}

template <class State>
std::vector<std::string> namesOf(const std::vector<SettingDescription<State>>& table) {
    std::vector<std::string> names;
    for (const SettingDescription<State>& t : table)
        names.push_back(t.name);
    return names;
}

// Each NAME=VALUE applied in order to the settings, then the controls given checked against
// those the window enables for the result. Returns why they are refused, or an empty text.
template <class State>
std::string applySets(const std::vector<SettingDescription<State>>& table,
                      const std::vector<ShownOnly>& shown, const std::string& model, State& s,
                      const std::vector<std::string>& sets) {
    const std::vector<std::string> names = namesOf(table);
    // Every control given, by its place in the table, for the check against the final state.
    std::set<std::size_t> given;
    std::vector<std::string> givenTexts(table.size());
    for (const std::string& set : sets) {
        const auto eq = set.find('=');
        if (eq == std::string::npos || eq == 0)
            return "--set takes NAME=VALUE, not \"" + set + "\"";
        std::string name = set.substr(0, eq);
        const std::string value = set.substr(eq + 1);
        // The short name the control's caption suggests.
        if (sameLetters(name, "Vref"))
            name = "VrefTextbox";
        // Names are matched whatever their case: adcchan is ADCChan.
        const auto it = std::find_if(table.begin(), table.end(),
                                     [&](const auto& t) { return sameLetters(t.name, name); });
        if (it == table.end()) {
            for (const ShownOnly& o : shown)
                if (sameLetters(name, o.name))
                    return std::string(o.name) + " cannot be set: " + o.why;
            std::vector<std::string> known = names;
            known.emplace_back("Vref");
            for (const ShownOnly& o : shown)
                known.emplace_back(o.name);
            const std::vector<std::string> near = nearestNames(name, known);
            return "unknown setting \"" + name + "\" for " + model +
                   (near.empty() ? "; the names are: " + joined(names)
                                 : "; did you mean " + alternatives(near) + "?");
        }
        if (const std::string why = apply(*it, s, value); !why.empty())
            return "--set " + set + " is refused: " + why;
        const std::size_t index = std::size_t(it - table.begin());
        given.insert(index);
        givenTexts[index] = set;
    }
    // A control the window disables for the settings that result takes no value.
    for (std::size_t index : given)
        if (table[index].disabled)
            if (const std::string why = table[index].disabled(s); !why.empty())
                return "--set " + givenTexts[index] + " is refused: " + why;
    return {};
}

} // namespace

std::vector<std::string> settingNames(std::string_view model) {
    if (isSarModel(model))
        return namesOf(sarSettingDescriptions(model));
    if (isSdModel(model))
        return namesOf(sdSettingDescriptions(model));
    return {};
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

    const long long maxSamples = s.sigmaDelta ? kSdMaxSamples : kSarMaxSamples;
    const std::string count = trimmed(samplesText);
    if (!allDigits(count) || count.size() > 6 || std::stoll(count) < 1 ||
        std::stoll(count) > maxSamples) {
        result.error = "--samples takes a whole number from 1 to " + std::to_string(maxSamples) +
                       " for " + model + ", not \"" + std::string(samplesText) + "\"";
        return result;
    }
    s.samples = std::stoll(count);

    // The window's start-up settings with the sets applied, against the family's description.
    const auto parse = [&](auto window, const auto& table, const auto& shown) {
        result.error = applySets(table, std::vector<ShownOnly>(std::begin(shown), std::end(shown)),
                                 model, window, sets);
        return window;
    };
    if (s.sigmaDelta) {
        const SdWindowSettings w =
            parse(sdWindowStartup(model), sdSettingDescriptions(model), kSdShownOnly);
        s.sd = w.sd;
        s.vref = w.vref;
        s.clockDivider = w.clockDivider;
    } else {
        const SarWindowSettings w =
            parse(sarWindowStartup(model), sarSettingDescriptions(model), kSarShownOnly);
        s.sar = w.sar;
        s.vref = w.vref;
    }
    if (result.error.empty())
        result.settings = std::move(s);
    return result;
}

// Encodes the half of the settings that matches the converter kind and copies the message into a
// vector, so callers handle both kinds alike. The model name in the settings must be a known one,
// as the sigma-delta layout depends on whether the model is of the F family.
std::vector<std::uint8_t> configurationMessage(const AcquireSettings& settings) {
    if (settings.sigmaDelta) {
        const SdConfigMessage m = sdConfigMessage(settings.sd, sdModel(settings.model).fFamily);
        return {m.begin(), m.end()};
    }
    const SarConfigMessage m = sarConfigMessage(settings.sar);
    return {m.begin(), m.end()};
}

// Gives the commands in order: divider 0, then the model's start divider unless that is 0, then
// the one chosen with CDBits. With a start divider of 1 and a chosen 3 the result is 0, 1, 3. A
// SAR model gives an empty list.
std::vector<std::array<std::uint8_t, 2>> clockDividerCommands(const AcquireSettings& settings) {
    std::vector<std::array<std::uint8_t, 2>> commands;
    if (!settings.sigmaDelta)
        return commands;
    commands.push_back(clockDividerCommand(0));
    const int start = sdModel(settings.model).startClockDivider;
    if (start != 0)
        commands.push_back(clockDividerCommand(start));
    // Tests whether a divider was chosen, not whether it differs from 0, so a chosen 0 still adds
    // a command. A choice equal to the start divider is repeated rather than merged.
    if (settings.clockDivider)
        commands.push_back(clockDividerCommand(*settings.clockDivider));
    return commands;
}
