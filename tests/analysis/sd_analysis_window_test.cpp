#include "analysis/SdAnalysisWindow.h"
#include "base/core/Catalogue.h"
#include "evaluation/RegisterField.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/SerialControl.h"
#include "platform/StripChart.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdAcquisition.h"
#include "sigmadelta/SdWindow.h"
#include "sigmadelta/core/SdScale.h"
#include "support/DesignChecks.h"
#include "support/ProgramFixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

using Codes = std::vector<std::int32_t>;

// n codes alternating between centre - half and centre + half (n even): a spread of 2 * half
// codes and a population RMS of exactly `half` codes.
Codes alternating(std::int32_t centre, std::int32_t half, int n = 64) {
    Codes c;
    for (int i = 0; i < n; ++i)
        c.push_back(i % 2 ? centre + half : centre - half);
    return c;
}

// 16 codes spread over 10 codes with an RMS of exactly 2: one at -5, one at +5, seven at -1 and
// seven at +1 (variance (25 + 25 + 14) / 16 = 4).
Codes spreadTenRmsTwo(std::int32_t centre) {
    Codes c = {centre - 5, centre + 5};
    for (int i = 0; i < 7; ++i) {
        c.push_back(centre - 1);
        c.push_back(centre + 1);
    }
    return c;
}

struct Settings {
    bool on = true;
    int reference = 0; // 0: internal 1.25 V
    int mode = 0;      // 0: bipolar
    int range = 7;     // primary only
};

class SdAnalysisWindowTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The sigma-delta window sends its clock divider when it opens; with COM1 leading
        // nowhere that ends in a warning box, which the recorder takes.
        qputenv("MOTH_COM1", "/nonexistent/moth-com1");
        Windows::MOTH().MSComm1().setCommPort(1);
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        qunsetenv("MOTH_COM1");
    }

    SdWindow& open(const char* model) {
        Catalogue::setCurrentModel(model);
        return sd();
    }
    SdWindow& sd() { return dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH)); }
    SdAnalysisWindow& window() {
        return dynamic_cast<SdAnalysisWindow&>(Windows::get(Windows::Id::SD_MOTH_Analysis));
    }

    // Reference and polarity first: they rebuild the range list.
    void setPrimary(const Settings& s, const char* vref = "2.5V") {
        SdWindow& w = sd();
        w.VrefTextbox().setText(vref);
        w.PrimaryADCButton().setChecked(s.on);
        w.PrimaryReference().setListIndex(s.reference);
        w.PrimaryMode().setListIndex(s.mode);
        w.PrimaryInputRange().setListIndex(s.range);
    }
    void setAux(const Settings& s, const char* vref = "2.5V") {
        SdWindow& w = sd();
        w.VrefTextbox().setText(vref);
        w.AuxillaryADCButton().setChecked(s.on);
        w.AuxReference().setListIndex(s.reference);
        w.AuxMode().setListIndex(s.mode);
    }

    // Leaves a run as the acquisition does: codes from index 0, the count and the extremes of
    // PrimarySamples and AuxSamples. The element after the run holds a far-off code in every
    // array, so reading one sample too many changes the figures. Empty arrays repeat the first
    // one given.
    void storeRun(const Codes& primary, Codes primary24 = {}, Codes aux = {}) {
        if (primary24.empty())
            primary24 = primary;
        if (aux.empty())
            aux = primary;
        ASSERT_EQ(primary24.size(), primary.size());
        ASSERT_EQ(aux.size(), primary.size());
        const std::size_t n = primary.size();
        std::copy(primary.begin(), primary.end(), global::PrimarySamples.begin());
        std::copy(primary24.begin(), primary24.end(), global::PrimarySamples24.begin());
        std::copy(aux.begin(), aux.end(), global::AuxSamples.begin());
        global::PrimarySamples[n] = 0x100;
        global::PrimarySamples24[n] = 0x100;
        global::AuxSamples[n] = 0x100;
        global::SampleCount = std::int16_t(n);
        std::fill_n(global::SdReceived.begin(), n, true);
        global::PrimaryMaxCode = *std::max_element(primary.begin(), primary.end());
        global::PrimaryMinCode = *std::min_element(primary.begin(), primary.end());
        global::AuxMaxCode = *std::max_element(aux.begin(), aux.end());
        global::AuxMinCode = *std::min_element(aux.begin(), aux.end());
    }

    // What the acquisition does at its end, with the run those results and the window give.
    void analyse() {
        Windows::show(Windows::Id::SD_MOTH_Analysis);
        window().AnalyseData(SdAcquisition::runRecordOfResults(sd()));
    }

    static bool shown(const QWidget& w) { return !w.isHidden(); }
};

// ---------------------------------------------------------------------------
// Primary figures: spans, resolutions held to the width of the codes, markers.

struct PrimaryCase {
    const char* name;
    const char* model;
    Settings settings;
    const char* vref;
    Codes primary;   // PrimarySamples: the extremes
    Codes primary24; // PrimarySamples24: the RMS
    const char* maxCode;
    const char* minCode;
    const char* ppCodes;
    const char* rmsUv;
    const char* rmsBits;
    const char* ppUv;
    const char* ppBits;
    bool star1, star2, limitation;
};

