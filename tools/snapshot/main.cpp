// moth-snapshot: renders the program's windows offscreen to PNG files, so that
// anyone can look at them without a display (README's screenshot comes from it).
//
//   moth-snapshot OUTDIR [--analysis] [--expand-digital] [MODEL ...]
//
// Writes OUTDIR/MOTH.png, and for each model the evaluation window it opens
// (OUTDIR/SAR_MOTH-<model>.png or SD_MOTH-<model>.png). --analysis also writes
// OUTDIR/SAR_MOTH_Analysis.png: the SAR analysis after a synthetic run.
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

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cstdio>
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
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: moth-snapshot OUTDIR [--analysis] [--expand-digital] [MODEL ...]\n");
        return 2;
    }
    ProgramWiring::install(app);
    MessageBox::setHook([](const MessageBox::Shown&) {});
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    bool ok = save(Windows::MOTH(), out + "/MOTH.png");
    bool analysis = false;
    bool expandDigital = false;
    for (int i = 2; i < argc; ++i) {
        const std::string model = argv[i];
        if (model == "--analysis") {
            analysis = true;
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
    return ok ? 0 : 1;
}
