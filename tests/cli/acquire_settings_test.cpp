/*
 * Turns a model name, a list of NAME=VALUE strings and a sample count into acquisition settings,
 * and checks the bytes those settings become. Each test goes through one of two helpers, one that
 * expects settings and one that expects a refusal text, and both call acquireSettings. Accepted
 * settings are then passed to configurationMessage and clockDividerCommands, whose output is
 * compared byte by byte. No board, window or port is opened, and the tests share no state, so they
 * can run in any order.
 */
#include "cli/core/AcquireSettings.h"

#include "base/core/Catalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds settings that the test expects to be valid. The default of 100 samples lies within both
// limits tested below, 10000 for SAR and 2000 for sigma-delta, so a test about settings cannot
// fail on the count.
AcquireSettings accepted(const std::string& model, const std::vector<std::string>& sets = {},
                         const std::string& samples = "100") {
    AcquireSettingsResult r = acquireSettings(model, sets, samples);
    // The refusal text goes into the failure output, since it names the setting that was turned
    // down.
    EXPECT_TRUE(r.settings.has_value()) << model << ": " << r.error;
    // Settings and an error text exclude each other: an accepted request must leave the error
    // empty.
    EXPECT_TRUE(r.error.empty());
    // EXPECT does not end the function, so after a refusal this still runs. Falling back to
    // default settings avoids reading an empty optional and lets the remaining cases report too.
    return r.settings.value_or(AcquireSettings{});
}

// The counterpart for requests that must fail. It returns the message so that the caller can
// search it; sets has no default, because a case may be refused for its model or sample count
// alone and then says so with an empty list.
std::string refusal(const std::string& model, const std::vector<std::string>& sets,
                    const std::string& samples = "100") {
    AcquireSettingsResult r = acquireSettings(model, sets, samples);
    EXPECT_FALSE(r.settings.has_value()) << model;
    return r.error;
}

// Walks the whole catalogue with no --set values, so a model added there is covered without
// touching this test. The expected side comes from the start-up functions of the model's converter
// kind, and three literal messages then pin the actual bytes.
TEST(AcquireSettings, StartUpSettingsGiveTheWindowsStartUpMessage) {
    for (const Catalogue::ModelEntry& e : Catalogue::entries()) {
        const AcquireSettings s = accepted(e.name);
        const Bytes bytes = configurationMessage(s);
        if (e.kind == Catalogue::ConverterKind::SAR) {
            // The message is copied into a vector because the two sides have different types;
            // comparing vectors checks the length as well as the content.
            const SarConfigMessage m = sarConfigMessage(sarStartupSettings(e.name));
            EXPECT_EQ(bytes, Bytes(m.begin(), m.end())) << e.name;
        } else {
            // The family flag selects the layout. The F layout has one more byte ahead of the
            // filter word, so 45 stands at index 5 for RKT70F1 but at index 4 for RKT70D2.
            const SdConfigMessage m = sdConfigMessage(sdStartupSettings(e.name), e.fFamily);
            EXPECT_EQ(bytes, Bytes(m.begin(), m.end())) << e.name;
        }
    }
    // The bytes themselves, restated: a change to the start-up settings shows here too.
    EXPECT_EQ(
        configurationMessage(accepted("RKT70C2")),
        (Bytes{0x43, 0x90, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x01, 0xFF, 0xFF}));
    // The parentheses around the braced list are needed: the preprocessor would otherwise split it
    // at its commas into extra macro arguments.
    EXPECT_EQ(
        configurationMessage(accepted("RKT70F1")),
        (Bytes{0x43, 0x07, 0x4F, 0x0F, 0x20, 0x45, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x01, 0xFF, 0xFF}));
    // Also 27 bytes long, like the F message: what the D/E layout saves near the front comes back
    // as a closing 00, which moves the port bytes from 22-26 to 21-25.
    EXPECT_EQ(
        configurationMessage(accepted("RKT70D2")),
        (Bytes{0x43, 0x67, 0x20, 0x20, 0x45, 0x08, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x01, 0xFF, 0xFF, 0x00}));
}