void PrintTo(const PrimaryCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimaryFigures : public SdAnalysisWindowTest,
                       public testing::WithParamInterface<PrimaryCase> {};

TEST_P(PrimaryFigures, FieldsAndMarkers) {
    const PrimaryCase& p = GetParam();
    open(p.model);
    setPrimary(p.settings, p.vref);
    storeRun(p.primary, p.primary24);
    analyse();

    SdAnalysisWindow& w = window();
    EXPECT_EQ(w.MaxCodeTextBox().text(), p.maxCode);
    EXPECT_EQ(w.MinCodeTextbox().text(), p.minCode);
    EXPECT_EQ(w.PPNoiseCodesTextbox().text(), p.ppCodes);
    EXPECT_EQ(w.RMSNoiseuVTextbox().text(), p.rmsUv);
    EXPECT_EQ(w.RMSNoiseBitsTextbox().text(), p.rmsBits);
    EXPECT_EQ(w.PPNoiseuVTextbox().text(), p.ppUv);
    EXPECT_EQ(w.PPNoiseBitsTextbox().text(), p.ppBits);
    EXPECT_EQ(shown(w.Star1()), p.star1);
    EXPECT_EQ(shown(w.Star2()), p.star2);
    EXPECT_EQ(shown(w.limitation()), p.limitation);
}

// FS = 2.56 V for the internal 1.25 V, bipolar, range 7. Peak-to-peak in LSBs of the model's
// width, RMS in LSBs of 24 bits.
INSTANTIATE_TEST_SUITE_P(
    Runs, PrimaryFigures,
    testing::Values(
        // 32 x 2.56 / 2^24 = 4.8828 uV, 24 - 5 = 19 bits; 3 x 2.56 / 2^24 = 0.4578 uV,
        // log2(2^24 / 3) = 22.415.
        PrimaryCase{"D2Spread32Rms3",
                    "RKT70D2",
                    {},
                    "2.5V",
                    alternating(0x800000, 16),
                    alternating(0x800000, 3),
                    "800010",
                    "7FFFF0",
                    "32",
                    "0.458",
                    "22.42",
                    "4.883",
                    "19",
                    false,
                    false,
                    false},
        // A spread of 4 codes of 16 bits: 16 - 2 = 14 bits (24 - 2 would claim 22, held to 16
        // with the marker). 4 x 2.56 / 2^16 = 156.25 uV; RMS 512 codes of 24 bits: 78.125 uV,
        // 15 bits.
        PrimaryCase{"D1Spread4Is14Bits",
                    "RKT70D1",
                    {},
                    "2.5V",
                    alternating(0x8000, 2),
                    alternating(0x800000, 512),
                    "8002",
                    "7FFE",
                    "4",
                    "78.125",
                    "15",
                    "156.25",
                    "14",
                    false,
                    false,
                    false},
        // No spread: the full 24 bits, marked by Star1 alone.
        PrimaryCase{"D2NoSpread",
                    "RKT70D2",
                    {},
                    "2.5V",
                    Codes(64, 0x812345),
                    alternating(0x812345, 3),
                    "812345",
                    "812345",
                    "0",
                    "0.458",
                    "22.42",
                    "0",
                    "24",
                    true,
                    false,
                    false},
        // RMS 256 codes: log2(2^24 / 256) = 16 exactly, N itself and no marker. Spread 1024 of
        // 16-bit codes: 40000 uV, 16 - 10 = 6 bits.
        PrimaryCase{"D1RmsResExactly16",
                    "RKT70D1",
                    {},
                    "2.5V",
                    alternating(0x8000, 512),
                    alternating(0x800000, 256),
                    "8200",
                    "7E00",
                    "1024",
                    "39.062",
                    "16",
                    "40000",
                    "6",
                    false,
                    false,
                    false},
        // RMS 255 codes: 16.0056 rounds to 16.01, above 16: held to 16 with Star2.
        PrimaryCase{"D1RmsResAbove16",
                    "RKT70D1",
                    {},
                    "2.5V",
                    alternating(0x8000, 512),
                    alternating(0x800000, 255),
                    "8200",
                    "7E00",
                    "1024",
                    "38.91",
                    "16",
                    "40000",
                    "6",
                    false,
                    true,
                    true},
        // External 2.0 V, unipolar, range 3: FS = 8 x 2.0 / 125 = 0.128 V.
        // 32 x 0.128 / 2^24 = 0.2441 uV; 3 codes: 0.0229 uV; the bits do not depend on FS.
        PrimaryCase{"ExternalUnipolarRange3",
                    "RKT70E1",
                    {true, 1, 1, 3},
                    "2.0V",
                    alternating(0x800000, 16),
                    alternating(0x800000, 3),
                    "800010",
                    "7FFFF0",
                    "32",
                    "0.023",
                    "22.42",
                    "0.244",
                    "19",
                    false,
                    false,
                    false}),
    [](const testing::TestParamInfo<PrimaryCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Auxiliary figures: AuxLSB by model, never held, never marked.

struct AuxCase {
    const char* name;
    const char* model;
    Settings settings;
    const char* vref;
    Codes aux;
    const char* maxCode;
    const char* minCode;
    const char* ppCodes;
    const char* rmsUv;
    const char* rmsBits;
    const char* ppUv;
    const char* ppBits;
};

void PrintTo(const AuxCase& c, std::ostream* os) {
    *os << c.name;
}

class AuxFigures : public SdAnalysisWindowTest, public testing::WithParamInterface<AuxCase> {};

TEST_P(AuxFigures, Fields) {
    const AuxCase& p = GetParam();
    open(p.model);
    setPrimary({}); // primary on, markers: none for these runs
    setAux(p.settings, p.vref);
    // The primary run: a spread of 4 on 24 bits, nothing held.
    storeRun(alternating(0x800000, 2, int(p.aux.size())), {}, p.aux);
    analyse();

    SdAnalysisWindow& w = window();
    EXPECT_EQ(w.AuxMaxCodeTextbox().text(), p.maxCode);
    EXPECT_EQ(w.AuxMinCodeTextbox().text(), p.minCode);
    EXPECT_EQ(w.AuxPPNoiseCodesTextbox().text(), p.ppCodes);
    EXPECT_EQ(w.AuxRMSNoiseuVTextbox().text(), p.rmsUv);
    EXPECT_EQ(w.AuxRMSNoiseBitsTextbox().text(), p.rmsBits);
    EXPECT_EQ(w.AuxPPNoiseuVTextbox().text(), p.ppUv);
    EXPECT_EQ(w.AuxPPNoiseBitsTextbox().text(), p.ppBits);
    for (const QLabel* marker : {&w.Star1(), &w.Star2(), &w.limitation()})
        EXPECT_FALSE(shown(*marker)) << marker->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AuxFigures,
    testing::Values(
        // AuxFS = 2.5 V, AuxLSB = 2.5 / 65536: spread 10 is 381.47 uV and 16 - 3.32 = 12.68
        // bits; RMS 2 is 76.29 uV and log2(32768) = 15 bits.
        AuxCase{"D2InternalBipolar",
                "RKT70D2",
                {},
                "2.5V",
                spreadTenRmsTwo(0x8000),
                "8005",
                "7FFB",
                "10",
                "76.3",
                "15",
                "381.5",
                "12.68"},
        // External 2.0 V unipolar: AuxFS = 2.0 V. 10 x 2 / 65536 = 305.18 uV; 2 x ... = 61.04.
        AuxCase{"D2ExternalUnipolar",
                "RKT70D2",
                {true, 1, 1},
                "2.0V",
                spreadTenRmsTwo(0x8000),
                "8005",
                "7FFB",
                "10",
                "61",
                "15",
                "305.2",
                "12.68"},
        // 24 bits: AuxLSB = 2.5 / 2^24. 10 codes 1.49 uV, 24 - 3.32 = 20.68 bits; RMS 2 is
        // 0.298 uV and 23 bits.
        AuxCase{"F1TwentyFourBits",
                "RKT70F1",
                {},
                "2.5V",
                spreadTenRmsTwo(0x400000),
                "400005",
                "3FFFFB",
                "10",
                "0.3",
                "23",
                "1.5",
                "20.68"},
        // No spread and no noise: W bits, without a limit or a marker.
        AuxCase{"D2NoSpread",
                "RKT70D2",
                {},
                "2.5V",
                Codes(16, 0x8123),
                "8123",
                "8123",
                "0",
                "0",
                "16",
                "0",
                "16"}),
    [](const testing::TestParamInfo<AuxCase>& info) { return std::string(info.param.name); });

// The figures take the platform's decimal separator.
TEST_F(SdAnalysisWindowTest, FiguresWithACommaAsDecimalSeparator) {
    struct LocaleGuard {
        QLocale before;
        ~LocaleGuard() { QLocale::setDefault(before); }
    } guard;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    open("RKT70D2");
    setPrimary({});
    setAux({});
    Codes aux;
    for (int i = 0; i < 4; ++i) {
        const Codes part = spreadTenRmsTwo(0x8000);
        aux.insert(aux.end(), part.begin(), part.end());
    }
    storeRun(alternating(0x800000, 16), alternating(0x800000, 3), aux);
    analyse();

    SdAnalysisWindow& w = window();
    EXPECT_EQ(w.PPNoiseuVTextbox().text(), "4,883");
    EXPECT_EQ(w.RMSNoiseuVTextbox().text(), "0,458");
    EXPECT_EQ(w.RMSNoiseBitsTextbox().text(), "22,42");
    EXPECT_EQ(w.AuxPPNoiseuVTextbox().text(), "381,5");
    EXPECT_EQ(w.AuxRMSNoiseuVTextbox().text(), "76,3");
    EXPECT_EQ(w.AuxPPNoiseBitsTextbox().text(), "12,68");
}

// An external reference typed with the platform's decimal comma reads as the same volts as one
// typed with a point in an English locale: the range list and every figure agree, only the
// separator differs. ("2,5V" read up to the comma would be 2 V: ranges of "+/- 2,048V" and
// microvolts four fifths of the true ones.)
TEST_F(SdAnalysisWindowTest, VrefTypedWithTheLocalesSeparator) {
    struct LocaleGuard {
        QLocale before;
        ~LocaleGuard() { QLocale::setDefault(before); }
    } guard;
    struct Seen {
        QStringList ranges;
        QStringList fields;
    };
    const auto runWith = [this](const char* vref) {
        open("RKT70D2");
        setPrimary({true, 1, 0, 7}, vref);
        setAux({true, 1, 0}, vref);
        Codes aux;
        for (int i = 0; i < 4; ++i) {
            const Codes part = spreadTenRmsTwo(0x8000);
            aux.insert(aux.end(), part.begin(), part.end());
        }
        storeRun(alternating(0x800000, 16), alternating(0x800000, 3), aux);
        analyse();
        Seen seen;
        for (int i = 0; i < sd().PrimaryInputRange().count(); ++i)
            seen.ranges << sd().PrimaryInputRange().itemText(i);
        for (const auto* fields : {&window().primaryFields(), &window().auxFields()})
            for (std::size_t row = 3; row < fields->size(); ++row)
                seen.fields << (*fields)[row]->text();
        return seen;
    };

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Seen english = runWith("2.5V");
    // Vref 2.5 V: ranges from 20 mV, FS of range 7 bipolar 5.12 V, auxiliary FS 5 V.
    EXPECT_EQ(english.ranges.value(7), "+/- 2.56V");
    EXPECT_EQ(window().PPNoiseuVTextbox().text(), "9.766");
    EXPECT_EQ(window().AuxPPNoiseuVTextbox().text(), "762.9");

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Seen german = runWith("2,5V");
    ASSERT_EQ(german.ranges.size(), english.ranges.size());
    for (qsizetype i = 0; i < english.ranges.size(); ++i)
        EXPECT_EQ(german.ranges[i], QString(english.ranges[i]).replace('.', ','));
    ASSERT_EQ(german.fields.size(), english.fields.size());
    for (qsizetype i = 0; i < english.fields.size(); ++i)
        EXPECT_EQ(german.fields[i], QString(english.fields[i]).replace('.', ',')) << i;
    // The design value, written with a point, still reads as 2.5 V there.
    const Seen designText = runWith("2.5V");
    EXPECT_EQ(designText.ranges, german.ranges);
    EXPECT_EQ(designText.fields, german.fields);
}

// ---------------------------------------------------------------------------
// Settings of the run copied or worded from the sigma-delta window.

TEST_F(SdAnalysisWindowTest, SettingsOfTheRun) {
    SdWindow& s = open("RKT70E1");
    setPrimary({true, 1, 0, 5}, "2.0V");
    setAux({true, 0, 1}, "2.0V");
    s.PrimaryInputChannel().setListIndex(1);
    s.AuxInputChannel().setListIndex(0);
    s.SF().setListIndex(2);
    storeRun(alternating(0x800000, 8));
    analyse();

    SdAnalysisWindow& w = window();
    EXPECT_EQ(w.VrefTextbox().text(), "Ext 2.0V");
    EXPECT_EQ(w.AuxVrefTextbox().text(), "Int 1.25V");
    const std::pair<QString, QString> copied[] = {
        {w.Text5().text(), s.SF().Text()},
        {w.Text6().text(), s.ConversionRate().text()},
        {w.ADCChanTextbox().text(), s.PrimaryInputChannel().itemText(1)},
        {w.ADCRangeTextbox().text(), s.PrimaryInputRange().itemText(5)},
        {w.AuxADCChanTextbox().text(), s.AuxInputChannel().itemText(0)},
        {w.AuxADCRangeTextbox().text(), s.AuxInputRange().text()},
    };
    for (const auto& [shownText, source] : copied) {
        EXPECT_FALSE(source.isEmpty());
        EXPECT_EQ(shownText, source);
    }
}

// The current sources: pin 3 for IEXC1's first item, pin 4 for IEXC2's, swapped for the second.
TEST_F(SdAnalysisWindowTest, CurrentSources) {
    struct Case {
        bool on;
        int pin;
        const char* iexc1;
        const char* iexc2;
    };
    const Case cases[] = {
        {true, 0, "200uA at pin 3", "200uA at pin 4"},
        {true, 1, "200uA at pin 4", "200uA at pin 3"},
        {false, 0, "Disabled", "Disabled"},
    };
    SdWindow& s = open("RKT70D2");
    storeRun(alternating(0x800000, 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iexc1);
        s.IEXC1Button().setChecked(c.on);
        s.IEXC1Pin().setListIndex(c.pin);
        s.IEXC2Button().setChecked(c.on);
        s.IEXC2Pin().setListIndex(c.pin);
        analyse();
        EXPECT_EQ(window().Text7().text(), c.iexc1);
        EXPECT_EQ(window().Text8().text(), c.iexc2);
    }
}

// The DAC is named at the pin chosen in DACPin, for every item of every model's list: the D and
// E models and RKT70F3 offer "Pin 12" and "Pin 3", RKT70F1 and RKT70F2 "14" and "13".
struct DacPinCase {
    const char* model;
    std::array<const char*, 2> items;
    std::array<const char*, 2> texts;
};

void PrintTo(const DacPinCase& c, std::ostream* os) {
    *os << c.model;
}

class DacPins : public SdAnalysisWindowTest, public testing::WithParamInterface<DacPinCase> {};

TEST_P(DacPins, TheTextNamesThePinChosen) {
    const DacPinCase& c = GetParam();
    SdWindow& s = open(c.model);
    storeRun(alternating(0x800000, 8));
    s.DACButton().setChecked(true);
    s.DACData().setText("800");
    ASSERT_EQ(s.DACPin().count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.DACPin().itemText(i), c.items[std::size_t(i)]);
        s.DACPin().setListIndex(i);
        analyse();
        EXPECT_EQ(window().Text13().text(), c.texts[std::size_t(i)]);
    }
    s.DACButton().setChecked(false);
    analyse();
    EXPECT_EQ(window().Text13().text(), "Disabled");
}

INSTANTIATE_TEST_SUITE_P(
    Models, DacPins,
    testing::Values(
        DacPinCase{"RKT70D1", {"Pin 12", "Pin 3"}, {"Code 800 at pin12", "Code 800 at pin3"}},
        DacPinCase{"RKT70D2", {"Pin 12", "Pin 3"}, {"Code 800 at pin12", "Code 800 at pin3"}},
        DacPinCase{"RKT70E1", {"Pin 12", "Pin 3"}, {"Code 800 at pin12", "Code 800 at pin3"}},
        DacPinCase{"RKT70E2", {"Pin 12", "Pin 3"}, {"Code 800 at pin12", "Code 800 at pin3"}},
        DacPinCase{"RKT70F1", {"14", "13"}, {"Code 800 at pin14", "Code 800 at pin13"}},
        DacPinCase{"RKT70F2", {"14", "13"}, {"Code 800 at pin14", "Code 800 at pin13"}},
        DacPinCase{"RKT70F3", {"Pin 12", "Pin 3"}, {"Code 800 at pin12", "Code 800 at pin3"}}),
    [](const auto& info) { return std::string(info.param.model); });

// ---------------------------------------------------------------------------
// Histograms and replays of both converters.

TEST_F(SdAnalysisWindowTest, HistogramsAndReplays) {
    SdWindow& s = open("RKT70D2");
    setPrimary({});
    setAux({});
    // Primary spread 32: 33 columns; auxiliary spread 10: 11 columns. The RMS array differs
    // from the primary codes, so a replay of the wrong one shows.
    Codes primary, aux;
    for (int i = 0; i < 300; ++i) {
        primary.push_back(0x800000 - 16 + (i * 7) % 33);
        aux.push_back(0x8000 - 5 + (i * 3) % 11);
    }
    storeRun(primary, alternating(0x700000, 3, 300), aux);
    s.Graph().setMax(0x800020);
    s.Graph().setMin(0x7FFFE0);
    s.AuxGraph().setMax(0x8005);
    s.AuxGraph().setMin(0x7FFB);
    // Captions that do not follow from the scales: they are copied as they stand.
    s.GraphMaxLabel().setText("P-top");
    s.GraphMidLabel().setText("P-mid");
    s.GraphMinLabel().setText("P-bottom");
    s.AuxGraphMaxLabel().setText("A-top");
    s.AuxGraphMidLabel().setText("A-mid");
    s.AuxGraphMinLabel().setText("A-bottom");
    analyse();
    SdAnalysisWindow& w = window();

    struct Channel {
        const char* name;
        BarChart& histogram;
        QColor colour;
        int columns;
        QLineEdit* codes[3];
        const char* codeTexts[3];
        StripChart& graph;
        const StripChart& live;
        QLabel* labels[3];
        const char* labelTexts[3];
        const Codes& samples;
    };
    const Channel channels[] = {
        {"primary",
         w.Histogram(),
         kRed,
         33,
         {&w.MinCodeHistogramTextbox(), &w.MidCodeHistogramTextbox(), &w.MaxCodeHistogramTextbox()},
         {"7FFFF0", "800000", "800010"},
         w.Graph(),
         s.Graph(),
         {&w.GraphMaxLabel(), &w.GraphMidLabel(), &w.GraphMinLabel()},
         {"P-top", "P-mid", "P-bottom"},
         primary},
        {"auxiliary",
         w.AuxHistogram(),
         kBlue,
         11,
         {&w.AuxMinCodeHistogramTextbox(), &w.AuxMidCodeHistogramTextbox(),
          &w.AuxMaxCodeHistogramTextbox()},
         {"7FFB", "8000", "8005"},
         w.AuxGraph(),
         s.AuxGraph(),
         {&w.AuxGraphMaxLabel(), &w.AuxGraphMidLabel(), &w.AuxGraphMinLabel()},
         {"A-top", "A-mid", "A-bottom"},
         aux},
    };
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.histogram.ColumnCount(), c.columns);
        EXPECT_EQ(c.histogram.rowLabel(), "");
        double total = 0;
        for (int column = 1; column <= c.columns; ++column) {
            EXPECT_EQ(c.histogram.columnColour(column), c.colour) << column;
            total += c.histogram.value(column);
        }
        EXPECT_EQ(total, 300);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.codes[i]->text(), c.codeTexts[i]);
            EXPECT_EQ(c.labels[i]->text(), c.labelTexts[i]);
        }
        EXPECT_EQ(c.graph.Max(), c.live.Max());
        EXPECT_EQ(c.graph.Min(), c.live.Min());
        EXPECT_EQ(c.graph.pointsPerTrace(), 300);
        EXPECT_EQ(c.graph.pointsPerScreen(), 300);
        ASSERT_EQ(c.graph.pointCount(0), 300);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(c.graph.point(0, i), c.samples[std::size_t(i)]) << i;
    }
}

