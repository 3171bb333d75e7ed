// Time from a click on "Run Report..." to the report window shown and painted, for the largest
// SAR run (10000 samples) and the largest sigma-delta run (2000 samples, both converters on, so
// two histograms and two spectra). The first click (which also builds the window) and the median
// of later ones are printed in milliseconds; the target is under 50 ms.

#include "analysis/RunActions.h"
#include "analysis/RunReportWindow.h"
#include "app/ProgramWiring.h"
#include "base/core/Catalogue.h"
#include "platform/MessageBox.h"
#include "shell/AnalysisWindow.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// An odd count, so the element at index 11 / 2 = 5 of the sorted times is the true middle one.
constexpr int Rounds = 11;

// The fixed seed gives the same samples on each execution with the same library, so timings stay
// comparable.
RunRecord sarRun() {
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(2048.0, 40.0);
    RunRecord r;
    r.dateTime = "2026-12-18T19:14:39Z";
    r.model = "RKT70C2";
    r.family = RunFamily::Sar;
    r.sar.samplingRate = "147.455999705088";
    r.sar.conversionTime = "6.782";
    r.samplesAsked = r.samplePasses = 10000;
    for (int i = 0; i < 10000; ++i) {
        // The bounds are long because std::clamp needs one type for all its arguments and
        // std::lround returns long. The clamp keeps the code within 12 bits, 0 to 4095.
        const auto c = static_cast<std::int32_t>(std::clamp(std::lround(noise(rng)), 0L, 4095L));
        r.samples.push_back({i, c, c, 0});
    }
    return r;
}

RunRecord sdRun() {
    std::mt19937 rng(2);
    std::normal_distribution<double> primary(8388608.0, 300.0);
    std::normal_distribution<double> aux(4194304.0, 50.0);
    RunRecord r;
    r.dateTime = "2026-12-18T19:14:39Z";
    r.model = "RKT70F1";
    r.family = RunFamily::SigmaDelta;
    r.baud = 9600;
    r.sd.primary = {true, 0, 0, "AIN1-AIN2", 7, "+/- 1.28V"};
    r.sd.aux = {true, 0, 0, "Temp Sensor", 7, "+/- 1.25V"};
    r.sd.updateRate = "19.7874396135266";
    r.sd.clockDivider = 3;
    r.samplesAsked = r.samplePasses = 2000;
    for (int i = 0; i < 2000; ++i) {
        // A 50 Hz sine of 200 codes, sampled at about 19.787 Hz. It folds to 3 * 19.787 - 50,
        // about 9.36 Hz, just under half the rate, so the primary spectrum has a line besides the
        // noise.
        const double hum = 200.0 * std::sin(2.0 * 3.14159265358979 * 50.0 * i / 19.7874396135266);
        const auto p = static_cast<std::int32_t>(std::lround(primary(rng) + hum));
        const auto a = static_cast<std::int32_t>(std::lround(aux(rng)));
        r.samples.push_back({i, p, p, a});
    }
    return r;
}

// Times one click up to the painted window. The window is hidden again only after the time is
// taken, so each later click starts from a hidden window and hiding costs nothing in the figure.
double clickMs(QAction& report, Windows::Id analysisId) {
    const auto start = std::chrono::steady_clock::now();
    report.trigger();
    // Fetched after the trigger because the first click is what builds the window. With a null
    // result the time is still returned, without the repaint.
    RunReportWindow* w = RunActions::reportWindow(analysisId);
    QApplication::processEvents();
    if (w)
        w->repaint();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (w)
        w->hide();
    QApplication::processEvents();
    return ms;
}

void measure(const char* what, const char* model, Windows::Id evaluation, Windows::Id analysis,
             const RunRecord& run) {
    // Drops the windows of the previous case, so that the first click below includes building the
    // report window.
    Windows::destroyAll();
    Catalogue::setCurrentModel(model);
    Windows::analysis(analysis).AnalyseData(run);
    auto& window = dynamic_cast<QMainWindow&>(Windows::get(evaluation));
    // Looked up by object name; if it is absent the case is reported and skipped, and the exit
    // code stays 0.
    QAction* report = window.findChild<QAction*>("FileRunReport");
    if (!report) {
        std::printf("%s: no Run Report item\n", what);
        return;
    }
    // Kept apart from the later clicks so that the building time does not enter the median.
    const double first = clickMs(*report, analysis);
    std::vector<double> ms;
    for (int i = 0; i < Rounds; ++i)
        ms.push_back(clickMs(*report, analysis));
    std::sort(ms.begin(), ms.end());
    std::printf("%s: report open ms %.1f (first click, window built), %.1f (median of %d)\n", what,
                first, ms[ms.size() / 2], Rounds);
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin on construction. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgramWiring::install(app);
    MessageBox::setHook([](const MessageBox::Shown&) {});
    measure("SAR run of 10000 samples", "RKT70C2", Windows::Id::SAR_MOTH,
            Windows::Id::SAR_MOTH_Analysis, sarRun());
    measure("sigma-delta run of 2000 samples, both converters", "RKT70F1", Windows::Id::SD_MOTH,
            Windows::Id::SD_MOTH_Analysis, sdRun());
    return 0;
}
