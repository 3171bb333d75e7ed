// A run through the simulated board, saved as a run file and opened in a fresh program run, shows
// the analysis it showed when it was made; the file read by Python holds the codes the board sent.
#include "analysis/core/ChannelScale.h"
#include "analysis/RunActions.h"
#include "analysis/SarAnalysisWindow.h"
#include "analysis/SdAnalysisWindow.h"
#include "app/ProgramWiring.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/FileDialog.h"
#include "platform/StripChart.h"
#include "sar/SarAcquisition.h"
#include "sar/SarWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/SarRunWait.h"
#include "support/SdRunWait.h"
#include "support/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

using Id = Windows::Id;

namespace {

// Everything an analysis window shows: its caption, the text and visibility of every field and
// label, every bar of its histograms and every point and the scale of its replays.
struct Shown {
    std::map<std::string, std::string> texts;
    std::map<std::string, std::vector<double>> bars;
    std::map<std::string, std::vector<double>> replays;
};

std::string nameOf(const QObject& o, int position) {
    const QString name = o.objectName();
    return (name.isEmpty() ? QString("%1 #%2").arg(o.metaObject()->className()).arg(position)
                           : name)
        .toStdString();
}

Shown shownBy(QWidget& window) {
    Shown s;
    s.texts["caption"] = window.windowTitle().toStdString();
    int i = 0;
    for (const QLineEdit* f : window.findChildren<QLineEdit*>())
        s.texts[nameOf(*f, i++)] =
            f->text().toStdString() + (f->isVisibleTo(&window) ? "" : " (hidden)");
    i = 0;
    for (const QLabel* l : window.findChildren<QLabel*>())
        s.texts[nameOf(*l, i++)] =
            l->text().toStdString() + (l->isVisibleTo(&window) ? "" : " (hidden)");
    for (const BarChart* c : window.findChildren<BarChart*>()) {
        std::vector<double>& v = s.bars[c->objectName().toStdString()];
        v.push_back(c->ColumnCount());
        for (int k = 1; k <= BarChart::kColumns; ++k)
            v.push_back(c->value(k));
    }
    for (const StripChart* c : window.findChildren<StripChart*>()) {
        std::vector<double>& v = s.replays[c->objectName().toStdString()];
        v = {c->Max(), c->Min(), double(c->pointsPerScreen()), double(c->pointsPerTrace())};
        for (int t = 0; t < StripChart::kMaxTraces; ++t) {
            v.push_back(c->pointCount(t));
            for (int p = 0; p < c->pointCount(t); ++p)
                v.push_back(c->point(t, p));
        }
    }
    return s;
}

void expectSameShown(const Shown& reopened, const Shown& original) {
    EXPECT_EQ(reopened.texts, original.texts);
    EXPECT_EQ(reopened.bars, original.bars);
    for (const auto& [name, points] : original.replays) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(reopened.replays.count(name));
        const std::vector<double>& r = reopened.replays.at(name);
        EXPECT_EQ(std::vector<double>(r.begin(), r.begin() + 4),
                  std::vector<double>(points.begin(), points.begin() + 4))
            << "scale max, min, points per screen and per trace";
        EXPECT_TRUE(r == points) << "the replayed points differ";
    }
    EXPECT_EQ(reopened.replays.size(), original.replays.size());
}

// The codes of the SAR blocks the board sent: CR and four hex digits each.
std::vector<int> sarCodesSent(const QByteArray& sent) {
    std::vector<int> codes;
    for (qsizetype i = 0; i + 4 < sent.size(); i += 5)
        codes.push_back(sent.mid(i + 1, 4).toInt(nullptr, 16));
    return codes;
}

// RKT70F1 packets: CR, six hex digits of the primary code and six of the auxiliary code.
std::vector<std::vector<int>> f1CodesSent(const QByteArray& sent) {
    std::vector<std::vector<int>> codes;
    for (qsizetype i = sent.indexOf('\r'); i >= 0 && i + 12 < sent.size(); i += 13)
        codes.push_back(
            {sent.mid(i + 1, 6).toInt(nullptr, 16), sent.mid(i + 7, 6).toInt(nullptr, 16)});
    return codes;
}