// ---------------------------------------------------------------------------
// A converter switched off for the run.

struct OffView {
    const SdAnalysisWindow::ChannelFields& fields;
    const SdAnalysisWindow::ChannelLabels& labels;
    BarChart& histogram;
    QLineEdit* codes[3];
    StripChart& graph;
    QLabel* graphLabels[3];
};

OffView primaryView(SdAnalysisWindow& w) {
    return {
        w.primaryFields(),
        w.primaryLabels(),
        w.Histogram(),
        {&w.MinCodeHistogramTextbox(), &w.MidCodeHistogramTextbox(), &w.MaxCodeHistogramTextbox()},
        w.Graph(),
        {&w.GraphMaxLabel(), &w.GraphMidLabel(), &w.GraphMinLabel()}};
}

OffView auxView(SdAnalysisWindow& w) {
    return {w.auxFields(),
            w.auxLabels(),
            w.AuxHistogram(),
            {&w.AuxMinCodeHistogramTextbox(), &w.AuxMidCodeHistogramTextbox(),
             &w.AuxMaxCodeHistogramTextbox()},
            w.AuxGraph(),
            {&w.AuxGraphMaxLabel(), &w.AuxGraphMidLabel(), &w.AuxGraphMinLabel()}};
}

// Zeros in disabled fields, labels disabled except "Max Code (Hex)" (row 4), which keeps its
// state; all-zero bins with the columns of the last run, no codes, an empty replay. Greyed
// out means dark grey text, also on the red or blue rows, readable on the light grey.
void expectSwitchedOff(const OffView& v, int columnsBefore) {
    const QColor greyedOut(128, 128, 128);
    for (const QLineEdit* field : v.fields) {
        EXPECT_EQ(field->text(), "0") << field->objectName().toStdString();
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
        EXPECT_EQ(field->palette().color(QPalette::Text), greyedOut)
            << field->objectName().toStdString();
    }
    for (std::size_t row = 0; row < v.labels.size(); ++row) {
        EXPECT_EQ(v.labels[row]->isEnabled(), row == 3)
            << v.labels[row]->objectName().toStdString();
        if (row != 3)
            EXPECT_EQ(v.labels[row]->palette().color(QPalette::WindowText), greyedOut)
                << v.labels[row]->objectName().toStdString();
    }
    EXPECT_EQ(v.histogram.ColumnCount(), columnsBefore);
    for (int column = 1; column <= 50; ++column)
        EXPECT_EQ(v.histogram.value(column), 0) << column;
    for (const QLineEdit* field : v.codes)
        EXPECT_EQ(field->text(), "");
    EXPECT_EQ(v.graph.pointCount(0), 0);
    for (const QLabel* label : v.graphLabels)
        EXPECT_EQ(label->text(), "");
}

