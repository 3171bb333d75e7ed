#include "sigmadelta/SdAcquisition.h"

#include "evaluation/DigitalRegisterTexts.h"
#include "evaluation/RegisterField.h"
#include "evaluation/WindowDesign.h"
#include "evaluation/core/NumSamplesText.h"
#include "link/MiscFunctions_Module.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
#include "platform/ScaleLabel.h"
#include "platform/SerialLine.h"
#include "platform/StripChart.h"
#include "shell/AnalysisWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "sigmadelta/core/SdClockDivider.h"
#include "sigmadelta/core/SdConfig.h"
#include "sigmadelta/core/SdRunSession.h"
#include "sigmadelta/core/SdScale.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace SdAcquisition {

namespace {

// The charts scroll, showing the last 100 samples.
constexpr int kChartPoints = 100;

std::string text(const QString& s) {
    return s.toStdString();
}

SdSettings configurationOf(SdWindow& w) {
    return w.settings().sd;
}

void setLabels(QLabel& max, QLabel& mid, QLabel& min, const ScaleLabelTexts& t) {
    ScaleLabelSet{max, mid, min}.write(t.max, t.mid, t.min);
}

// The limits go into the chart before the labels are written, because the label texts are worked
// out from the chart's own Max() and Min().
void apply(const SdScaleUpdate& u, StripChart& chart, QLabel& max, QLabel& mid, QLabel& min) {
    if (u.scaleMax)
        chart.setMax(*u.scaleMax);
    if (u.scaleMin)
        chart.setMin(*u.scaleMin);
    if (u.refreshLabels)
        setLabels(max, mid, min, u.labelTexts(chart.Max(), chart.Min()));
}

// Copies the scale and the label texts as they stand, so the record no longer depends on the
// chart.
RunLiveChannel liveChannel(const StripChart& chart, const QLabel& max, const QLabel& mid,
                           const QLabel& min, std::int32_t maxCode, std::int32_t minCode) {
    RunLiveChannel c;
    c.maxCode = maxCode;
    c.minCode = minCode;
    c.scaleMax = chart.Max();
    c.scaleMin = chart.Min();
    c.maxLabel = text(max.text());
    c.midLabel = text(mid.text());
    c.minLabel = text(min.text());
    return c;
}

// What a run of the window is started with, as the window stands.
SdRunSetup setupOf(SdWindow& w) {
    SdRunSetup setup;
    setup.model = global::ModelName;
    setup.serialSettings = global::SDSerialSettings;
    const SdConfigMessage message = sdConfigMessage(configurationOf(w), global::FxxModel);
    setup.configuration.assign(reinterpret_cast<const char*>(message.data()), message.size());
    setup.samples = numSamplesOfRun(text(w.NumSamples().Text()));
    setup.primaryOn = w.PrimaryADCButton().isChecked();
    setup.auxOn = w.AuxillaryADCButton().isChecked();
    setup.analysis = runSettingsOf(w);
    setup.decimalPoint = WindowDesign::decimalPoint();
    return setup;
}

// Reads the extreme codes from the globals, so within finish() it has to come after
// storeResults().
void addLiveCharts(RunRecord& r, SdWindow& w) {
    r.livePrimary = liveChannel(w.Graph(), w.GraphMaxLabel(), w.GraphMidLabel(), w.GraphMinLabel(),
                                global::PrimaryMaxCode, global::PrimaryMinCode);
    r.liveAux = liveChannel(w.AuxGraph(), w.AuxGraphMaxLabel(), w.AuxGraphMidLabel(),
                            w.AuxGraphMinLabel(), global::AuxMaxCode, global::AuxMinCode);
}

/// The run in progress: its window, its session and what was copied at Run.
struct ActiveRun {
    SdWindow* window = nullptr;
    // The window's line, which outlives the run (its driver going ends the run).
    SerialLine* line = nullptr;
    std::unique_ptr<SdRunSession> session;
    bool runningShown = false;
    QMetaObject::Connection progressed;
    QMetaObject::Connection finished;
    QMetaObject::Connection windowGone;
    QMetaObject::Connection driverGone;
    QMetaObject::Connection primarySwitch;
    QMetaObject::Connection auxSwitch;
    // The charts and the progress follow the passes at the charts' own
    // repaint rate, not at every packet (105 a second at SF 0D).
    QTimer showTimer;
    bool showPending = false;
};

std::unique_ptr<ActiveRun> active;
// The run has ended and its analysis is still to be shown, from the event loop.
bool analysisPending = false;

// The passes since the last progress: the live charts and the run progress.
void showPasses(ActiveRun& a) {
    if (!a.window) {
        a.session->takePasses();
        return;
    }
    SdWindow& w = *a.window;
    if (!a.runningShown && a.session->running()) {
        a.runningShown = true;
        w.setRunning(true);
    }
    const std::vector<SdRunPass> passes = a.session->takePasses();
    for (const SdRunPass& p : passes) {
        if (p.primaryScale) {
            apply(*p.primaryScale, w.Graph(), w.GraphMaxLabel(), w.GraphMidLabel(),
                  w.GraphMinLabel());
            w.Graph().AddPoint(0, p.sample->primary);
        }
        if (p.auxScale) {
            apply(*p.auxScale, w.AuxGraph(), w.AuxGraphMaxLabel(), w.AuxGraphMidLabel(),
                  w.AuxGraphMinLabel());
            w.AuxGraph().AddPoint(0, p.sample->aux);
        }
    }
    if (!passes.empty())
        w.showRunProgress(passes.back().index + 1, a.session->result().tally.asked);
}

// The one place where a sigma-delta run writes the program-wide results.
void storeResults(const SdRunSetup& setup, const SdRunResult& r) {
    const auto passes = std::size_t(r.tally.passes);
    std::fill_n(global::SdReceived.begin(), passes, false);
    for (const RunSample& s : r.run.samples) {
        const auto i = std::size_t(s.index);
        // The analysis takes only the samples that came in this run; the
        // elements of the others keep what an earlier run left there, as do
        // those of a converter whose switch was off when the packet came.
        global::SdReceived[i] = true;
        if (setup.primaryOn && !s.primaryOff) {
            global::PrimarySamples[i] = s.primary;
            global::PrimarySamples24[i] = s.primary24;
        }
        if (setup.auxOn && !s.auxOff)
            global::AuxSamples[i] = s.aux;
    }
    global::PrimaryMaxCode = r.primaryMax;
    global::PrimaryMinCode = r.primaryMin;
    global::AuxMaxCode = r.auxMax;
    global::AuxMinCode = r.auxMin;
    global::SampleCount = std::int16_t(r.tally.passes);
    if (r.lastPacket)
        global::PacketBytes = *r.lastPacket;
}

void finish() {
    std::unique_ptr<ActiveRun> a = std::move(active);
    QObject::disconnect(a->progressed);
    QObject::disconnect(a->finished);
    QObject::disconnect(a->windowGone);
    QObject::disconnect(a->driverGone);
    QObject::disconnect(a->primarySwitch);
    QObject::disconnect(a->auxSwitch);
    showPasses(*a);
    const SdRunSetup& setup = a->session->setup();
    const SdRunResult& result = a->session->result();
    storeResults(setup, result);

    SerialLine& line = *a->line;
    SerialControl& port = line.MSComm1();
    port.setFarewell({});
    if (!a->window) {
        // The window went away during the run: nothing is left to show.
        port.closeWhenSent();
        return;
    }
    SdWindow& w = *a->window;
    w.setRunning(false);

    // The run as the session ended it, with the live charts as they stand.
    RunRecord record = result.run;
    addLiveCharts(record, w);
    QString end = QString::fromStdString(result.message);

    // The end of the run in two steps from the event loop, so that the window thread returns to
    // its events between them: the run's values and the analysis window, then its analysis
    // (two histograms and replays of up to 2000 samples). The run counts as under way until
    // the analysis is there.
    Windows::show(Windows::Id::SD_MOTH_Analysis);
    analysisPending = true;
    QMetaObject::invokeMethod(
        &line.driver(),
        [&port, record = std::move(record), end = std::move(end)] {
            analysisPending = false;
            Windows::analysis(Windows::Id::SD_MOTH_Analysis).AnalyseData(record);
            // Closed once the stop command has left, without holding the window.
            port.closeWhenSent();
            if (!end.isEmpty())
                MessageBox::show(end, "Warning");
        },
        Qt::QueuedConnection);
}

} // namespace

