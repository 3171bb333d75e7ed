// The evaluation window and moth-cli stand on one settings description: for every model, every
// control that an enable rule governs and every value of each setting the rule reads, the
// control the window enables is the one whose --set moth-cli accepts, and the one the window
// disables is refused.
#include "base/core/Catalogue.h"
#include "cli/core/AcquireSettings.h"
#include "evaluation/WindowDesign.h"
#include "platform/ComboBox.h"
#include "sar/SarAcquisition.h"
#include "sar/SarWindow.h"
#include "sar/core/SarSettingsDescription.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"
#include "sigmadelta/SdAcquisition.h"
#include "sigmadelta/SdWindow.h"
#include "sigmadelta/core/SdSettingsDescription.h"
#include "support/ComOneNowhere.h"
#include "support/ProgramFixture.h"
#include "support/UserPick.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the walk needs of a described control, whatever the family.
struct Described {
    std::string name;
    SettingKind kind;
    bool ruled;
    std::vector<std::string> enabledBy;
    std::size_t maxDigits;
    std::function<std::string(std::string_view)> correct;
};

template <class State>
std::vector<Described> described(const std::vector<SettingDescription<State>>& list) {
    std::vector<Described> out;
    for (const auto& d : list)
        out.push_back({d.name, d.kind, bool(d.disabled), d.enabledBy, d.maxDigits, d.correct});
    return out;
}

std::vector<Described> describedFor(const std::string& model) {
    return Catalogue::lookup(model)->kind == Catalogue::ConverterKind::SAR
               ? described(sarSettingDescriptions(model))
               : described(sdSettingDescriptions(model));
}

// A value every control of its kind takes, so that a refusal is the enable rule's.
std::string validValue(SettingKind kind) {
    switch (kind) {
    case SettingKind::List:
    case SettingKind::Check:
    case SettingKind::Register:
        return "0";
    case SettingKind::FilterWord:
        return "45";
    case SettingKind::Volts:
        return "2.5";
    }
    return "0";
}

// The values a user can give a setting in the window, as the window's control takes them
// (the position of an item, or the check state) and as a --set writes them.
struct Value {
    int position;
    std::string text;
};

std::vector<Value> valuesOf(QWidget& control) {
    std::vector<Value> out;
    if (auto* box = qobject_cast<ComboBox*>(&control)) {
        // An editable list of words is given the picked item's word, any other list a position.
        for (int i = 0; i < box->count(); ++i)
            out.push_back(
                {i, box->isEditable() ? box->itemText(i).toStdString() : std::to_string(i)});
    } else if (qobject_cast<QCheckBox*>(&control)) {
        out = {{0, "0"}, {1, "1"}};
    }
    return out;
}

// Gives the control a value as the user does: an item picked, a box checked or unchecked.
void give(QWidget& control, int position) {
    if (auto* box = qobject_cast<ComboBox*>(&control))
        userPick(*box, position);
    else if (auto* check = qobject_cast<QCheckBox*>(&control))
        check->setChecked(position != 0);
}

int positionOf(QWidget& control) {
    if (auto* box = qobject_cast<ComboBox*>(&control))
        return box->ListIndex();
    return qobject_cast<QCheckBox*>(&control)->isChecked() ? 1 : 0;
}