// Each case is stated as a difference from the model's own start-up message, so a setting that
// disturbs a byte it does not own fails just as one that misses its own byte.
TEST(AcquireSettings, EachSetChangesTheBytesTheWindowsControlWould) {
    struct Case {
        const char* model;
        std::vector<std::string> sets;
        // Bytes of the start-up message that change, by position; every other stays.
        std::vector<std::pair<int, std::uint8_t>> changed;
    };
    // Register and DAC values are hexadecimal, and wide ones go out high byte first: DAC1Data=123
    // puts 01 in byte 7 and 23 in byte 8. T0SFR=ff00 lists only byte 11, because byte 12 is
    // already 00 at start-up. P3SFR=F0 arrives as F3: the two lowest bits stay set whatever is
    // typed. List settings take either a position or the item's text, so ADCChan=VREF gives 12.
    const Case cases[] = {
        // SAR: the channel by position and by item, reference, acquisition, ConvTime.
        {"RKT70C2", {"ADCChan=1"}, {{2, 0x01}}},
        {"RKT70C2", {"ADCChan=VREF"}, {{2, 12}}},
        {"RKT70C2", {"ADCChan=TEMP SENSOR"}, {{2, 8}}},
        {"RKT70C2", {"ADCRef=External", "VrefTextbox=2.048"}, {{1, 0xD0}}},
        {"RKT70C2", {"AcqTime=4 ADCclk"}, {{1, 0x9C}}},
        {"RKT70C2", {"ConvTime=16.77/32"}, {{1, 0xB0}}},
        {"RKT70A1", {"ConvTime=0", "ADCRef=1"}, {{1, 0x40}}},
        {"RKT70C2",
         {"DAC0Button=1", "DAC0Range=0-Vdd", "DAC0Data=fff"},
         {{4, 0x2D}, {5, 0x0F}, {6, 0xFF}}},
        {"RKT70C2", {"DAC1Button=1", "DAC1Data=123"}, {{4, 0x16}, {7, 0x01}, {8, 0x23}}},
        {"RKT70C2", {"T0SFR=ff00", "T1SFR=0012"}, {{11, 0xFF}, {13, 0x00}, {14, 0x12}}},
        {"RKT70C2",
         {"TCONSFR=5", "TMODSFR=21", "TIMECONSFR=13"},
         {{9, 0x05}, {10, 0x21}, {15, 0x13}}},
        {"RKT70C2", {"PWMCONSFR=1", "PWM1LSFR=EE"}, {{16, 0x01}, {20, 0xEE}}},
        {"RKT70C2", {"P0SFR=0", "P1_0SFR=0", "P3SFR=F0"}, {{21, 0x00}, {22, 0x00}, {25, 0xF3}}},
        // A later value of the same control wins.
        {"RKT70C2", {"ADCChan=3", "ADCChan=2"}, {{2, 0x02}}},
        // Sigma-delta, F layout.
        {"RKT70F1", {"SF=FF"}, {{5, 0xFF}}},
        {"RKT70F1", {"chopEnChkBox=1"}, {{4, 0x28}}},
        {"RKT70F1", {"notchEnChkBox=1"}, {{4, 0x60}}},
        // Another pick after 0D enables the notch box again; a typed word is sent as typed.
        {"RKT70F1", {"SF=0D", "SF=FF", "notchEnChkBox=1"}, {{4, 0x60}, {5, 0xFF}}},
        {"RKT70F1", {"SF=50", "notchEnChkBox=1"}, {{4, 0x60}, {5, 0x50}}},
        {"RKT70F1", {"bufCfgCBox=Buffer Bypassed"}, {{1, 0x87}}},
        {"RKT70F1", {"PrimaryMode=Unipolar", "PrimaryInputRange=0"}, {{1, 0x20}}},
        {"RKT70F1", {"PrimaryInputRange=+/- 1.28V"}, {{1, 0x06}}},
        {"RKT70F1", {"PrimaryReference=Internal", "PrimaryInputChannel=AIN1-AIN2"}, {{2, 0x0A}}},
        {"RKT70F1",
         {"AuxillaryADCButton=1", "AuxMode=1", "AuxInputChannel=Temp Sens"},
         {{3, 0x2E}, {4, 0x30}}},
        {"RKT70F1", {"IEXC1Button=1", "IEXC1Pin=Pin 12"}, {{6, 0x0D}}},
        {"RKT70F1",
         {"DACButton=1", "DACPin=13", "DACRange=1", "DACData=ABC"},
         {{7, 0x17}, {8, 0x0A}, {9, 0xBC}}},
        {"RKT70F1", {"PrimaryADCButton=0"}, {{4, 0x00}}},
        // D/E layout: no notch, chop or buffer fields; the window still lets the notch box be
        // checked.
        {"RKT70D2", {"SF=0d"}, {{4, 0x0D}}},
        {"RKT70D2", {"notchEnChkBox=1"}, {}},
        {"RKT70D2", {"PrimaryInputChannel=AIN3-AIN2", "PrimaryMode=1"}, {{1, 0x7F}}},
        {"RKT70E1", {"AuxillaryADCButton=1", "AuxReference=External"}, {{2, 0x60}, {3, 0x30}}},
    };
    for (const Case& c : cases) {
        Bytes expected = configurationMessage(accepted(c.model));
        // With an empty list, as for the notch box on RKT70D2, the message must equal the start-up
        // one. The at() call throws on an index beyond the message instead of writing outside it.
        for (const auto& [index, value] : c.changed)
            expected.at(index) = value;
        std::string what = c.model;
        for (const std::string& s : c.sets)
            what += " " + s;
        EXPECT_EQ(configurationMessage(accepted(c.model, c.sets)), expected) << what;
    }
}

