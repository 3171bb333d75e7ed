#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One settable control of an evaluation window, described once for every front end: the
// window enables its controls from `disabled` and corrects typed text with `correct`; the
// command line parses NAME=VALUE against the same entries. `State` is the family's settings as
// the window's controls hold them.

enum class SettingKind {
    List,       // an item by its position (or text, on the command line)
    Check,      // unchecked 0, checked 1
    Register,   // a hexadecimal register field: 0 to maxValue, at most maxDigits digits
    FilterWord, // an editable list of hexadecimal words: an item picked, or a word typed
    Volts,      // a reference voltage typed in volts
};

template <class State> struct SettingDescription {
    /// The control's name in the window.
    std::string name;
    SettingKind kind = SettingKind::List;
    /// Lists and filter words: the items shown for the settings as they stand.
    std::function<std::vector<std::string>(const State&)> items;
    /// Lists, check boxes and picked filter words: takes the position or the check state,
    /// with what the window's reaction to it changes besides.
    std::function<void(State&, int)> select;
    /// Register fields, filter words and volts: the text the value goes to.
    std::function<std::string&(State&)> text;
    /// Register fields and filter words: the smallest and largest value the window keeps.
    unsigned minValue = 0;
    unsigned maxValue = 0;
    /// Register fields: the digits the field takes (the DAC data fields take three).
    std::size_t maxDigits = 8;
    /// The text the window makes of a typed one: the register validator, the filter word's
    /// lower bound, the unit after volts.
    std::function<std::string(std::string_view)> correct;
    /// Why the window keeps the control disabled with these settings; empty when it is
    /// enabled. None: always enabled.
    std::function<std::string(const State&)> disabled;
    /// The settings whose values `disabled` reads (the model aside), by name.
    std::vector<std::string> enabledBy;

    bool enabledFor(const State& s) const { return !disabled || disabled(s).empty(); }
};

/// The entry of that name, none where the list has no such control.
template <class State>
const SettingDescription<State>* findSetting(const std::vector<SettingDescription<State>>& list,
                                             std::string_view name) {
    for (const SettingDescription<State>& s : list)
        if (s.name == name)
            return &s;
    return nullptr;
}

/// A register field of `bits` bits (16, 8 or 1) with the validator the window's field runs on
/// every change of its text.
std::function<std::string(std::string_view)> registerValidator(int bits);

/// The largest value a register field of `bits` bits holds.
unsigned registerMaximum(int bits);

/// A register field entry: `bits` wide, its text in the settings at `text`.
template <class State>
SettingDescription<State> registerSetting(std::string name, int bits,
                                          std::function<std::string&(State&)> text,
                                          std::function<std::string(const State&)> disabled = {},
                                          std::vector<std::string> enabledBy = {}) {
    SettingDescription<State> d;
    d.name = std::move(name);
    d.kind = SettingKind::Register;
    d.text = std::move(text);
    d.maxValue = registerMaximum(bits);
    d.correct = registerValidator(bits);
    d.disabled = std::move(disabled);
    d.enabledBy = std::move(enabledBy);
    return d;
}

/// A list entry: its items, what picking position i sets.
template <class State>
SettingDescription<State> listSetting(std::string name,
                                      std::function<std::vector<std::string>(const State&)> items,
                                      std::function<void(State&, int)> select,
                                      std::function<std::string(const State&)> disabled = {},
                                      std::vector<std::string> enabledBy = {}) {
    SettingDescription<State> d;
    d.name = std::move(name);
    d.kind = SettingKind::List;
    d.items = std::move(items);
    d.select = std::move(select);
    d.disabled = std::move(disabled);
    d.enabledBy = std::move(enabledBy);
    return d;
}

/// A check box entry: what checking (1) or unchecking (0) sets.
template <class State>
SettingDescription<State> checkSetting(std::string name, std::function<void(State&, int)> select,
                                       std::function<std::string(const State&)> disabled = {},
                                       std::vector<std::string> enabledBy = {}) {
    SettingDescription<State> d;
    d.name = std::move(name);
    d.kind = SettingKind::Check;
    d.select = std::move(select);
    d.disabled = std::move(disabled);
    d.enabledBy = std::move(enabledBy);
    return d;
}

/// Items that stay whatever the settings.
template <class State, class Items>
std::function<std::vector<std::string>(const State&)> fixedItems(const Items& items) {
    std::vector<std::string> list(items.begin(), items.end());
    return [list = std::move(list)](const State&) { return list; };
}

/// The text of the item at a list position, as the window's list shows it; empty for a position
/// the list does not have.
template <class Items> std::string itemText(const Items& items, int index) {
    return index >= 0 && std::size_t(index) < items.size() ? std::string(items[std::size_t(index)])
                                                           : std::string();
}