class SettingsAgreement : public ProgramFixture, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        noBoard_.emplace();
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        noBoard_.reset();
    }

    // Whether moth-cli takes the sets, and why not.
    static std::string refusal(const std::vector<std::string>& sets) {
        const AcquireSettingsResult r = acquireSettings(GetParam(), sets, "100");
        return r.settings ? std::string() : r.error;
    }

    std::optional<ComOneNowhere> noBoard_;

    // The window's enabled state of `name` against moth-cli's answer to NAME=VALUE after
    // `before`.
    void expectAgreement(QWidget& window, const Described& c,
                         const std::vector<std::string>& before, const std::string& what) {
        QWidget* control = window.findChild<QWidget*>(QString::fromStdString(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        std::vector<std::string> sets = before;
        sets.push_back(c.name + "=" + validValue(c.kind));
        const std::string why = refusal(sets);
        EXPECT_EQ(control->isEnabled(), why.empty())
            << GetParam() << " " << what << ": the window "
            << (control->isEnabled() ? "enables " : "disables ") << c.name << ", moth-cli "
            << (why.empty() ? "accepts it" : "refuses it: " + why);
        // A refusal is the rule's for this control, not a value moth-cli misread.
        if (!why.empty())
            EXPECT_NE(why.find("--set " + c.name + "="), std::string::npos) << why;
    }
};

TEST_P(SettingsAgreement, WindowEnablesWhatMothCliAccepts) {
    const std::string model = GetParam();
    const bool sar = Catalogue::lookup(model)->kind == Catalogue::ConverterKind::SAR;
    Catalogue::setCurrentModel(model);
    QWidget& window = Windows::get(sar ? Windows::Id::SAR_MOTH : Windows::Id::SD_MOTH);
    const std::vector<Described> controls = describedFor(model);

    int rulesWalked = 0;
    for (const Described& c : controls) {
        if (!c.ruled)
            continue;
        ++rulesWalked;
        // As the window starts: the model's hardware and the start-up settings.
        expectAgreement(window, c, {}, "at start-up");
        for (const std::string& by : c.enabledBy) {
            QWidget* driver = window.findChild<QWidget*>(QString::fromStdString(by));
            ASSERT_NE(driver, nullptr) << by;
            // A disabled setting cannot be given by the user: its own rule says why.
            if (!driver->isEnabled())
                continue;
            const int start = positionOf(*driver);
            for (const Value& v : valuesOf(*driver)) {
                give(*driver, v.position);
                expectAgreement(window, c, {by + "=" + v.text}, "with " + by + "=" + v.text);
            }
            give(*driver, start);
        }
    }
    // Every model has controls its settings switch on and off (the DACs' or the ADCs' parts).
    EXPECT_GT(rulesWalked, 0);
}

// What the window's register fields and SF box make of typed text is the description's
// correction, the text moth-cli sends for the same value.
TEST_P(SettingsAgreement, WindowCorrectsTypedTextAsDescribed) {
    const std::string model = GetParam();
    Catalogue::setCurrentModel(model);
    QWidget& window = Windows::get(Catalogue::lookup(model)->kind == Catalogue::ConverterKind::SAR
                                       ? Windows::Id::SAR_MOTH
                                       : Windows::Id::SD_MOTH);
    // Typing and leaving a box needs the focus, which an active window has.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Too large for 8 bits, for 16 bits, a pin's 1 exceeded, leading zeros, lower case, a blank.
    const char* const typed[] = {"1ff", "1FFFF", "2", "0012", "ab", "1 F", "", "8"};
    for (const Described& c : describedFor(model)) {
        if (c.kind != SettingKind::Register && c.kind != SettingKind::FilterWord)
            continue;
        for (const char* text : typed) {
            std::string shown;
            if (c.kind == SettingKind::Register) {
                auto* field = window.findChild<QLineEdit*>(QString::fromStdString(c.name));
                ASSERT_NE(field, nullptr) << c.name;
                field->setText(QString::fromLatin1(text));
                shown = field->text().toStdString();
            } else {
                // SF corrects its word when the box loses the focus.
                auto* box = window.findChild<ComboBox*>(QString::fromStdString(c.name));
                ASSERT_NE(box, nullptr) << c.name;
                box->setFocus();
                ASSERT_TRUE(waitUntil([&] { return box->hasFocus(); }));
                typingField(*box)->selectAll();
                QTest::keyClick(typingField(*box), Qt::Key_Delete);
                QTest::keyClicks(typingField(*box), QString::fromLatin1(text));
                window.findChild<QWidget*>("RunButton")->setFocus();
                ASSERT_TRUE(waitUntil([&] { return !box->hasFocus(); }));
                shown = box->Text().toStdString();
            }
            // A field takes no more characters than its digits.
            const std::string kept = std::string(text).substr(0, c.maxDigits);
            EXPECT_EQ(shown, c.correct(kept))
                << model << " " << c.name << " typed \"" << text << "\"";
        }
    }
}

std::vector<std::string> allModels() {
    std::vector<std::string> out;
    for (const Catalogue::ModelEntry& e : Catalogue::entries())
        out.push_back(e.name);
    return out;
}

// The settings a run records: the window copies the texts it shows, moth-cli works them out
// from its settings with the family's function. For every model, at start-up and for every
// value of every list and check box the window lets the user change, the two agree.
std::string textsOf(const SarRunSettings& s) {
    return s.channel + " | " + s.reference + " | " + s.conversionClock + " | " +
           s.acquisitionTime + " | " + s.vref + " | " + s.masterClock + " | " + s.samplingRate +
           " | " + s.conversionTime;
}

std::string textsOf(const SdRunSettings& s) {
    return s.primary.inputChannel + " | " + s.primary.inputRange + " | " + s.aux.inputChannel +
           " | " + s.aux.inputRange + " | " + s.vref + " | " + s.sf + " | " + s.updateRate +
           " | CD " + std::to_string(s.clockDivider);
}

TEST_P(SettingsAgreement, WindowRecordsTheSettingsMothCliWorksOut) {
    const std::string model = GetParam();
    const bool sar = Catalogue::lookup(model)->kind == Catalogue::ConverterKind::SAR;
    Catalogue::setCurrentModel(model);
    QWidget& window = Windows::get(sar ? Windows::Id::SAR_MOTH : Windows::Id::SD_MOTH);
    const char point = WindowDesign::decimalPoint();
    const auto expectSame = [&](const std::string& what) {
        if (sar) {
            auto& w = dynamic_cast<SarWindow&>(window);
            const SarWindowSettings s = w.settings();
            const SarRunSettings shown = SarAcquisition::runSettingsOf(w);
            const SarRunSettings worked = sarRunSettings(model, s.sar, s.vref, point);
            EXPECT_TRUE(shown == worked) << model << " " << what << ": the window records "
                                         << textsOf(shown) << ", moth-cli " << textsOf(worked);
        } else {
            auto& w = dynamic_cast<SdWindow&>(window);
            const SdWindowSettings s = w.settings();
            const SdRunSettings shown = SdAcquisition::runSettingsOf(w);
            const SdRunSettings worked =
                sdRunSettings(model, s.sd, s.vref, s.clockDivider.value_or(0), point);
            EXPECT_TRUE(shown == worked) << model << " " << what << ": the window records "
                                         << textsOf(shown) << ", moth-cli " << textsOf(worked);
        }
    };
    expectSame("at start-up");
    for (const Described& c : describedFor(model)) {
        if (c.kind != SettingKind::List && c.kind != SettingKind::Check && c.name != "SF")
            continue;
        QWidget* control = window.findChild<QWidget*>(QString::fromStdString(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        if (!control->isEnabled())
            continue;
        const int start = positionOf(*control);
        for (const Value& v : valuesOf(*control)) {
            give(*control, v.position);
            expectSame("with " + c.name + "=" + v.text);
        }
        give(*control, start);
    }
}

INSTANTIATE_TEST_SUITE_P(AllModels, SettingsAgreement, testing::ValuesIn(allModels()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

} // namespace