bool running() {
    return active != nullptr || analysisPending;
}

SdRunSettings runSettingsOf(SdWindow& w) {
    SdRunSettings s;
    s.primary.on = w.PrimaryADCButton().isChecked();
    s.primary.referenceIndex = w.PrimaryReference().ListIndex();
    s.primary.modeIndex = w.PrimaryMode().ListIndex();
    s.primary.inputChannel = text(w.PrimaryInputChannel().Text());
    s.primary.rangeIndex = w.PrimaryInputRange().ListIndex();
    s.primary.inputRange = text(w.PrimaryInputRange().Text());
    s.aux.on = w.AuxillaryADCButton().isChecked();
    s.aux.referenceIndex = w.AuxReference().ListIndex();
    s.aux.modeIndex = w.AuxMode().ListIndex();
    s.aux.inputChannel = text(w.AuxInputChannel().Text());
    s.aux.inputRange = text(w.AuxInputRange().text());
    s.vref = text(w.VrefTextbox().text());
    s.sf = text(w.SF().Text());
    s.updateRate = text(w.ConversionRate().text());
    s.chopDisabled = w.chopEnChkBox().isChecked();
    s.notchEnabled = w.notchEnChkBox().isChecked();
    s.bufferIndex = w.bufCfgCBox().ListIndex();
    // The divider of the item, not its position: the items run 0, 3, 2, 1.
    s.clockDivider = clockDividerOfItem(w.CDBits().ListIndex()).value_or(0);
    s.dacOn = w.DACButton().isChecked();
    s.dacData = text(w.DACData().text());
    s.dacPinIndex = w.DACPin().ListIndex();
    s.dacRangeIndex = w.DACRange().ListIndex();
    s.iexc1On = w.IEXC1Button().isChecked();
    s.iexc1PinIndex = w.IEXC1Pin().ListIndex();
    s.iexc2On = w.IEXC2Button().isChecked();
    s.iexc2PinIndex = w.IEXC2Pin().ListIndex();
    return s;
}

