#pragma once

#include "evaluation/core/SettingDescription.h"

#include <QString>
#include <QWidget>

#include <string_view>
#include <vector>

/// An evaluation window's settable controls with their descriptions (both windows use it):
/// each control is enabled as its description's rule says for the settings the window holds.
template <class State> class DescribedControls {
public:
    /// Takes the model's descriptions and finds each control in the window by its name.
    void describe(QWidget& window, std::vector<SettingDescription<State>> descriptions) {
        descriptions_ = std::move(descriptions);
        controls_.clear();
        for (const SettingDescription<State>& d : descriptions_)
            controls_.push_back(window.findChild<QWidget*>(QString::fromStdString(d.name)));
    }

    /// Enables or disables every control that has a rule; the others stay as they are.
    void enable(const State& settings) const {
        for (std::size_t i = 0; i < descriptions_.size(); ++i)
            if (descriptions_[i].disabled && controls_[i])
                controls_[i]->setEnabled(descriptions_[i].enabledFor(settings));
    }

    /// The description of a control, none before describe() or for a name it lacks.
    const SettingDescription<State>* find(std::string_view name) const {
        return findSetting(descriptions_, name);
    }

private:
    std::vector<SettingDescription<State>> descriptions_;
    std::vector<QWidget*> controls_;
};
