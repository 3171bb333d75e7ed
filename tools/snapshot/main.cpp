// moth-snapshot: renders the program's windows offscreen to PNG files, so that
// anyone can look at them without a display (README's screenshot comes from it).
//
//   moth-snapshot OUTDIR [--analysis] [--sd-analysis] [--expand-digital] [MODEL ...]
//
// Writes OUTDIR/MOTH.png, and for each model the evaluation window it opens
// (OUTDIR/SAR_MOTH-<model>.png or SD_MOTH-<model>.png). --analysis also writes
// OUTDIR/SAR_MOTH_Analysis.png: the SAR analysis after a synthetic run.
// --sd-analysis also writes OUTDIR/SD_MOTH_Analysis.png: the sigma-delta analysis of RKT70F1
// after a synthetic run with both converters on.
// --expand-digital also writes each SAR window (of the models named after it)
// with its digital group expanded (OUTDIR/SAR_MOTH-<model>-digital.png).
#include "app/ProgramWiring.h"
#include "platform/MessageBox.h"
#include "platform/StripChart.h"
#include "sar/SarWindow.h"
#include "shell/AnalysisWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Catalogue.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "sigmadelta/core/SdScale.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {
bool save(QWidget& w, const QString& path) {
    w.show();
    QApplication::processEvents();
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// A SAR run of 2000 samples on RKT70C2 around mid-scale (800 hex) with a known noise: the sum
// of four draws of -1, 0 or +1, so at most 4 codes either side and the middle code the most
// frequent. The live chart's scale and labels are left as the acquisition leaves them.
bool saveSarAnalysis(const QString& path) {
    Windows::destroyAll();
    Catalogue::setCurrentModel("RKT70C2");
    auto& sar = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
    std::mt19937 noise(2048);
    global::SampleCount = 2000;
    global::SarMaxCode = 0;
    global::SarMinCode = 4096;
    for (int i = 1; i <= global::SampleCount; ++i) {
        int code = 2048;
        for (int draw = 0; draw < 4; ++draw)
            code += int(noise() % 3) - 1;
        global::SarSamples[std::size_t(i)] = int16_t(code);
        global::SarMaxCode = std::max<int16_t>(global::SarMaxCode, int16_t(code));
        global::SarMinCode = std::min<int16_t>(global::SarMinCode, int16_t(code));
    }
    sar.Graph().setMax(global::SarMaxCode + 1);
    sar.Graph().setMin(global::SarMinCode - 1);
    sar.updateScaleLabels();
    Windows::show(Windows::Id::SAR_MOTH_Analysis);
    Windows::analysis(Windows::Id::SAR_MOTH_Analysis).AnalyseData();
    return save(Windows::get(Windows::Id::SAR_MOTH_Analysis), path);
}

// A sigma-delta run of 1000 samples on RKT70F1 with both converters on: the primary around
// mid-scale (800000 hex) with a normal noise of 6 codes RMS, the auxiliary (24 bits on this
// model) around 400000 hex with 40 codes RMS and a slow drift. The live charts' scales and
// labels follow the acquisition's rules sample by sample, as a run leaves them.
bool saveSdAnalysis(const QString& path) {
    Windows::destroyAll();
    Catalogue::setCurrentModel("RKT70F1");
    auto& sd = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
    sd.PrimaryADCButton().setChecked(true);
    sd.AuxillaryADCButton().setChecked(true);
    sd.DACButton().setChecked(true);
    sd.IEXC1Button().setChecked(true);

    std::mt19937 rng(24);
    std::normal_distribution<double> primaryNoise(0.0, 6.0);
    std::normal_distribution<double> auxNoise(0.0, 40.0);
    global::SampleCount = 1000;
    global::PrimaryMaxCode = kPrimaryStartMax;
    global::PrimaryMinCode = kPrimaryStartMin;
    global::AuxMaxCode = kAuxStartMax;
    global::AuxMinCode = auxStartMin("RKT70F1");
    auto apply = [](const SdScaleUpdate& u, StripChart& chart, QLabel& max, QLabel& mid,
                    QLabel& min) {
        if (u.scaleMax)
            chart.setMax(*u.scaleMax);
        if (u.scaleMin)
            chart.setMin(*u.scaleMin);
        if (u.refreshLabels) {
            const ScaleLabelTexts t = u.labelTexts(chart.Max(), chart.Min());
            max.setText(QString::fromStdString(t.max));
            mid.setText(QString::fromStdString(t.mid));
            min.setText(QString::fromStdString(t.min));
        }
    };
    for (int i = 0; i < global::SampleCount; ++i) {
        const auto primary = std::int32_t(0x800000 + std::lround(primaryNoise(rng)));
        const auto aux =
            std::int32_t(0x400000 + std::lround(auxNoise(rng) + 30.0 * std::sin(i / 150.0)));
        global::PrimarySamples[std::size_t(i)] = primary;
        global::PrimarySamples24[std::size_t(i)] = primary;
        global::AuxSamples[std::size_t(i)] = aux;
        apply(primaryScaleRule(primary, global::PrimaryMaxCode, global::PrimaryMinCode), sd.Graph(),
              sd.GraphMaxLabel(), sd.GraphMidLabel(), sd.GraphMinLabel());
        apply(auxScaleRule("RKT70F1", aux, global::AuxMaxCode, global::AuxMinCode), sd.AuxGraph(),
              sd.AuxGraphMaxLabel(), sd.AuxGraphMidLabel(), sd.AuxGraphMinLabel());
    }
    Windows::show(Windows::Id::SD_MOTH_Analysis);
    Windows::analysis(Windows::Id::SD_MOTH_Analysis).AnalyseData();
    return save(Windows::get(Windows::Id::SD_MOTH_Analysis), path);
}
} // namespace

