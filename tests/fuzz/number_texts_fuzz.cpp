// Any text typed into a box that feeds a number: the register fields (and
// the DAC data and SF words among them), the sample counts, Vref and the
// master clock, through the functions the windows call when the text
// changes or the box loses the focus, and on into the configuration
// messages. A normalised text must be a fixed point (the window writes it
// back and reads it again), stay inside its register's width, and a finite
// number shown reads back to itself.
#include "FuzzCheck.h"

#include "analysis/core/SdNoiseFigures.h"
#include "base/core/NumberText.h"
#include "evaluation/core/DigitalRegisterBytes.h"
#include "evaluation/core/NumSamplesText.h"
#include "evaluation/core/RegisterValidators.h"
#include "sar/core/SarConfig.h"
#include "sar/core/SarTiming.h"
#include "sigmadelta/core/SdConfig.h"
#include "sigmadelta/core/SdFilter.h"
#include "sigmadelta/core/SdModels.h"
#include "sigmadelta/core/SdRanges.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool isRegisterText(const std::string& t) {
    if (t.empty() || (t.size() > 1 && t[0] == '0'))
        return false;
    for (const char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

void checkRegister(const std::string& valid, unsigned limit) {
    FUZZ_REQUIRE(isRegisterText(valid));
    FUZZ_REQUIRE(registerValue(valid) <= limit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Register fields.
    const std::string v16 = Verify16bitSFR(text), v8 = Verify8bitSFR(text),
                      v1 = Verify1bitSFR(text);
    checkRegister(v16, 0xFFFF);
    checkRegister(v8, 0xFF);
    checkRegister(v1, 1);
    FUZZ_REQUIRE(Verify16bitSFR(v16) == v16 && Verify8bitSFR(v8) == v8 && Verify1bitSFR(v1) == v1);
    // A value inside the width keeps its value, only its spelling changes.
    if (registerValue(text) <= 0xFF)
        FUZZ_REQUIRE(registerValue(v8) == registerValue(text));

    // SF: a word of 0D to FF after the correction, with a finite rate.
    const std::string sf = correctedFilterWord(text);
    FUZZ_REQUIRE(registerValue(sf) >= kMinFilterWord && registerValue(sf) <= 0xFF);
    // Written back, the box keeps its value ("0D" may come back as "D").
    FUZZ_REQUIRE(registerValue(correctedFilterWord(sf)) == registerValue(sf));
    for (const bool chop : {false, true}) {
        FUZZ_REQUIRE(!updateRateText(sf, chop).empty());
        FUZZ_REQUIRE(finiteText(updateRateText(text, chop, ',')));
    }

    // Sample counts of both windows: the box's text reads back to itself and
    // never asks for more than the arrays hold.
    for (const long long limit : {10000LL, 2000LL}) {
        const std::string n = normalisedNumSamples(text, limit);
        // Every count reads back to itself, also one below the range of a
        // double, and keeps its sign.
        FUZZ_REQUIRE(normalisedNumSamples(n, limit) == n && finiteText(n));
        if (Val(text) < 0)
            FUZZ_REQUIRE(Val(n) < 0);
        FUZZ_REQUIRE(Val(n) <= static_cast<double>(limit));
        FUZZ_REQUIRE(numSamplesOfRun(n) <= limit);
    }
    (void)numSamplesOfRun(text);

    // Val() and the general number format: the shown text of a finite number
    // reads back to it within the 15 digits shown.
    for (const char point : {'.', ','}) {
        const double v = Val(text, point);
        FUZZ_REQUIRE(!std::isnan(v));
        if (std::isfinite(v)) {
            const std::string shown = generalNumber(v, point);
            const double back = Val(shown, point);
            FUZZ_REQUIRE(std::fabs(back - v) <= std::fabs(v) * 1e-14 || std::fabs(v) < 1e-300);
            (void)roundHalfEven(v, static_cast<int>(size % 40) - 20);
            (void)roundHalfEvenToInteger(v);
        }
    }

    // Vref: the range lists and the analysis' spans.
    for (const int reference : {0, 1}) {
        for (const int mode : {0, 1}) {
            // A Vref beyond the range of a double lists "Infinity" ranges, the
            // general number format's own text for it; nothing more is asked.
            for (const std::string& range : primaryRangeTexts(reference, text, mode))
                FUZZ_REQUIRE(!range.empty());
            (void)auxRangeText(mode, reference, text);
            for (const std::string_view model : {"RKT70D1", "RKT70F1", "RKT70F3"}) {
                const SdModelWidths widths = sdModel(model).widths;
                (void)sdPrimaryScale(widths, reference, text, static_cast<int>(size % 10) - 1,
                                     mode);
                (void)sdAuxScale(widths, reference, text, mode);
            }
        }
    }
    (void)sdReferenceText(1, text);

    // The master clock (and a ConvTime item) behind the SAR timing texts.
    for (int acq = -1; acq <= 4; ++acq) {
        (void)sarTimingTexts(text, "Mclk /16", acq);
        (void)sarTimingTexts("11.0592", text, acq, ',');
    }

    // Typed texts as the configuration messages read them.
    SarSettings sar = sarStartupSettings("RKT70B1");
    sar.dac0Data = sar.dac1Data = text;
    DigitalRegisterTexts digital;
    for (std::string* field :
         {&digital.tcon, &digital.tmod, &digital.t0, &digital.t1, &digital.timecon, &digital.pwmcon,
          &digital.pwm0h, &digital.pwm0l, &digital.pwm1h, &digital.pwm1l, &digital.p0,
          &digital.p1_0, &digital.p1_1, &digital.p2, &digital.p3})
        *field = text;
    sar.digital = digital;
    (void)sarConfigMessage(sar);
    for (const bool f : {false, true}) {
        SdSettings sd = sdStartupSettings(f ? "RKT70F1" : "RKT70D2");
        sd.sf = text;
        sd.dacData = text;
        sd.digital = digital;
        (void)sdConfigMessage(sd, f);
    }
    return 0;
}
