#include "analysis/SarAnalysisWindow.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/StripChart.h"
#include "sar/SarAcquisition.h"
#include "sar/SarWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "support/DesignChecks.h"
#include "support/ProgramFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// (code, how many times) in the order the samples arrive.
using Runs = std::vector<std::pair<int, int>>;

std::vector<std::int16_t> expand(const Runs& runs) {
    std::vector<std::int16_t> codes;
    for (const auto& [code, times] : runs)
        codes.insert(codes.end(), std::size_t(times), std::int16_t(code));
    return codes;
}

class SarAnalysisWindowTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        global::ModelName = "RKT70C2";
    }

    SarWindow& sar() { return dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH)); }
    SarAnalysisWindow& window() {
        return dynamic_cast<SarAnalysisWindow&>(Windows::get(Windows::Id::SAR_MOTH_Analysis));
    }

    // A finished run as the SAR acquisition hands it over: the samples that came, each at its
    // position, the passes, the settings and the live chart as the run left it.
    RunRecord run_;

    void storeRun(const std::vector<std::int16_t>& codes) {
        run_ = RunRecord{};
        run_.model = global::ModelName;
        run_.samplePasses = int(codes.size());
        for (std::size_t i = 0; i < codes.size(); ++i)
            run_.samples.push_back({std::int32_t(i), codes[i], codes[i], 0});
    }
    // Takes the sample at position `index` out of the run, as a block or a record that did not
    // come.
    void lose(std::int32_t index) {
        std::erase_if(run_.samples, [index](const RunSample& s) { return s.index == index; });
    }

    void setLiveScale(double max, double min, const char* top, const char* mid,
                      const char* bottom) {
        run_.sar.chart = RunChartScale{max, min, top, mid, bottom};
    }

    // What the acquisition does at its end.
    void analyse() {
        Windows::show(Windows::Id::SAR_MOTH_Analysis);
        window().AnalyseData(run_);
    }
};

