// libFuzzer target: any text as the model, the sample count and the --set values of
// moth-cli acquire (one a line: model, count, then NAME=VALUE lines). A refusal always says
// why; accepted settings build a configuration message of the model's layout whose register
// fields hold validated texts, and clock-divider commands 44 30 to 44 33.
#include "cli/core/AcquireSettings.h"

#include "evaluation/core/RegisterValidators.h"
#include "sigmadelta/core/SdDesignItems.h"
#include "sigmadelta/core/SdModels.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void expectValid8(const std::string& text) {
    if (Verify8bitSFR(text) != text)
        std::abort();
}

// SF holds the window's text: a list item when one was picked ("0D"), else the typed word as
// the field corrects it ("D").
void expectValidFilterWord(const std::string& text) {
    for (const char* item : kSfItems)
        if (text == item)
            return;
    expectValid8(text);
}

void expectValidDigital(const DigitalRegisterTexts& d) {
    for (const std::string* t : {&d.tcon, &d.tmod, &d.timecon, &d.pwmcon, &d.pwm0h, &d.pwm0l,
                                 &d.pwm1h, &d.pwm1l, &d.p0, &d.p2, &d.p3})
        if (registerValue(*t) > 0xFF)
            std::abort();
    if (registerValue(d.t0) > 0xFFFF || registerValue(d.t1) > 0xFFFF)
        std::abort();
    if (registerValue(d.p1_0) > 1 || registerValue(d.p1_1) > 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 2)
        return 0;
    const std::vector<std::string> sets(lines.begin() + 2, lines.end());
    const AcquireSettingsResult r = acquireSettings(lines[0], sets, lines[1]);
    if (!r.settings) {
        if (r.error.empty())
            std::abort();
        return 0;
    }
    const AcquireSettings& s = *r.settings;
    if (!r.error.empty() || s.samples < 1 || s.samples > (s.sigmaDelta ? 2000 : 10000))
        std::abort();
    const std::vector<std::uint8_t> message = configurationMessage(s);
    if (message.size() != (s.sigmaDelta ? kSdConfigLength : kSarConfigLength) || message[0] != 'C')
        std::abort();
    if (s.sigmaDelta) {
        expectValidDigital(s.sd.digital);
        expectValidFilterWord(s.sd.sf);
        if (registerValue(s.sd.sf) < 0x0D || registerValue(s.sd.dacData) > 0xFFF)
            std::abort();
        for (const auto& command : clockDividerCommands(s))
            if (command[0] != 0x44 || command[1] < 0x30 || command[1] > 0x33)
                std::abort();
    } else {
        expectValidDigital(s.sar.digital);
        if (registerValue(s.sar.dac0Data) > 0xFFF || registerValue(s.sar.dac1Data) > 0xFFF)
            std::abort();
        if (!clockDividerCommands(s).empty())
            std::abort();
    }
    return 0;
}