// Order matters here, because each command changes the speed at which the next one must be sent. A
// CDBits command is therefore added after the start-up ones and never replaces them.
TEST(AcquireSettings, ClockDividerCommandsFollowTheStartUpThenCdBits) {
    using Commands = std::vector<std::array<std::uint8_t, 2>>;
    // A SAR model has no divider commands at all.
    EXPECT_EQ(clockDividerCommands(accepted("RKT70C2")), Commands{});
    EXPECT_EQ(clockDividerCommands(accepted("RKT70D1")), (Commands{{0x44, 0x30}}));
    // The F family starts with two commands, CD 0 and then CD 3, where D and E models send only
    // the first. The second byte is the ASCII digit of the divider, so 33 is CD 3.
    EXPECT_EQ(clockDividerCommands(accepted("RKT70F1")), (Commands{{0x44, 0x30}, {0x44, 0x33}}));
    // CDBits takes the divider its item shows: "2 " is the third item, CD 2.
    EXPECT_EQ(clockDividerCommands(accepted("RKT70F2", {"CDBits=2"})),
              (Commands{{0x44, 0x30}, {0x44, 0x33}, {0x44, 0x32}}));
    // The value is the divider and not a list position: on RKT70F1 the window's item at position 3
    // is the one for CD 1, yet CDBits=3 has to give 44 33.
    EXPECT_EQ(clockDividerCommands(accepted("RKT70E1", {"CDBits=3"})),
              (Commands{{0x44, 0x30}, {0x44, 0x33}}));
    // CD 0 is sent again although the start-up already sent it, since the start-up's second
    // command has moved the board to CD 3 by then.
    EXPECT_EQ(clockDividerCommands(accepted("RKT70F1", {"CDBits=0"})),
              (Commands{{0x44, 0x30}, {0x44, 0x33}, {0x44, 0x30}}));
}