struct RunCase {
    const char* name;
    Runs runs;
    const char* maxCode;
    const char* minCode;
    const char* distribution;
    const char* occurrencesOfMax;
    const char* occurrencesOfMedian;
    const char* occurrencesOfMin;
    const char* histogramCodes[3]; // min, middle, max under the chart
    int columns;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

// 60 codes 2000 .. 2059: binned, BinWidth 1.18, CodesPerBin 2, each window spans 3 codes.
// Window 1 covers 2000 .. 2002: 10 + 1 + 1 = 12 samples, shown as 1.18 x 12 / 2 = 7.08 -> 7.
// Window 50 covers 2057 .. 2059: 1 + 1 + 30 = 32, shown as 18.88 -> 19. The largest raw count
// is 103 + 2 = 105 in each of the three windows that hold 2030 (shown as 62 on the chart).
Runs sixtyCodes() {
    Runs r = {{2000, 10}, {2059, 30}, {2030, 103}};
    for (int c = 2001; c <= 2058; ++c)
        if (c != 2030)
            r.push_back({c, 1});
    return r;
}

class SarRun : public SarAnalysisWindowTest, public testing::WithParamInterface<RunCase> {};

TEST_P(SarRun, FiguresAndHistogram) {
    const RunCase& p = GetParam();
    storeRun(expand(p.runs));
    analyse();
    SarAnalysisWindow& w = window();

    EXPECT_EQ(w.MaxCodeTextBox().text(), p.maxCode);
    EXPECT_EQ(w.MinCodeTextbox().text(), p.minCode);
    EXPECT_EQ(w.CodeDistributionTextbox().text(), p.distribution);
    EXPECT_EQ(w.NumberMaxCode().text(), p.occurrencesOfMax);
    EXPECT_EQ(w.NumberMidCode().text(), p.occurrencesOfMedian);
    EXPECT_EQ(w.NumberMinCode().text(), p.occurrencesOfMin);
    EXPECT_EQ(w.MinCodeHistogramTextbox().text(), p.histogramCodes[0]);
    EXPECT_EQ(w.MidCodeHistogramTextbox().text(), p.histogramCodes[1]);
    EXPECT_EQ(w.MaxCodeHistogramTextbox().text(), p.histogramCodes[2]);

    const BarChart& chart = w.Histogram();
    EXPECT_EQ(chart.ColumnCount(), p.columns);
    EXPECT_EQ(chart.rowLabel(), "");
    for (int column = 1; column <= p.columns; ++column)
        EXPECT_EQ(chart.columnColour(column), kRed) << column;
    // The occurrence fields of the extremes are the first and the last bar shown.
    EXPECT_EQ(QString::number(chart.value(1)), p.occurrencesOfMin);
    EXPECT_EQ(QString::number(chart.value(p.columns)), p.occurrencesOfMax);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SarRun,
    testing::Values(RunCase{"AllAt2048",
                            {{2048, 300}},
                            "800",
                            "800",
                            "0",
                            "300",
                            "300",
                            "300",
                            {"800", "800", "800"},
                            1},
                    RunCase{"FiveCodes",
                            {{2048, 500}, {2046, 10}, {2050, 40}, {2047, 200}, {2049, 250}},
                            "802",
                            "7FE",
                            "4",
                            "40",
                            "500",
                            "10",
                            {"7FE", "800", "802"},
                            5},
                    // 2000 + 2059 = 4059; half of it, 2029.5, goes to the even 2030 (7EE).
                    RunCase{"SixtyCodesBinned",
                            sixtyCodes(),
                            "80B",
                            "7D0",
                            "59",
                            "19",
                            "105",
                            "7",
                            {"7D0", "7EE", "80B"},
                            50}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST_F(SarAnalysisWindowTest, ReplayTakesTheLiveScaleAndLabelsAndEverySample) {
    std::vector<std::int16_t> codes;
    for (int i = 0; i < 300; ++i)
        codes.push_back(std::int16_t(2040 + (i * 7) % 11));
    storeRun(codes);
    // Captions that do not follow from the scale: they are copied as they stand.
    setLiveScale(2051, 2039, "801H", "800H", "7FFH");
    window().Graph().AddPoint(0, 1.0); // from an earlier analysis
    analyse();

    const StripChart& graph = window().Graph();
    EXPECT_EQ(graph.Max(), 2051.0);
    EXPECT_EQ(graph.Min(), 2039.0);
    EXPECT_EQ(window().GraphMaxLabel().text(), "801H");
    EXPECT_EQ(window().GraphMidLabel().text(), "800H");
    EXPECT_EQ(window().GraphMinLabel().text(), "7FFH");
    EXPECT_EQ(graph.pointsPerTrace(), 300);
    EXPECT_EQ(graph.pointsPerScreen(), 300);
    ASSERT_EQ(graph.pointCount(0), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(graph.point(0, i), codes[std::size_t(i)]) << i;
}

TEST_F(SarAnalysisWindowTest, SettingsOfTheRunAreCopiedFromTheSarWindow) {
    SarWindow& s = sar();
    s.ADCChan().setListIndex(3);
    s.ADCRef().setListIndex(1);
    s.ConvTime().setListIndex(2);
    s.AcqTime().setListIndex(1);
    s.VrefTextbox().setText("1.25");
    s.MasterClockTextbox().setText("12.58");
    s.SampFreqTextbox().setText("77.7");
    s.ConversionTimeTextbox().setText("9.99");
    storeRun(expand({{1000, 100}}));
    // What the Run click copies of the window into the run.
    run_.sar = SarAcquisition::runSettingsOf(s);
    analyse();

    SarAnalysisWindow& w = window();
    const std::pair<QString, QString> pairs[] = {
        {w.ADCChan().text(), s.ADCChan().Text()},   {w.ADCRef().text(), s.ADCRef().Text()},
        {w.ConvTime().text(), s.ConvTime().Text()}, {w.AcqTime().text(), s.AcqTime().Text()},
        {w.VrefTextbox().text(), "1.25"},           {w.MasterClockTextbox().text(), "12.58"},
        {w.SampFreqTextbox().text(), "77.7"},       {w.ConversionTimeTextbox().text(), "9.99"},
    };
    for (const auto& [shown, source] : pairs) {
        EXPECT_FALSE(source.isEmpty());
        EXPECT_EQ(shown, source);
    }
    // Each list shows its own item, not a neighbour's.
    EXPECT_EQ(w.ADCChan().text(), s.ADCChan().itemText(3));
    EXPECT_EQ(w.ConvTime().text(), s.ConvTime().itemText(2));
}

// The window lives for the whole program: Return hides it, the next run shows and refills the
// same object, and the caption keeps the model of the moment the window was made.
TEST_F(SarAnalysisWindowTest, ShownAgainAfterReturn) {
    storeRun(expand({{2046, 10}, {2047, 200}, {2048, 500}, {2049, 250}, {2050, 40}}));
    analyse();
    SarAnalysisWindow* first = &window();
    EXPECT_EQ(first->windowTitle(), "MOTH - RKT70C2 - ADC Noise Analysis");
    ASSERT_TRUE(first->isVisible());

    QTest::mouseClick(&first->ReturnButton(), Qt::LeftButton);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(Windows::exists(Windows::Id::SAR_MOTH_Analysis));

    global::ModelName = "RKT70A1";
    storeRun(expand({{100, 200}}));
    analyse();
    EXPECT_EQ(&window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "MOTH - RKT70C2 - ADC Noise Analysis");
    EXPECT_EQ(first->MaxCodeTextBox().text(), "64");
    EXPECT_EQ(first->NumberMidCode().text(), "200");
    EXPECT_EQ(first->Histogram().ColumnCount(), 1);
    EXPECT_EQ(first->Graph().pointCount(0), 200);
}

// A run that produced no samples leaves the extremes at the start values of a run, Max 0 below
// Min 1000 hex. The window shows an empty chart and replay, no codes and no spread, and counts
// of 0; nothing of the run before survives.
TEST_F(SarAnalysisWindowTest, RunWithoutSamples) {
    storeRun(expand({{2046, 10}, {2047, 200}, {2048, 500}, {2049, 250}, {2050, 40}}));
    analyse();

    storeRun({});
    setLiveScale(2049, 2047, "801", "800", "7FF");
    analyse();

    SarAnalysisWindow& w = window();
    EXPECT_EQ(w.Histogram().ColumnCount(), 0);
    for (int column = 1; column <= 50; ++column)
        EXPECT_EQ(w.Histogram().value(column), 0) << column;
    for (QLineEdit* field :
         {&w.MaxCodeTextBox(), &w.MinCodeTextbox(), &w.CodeDistributionTextbox(),
          &w.MinCodeHistogramTextbox(), &w.MidCodeHistogramTextbox(), &w.MaxCodeHistogramTextbox()})
        EXPECT_EQ(field->text(), "") << field->objectName().toStdString();
    for (QLineEdit* field : {&w.NumberMaxCode(), &w.NumberMidCode(), &w.NumberMinCode()})
        EXPECT_EQ(field->text(), "0") << field->objectName().toStdString();
    EXPECT_EQ(w.Graph().pointCount(0), 0);
    EXPECT_EQ(w.GraphMaxLabel().text(), "801");
    EXPECT_EQ(w.GraphMinLabel().text(), "7FF");
}

// A run whose records or blocks were lost lacks those positions (here a block of codes far
// outside the others, and a code at one end). The histogram, the occurrence counts and the
// replay take only the samples the run received.
TEST_F(SarAnalysisWindowTest, OnlyReceivedSamplesAreAnalysed) {
    std::vector<std::int16_t> codes = expand({{2047, 100}, {2048, 200}, {2049, 100}});
    for (std::size_t i = 150; i < 250; ++i)
        codes[i] = 3000; // an older run's block
    storeRun(codes);
    for (std::int32_t j = 150; j < 250; ++j)
        lose(j);
    lose(0); // a refused record, holding a code of the run's range
    setLiveScale(2050, 2046, "802", "800", "7FE");
    analyse();

    SarAnalysisWindow& w = window();
    ASSERT_EQ(w.Histogram().ColumnCount(), 3);
    EXPECT_EQ(w.Histogram().value(1), 99);
    EXPECT_EQ(w.Histogram().value(2), 100);
    EXPECT_EQ(w.Histogram().value(3), 100);
    EXPECT_EQ(w.NumberMinCode().text(), "99");
    EXPECT_EQ(w.NumberMidCode().text(), "100");
    EXPECT_EQ(w.NumberMaxCode().text(), "100");
    ASSERT_EQ(w.Graph().pointCount(0), 299);
    EXPECT_EQ(w.Graph().point(0, 0), 2047);   // sample 2
    EXPECT_EQ(w.Graph().point(0, 148), 2048); // sample 150, the last before the lost block
    EXPECT_EQ(w.Graph().point(0, 149), 2048); // sample 251, the first after it
    EXPECT_EQ(w.Graph().point(0, 298), 2049); // sample 400
}

// A run that carries no chart of its own (one read from a file) replays over its extremes
// widened by a code, labelled as the live chart would be.
TEST_F(SarAnalysisWindowTest, ARunWithoutItsChartReplaysOverItsExtremes) {
    storeRun(expand({{2047, 10}, {2050, 5}, {2049, 1}}));
    analyse();
    SarAnalysisWindow& w = window();
    EXPECT_EQ(w.Graph().Max(), 2051.0);
    EXPECT_EQ(w.Graph().Min(), 2046.0);
    EXPECT_EQ(w.GraphMaxLabel().text(), "803");
    EXPECT_EQ(w.GraphMidLabel().text(), "800"); // 2048.5 rounded half-even
    EXPECT_EQ(w.GraphMinLabel().text(), "7FE");
    EXPECT_EQ(w.Graph().pointCount(0), 16);
}

struct FieldCase {
    const char* field;
    const char* label;
    const char* frame;
    QColor colour; // of the field and its label; invalid: the window's plain text
};

const FieldCase kFields[] = {
    {"ADCChan", "Input Channel", "ADC", {}},
    {"ADCRef", "ADC Reference", "ADC", {}},
    {"ConvTime", "Conversion Time", "ADC", {}},
    {"AcqTime", "Aquistion Time", "ADC", {}},
    {"VrefTextbox", "External Vref (V)", "ADC", {}},
    {"MasterClockTextbox", "Master Clock (MHz)", "ADC", {}},
    {"SampFreqTextbox", "Sampling Freq (kHz)", "ADC", {}},
    {"ConversionTimeTextbox", "Conversion Time (us)", "ADC", {}},
    {"MaxCodeTextBox", "Max Code (Hex)", "ADC Data Analysis", {}},
    {"MinCodeTextbox", "Min Code (Hex)", "ADC Data Analysis", {}},
    {"CodeDistributionTextbox", "Code Distribution", "ADC Data Analysis", kRed},
    {"NumberMaxCode", "Occurances of Max Code", "ADC Data Analysis", kBlue},
    {"NumberMidCode", "Occurances of Median", "ADC Data Analysis", kBlue},
    {"NumberMinCode", "Occurances of Min Code", "ADC Data Analysis", kBlue},
};

TEST_F(SarAnalysisWindowTest, FieldsSitInTheirFramesBesideTheirLabels) {
    SarAnalysisWindow& w = window();
    EXPECT_EQ(w.objectName(), "SAR_MOTH_Analysis");
    EXPECT_EQ(w.PrimaryADC().objectName(), "PrimaryADC");
    EXPECT_EQ(w.PrimaryADC().title(), "ADC Data Analysis");
    const QList<QLabel*> labels = w.findChildren<QLabel*>();
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.field);
        auto* field = w.findChild<QLineEdit*>(c.field);
        ASSERT_NE(field, nullptr);
        auto* frame = qobject_cast<QGroupBox*>(field->parentWidget());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->title(), c.frame);

        const auto it = std::find_if(labels.begin(), labels.end(),
                                     [&](QLabel* l) { return l->buddy() == field; });
        ASSERT_NE(it, labels.end());
        const QLabel* label = *it;
        EXPECT_EQ(label->text(), c.label);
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

TEST_F(SarAnalysisWindowTest, ChartsWithTheirCodesAndScaleLabels) {
    SarAnalysisWindow& w = window();
    EXPECT_EQ(w.Histogram().title(), "ADC Codes Histogram");
    EXPECT_EQ(w.ReturnButton().text(), "Return to Aquistion Window");

    // The three codes under the histogram: at its left end, its centre and its right end.
    const QRect chart = w.Histogram().geometry();
    const QRect lo = w.MinCodeHistogramTextbox().geometry();
    const QRect mid = w.MidCodeHistogramTextbox().geometry();
    const QRect hi = w.MaxCodeHistogramTextbox().geometry();
    for (const QRect& r : {lo, mid, hi})
        EXPECT_GT(r.top(), chart.bottom());
    EXPECT_EQ(lo.left(), chart.left());
    EXPECT_LE(std::abs(mid.center().x() - chart.center().x()), 1);
    EXPECT_EQ(hi.right(), chart.right());

    // The scale labels stand beside the replay, top, middle and bottom of it.
    const QRect graph = w.Graph().geometry();
    const QRect top = w.GraphMaxLabel().geometry();
    const QRect middle = w.GraphMidLabel().geometry();
    const QRect bottom = w.GraphMinLabel().geometry();
    for (const QRect& r : {top, middle, bottom})
        EXPECT_LT(r.right(), graph.left());
    EXPECT_EQ(top.top(), graph.top());
    EXPECT_LE(std::abs(middle.center().y() - graph.center().y()), 1);
    EXPECT_EQ(bottom.bottom(), graph.bottom());
}

// No control covers another, and each lies inside the area that holds it.
TEST_F(SarAnalysisWindowTest, ControlsDoNotOverlap) {
    SarAnalysisWindow& w = window();
    DesignChecks::expectControlsDoNotOverlap<QGroupBox>(w);
}

} // namespace