void expectSwitchedOn(const OffView& v) {
    for (const QLineEdit* field : v.fields)
        EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
    for (const QLabel* label : v.labels)
        EXPECT_TRUE(label->isEnabled()) << label->objectName().toStdString();
    EXPECT_GT(v.graph.pointCount(0), 0);
}

// Primary off, auxiliary on: the primary frame greys out, the markers keep what the run
// before left, the auxiliary frame is filled. Switched on again, the frame comes back.
TEST_F(SdAnalysisWindowTest, PrimarySwitchedOff) {
    SdWindow& s = open("RKT70D1");
    setPrimary({});
    setAux({});
    storeRun(Codes(64, 0x8000), Codes(64, 0x800000), alternating(0x8000, 5));
    analyse(); // no spread and no noise: Star1, Star2 and the note
    SdAnalysisWindow& w = window();
    ASSERT_TRUE(shown(w.Star1()));
    ASSERT_TRUE(shown(w.Star2()));
    ASSERT_TRUE(shown(w.limitation()));
    ASSERT_EQ(w.Histogram().ColumnCount(), 1);

    s.PrimaryADCButton().setChecked(false);
    storeRun(Codes(16, 0x8000), Codes(16, 0x800000), spreadTenRmsTwo(0x8000));
    analyse();
    expectSwitchedOff(primaryView(w), 1);
    EXPECT_TRUE(shown(w.Star1()));
    EXPECT_TRUE(shown(w.Star2()));
    EXPECT_TRUE(shown(w.limitation()));
    EXPECT_EQ(w.AuxPPNoiseCodesTextbox().text(), "10");
    EXPECT_EQ(w.AuxRMSNoiseuVTextbox().text(), "76.3");
    expectSwitchedOn(auxView(w));

    s.PrimaryADCButton().setChecked(true);
    storeRun(alternating(0x8000, 512), alternating(0x800000, 256));
    analyse();
    expectSwitchedOn(primaryView(w));
    EXPECT_EQ(w.PPNoiseCodesTextbox().text(), "1024");
    EXPECT_FALSE(shown(w.Star1()));
    EXPECT_FALSE(shown(w.Star2()));
    EXPECT_FALSE(shown(w.limitation()));
}