// A refusal has to help the person typing, so the cases look for the accepted range, the item
// list, the setting that must come first or the nearest names, and not merely for a failure.
TEST(AcquireSettings, RefusalsSayWhatIsAccepted) {
    struct Case {
        const char* model;
        std::vector<std::string> sets;
        const char* samples;
        // Fragments that must all occur in the message; their order and the words between them are
        // left free.
        std::vector<const char*> said;
    };
    // Many values sit just outside a limit. SF=C is one below 0D and SF=100 one above FF;
    // DAC0Data=1000 is hexadecimal, 4096 against a highest value of FFF, 4095. A setting whose
    // enabling button is off is refused, not silently dropped, as DAC0Range=1 without DAC0Button=1
    // shows.
    const Case cases[] = {
        {"RKT70C2", {"Foo=1"}, "100", {"unknown setting \"Foo\"", "ADCChan", "P3SFR"}},
        {"RKT70F1", {"ADCChan=1"}, "100", {"unknown setting", "PrimaryInputChannel", "CDBits"}},
        {"RKT70C2", {"ADCChan"}, "100", {"NAME=VALUE"}},
        {"RKT70C2", {"=1"}, "100", {"NAME=VALUE"}},
        {"RKT70C2", {"ADCChan=13"}, "100", {"0 \"ADC0\"", "12 \"VREF\""}},
        {"RKT70A1", {"ADCChan=9"}, "100", {"8 \"TEMP\""}},
        {"RKT70C2", {"ADCRef=external"}, "100", {"1 \"External\""}},
        {"RKT70C2", {"TCONSFR=100"}, "100", {"from 0 to FF"}},
        {"RKT70C2", {"TCONSFR="}, "100", {"from 0 to FF"}},
        {"RKT70C2", {"TCONSFR=&HFF"}, "100", {"from 0 to FF"}},
        {"RKT70C2", {"T0SFR=1FFFF"}, "100", {"from 0 to FFFF"}},
        {"RKT70C2", {"P1_1SFR=2"}, "100", {"from 0 to 1"}},
        {"RKT70C2", {"DAC0Button=1", "DAC0Data=1000"}, "100", {"from 0 to FFF"}},
        {"RKT70C2", {"DAC0Button=yes"}, "100", {"0 (unchecked) or 1"}},
        {"RKT70C2", {"DAC0Range=1"}, "100", {"only with DAC0Button=1"}},
        {"RKT70C2", {"VrefTextbox=3"}, "100", {"only with ADCRef=External"}},
        {"RKT70C2", {"ADCRef=1", "Vref=abc"}, "100", {"number alone", "write 2.5"}},
        {"RKT70C2", {"ADCRef=1", "Vref=0"}, "100", {"volts above 0"}},
        // A decimal comma or a unit would be read otherwise by the window (2 V, 2.5 V): the
        // refusal says what to write.
        {"RKT70C2", {"ADCRef=1", "Vref=2,5"}, "100", {"write 2.5, not \"2,5\""}},
        {"RKT70F1", {"Vref=2.5V"}, "100", {"write 2.5, not \"2.5V\""}},
        {"RKT70F1", {"Vref=1,25 V"}, "100", {"write 1.25"}},
        {"RKT70F1", {"Vref=2.5.1"}, "100", {"number alone"}},
        {"RKT70F1", {"Vref=-1"}, "100", {"number alone"}},
        // Misspelt names get the nearest names; a name far from all gets the list.
        {"RKT70C2", {"ADCChn=1"}, "100", {"did you mean ADCChan?"}},
        {"RKT70C2", {"adcref=1", "vreftextbx=2"}, "100", {"did you mean VrefTextbox?"}},
        {"RKT70C2", {"DAC0=1"}, "100", {"did you mean DAC0Button, DAC0Range or DAC0Data?"}},
        {"RKT70F1", {"sf_word=45"}, "100", {"the names are: PrimaryADCButton"}},
        {"RKT70F1", {"pllconsfr=03"}, "100", {"PLLCONSFR cannot be set", "CDBits"}},
        {"RKT70C2", {"TCONSFR=0x"}, "100", {"from 0 to FF"}},
        {"RKT70C2", {"TCONSFR=0x100"}, "100", {"from 0 to FF"}},
        {"RKT70C2", {"DAC0Button=1", "DAC0Data=0x1000"}, "100", {"from 0 to FFF"}},
        {"RKT70F1", {"SF=0xC"}, "100", {"0D to FF"}},
        {"C9", {}, "100", {"unknown model \"C9\"", "codes, such as C2"}},
        {"RKT70C3", {"DAC0Button=1"}, "100", {"RKT70C3 has no DAC"}},
        {"RKT70A1", {"PWMCONSFR=1"}, "100", {"RKT70A1 has no PWM"}},
        {"RKT70A2", {"P2SFR=0"}, "100", {"RKT70A2 has no ports 0 and 2"}},
        // The channel on DAC0's pin switches DAC0 off and locks it, whatever the order.
        {"RKT70A2", {"DAC0Button=1", "ADCChan=6"}, "100", {"locks DAC0Button"}},
        {"RKT70C2", {"T2CONSFR=34"}, "100", {"T2CONSFR cannot be set"}},
        {"RKT70F1", {"PLLCONSFR=03"}, "100", {"CDBits"}},
        {"RKT70F1", {"SF=C"}, "100", {"0D to FF"}},
        {"RKT70F1", {"SF=100"}, "100", {"0D to FF"}},
        {"RKT70F1", {"CDBits=4"}, "100", {"0 \"0\"", "2 \"2 \""}},
        {"RKT70F1", {"DACData=1"}, "100", {"only with DACButton=1"}},
        {"RKT70F1", {"PrimaryADCButton=0", "PrimaryMode=1"}, "100", {"PrimaryADCButton=1"}},
        {"RKT70F1", {"AuxMode=1"}, "100", {"AuxillaryADCButton=1"}},
        {"RKT70F1", {"IEXC2Pin=0"}, "100", {"IEXC2Button=1"}},
        {"RKT70E1", {"chopEnChkBox=1"}, "100", {"F family only"}},
        {"RKT70D2", {"bufCfgCBox=1"}, "100", {"F family only"}},
        {"RKT70F2", {"AuxillaryADCButton=1"}, "100", {"RKT70F2 has no auxiliary ADC"}},
        {"RKT70F3", {"DACButton=1"}, "100", {"RKT70F3 has no DAC"}},
        {"RKT70D1", {"PWM0HSFR=1"}, "100", {"RKT70D1 has no PWM"}},
        // Picking SF 0D disables the notch box, whatever the order and however 0D is written;
        // a word typed after the pick leaves it disabled.
        {"RKT70F1", {"SF=0D", "notchEnChkBox=1"}, "100", {"notchEnChkBox=1 is refused", "SF=0D"}},
        {"RKT70F1", {"notchEnChkBox=1", "SF=0x0d"}, "100", {"notchEnChkBox=1 is refused"}},
        {"RKT70E2", {"SF=d", "notchEnChkBox=0"}, "100", {"notchEnChkBox=0 is refused"}},
        {"RKT70F1", {"SF=0D", "SF=50", "notchEnChkBox=1"}, "100", {"notchEnChkBox=1 is refused"}},
        {"RKT70C2", {}, "0", {"from 1 to 10000"}},
        {"RKT70C2", {}, "10001", {"from 1 to 10000"}},
        {"RKT70C2", {}, "12.5", {"from 1 to 10000"}},
        {"RKT70C2", {}, "", {"from 1 to 10000"}},
        {"RKT70D1", {}, "2001", {"from 1 to 2000"}},
        {"RKT70Z9", {}, "100", {"unknown model", "RKT70A1", "RKT70F3"}},
    };
    for (const Case& c : cases) {
        const std::string error = refusal(c.model, c.sets, c.samples);
        // Only the first --set value is printed on failure, and the check for an empty list guards
        // front(), which must not be called on an empty vector.
        for (const char* text : c.said)
            EXPECT_NE(error.find(text), std::string::npos)
                << c.model << " " << (c.sets.empty() ? std::string() : c.sets.front()) << ": "
                << error << " lacks " << text;
    }
}