class SavedRunReopened : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        FileDialog::setHook([this](const FileDialog::Request&) {
            ++asked;
            return answer;
        });
    }
    void TearDown() override {
        FileDialog::setHook({});
        ProgramFixture::TearDown();
    }

    // A SAR run of RKT70B1 on ADC3; a first run of another spread comes before it when asked,
    // so that the run saved does not start from the evaluation window's first scale.
    void sarRun(BoardSim& board, const char* samples) {
        ASSERT_TRUE(board.ok());
        board.attachAsCom(1);
        global::ModelName = "RKT70B1";
        auto& w = dynamic_cast<SarWindow&>(Windows::get(Id::SAR_MOTH));
        w.show();
        w.ADCChan().setListIndex(3);
        w.NumSamples().setText(samples);
        w.RunButton_Click();
        ASSERT_TRUE(waitForSarRun());
        ASSERT_TRUE(MessageRecorder::shown().isEmpty());
    }

    // A run of RKT70F1 with both converters on; returns where the run's packets begin in what
    // the board sent (after the start-up's commands).
    qsizetype f1Run(BoardSim& board, const char* samples) {
        SdWindow& sd = sdWindowOn(board, "RKT70F1", true, 4);
        const qsizetype startUp = board.sent().size();
        sd.PrimaryADCButton().setChecked(true);
        sd.PrimaryInputRange().setListIndex(7);
        sd.AuxillaryADCButton().setChecked(true);
        sd.NumSamples().setText(samples);
        EXPECT_TRUE(clickRunAndWait(sd));
        EXPECT_TRUE(MessageRecorder::shown().isEmpty());
        return startUp;
    }

    // The sigma-delta window of the model on the board, once it has taken the start-up's
    // clock-divider commands (two bytes each).
    static SdWindow& sdWindowOn(BoardSim& board, const char* model, bool fxx, int startUpBytes) {
        EXPECT_TRUE(board.ok());
        board.attachAsCom(1);
        global::ModelName = model;
        global::FxxModel = fxx;
        auto& sd = dynamic_cast<SdWindow&>(Windows::get(Id::SD_MOTH));
        sd.show();
        EXPECT_TRUE(waitUntil([&] { return board.received().size() >= startUpBytes; }, 2000));
        return sd;
    }

    // Saves the run the analysis window shows and opens the file in a new run of the program:
    // the window shows what it showed, but for its caption, which then names the file.
    void expectReopensAsShown(Id analysis, const QString& name) {
        Shown expected = shownBy(Windows::get(analysis));
        const QString file = save(analysis, name);
        expected.texts["caption"] += " - " + name.toStdString();
        expectSameShown(shownBy(openInFreshProgram(file, analysis)), expected);
    }

    QString save(Id analysis, const QString& name) {
        answer = dir.filePath(name);
        RunActions::saveRun(nullptr, analysis);
        EXPECT_TRUE(MessageRecorder::shown().isEmpty());
        return answer;
    }

    // A new run of the program, as a user who starts it again and opens the file.
    QWidget& openInFreshProgram(const QString& file, Id analysis) {
        ProgramFixture::startProgram();
        answer = file;
        RunActions::openRun(nullptr, line());
        EXPECT_TRUE(MessageRecorder::shown().isEmpty());
        EXPECT_TRUE(Windows::exists(analysis));
        QWidget& w = Windows::get(analysis);
        EXPECT_TRUE(w.isVisible());
        return w;
    }

    // Runs a Python script on the file with the column names after it; the exit code and the
    // lines it printed.
    static std::pair<int, QStringList> python(const char* script, const QString& file,
                                              const QStringList& columns) {
        // Debian's interpreter, which its python3-pandas package goes with, before another one
        // found first on the path.
        const QString interpreter =
            QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        QProcess p;
        p.start(interpreter, QStringList{"-c", script, file} + columns);
        EXPECT_TRUE(p.waitForFinished(60000)) << "python3 did not run";
        if (p.exitCode() != 0)
            std::cerr << p.readAllStandardError().toStdString();
        return {p.exitCode(),
                QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
    }

    QTemporaryDir dir;
    QString answer;
    int asked = 0;
};