// Auxiliary off: its frame greys out; the primary frame and its markers are filled as usual.
TEST_F(SdAnalysisWindowTest, AuxiliarySwitchedOff) {
    SdWindow& s = open("RKT70D2");
    setPrimary({});
    setAux({});
    storeRun(Codes(16, 0x800000), alternating(0x800000, 3, 16), spreadTenRmsTwo(0x8000));
    analyse();
    ASSERT_EQ(window().AuxHistogram().ColumnCount(), 11);

    s.AuxillaryADCButton().setChecked(false);
    analyse();
    SdAnalysisWindow& w = window();
    expectSwitchedOff(auxView(w), 11);
    expectSwitchedOn(primaryView(w));
    EXPECT_EQ(w.PPNoiseBitsTextbox().text(), "24");
    EXPECT_TRUE(shown(w.Star1()));
    EXPECT_FALSE(shown(w.limitation()));
}

// A run without samples (the extremes still at their start values) fills no figure and draws
// nothing; the window does not fail.
TEST_F(SdAnalysisWindowTest, RunWithoutSamples) {
    open("RKT70F1");
    setPrimary({});
    setAux({});
    storeRun(alternating(0x800000, 16), alternating(0x800000, 3), alternating(0x400000, 5));
    analyse();

    global::SampleCount = 0;
    global::PrimaryMaxCode = 0;
    global::PrimaryMinCode = 0x1000000;
    global::AuxMaxCode = 0;
    global::AuxMinCode = 0x1000000;
    analyse();

    SdAnalysisWindow& w = window();
    for (const auto* fields : {&w.primaryFields(), &w.auxFields()})
        for (std::size_t row = 3; row < fields->size(); ++row)
            EXPECT_EQ((*fields)[row]->text(), "") << (*fields)[row]->objectName().toStdString();
    EXPECT_EQ(w.VrefTextbox().text(), "Int 1.25V");
    for (BarChart* chart : {&w.Histogram(), &w.AuxHistogram()}) {
        EXPECT_EQ(chart->ColumnCount(), 0);
        EXPECT_EQ(chart->value(1), 0);
    }
    EXPECT_EQ(w.Graph().pointCount(0), 0);
    EXPECT_EQ(w.AuxGraph().pointCount(0), 0);
    for (const QLabel* marker : {&w.Star1(), &w.Star2(), &w.limitation()})
        EXPECT_FALSE(shown(*marker)) << marker->objectName().toStdString();
}