// A command line's spelling of the same settings gives the same bytes: names in any case, hex
// with 0x, the model by its code.
TEST(AcquireSettings, NamesCaseHexPrefixAndModelCodesAreTheSameSettings) {
    struct Case {
        const char* model;
        std::vector<std::string> sets;
        const char* sameModel;
        std::vector<std::string> sameSets;
    };
    // On each row the loose spelling comes first and the strict one second. Vref and VrefTextbox
    // name the same field, which the second row relies on.
    const Case cases[] = {
        {"C2", {"adcchan=1"}, "RKT70C2", {"ADCChan=1"}},
        {"rkt70c2",
         {"ADCREF=External", "vref=2.048"},
         "RKT70C2",
         {"ADCRef=1", "VrefTextbox=2.048"}},
        {"RKT70C2", {"T0SFR=0xff00", "tconsfr=0X5"}, "RKT70C2", {"T0SFR=FF00", "TCONSFR=5"}},
        {"RKT70C2",
         {"DAC0Button=1", "dac0data=0xFFF"},
         "RKT70C2",
         {"DAC0Button=1", "DAC0Data=FFF"}},
        {"f1", {"sf=0x0d", "CHOPENCHKBOX=1"}, "RKT70F1", {"SF=0D", "chopEnChkBox=1"}},
        {"D2", {"cdbits=2"}, "RKT70D2", {"CDBits=2"}},
    };
    for (const Case& c : cases) {
        // Tags failures raised inside accepted() as well, which otherwise would not show which row
        // they belong to.
        SCOPED_TRACE(c.model);
        const AcquireSettings a = accepted(c.model, c.sets);
        const AcquireSettings b = accepted(c.sameModel, c.sameSets);
        // The settings must hold the full catalogue name even when a code was typed: C2 becomes
        // RKT70C2.
        EXPECT_EQ(a.model, c.sameModel);
        EXPECT_EQ(configurationMessage(a), configurationMessage(b));
        EXPECT_EQ(clockDividerCommands(a), clockDividerCommands(b));
        // Compared separately because the voltage is not part of the message: an external
        // reference of 2.048 changes only byte 1, so a lost or altered value would go unnoticed
        // above.
        EXPECT_EQ(a.vref, b.vref);
    }
    // SF=0x45 is the filter word 45: the message's byte 5 on the F layout.
    EXPECT_EQ(configurationMessage(accepted("RKT70F1", {"SF=0x45"})).at(5), 0x45);
    // FF is the highest filter word accepted, here with the 0x prefix.
    EXPECT_EQ(configurationMessage(accepted("RKT70F1", {"SF=0xFF"})).at(5), 0xFF);
    EXPECT_EQ(catalogueModel("c2"), std::optional<std::string>("RKT70C2"));
    // A bare prefix or a lone letter gives no model; it is not completed to the first name that
    // fits.
    EXPECT_EQ(catalogueModel("RKT70"), std::nullopt);
    EXPECT_EQ(catalogueModel("C"), std::nullopt);
}