// Python's csv module, past the '#' lines: index and the code columns asked, space-separated.
const char kCsvScript[] = R"(
import csv, sys
columns = sys.argv[2:]
with open(sys.argv[1], newline='') as f:
    rows = csv.DictReader(line for line in f if not line.startswith('#'))
    for row in rows:
        print(' '.join(row[c] for c in ['index'] + columns))
)";

// pandas as a user calls it; exits 3 when pandas cannot be imported.
const char kPandasScript[] = R"(
import sys
try:
    import pandas
except ImportError as e:
    print(e, file=sys.stderr)
    sys.exit(3)
columns = sys.argv[2:]
frame = pandas.read_csv(sys.argv[1], comment='#')
for _, row in frame.iterrows():
    print(' '.join(str(int(row[c])) for c in ['index'] + columns))
)";

QStringList expectedRows(const std::vector<std::vector<int>>& codes) {
    QStringList rows;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        QString row = QString::number(i);
        for (int c : codes[i])
            row += ' ' + QString::number(c);
        rows << row;
    }
    return rows;
}

TEST_F(SavedRunReopened, SarRunReopensAsItWasShown) {
    {
        // A first run of a wide spread: the run saved comes after it.
        BoardSim first({"--start", "firmware", "--model", "B1", "--level", "3=3000", "--noise",
                        "60", "--seed", "3"});
        sarRun(first, "500");
    }
    BoardSim board({"--start", "firmware", "--model", "B1", "--level", "3=1200", "--noise", "3",
                    "--seed", "5"});
    sarRun(board, "1500");
    ASSERT_EQ(shownBy(Windows::get(Id::SAR_MOTH_Analysis)).replays.at("Graph")[4], 1500);
    expectReopensAsShown(Id::SAR_MOTH_Analysis, "sar.csv");
}

TEST_F(SavedRunReopened, F1RunWithBothConvertersReopensAsItWasShown) {
    BoardSim board({"--start", "firmware-fxx", "--model", "F1", "--sd-level", "0x7FFFA0",
                    "--sd-aux-level", "0x401234", "--sd-noise", "30", "--seed", "11"});
    f1Run(board, "150");
    // A second run in the same window: its live charts go on from the first one's scale.
    auto& sd = dynamic_cast<SdWindow&>(Windows::get(Id::SD_MOTH));
    sd.NumSamples().setText("120");
    ASSERT_TRUE(clickRunAndWait(sd));
    const Shown original = shownBy(Windows::get(Id::SD_MOTH_Analysis));
    ASSERT_EQ(original.replays.at("Graph")[4], 120);
    ASSERT_EQ(original.replays.at("AuxGraph")[4], 120);
    expectReopensAsShown(Id::SD_MOTH_Analysis, "f1.csv");
}

// The saved runs read by Python hold the codes the board sent, in the order it sent them.
TEST_F(SavedRunReopened, PythonReadsTheCodesTheBoardSent) {
    struct Saved {
        QString file;
        QStringList columns;
        QStringList rows;
    };
    std::vector<Saved> saved;
    {
        BoardSim board({"--start", "firmware", "--model", "B1", "--level", "3=2047", "--noise",
                        "40", "--seed", "9"});
        sarRun(board, "800");
        std::vector<std::vector<int>> codes;
        for (int c : sarCodesSent(board.sent()))
            codes.push_back({c});
        ASSERT_EQ(codes.size(), 800u);
        saved.push_back(
            {save(Id::SAR_MOTH_Analysis, "sar.csv"), {"primary_code"}, expectedRows(codes)});
    }
    {
        BoardSim board({"--start", "firmware-fxx", "--model", "F1", "--sd-level", "0x800010",
                        "--sd-aux-level", "0x3FF000", "--sd-noise", "500", "--seed", "4"});
        const qsizetype startUp = f1Run(board, "90");
        const std::vector<std::vector<int>> codes = f1CodesSent(board.sent().mid(startUp));
        ASSERT_EQ(codes.size(), 90u);
        saved.push_back({save(Id::SD_MOTH_Analysis, "f1.csv"),
                         {"primary_code", "aux_code"},
                         expectedRows(codes)});
    }

    for (const Saved& s : saved) {
        SCOPED_TRACE(s.file.toStdString());
        const auto [code, rows] = python(kCsvScript, s.file, s.columns);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(rows, s.rows);
    }
    for (const Saved& s : saved) {
        SCOPED_TRACE(s.file.toStdString());
        const auto [code, rows] = python(kPandasScript, s.file, s.columns);
        if (code == 3)
            GTEST_SKIP() << "pandas cannot be imported (Debian package python3-pandas); the csv "
                            "module's reading above was checked";
        EXPECT_EQ(code, 0);
        EXPECT_EQ(rows, s.rows);
    }
}