namespace {
const char kUsage[] =
    "usage: moth-snapshot OUTDIR [--analysis] [--sd-analysis] [--expand-digital] [MODEL ...]\n"
    "Renders the program's windows offscreen to PNG files in OUTDIR (made if missing):\n"
    "  MOTH.png                    the main window, always\n"
    "  SAR_MOTH-<model>.png        the evaluation window of each model named,\n"
    "  SD_MOTH-<model>.png         e.g. RKT70A1 or RKT70F1\n"
    "  --expand-digital            also SAR_MOTH-<model>-digital.png, digital group open\n"
    "  --analysis                  also SAR_MOTH_Analysis.png after a synthetic run\n"
    "  --sd-analysis               also SD_MOTH_Analysis.png after a synthetic run\n"
    "  --help                      this text\n";
} // namespace

int main(int argc, char** argv) {
    // Asked for help anywhere on the line, or given no folder, it prints its
    // usage; nothing else is taken for the folder name.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgramWiring::install(app);
    MessageBox::setHook([](const MessageBox::Shown&) {});
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    bool ok = save(Windows::MOTH(), out + "/MOTH.png");
    bool analysis = false;
    bool sdAnalysis = false;
    bool expandDigital = false;
    for (int i = 2; i < argc; ++i) {
        const std::string model = argv[i];
        if (model == "--analysis") {
            analysis = true;
            continue;
        }
        if (model == "--sd-analysis") {
            sdAnalysis = true;
            continue;
        }
        if (model == "--expand-digital") {
            expandDigital = true;
            continue;
        }
        const Catalogue::ModelEntry* e = Catalogue::lookup(model);
        if (!e) {
            std::fprintf(stderr, "no such model: %s\n", argv[i]);
            ok = false;
            continue;
        }
        // Each model gets a fresh set of windows, as a new program run would.
        Windows::destroyAll();
        Catalogue::setCurrentModel(model);
        const bool sar = e->window == Catalogue::EvaluationWindow::SAR_MOTH;
        QWidget& w = Windows::get(sar ? Windows::Id::SAR_MOTH : Windows::Id::SD_MOTH);
        ok = save(w, out + (sar ? "/SAR_MOTH-" : "/SD_MOTH-") + QString::fromStdString(model) +
                         ".png") &&
             ok;
        if (sar && expandDigital) {
            static_cast<SarWindow&>(w).DigitalFrame_Click();
            ok = save(w, out + "/SAR_MOTH-" + QString::fromStdString(model) + "-digital.png") && ok;
        }
    }
    if (analysis)
        ok = saveSarAnalysis(out + "/SAR_MOTH_Analysis.png") && ok;
    if (sdAnalysis)
        ok = saveSdAnalysis(out + "/SD_MOTH_Analysis.png") && ok;
    return ok ? 0 : 1;
}