// Passes whose packet did not come leave an earlier run's codes in their elements; the figures,
// histograms and replays take only the samples this run received. A constant input stays a
// noise of 0 when one pass of 2000 timed out.
TEST_F(SdAnalysisWindowTest, OnlyTheSamplesThatCameAreAnalysed) {
    open("RKT70D2");
    setPrimary({});
    setAux({});
    const int n = 2000;
    const std::int32_t primary = 0x800400, aux = 0x8004;
    storeRun(Codes(n, primary), Codes(n, primary), Codes(n, aux));
    const std::size_t lost = 700;
    global::SdReceived[lost] = false;
    global::PrimarySamples[lost] = 0x5A5A5A;
    global::PrimarySamples24[lost] = 0x5A5A5A;
    global::AuxSamples[lost] = 0x5A5A;
    analyse();

    SdAnalysisWindow& w = window();
    EXPECT_EQ(w.PPNoiseCodesTextbox().text(), "0");
    EXPECT_EQ(w.RMSNoiseuVTextbox().text(), "0");
    EXPECT_EQ(w.AuxPPNoiseCodesTextbox().text(), "0");
    EXPECT_EQ(w.AuxRMSNoiseuVTextbox().text(), "0");
    const std::pair<BarChart*, StripChart*> charts[] = {{&w.Histogram(), &w.Graph()},
                                                        {&w.AuxHistogram(), &w.AuxGraph()}};
    for (const auto& [histogram, graph] : charts) {
        EXPECT_EQ(histogram->ColumnCount(), 1);
        EXPECT_EQ(histogram->value(1), n - 1);
        EXPECT_EQ(graph->pointsPerTrace(), n - 1);
        ASSERT_EQ(graph->pointCount(0), n - 1);
        for (int i = 0; i < n - 1; ++i)
            ASSERT_EQ(graph->point(0, i), graph == &w.Graph() ? primary : aux) << i;
    }

    // No pass brought its packet: the extremes stay at their start values and nothing of the
    // arrays is taken, as in a run without samples.
    global::SdReceived.fill(false);
    global::PrimaryMaxCode = 0;
    global::PrimaryMinCode = 0x1000000;
    global::AuxMaxCode = 0;
    global::AuxMinCode = 0x10000;
    analyse();
    for (const auto* fields : {&w.primaryFields(), &w.auxFields()})
        for (std::size_t row = 3; row < fields->size(); ++row)
            EXPECT_EQ((*fields)[row]->text(), "") << (*fields)[row]->objectName().toStdString();
    EXPECT_EQ(w.Graph().pointCount(0), 0);
    EXPECT_EQ(w.AuxGraph().pointCount(0), 0);
}

// ---------------------------------------------------------------------------
// The window's life.

// Return hides the window; the next run shows and refills the same object, and the caption
// keeps the model of the moment the window was made.
TEST_F(SdAnalysisWindowTest, ShownAgainAfterReturn) {
    open("RKT70D2");
    setPrimary({});
    storeRun(alternating(0x800000, 16));
    analyse();
    SdAnalysisWindow* first = &window();
    EXPECT_EQ(first->windowTitle(), "MOTH - RKT70D2 - ADC Noise Analysis");
    ASSERT_TRUE(first->isVisible());

    QTest::mouseClick(&first->ReturnButton(), Qt::LeftButton);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(Windows::exists(Windows::Id::SD_MOTH_Analysis));

    global::ModelName = "RKT70E1";
    storeRun(alternating(0x800000, 4, 100));
    analyse();
    EXPECT_EQ(&window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "MOTH - RKT70D2 - ADC Noise Analysis");
    EXPECT_EQ(first->PPNoiseCodesTextbox().text(), "8");
    EXPECT_EQ(first->Histogram().ColumnCount(), 9);
    EXPECT_EQ(first->Graph().pointCount(0), 100);
}

