#include "sar/SarAcquisition.h"

#include "evaluation/DigitalRegisterTexts.h"
#include "evaluation/RegisterField.h"
#include "evaluation/WindowDesign.h"
#include "evaluation/core/NumSamplesText.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
#include "platform/SerialLine.h"
#include "platform/StripChart.h"
#include "platform/core/LineSettings.h"
#include "sar/SarWindow.h"
#include "sar/core/SarRunSession.h"
#include "shell/AnalysisWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace SarAcquisition {

namespace {

std::string text(const QString& s) {
    return s.toStdString();
}

SarSettings settingsOf(SarWindow& w) {
    return w.settings().sar;
}

} // namespace

SarRunSettings runSettingsOf(SarWindow& w) {
    SarRunSettings a;
    a.channel = text(w.ADCChan().Text());
    a.reference = text(w.ADCRef().Text());
    a.referenceIndex = std::max(0, w.ADCRef().ListIndex());
    a.conversionClock = text(w.ConvTime().Text());
    a.acquisitionTime = text(w.AcqTime().Text());
    a.vref = text(w.VrefTextbox().text());
    a.masterClock = text(w.MasterClockTextbox().text());
    a.samplingRate = text(w.SampFreqTextbox().text());
    a.conversionTime = text(w.ConversionTimeTextbox().text());
    return a;
}

namespace {

// The one run under way, and what of it the window has shown so far.
struct Run {
    QPointer<SarWindow> window;
    // The window's line, which outlives the run (its driver going ends the run).
    SerialLine* line = nullptr;
    std::unique_ptr<SarRunSession> session;
    QMetaObject::Connection progressed;
    QMetaObject::Connection finished;
    QMetaObject::Connection driverGone;
    bool blocksBegun = false;
    int samplesShown = 0;
    bool showQueued = false;
    int id = 0;
};
std::unique_ptr<Run> current;
int runsStarted = 0;

// The live chart follows the session: each stored sample, and the sample count of each block.
void showProgress(Run& r) {
    SarWindow* w = r.window;
    SarRunSession& s = *r.session;
    if (!w)
        return;
    if (!r.blocksBegun && s.phase() != SarRunSession::Phase::Configuring) {
        // The firmware has taken the configuration: from now on the run can be stopped.
        r.blocksBegun = true;
        w->RunButton().hide();
        w->StopButton().show();
        w->Graph().Clear();
        global::StopRequested = false;
        global::SampleCount = 0;
    }
    for (const SarRunPoint& p : s.takePoints()) {
        if (p.maxMoved)
            w->Graph().setMax(p.code + 1);
        if (p.minMoved)
            w->Graph().setMin(p.code - 1);
        if (p.maxMoved || p.minMoved)
            w->updateScaleLabels();
        w->Graph().AddPoint(0, p.code);
    }
    if (s.sampleCount() != r.samplesShown) {
        r.samplesShown = s.sampleCount();
        // The count of the live chart and of the run progress.
        global::SampleCount = std::int16_t(r.samplesShown);
        w->Graph().setPointsPerTrace(r.samplesShown);
        w->Graph().setPointsPerScreen(r.samplesShown);
        w->showRunProgress(r.samplesShown, s.samplesToFetch());
    }
}

// The program-wide results of the last SAR run, all written here from the run value: the
// samples it received go to their places, the others keep what they held and only their marks
// say so.
void storeResults(const SarRunOutcome& o) {
    global::SarReceived.fill(false);
    for (const RunSample& s : o.run.samples) {
        const auto at = std::size_t(s.index) + 1;
        if (at < global::SarSamples.size()) {
            global::SarSamples[at] = std::int16_t(s.primary);
            global::SarReceived[at] = true;
        }
    }
    global::SarMaxCode = o.maxCode;
    global::SarMinCode = o.minCode;
    global::SampleCount = std::int16_t(o.run.samplePasses);
}

// The end of the run in two steps from the event loop, so that the window thread returns to
// its events between them: the run's values and the analysis window, then its analysis. The run
// counts as under way until the analysis is there.
void analyseRun(int id, const SarRunOutcome& o) {
    if (!current || current->id != id)
        return;
    QObject::disconnect(current->driverGone);
    SerialLine& line = *current->line;
    current.reset();
    Windows::analysis(Windows::Id::SAR_MOTH_Analysis).AnalyseData(o.run);
    // Closed once the stop command has left, without holding the window; a
    // run started before then keeps the port open.
    line.MSComm1().closeWhenSent();

    if (!o.message.empty())
        MessageBox::show(QString::fromStdString(o.message), "Warning");
}

void finishRun() {
    Run& r = *current;
    QObject::disconnect(r.progressed);
    QObject::disconnect(r.finished);
    showProgress(r);
    r.line->MSComm1().setFarewell({});

    SarRunOutcome o = r.session->outcome();
    if (SarWindow* w = r.window) {
        o.run.sar.chart =
            RunChartScale{w->Graph().Max(), w->Graph().Min(), text(w->GraphMaxLabel().text()),
                          text(w->GraphMidLabel().text()), text(w->GraphMinLabel().text())};
        w->RunButton().show();
        w->StopButton().hide();
    }
    storeResults(o);

    Windows::show(Windows::Id::SAR_MOTH_Analysis);
    QMetaObject::invokeMethod(
        &r.line->driver(), [id = r.id, o = std::move(o)] { analyseRun(id, o); },
        Qt::QueuedConnection);
}

} // namespace

