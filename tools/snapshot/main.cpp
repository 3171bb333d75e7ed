// moth-snapshot: renders the program's windows offscreen to PNG files, so that
// anyone can look at them without a display (README's screenshot comes from it).
//
//   moth-snapshot OUTDIR [--analysis] [--sd-analysis] [--expand-digital] [--report] [MODEL ...]
//
// Writes OUTDIR/MOTH.png, and for each model the evaluation window it opens
// (OUTDIR/SAR_MOTH-<model>.png or SD_MOTH-<model>.png). --analysis also writes
// OUTDIR/SAR_MOTH_Analysis.png: the SAR analysis after a synthetic run.
// --sd-analysis also writes OUTDIR/SD_MOTH_Analysis.png: the sigma-delta analysis of RKT70F1
// after a synthetic run with both converters on.
// --expand-digital also writes each SAR window (of the models named after it)
// with its digital group expanded (OUTDIR/SAR_MOTH-<model>-digital.png).
// --histogram also writes OUTDIR/SAR_MOTH_Analysis-histogram.png: the histogram chart alone of
// the SAR analysis after a synthetic run of 10000 samples, its count axis in view.
// --progress also writes OUTDIR/SD_MOTH-progress.png: the sigma-delta window of RKT70F1 in the
// middle of a synthetic run of 2000 samples, both charts showing how far it has got.
//
// --report also writes OUTDIR/RunReport-SAR.png and OUTDIR/RunReport-SD.png: the run report of a
// synthetic SAR run of 10000 samples on RKT70C2 and of a sigma-delta run of 2000 samples on
// RKT70F1 with both converters on and mains hum on the primary.
// --report-small also writes OUTDIR/RunReport-1366x768.png: a 1366 x 768 screen with that
// sigma-delta report on it as the program fits it there, under a title bar of 28 pixels drawn in
// place of the window system's (the offscreen platform draws none).
//
// The windows are drawn on an offscreen screen of 1920 x 1200 pixels at 96 dpi (the platform's
// own is 800 x 800, where the wider windows would scroll).
#include "analysis/RunActions.h"
#include "analysis/RunComparisonWindow.h"
#include "analysis/RunReportWindow.h"
#include "analysis/document/ReportDocument.h"
#include "app/ProgramWiring.h"
#include "base/core/Catalogue.h"
#include "platform/BarChart.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
#include "platform/StripChart.h"
#include "sar/SarWindow.h"
#include "shell/AnalysisWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"
#include "shell/core/Global.h"
#include "shell/core/RunProgress.h"
#include "sigmadelta/SdAcquisition.h"
#include "sigmadelta/SdWindow.h"
#include "sigmadelta/core/SdScale.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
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
bool saveSarAnalysis(const QString& path, int samples = 2000, bool histogramOnly = false) {
    Windows::destroyAll();
    Catalogue::setCurrentModel("RKT70C2");
    auto& sar = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
    std::mt19937 noise(2048);
    global::SampleCount = int16_t(samples);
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
    QWidget& window = Windows::get(Windows::Id::SAR_MOTH_Analysis);
    if (!histogramOnly)
        return save(window, path);
    window.show();
    QApplication::processEvents();
    auto* histogram = window.findChild<BarChart*>("Histogram");
    const bool ok = histogram && histogram->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The sigma-delta window of RKT70F1 with both converters on, 640 samples into a run of 2000: the
// charts scroll over the last 100 samples with the scales the acquisition's rules give them, and
// show the count and the time the rest takes at the window's update rate.
bool saveSdProgress(const QString& path) {
    Windows::destroyAll();
    Catalogue::setCurrentModel("RKT70F1");
    auto& sd = dynamic_cast<SdWindow&>(Windows::get(Windows::Id::SD_MOTH));
    sd.PrimaryADCButton().setChecked(true);
    sd.AuxillaryADCButton().setChecked(true);
    sd.NumSamples().setText("2000");
    sd.show();
    sd.setRunning(true);
    std::mt19937 rng(640);
    std::normal_distribution<double> primaryNoise(0.0, 6.0);
    std::normal_distribution<double> auxNoise(0.0, 40.0);
    global::PrimaryMaxCode = kPrimaryStartMax;
    global::PrimaryMinCode = kPrimaryStartMin;
    global::AuxMaxCode = kAuxStartMax;
    global::AuxMinCode = auxStartMin("RKT70F1");
    for (StripChart* chart : {&sd.Graph(), &sd.AuxGraph()}) {
        chart->Clear();
        chart->setPointsPerTrace(100);
        chart->setPointsPerScreen(100);
    }
    auto labels = [](const SdScaleUpdate& u, StripChart& chart, QLabel& max, QLabel& mid,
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
    const int taken = 640;
    for (int i = 0; i < taken; ++i) {
        const auto primary = std::int32_t(0x800000 + std::lround(primaryNoise(rng)));
        const auto aux =
            std::int32_t(0x400000 + std::lround(auxNoise(rng) + 30.0 * std::sin(i / 15.0)));
        labels(primaryScaleRule(primary, global::PrimaryMaxCode, global::PrimaryMinCode),
               sd.Graph(), sd.GraphMaxLabel(), sd.GraphMidLabel(), sd.GraphMinLabel());
        sd.Graph().AddPoint(0, primary);
        labels(auxScaleRule("RKT70F1", aux, global::AuxMaxCode, global::AuxMinCode), sd.AuxGraph(),
               sd.AuxGraphMaxLabel(), sd.AuxGraphMidLabel(), sd.AuxGraphMinLabel());
        sd.AuxGraph().AddPoint(0, aux);
    }
    // A real run measures the rate its samples come at; here it is the window's update rate.
    const double rate = sd.ConversionRate().text().toDouble();
    const QString text = QString::fromStdString(runProgressText(taken, 2000, rate));
    sd.Graph().setProgressText(text);
    sd.AuxGraph().setProgressText(text);
    // Past the charts' repaint interval, so that they show the points.
    const QDeadlineTimer settle(StripChart::kRepaintIntervalMs * 3);
    while (!settle.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return save(sd, path);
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
    Windows::analysis(Windows::Id::SD_MOTH_Analysis)
        .AnalyseData(SdAcquisition::runRecordOfResults(sd));
    return save(Windows::get(Windows::Id::SD_MOTH_Analysis), path);
}
// The run report of a run given to its analysis window, as Run Report... opens it.
bool saveReport(const QString& path, const RunRecord& run) {
    Windows::destroyAll();
    Catalogue::setCurrentModel(run.model);
    const Windows::Id id = RunActions::analysisOf(run.family);
    Windows::analysis(id).AnalyseData(run);
    RunReportWindow* report = RunActions::showReport(id);
    return report && save(*report, path);
}

// The report on a laptop's 1366 x 768 screen: the window fitted to the room a title bar leaves,
// drawn at its place on the screen with the title bar above it.
bool saveReportOnSmallScreen(const QString& path, const RunRecord& run) {
    constexpr int kTitleBar = 28;
    const QRect screen(0, 0, 1366, 768);
    Windows::destroyAll();
    Catalogue::setCurrentModel(run.model);
    const Windows::Id id = RunActions::analysisOf(run.family);
    Windows::analysis(id).AnalyseData(run);
    RunReportWindow* report = RunActions::showReport(id);
    if (!report)
        return false;
    report->move((screen.width() - report->width()) / 2, kTitleBar);
    report->fitToScreen(screen.adjusted(0, kTitleBar, 0, 0));
    QApplication::processEvents();
    const QRect at(report->frameGeometry().topLeft() - screen.topLeft(), report->size());

    QImage picture(screen.size(), QImage::Format_RGB32);
    picture.fill(QColor(58, 110, 165));
    QPainter p(&picture);
    const QRect title(at.left(), at.top() - kTitleBar, at.width(), kTitleBar);
    p.fillRect(title, QColor(40, 40, 48));
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(title.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
               report->windowTitle());
    p.drawPixmap(at.topLeft(), report->grab());
    p.end();
    const bool inside = screen.contains(title.united(at));
    const bool ok = inside && picture.save(path);
    std::printf("%s %s%s\n", ok ? "wrote" : "FAILED", qPrintable(path),
                inside ? "" : " (the report does not fit the screen)");
    return ok;
}

// 10000 SAR samples around mid-scale with a normal noise of 1.6 codes RMS.
RunRecord sarReportRun() {
    std::mt19937 rng(10000);
    std::normal_distribution<double> noise(2048.0, 1.6);
    RunRecord r;
    r.dateTime = "2026-12-18T19:14:39Z";
    r.model = "RKT70C2";
    r.family = RunFamily::Sar;
    r.sar.samplingRate = "147.455999705088";
    r.sar.conversionTime = "6.782";
    r.samplesAsked = r.samplePasses = 10000;
    for (int i = 0; i < 10000; ++i) {
        const auto c = static_cast<std::int32_t>(std::lround(noise(rng)));
        r.samples.push_back({i, c, c, 0});
    }
    return r;
}

// 2000 sigma-delta samples at the start-up update rate of RKT70F1 (19.79 Hz): the primary with
// 6 codes RMS of noise and 50 Hz hum of 20 codes (seen at its alias, 9.36 Hz), the auxiliary
// with 40 codes RMS and a slow drift.
RunRecord sdReportRun() {
    const double rate = 19.7874396135266;
    std::mt19937 rng(2000);
    std::normal_distribution<double> primaryNoise(0.0, 6.0);
    std::normal_distribution<double> auxNoise(0.0, 40.0);
    RunRecord r;
    r.dateTime = "2026-12-18T20:14:39+01:00";
    r.model = "RKT70F1";
    r.family = RunFamily::SigmaDelta;
    r.baud = 9600;
    r.sd.primary = {true, 0, 0, "AIN1-AIN2", 7, "+/- 1.28V"};
    r.sd.aux = {true, 0, 0, "Temp Sensor", 7, "+/- 1.25V"};
    r.sd.updateRate = "19.7874396135266";
    r.sd.clockDivider = 3;
    r.samplesAsked = r.samplePasses = 2000;
    for (int i = 0; i < 2000; ++i) {
        const double hum = 20.0 * std::sin(2.0 * 3.14159265358979 * 50.0 * i / rate);
        const auto p = static_cast<std::int32_t>(0x800000 + std::lround(primaryNoise(rng) + hum));
        const auto a = static_cast<std::int32_t>(
            0x400000 + std::lround(auxNoise(rng) + 30.0 * std::sin(i / 300.0)));
        r.samples.push_back({i, p, p, a});
    }
    return r;
}
// The first page of the sigma-delta run's report document, and the comparison window of three
// SAR runs (the second with another input channel, the third quieter).
bool saveDocumentPictures(const QString& pagePath, const QString& comparisonPath) {
    const RunRecord sd = sdReportRun();
    const ReportRun run{sd, RunReport::of(sd), "rkt70f1-hum.csv"};
    const std::vector<QImage> pages =
        ReportDocument::pageImages(ReportDocument::reportContent(run, QLocale::c()));
    bool ok = !pages.empty() && pages.front().save(pagePath);
    std::vector<ReportRun> runs;
    const char* names[] = {"adc0.csv", "adc3.csv", "adc0-filtered.csv"};
    for (int n = 0; n < 3; ++n) {
        RunRecord r = sarReportRun();
        if (n == 1)
            r.sar.channel = "ADC3";
        if (n == 2)
            for (RunSample& s : r.samples)
                s.primary = s.primary24 = 2048 + (s.primary - 2048) / 2;
        runs.push_back({r, RunReport::of(r), names[n]});
    }
    RunComparisonWindow window;
    window.showRuns(runs);
    window.resize(980, 900);
    window.show();
    ok = save(window, comparisonPath) && ok;
    return ok;
}
} // namespace

namespace {
const char kUsage[] =
    "usage: moth-snapshot OUTDIR [--analysis] [--sd-analysis] [--histogram] [--progress]\n"
    "                     [--report] [--report-small] [--document]\n"
    "                     [--expand-digital] [MODEL ...]\n"
    "Renders the program's windows offscreen to PNG files in OUTDIR (made if missing):\n"
    "  MOTH.png                    the main window, always\n"
    "  SAR_MOTH-<model>.png        the evaluation window of each model named,\n"
    "  SD_MOTH-<model>.png         e.g. RKT70A1 or RKT70F1\n"
    "  --expand-digital            also SAR_MOTH-<model>-digital.png, digital group open\n"
    "  --analysis                  also SAR_MOTH_Analysis.png after a synthetic run\n"
    "  --sd-analysis               also SD_MOTH_Analysis.png after a synthetic run\n"
    "  --histogram                 also the SAR histogram with its count axis\n"
    "  --progress                  also a sigma-delta run in progress\n"
    "  --report                    also RunReport-SAR.png and RunReport-SD.png\n"
    "  --report-small              also RunReport-1366x768.png, the report on a laptop screen\n"
    "  --document                  also RunReport-page.png (a page of the report document)\n"
    "                              and RunComparison.png (three runs side by side)\n"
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
    // A desktop-sized screen, so that no window needs to scroll in its picture.
    const QString screenFile = QDir::temp().filePath(
        QString("moth-snapshot-screen-%1.json").arg(QCoreApplication::applicationPid()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QFile file(screenFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920,)"
                       R"( "height": 1200, "logicalDpi": 96}]})");
            file.close();
            qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screenFile).toLocal8Bit());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication app(argc, argv);
    QFile::remove(screenFile);
    ProgramWiring::install(app);
    MessageBox::setHook([](const MessageBox::Shown&) {});
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    bool ok = save(Windows::MOTH(), out + "/MOTH.png");
    bool analysis = false;
    bool sdAnalysis = false;
    bool expandDigital = false;
    bool histogram = false;
    bool progress = false;
    bool report = false;
    bool reportSmall = false;
    bool document = false;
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
        if (model == "--histogram") {
            histogram = true;
            continue;
        }
        if (model == "--progress") {
            progress = true;
            continue;
        }
        if (model == "--report") {
            report = true;
            continue;
        }
        if (model == "--report-small") {
            reportSmall = true;
            continue;
        }
        if (model == "--document") {
            document = true;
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
    if (histogram)
        ok = saveSarAnalysis(out + "/SAR_MOTH_Analysis-histogram.png", 10000, true) && ok;
    if (progress)
        ok = saveSdProgress(out + "/SD_MOTH-progress.png") && ok;
    if (document)
        ok = saveDocumentPictures(out + "/RunReport-page.png", out + "/RunComparison.png") && ok;
    if (report) {
        ok = saveReport(out + "/RunReport-SAR.png", sarReportRun()) && ok;
        ok = saveReport(out + "/RunReport-SD.png", sdReportRun()) && ok;
    }
    if (reportSmall)
        ok = saveReportOnSmallScreen(out + "/RunReport-1366x768.png", sdReportRun()) && ok;
    return ok ? 0 : 1;
}