// Everything the window shows of a run comes from the run value: a window changed after Run
// (another reference, a converter switched off, another chart scale) changes nothing. A run
// without its live charts, as one read from a file, is replayed on the scale and labels the
// live charts reached from their start-up scale with the same samples.
TEST_F(SdAnalysisWindowTest, TheRunValueAloneFillsTheWindow) {
    open("RKT70F1");
    SdWindow& s = sd();
    setPrimary({true, 1, 0, 5}, "2.0V");
    setAux({true, 1, 1}, "2.0V");
    const Codes primary = spreadTenRmsTwo(0x812345);
    Codes aux;
    for (std::int32_t c : primary)
        aux.push_back(c - 0x400000);
    storeRun(primary, primary, aux);
    // The live charts as a run over these samples leaves them.
    std::int32_t pMax = 0, pMin = 0x1000000, aMax = 0, aMin = 0x1000000;
    for (std::size_t i = 0; i < primary.size(); ++i) {
        const SdScaleUpdate p = primaryScaleRule(primary[i], pMax, pMin);
        const SdScaleUpdate a = auxScaleRule("RKT70F1", aux[i], aMax, aMin);
        if (p.scaleMax)
            s.Graph().setMax(*p.scaleMax);
        if (p.scaleMin)
            s.Graph().setMin(*p.scaleMin);
        if (a.scaleMax)
            s.AuxGraph().setMax(*a.scaleMax);
        if (a.scaleMin)
            s.AuxGraph().setMin(*a.scaleMin);
        if (p.refreshLabels)
            s.setScaleLabels(p.labelTexts(s.Graph().Max(), s.Graph().Min()));
        if (a.refreshLabels)
            s.setAuxScaleLabels(a.labelTexts(s.AuxGraph().Max(), s.AuxGraph().Min()));
    }
    const RunRecord run = SdAcquisition::runRecordOfResults(s);
    ASSERT_TRUE(run.livePrimary && run.liveAux);

    SdAnalysisWindow& w = window();
    auto everything = [&] {
        QStringList t;
        for (const auto* fields : {&w.primaryFields(), &w.auxFields()})
            for (const QLineEdit* f : *fields)
                t << f->text() << QString::number(f->isEnabled());
        for (const QLineEdit* f :
             {&w.Text5(), &w.Text6(), &w.Text13(), &w.Text7(), &w.Text8(),
              &w.MinCodeHistogramTextbox(), &w.MaxCodeHistogramTextbox(),
              &w.AuxMinCodeHistogramTextbox(), &w.AuxMaxCodeHistogramTextbox()})
            t << f->text();
        for (const StripChart* g : {&w.Graph(), &w.AuxGraph()})
            t << QString::number(g->Max(), 'f') << QString::number(g->Min(), 'f')
              << QString::number(g->pointCount(0));
        for (const QLabel* l :
             {&w.GraphMaxLabel(), &w.GraphMidLabel(), &w.GraphMinLabel(), &w.AuxGraphMaxLabel(),
              &w.AuxGraphMidLabel(), &w.AuxGraphMinLabel()})
            t << l->text();
        t << QString::number(w.Histogram().ColumnCount())
          << QString::number(w.AuxHistogram().ColumnCount());
        return t;
    };
    Windows::show(Windows::Id::SD_MOTH_Analysis);
    w.AnalyseData(run);
    const QStringList live = everything();
    EXPECT_EQ(w.VrefTextbox().text(), "Ext 2.0V");
    EXPECT_EQ(w.Graph().Max(), s.Graph().Max());
    EXPECT_EQ(w.AuxGraphMidLabel().text(), s.AuxGraphMidLabel().text());

    // The window and the program-wide results change after the run.
    setPrimary({false, 0, 1, 2}, "1.0V");
    setAux({false, 0, 0}, "1.0V");
    s.Graph().setMax(0x900000);
    s.GraphMaxLabel().setText("changed");
    global::SampleCount = 0;
    w.AnalyseData(run);
    EXPECT_EQ(everything(), live);

    RunRecord fromFile = run;
    fromFile.livePrimary.reset();
    fromFile.liveAux.reset();
    w.AnalyseData(fromFile);
    EXPECT_EQ(everything(), live);
    ASSERT_NE(w.shownRun(), nullptr);
    EXPECT_EQ(*w.shownRun(), fromFile);
}

// ---------------------------------------------------------------------------
// Design: rows, labels, frames, colours, markers.

struct RowCase {
    const char* field;
    const char* label;
    const char* caption;
    const char* frame;
    QColor colour; // of the field and its label; invalid: plain text
};

const RowCase kRows[] = {
    {"Text5", "Label1", "SF (Hex)", "Update Rate", {}},
    {"Text6", "Label2", "Update Rate (Hz)", "Update Rate", {}},
    {"Text13", "Label3", "DAC", "Analog Peripherals", {}},
    {"Text7", "Label4", "IEXC1", "Analog Peripherals", {}},
    {"Text8", "Label5", "IEXC2", "Analog Peripherals", {}},
    {"VrefTextbox", "Label8", "ADC Reference", "Primary ADC", {}},
    {"ADCChanTextbox", "Label7", "Input Channel", "Primary ADC", {}},
    {"ADCRangeTextbox", "Label6", "Input Range", "Primary ADC", {}},
    {"MaxCodeTextBox", "Label23", "Max Code (Hex)", "Primary ADC", {}},
    {"MinCodeTextbox", "Label22", "Min Code (Hex)", "Primary ADC", {}},
    {"PPNoiseCodesTextbox", "Label21", "Pk-Pk Noise Codes", "Primary ADC", kRed},
    {"RMSNoiseuVTextbox", "Label27", "RMS Noise (uV)", "Primary ADC", kRed},
    {"RMSNoiseBitsTextbox", "Label28", "RMS Res (Bits)", "Primary ADC", {}},
    {"PPNoiseuVTextbox", "Label20", "Pk-PK Noise (uV)", "Primary ADC", {}},
    {"PPNoiseBitsTextbox", "Label26", "Pk-PK Res (Bits)", "Primary ADC", kRed},
    {"AuxVrefTextbox", "Label15", "ADC Reference", "Auxiliary ADC", {}},
    {"AuxADCChanTextbox", "Label16", "Input Channel", "Auxiliary ADC", {}},
    {"AuxADCRangeTextbox", "Label17", "Input Range", "Auxiliary ADC", {}},
    {"AuxMaxCodeTextbox", "Label30", "Max Code (Hex)", "Auxiliary ADC", {}},
    {"AuxMinCodeTextbox", "Label29", "Min Code (Hex)", "Auxiliary ADC", {}},
    {"AuxPPNoiseCodesTextbox", "Label25", "Pk-Pk Noise Codes", "Auxiliary ADC", kBlue},
    {"AuxRMSNoiseuVTextbox", "Label32", "RMS Noise (uV)", "Auxiliary ADC", kBlue},
    {"AuxRMSNoiseBitsTextbox", "Label33", "RMS Noise (Bits)", "Auxiliary ADC", {}},
    {"AuxPPNoiseuVTextbox", "Label24", "Pk-PK Noise (uV)", "Auxiliary ADC", {}},
    {"AuxPPNoiseBitsTextbox", "Label31", "Pk-PK Noise (Bits)", "Auxiliary ADC", kBlue},
};