// The counts tested are the highest allowed, 10000 and 2000; one more is refused above. The
// reference voltage also scales the range names: range 6 reads +/- 1.28V at 2.5 V and +/- 640mV at
// 1.25 V, so Vref has to be given before a range named by its text.
TEST(AcquireSettings, SampleCountAndVrefAreKept) {
    EXPECT_EQ(accepted("RKT70C2", {}, "10000").samples, 10000);
    EXPECT_EQ(accepted("RKT70D1", {}, "2000").samples, 2000);
    EXPECT_EQ(accepted("RKT70C2").vref, "2.5");
    EXPECT_EQ(accepted("RKT70C2", {"ADCRef=External", "Vref=1.2"}).vref, "1.2");
    // The sigma-delta field shows its volts with the unit, as at start-up ("2.5V").
    EXPECT_EQ(accepted("RKT70F1").vref, "2.5V");
    // Blanks around the number are dropped before the unit is added.
    EXPECT_EQ(accepted("RKT70F1", {"VrefTextbox= 1.25 "}).vref, "1.25V");
    // The number is kept as typed and not rewritten: 2e0 stays 2e0 and does not become 2.
    EXPECT_EQ(accepted("RKT70F1", {"Vref=2e0"}).vref, "2e0V");
    // Vref changes the range texts a later PrimaryInputRange is matched against.
    EXPECT_EQ(accepted("RKT70F1", {"Vref=1.25", "PrimaryInputRange=+/- 640mV"}).sd.primaryRange, 6);
}

} // namespace