// In a comma locale the analysis shows the settings of the run exactly as the evaluation window
// held them (design texts with '.', numbers the window worked out or the user typed with ','),
// and the figures it works out itself with ','; the run file keeps both, so the run reopens so.
class CommaLocale : public SavedRunReopened {
protected:
    void SetUp() override {
        SavedRunReopened::SetUp();
        before_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override {
        QLocale::setDefault(before_);
        SavedRunReopened::TearDown();
    }

    // Each pair: the analysis field and the evaluation window's text it copies.
    static void expectCopied(const std::vector<std::pair<QLineEdit*, QString>>& pairs) {
        for (const auto& [field, source] : pairs) {
            EXPECT_FALSE(source.isEmpty()) << field->objectName().toStdString();
            EXPECT_EQ(field->text(), source) << field->objectName().toStdString();
        }
    }

    QLocale before_;
};

TEST_F(CommaLocale, SarRunShowsTheWindowsTexts) {
    BoardSim board({"--start", "firmware", "--model", "C2", "--level", "0=1500", "--noise", "3",
                    "--seed", "2"});
    ASSERT_TRUE(board.ok());
    board.attachAsCom(1);
    global::ModelName = "RKT70C2";
    auto& w = dynamic_cast<SarWindow&>(Windows::get(Id::SAR_MOTH));
    w.show();
    w.ADCRef().setListIndex(1);
    w.VrefTextbox().setText("2,048");
    w.NumSamples().setText("300");
    // The texts this case is about: a design item and the master clock with '.', the timing the
    // window works out with ','.
    ASSERT_TRUE(w.ConvTime().Text().contains('.')) << w.ConvTime().Text().toStdString();
    ASSERT_EQ(w.MasterClockTextbox().text(), "16.777");
    ASSERT_TRUE(w.ConversionTimeTextbox().text().contains(','))
        << w.ConversionTimeTextbox().text().toStdString();
    w.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    ASSERT_TRUE(MessageRecorder::shown().isEmpty());

    auto& a = dynamic_cast<SarAnalysisWindow&>(Windows::get(Id::SAR_MOTH_Analysis));
    expectCopied({{&a.ADCChan(), w.ADCChan().Text()},
                  {&a.ADCRef(), w.ADCRef().Text()},
                  {&a.ConvTime(), w.ConvTime().Text()},
                  {&a.AcqTime(), w.AcqTime().Text()},
                  {&a.VrefTextbox(), w.VrefTextbox().text()},
                  {&a.MasterClockTextbox(), w.MasterClockTextbox().text()},
                  {&a.SampFreqTextbox(), w.SampFreqTextbox().text()},
                  {&a.ConversionTimeTextbox(), w.ConversionTimeTextbox().text()}});
    // The volts of the file are those of 2.048 V, as the window read "2,048".
    ASSERT_NE(a.shownRun(), nullptr);
    EXPECT_DOUBLE_EQ(channelScale(*a.shownRun(), RunChannel::Sar).fullScaleVolts, 2.048);

    expectReopensAsShown(Id::SAR_MOTH_Analysis, "sar-de.csv");
}

TEST_F(CommaLocale, SigmaDeltaRunShowsTheWindowsTextsAndCommaFigures) {
    // Both converters of RKT70D2 share b1 of each packet: levels in one 256-code page of it, and
    // noise of some hundred codes of the 24-bit reading so that the 16-bit auxiliary moves too.
    BoardSim board({"--start", "firmware-sd", "--model", "D2", "--sd-level", "0x808000",
                    "--sd-aux-level", "0x80A080", "--sd-noise", "1500", "--seed", "6"});
    SdWindow& sd = sdWindowOn(board, "RKT70D2", false, 2);
    sd.PrimaryADCButton().setChecked(true);
    sd.PrimaryReference().setListIndex(1);
    sd.PrimaryInputRange().setListIndex(7);
    sd.AuxillaryADCButton().setChecked(true);
    sd.AuxReference().setListIndex(1);
    sd.NumSamples().setText("60");
    // The design's "2.5V" keeps its point; the ranges and the rate the window works out have
    // commas.
    ASSERT_EQ(sd.VrefTextbox().text(), "2.5V");
    ASSERT_TRUE(sd.PrimaryInputRange().Text().contains(','))
        << sd.PrimaryInputRange().Text().toStdString();
    ASSERT_TRUE(sd.ConversionRate().text().contains(','))
        << sd.ConversionRate().text().toStdString();
    ASSERT_TRUE(clickRunAndWait(sd));
    ASSERT_TRUE(MessageRecorder::shown().isEmpty());

    auto& a = dynamic_cast<SdAnalysisWindow&>(Windows::get(Id::SD_MOTH_Analysis));
    expectCopied({{&a.Text5(), sd.SF().Text()},
                  {&a.Text6(), sd.ConversionRate().text()},
                  {&a.VrefTextbox(), "Ext " + sd.VrefTextbox().text()},
                  {&a.ADCChanTextbox(), sd.PrimaryInputChannel().Text()},
                  {&a.ADCRangeTextbox(), sd.PrimaryInputRange().Text()},
                  {&a.AuxVrefTextbox(), "Ext " + sd.VrefTextbox().text()},
                  {&a.AuxADCChanTextbox(), sd.AuxInputChannel().Text()},
                  {&a.AuxADCRangeTextbox(), sd.AuxInputRange().text()}});
    // The figures worked out here: the platform's separator, never a point.
    int withComma = 0;
    for (QLineEdit* f : {&a.RMSNoiseuVTextbox(), &a.RMSNoiseBitsTextbox(), &a.PPNoiseuVTextbox(),
                         &a.PPNoiseBitsTextbox(), &a.AuxRMSNoiseuVTextbox(),
                         &a.AuxRMSNoiseBitsTextbox(), &a.AuxPPNoiseuVTextbox(),
                         &a.AuxPPNoiseBitsTextbox()}) {
        EXPECT_FALSE(f->text().contains('.')) << f->objectName().toStdString();
        withComma += f->text().contains(',') ? 1 : 0;
    }
    EXPECT_GE(withComma, 6);

    expectReopensAsShown(Id::SD_MOTH_Analysis, "d2-de.csv");
}

// Open Run while a run goes on asks for no file and says why; the run ends in its analysis as
// usual, and once it has ended the file opens.
TEST_F(SavedRunReopened, OpenRunWaitsUntilTheRunHasEnded) {
    BoardSim board({"--start", "firmware", "--model", "B1", "--level", "3=900", "--noise", "5"});
    sarRun(board, "300");
    const QString file = save(Id::SAR_MOTH_Analysis, "earlier.csv");
    asked = 0;

    auto& w = dynamic_cast<SarWindow&>(Windows::get(Id::SAR_MOTH));
    auto& analysis = dynamic_cast<SarAnalysisWindow&>(Windows::get(Id::SAR_MOTH_Analysis));
    QAction* open = w.findChild<QAction*>("FileOpenRun");
    ASSERT_NE(open, nullptr);
    w.NumSamples().setText("3000");
    w.RunButton_Click();
    ASSERT_TRUE(waitUntil([&] { return w.Graph().pointCount(0) >= 200; }, 30000));
    ASSERT_TRUE(SarAcquisition::running());
    answer = file;
    open->trigger();
    EXPECT_EQ(asked, 0) << "no file dialog during a run";
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_EQ(MessageRecorder::shown()[0].text, RunActions::kOpenDuringRunMessage);
    EXPECT_TRUE(SarAcquisition::running()) << "the run goes on";

    ASSERT_TRUE(waitForSarRun());
    EXPECT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_EQ(analysis.Graph().pointCount(0), 3000);
    ASSERT_NE(analysis.shownRun(), nullptr);
    EXPECT_EQ(analysis.shownRun()->samples.size(), 3000u);

    open->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_EQ(analysis.Graph().pointCount(0), 300);
    EXPECT_EQ(analysis.shownRun()->samples.size(), 300u);
}

} // namespace