TEST_F(SdAnalysisWindowTest, FieldsSitInTheirFramesBesideTheirLabels) {
    open("RKT70D2");
    SdAnalysisWindow& w = window();
    EXPECT_EQ(w.objectName(), "SD_MOTH_Analysis");
    EXPECT_EQ(w.PrimaryADC().objectName(), "PrimaryADC");
    EXPECT_EQ(w.Frame1().objectName(), "Frame1");
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.field);
        auto* field = w.findChild<QLineEdit*>(c.field);
        auto* label = w.findChild<QLabel*>(c.label);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(label, nullptr);
        auto* frame = qobject_cast<QGroupBox*>(field->parentWidget());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->title(), c.frame);
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_EQ(label->buddy(), field);
        EXPECT_EQ(label->parentWidget(), frame);
        EXPECT_EQ(label->geometry().center().y(), field->geometry().center().y());
        EXPECT_LE(label->geometry().right(), field->geometry().left());

        const bool marked = c.colour.isValid();
        EXPECT_EQ(field->font().bold(), marked);
        EXPECT_EQ(label->font().bold(), marked);
        if (marked) {
            EXPECT_EQ(field->palette().color(QPalette::Text), c.colour);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), c.colour);
        }
    }
}

TEST_F(SdAnalysisWindowTest, MarkersChartsAndButton) {
    open("RKT70D2");
    SdAnalysisWindow& w = window();
    // The stars stand just right of the bits they mark, in the primary frame.
    const std::pair<QLabel*, QLineEdit*> stars[] = {{&w.Star1(), &w.PPNoiseBitsTextbox()},
                                                    {&w.Star2(), &w.RMSNoiseBitsTextbox()}};
    for (const auto& [star, field] : stars) {
        EXPECT_EQ(star->text(), "*");
        EXPECT_EQ(star->parentWidget(), &w.PrimaryADC());
        EXPECT_EQ(star->geometry().center().y(), field->geometry().center().y());
        EXPECT_GE(star->geometry().left(), field->geometry().right());
        EXPECT_LE(star->geometry().left() - field->geometry().right(), 10);
    }
    EXPECT_EQ(w.limitation().text(), "* limited only by the number of bits available from the ADC");
    const QRect note = w.limitation().geometry();
    EXPECT_GT(note.top(), w.PrimaryADC().geometry().bottom());
    EXPECT_GT(note.top(), w.Frame1().geometry().bottom());

    EXPECT_EQ(w.Histogram().title(), "Primary ADC Histogram");
    EXPECT_EQ(w.AuxHistogram().title(), "Auxiliary ADC Histogram");
    EXPECT_EQ(w.ReturnButton().text(), "Return to Aquistion Window");
    EXPECT_EQ(w.findChild<StripChart*>("Graph"), &w.Graph());
    EXPECT_EQ(w.findChild<StripChart*>("AuxGraph"), &w.AuxGraph());
    for (const char* name :
         {"MinCodeHistogramTextbox", "MidCodeHistogramTextbox", "MaxCodeHistogramTextbox",
          "AuxMinCodeHistogramTextbox", "AuxMidCodeHistogramTextbox", "AuxMaxCodeHistogramTextbox"})
        EXPECT_NE(w.findChild<QLineEdit*>(name), nullptr) << name;
    for (const char* name : {"GraphMaxLabel", "GraphMidLabel", "GraphMinLabel", "AuxGraphMaxLabel",
                             "AuxGraphMidLabel", "AuxGraphMinLabel"})
        EXPECT_NE(w.findChild<QLabel*>(name), nullptr) << name;

    // Each histogram's codes under it, left end, centre, right end; each replay's scale labels
    // beside it, top, middle, bottom.
    struct WithCodes {
        BarChart* chart;
        QLineEdit* codes[3];
    };
    const WithCodes histograms[] = {
        {&w.Histogram(),
         {&w.MinCodeHistogramTextbox(), &w.MidCodeHistogramTextbox(),
          &w.MaxCodeHistogramTextbox()}},
        {&w.AuxHistogram(),
         {&w.AuxMinCodeHistogramTextbox(), &w.AuxMidCodeHistogramTextbox(),
          &w.AuxMaxCodeHistogramTextbox()}}};
    for (const auto& [chart, codes] : histograms) {
        const QRect c = chart->geometry();
        for (QLineEdit* code : codes)
            EXPECT_GT(code->geometry().top(), c.bottom());
        EXPECT_EQ(codes[0]->geometry().left(), c.left());
        EXPECT_LE(std::abs(codes[1]->geometry().center().x() - c.center().x()), 1);
        EXPECT_EQ(codes[2]->geometry().right(), c.right());
    }
    struct WithLabels {
        StripChart* graph;
        QLabel* labels[3];
    };
    const WithLabels graphs[] = {
        {&w.Graph(), {&w.GraphMaxLabel(), &w.GraphMidLabel(), &w.GraphMinLabel()}},
        {&w.AuxGraph(), {&w.AuxGraphMaxLabel(), &w.AuxGraphMidLabel(), &w.AuxGraphMinLabel()}}};
    for (const auto& [graph, labels] : graphs) {
        const QRect g = graph->geometry();
        for (QLabel* label : labels)
            EXPECT_LT(label->geometry().right(), g.left());
        EXPECT_EQ(labels[0]->geometry().top(), g.top());
        EXPECT_LE(std::abs(labels[1]->geometry().center().y() - g.center().y()), 1);
        EXPECT_EQ(labels[2]->geometry().bottom(), g.bottom());
    }
}

// No control covers another, and each lies inside the area that holds it.
TEST_F(SdAnalysisWindowTest, ControlsDoNotOverlap) {
    open("RKT70D2");
    SdAnalysisWindow& w = window();
    DesignChecks::expectControlsDoNotOverlap<QGroupBox>(w);
}

} // namespace