RunRecord runRecordOfResults(SdWindow& w) {
    RunRecord r = sdRunRecord(setupOf(w));
    const int passes = std::clamp<int>(global::SampleCount, 0, int(global::SdReceived.size()));
    r.samplePasses = passes;
    for (int i = 0; i < passes; ++i)
        if (global::SdReceived[std::size_t(i)])
            r.samples.push_back({i, global::PrimarySamples[std::size_t(i)],
                                 global::PrimarySamples24[std::size_t(i)],
                                 global::AuxSamples[std::size_t(i)]});
    addLiveCharts(r, w);
    return r;
}

void run(SdWindow& w) {
    SessionDriver& driver = w.line().driver();
    if (!active && !analysisPending && driver.busy()) {
        // A clock-divider command still waits for the bytes before it to
        // leave: the run follows once it is done.
        QObject::connect(
            &driver, &SessionDriver::finished, &w, [&w] { run(w); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
    if (active || analysisPending) {
        w.setRunning(false);
        return;
    }
    SerialControl& port = w.line().MSComm1();
    if (!MiscFunctions_Module::OpenPort(port)) {
        w.setRunning(false);
        MessageBox::show(port.openFailureMessage(), "Warning");
        return;
    }
    // Should the program end during the run, the board is told to stop.
    port.setFarewell(QByteArray(1, SdRunSession::kStop));

    SdRunSetup setup = setupOf(w);

    for (StripChart* chart : {&w.Graph(), &w.AuxGraph()}) {
        chart->Clear();
        chart->setPointsPerTrace(kChartPoints);
        chart->setPointsPerScreen(kChartPoints);
    }
    global::StopRequested = false;

    active = std::make_unique<ActiveRun>();
    active->window = &w;
    active->line = &w.line();
    active->session = std::make_unique<SdRunSession>(std::move(setup));
    active->showTimer.setSingleShot(true);
    active->showTimer.setInterval(StripChart::kRepaintIntervalMs);
    QObject::connect(&active->showTimer, &QTimer::timeout, [] {
        if (active && active->showPending) {
            active->showPending = false;
            showPasses(*active);
            active->showTimer.start();
        }
    });
    active->progressed = QObject::connect(&driver, &SessionDriver::progressed, [] {
        if (!active)
            return;
        if (active->showTimer.isActive()) {
            active->showPending = true;
            return;
        }
        // Shown at once, then not again before the charts' next repaint.
        showPasses(*active);
        active->showTimer.start();
    });
    active->finished = QObject::connect(&driver, &SessionDriver::finished, [] {
        if (active)
            finish();
    });
    // A window closed during the run gets no more of it; a driver that goes
    // (its line goes at the program's end) takes the session with it.
    active->windowGone = QObject::connect(&w, &QObject::destroyed, [run = active.get()] {
        if (active.get() == run)
            run->window = nullptr;
    });
    active->driverGone = QObject::connect(&driver, &QObject::destroyed, [run = active.get()] {
        if (active.get() == run)
            active.reset();
    });
    // The switches are read at every pass: a packet stores the codes of a converter only while
    // its switch is on.
    const auto switches = [&w, run = active.get()] {
        if (active.get() == run)
            run->session->setChannels(w.PrimaryADCButton().isChecked(),
                                      w.AuxillaryADCButton().isChecked());
    };
    active->primarySwitch = QObject::connect(&w.PrimaryADCButton(), &QCheckBox::toggled, switches);
    active->auxSwitch = QObject::connect(&w.AuxillaryADCButton(), &QCheckBox::toggled, switches);
    driver.start(*active->session);
}

} // namespace SdAcquisition