void run(SarWindow& w) {
    SerialControl& port = w.line().MSComm1();
    SessionDriver& driver = w.line().driver();
    if (current || driver.busy()) {
        w.RunButton().show();
        return;
    }
    if (!port.setPortOpen(true).isEmpty()) {
        w.RunButton().show();
        MessageBox::show(port.openFailureMessage(), "Warning");
        return;
    }
    // Should the program end during the run, the board is told to stop.
    port.setFarewell(QByteArray(1, SarRunSession::kStop));

    SarRunSetup setup;
    // The hex fields and the sample count are read as they stand now.
    setup.settings = settingsOf(w);
    setup.analysis = runSettingsOf(w);
    setup.model = global::ModelName;
    setup.baud = lineSettingsBaud(port.Settings().toStdString());
    setup.decimalPoint = WindowDesign::decimalPoint();
    setup.samplesAsked = numSamplesOfRun(w.NumSamples().Text().toStdString());

    current = std::make_unique<Run>();
    current->window = &w;
    current->line = &w.line();
    current->session = std::make_unique<SarRunSession>(std::move(setup));
    current->id = ++runsStarted;
    Run* r = current.get();
    // The chart is brought up to date once the step that moved it is over, from the event loop:
    // what came in one go is drawn in one go.
    current->progressed = QObject::connect(&driver, &SessionDriver::progressed, [r, &driver] {
        if (r->showQueued)
            return;
        r->showQueued = true;
        QMetaObject::invokeMethod(
            &driver,
            [id = r->id] {
                if (current && current->id == id) {
                    current->showQueued = false;
                    showProgress(*current);
                }
            },
            Qt::QueuedConnection);
    });
    // The end of the run is taken from the event loop too, once the step that ended it is over.
    current->finished = QObject::connect(
        &driver, &SessionDriver::finished, &driver, [] { finishRun(); }, Qt::QueuedConnection);
    // A line torn down in the middle of a run (the program's end) takes the run with it.
    current->driverGone = QObject::connect(&driver, &QObject::destroyed, [] { current.reset(); });
    driver.start(*current->session);
}

void stop() {
    global::StopRequested = true;
    if (current)
        current->line->driver().requestStop();
}

bool running() {
    return current != nullptr;
}

int blockCharsIn() {
    // What the driver holds until the block is in belongs to the block too.
    return current ? int(current->session->blockCharsIn() + current->line->driver().bytesHeld())
                   : 0;
}

} // namespace SarAcquisition
