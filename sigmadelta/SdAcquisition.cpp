#include "sigmadelta/SdAcquisition.h"

#include "link/DownloadProcedure.h"
#include "link/MiscFunctions_Module.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
#include "platform/ScaleLabel.h"
#include "platform/SerialControl.h"
#include "platform/StripChart.h"
#include "sar/DigitalRegisterTexts.h"
#include "sar/RegisterField.h"
#include "sar/core/NumSamplesText.h"
#include "shell/AnalysisWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"
#include "sigmadelta/SdWindow.h"
#include "sigmadelta/core/SdConfig.h"
#include "sigmadelta/core/SdPacket.h"
#include "sigmadelta/core/SdRunTally.h"
#include "sigmadelta/core/SdScale.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace SdAcquisition {

namespace {

constexpr char kRun = 0x52;
constexpr char kStop = 0x53;
// The firmware needs a moment to take the configuration over.
constexpr std::int16_t kConfigurationPauseMs = 100;
// A packet that has not come within a second is given up.
constexpr std::int16_t kPacketTimeoutMs = 1000;
// The sample arrays hold 2000 samples, whatever the box says.
constexpr long long kMaxSamples = 2000;
// The charts scroll, showing the last 100 samples.
constexpr int kChartPoints = 100;

std::string text(const QString& s) {
    return s.toStdString();
}

SdSettings settingsOf(SdWindow& w) {
    SdSettings s;
    s.primaryOn = w.PrimaryADCButton().isChecked();
    s.primaryMode = std::max(0, w.PrimaryMode().ListIndex());
    s.primaryReference = std::max(0, w.PrimaryReference().ListIndex());
    s.primaryChannel = std::max(0, w.PrimaryInputChannel().ListIndex());
    s.primaryRange = std::max(0, w.PrimaryInputRange().ListIndex());
    s.auxOn = w.AuxillaryADCButton().isChecked();
    s.auxMode = std::max(0, w.AuxMode().ListIndex());
    s.auxReference = std::max(0, w.AuxReference().ListIndex());
    s.auxChannel = std::max(0, w.AuxInputChannel().ListIndex());
    s.chopDisabled = w.chopEnChkBox().isChecked();
    s.notchEnabled = w.notchEnChkBox().isChecked();
    s.bufferConfig = std::max(0, w.bufCfgCBox().ListIndex());
    s.sf = text(w.SF().Text());
    s.iexc1On = w.IEXC1Button().isChecked();
    s.iexc2On = w.IEXC2Button().isChecked();
    s.iexc1Pin = std::max(0, w.IEXC1Pin().ListIndex());
    s.iexc2Pin = std::max(0, w.IEXC2Pin().ListIndex());
    s.dacOn = w.DACButton().isChecked();
    s.dacRange = std::max(0, w.DACRange().ListIndex());
    s.dacPin = std::max(0, w.DACPin().ListIndex());
    s.dacData = text(w.DACData().text());
    readDigitalRegisterTexts(s.digital, w);
    return s;
}

void setLabels(QLabel& max, QLabel& mid, QLabel& min, const ScaleLabelTexts& t) {
    ScaleLabelSet{max, mid, min}.write(t.max, t.mid, t.min);
}

void apply(const SdScaleUpdate& u, StripChart& chart, QLabel& max, QLabel& mid, QLabel& min) {
    if (u.scaleMax)
        chart.setMax(*u.scaleMax);
    if (u.scaleMin)
        chart.setMin(*u.scaleMin);
    if (u.refreshLabels)
        setLabels(max, mid, min, u.labelTexts(chart.Max(), chart.Min()));
}

enum class PacketWait { Received, Refused, TimedOut, PortGone };

struct PacketWaitResult {
    PacketWait outcome = PacketWait::TimedOut;
    /// A character came from the board during the wait.
    bool heard = false;
};

// One packet wait. charactersSeen carries the number of characters waiting in
// the port from one wait to the next, so that only characters that arrive
// count as heard: a half packet left waiting by a board that then fell quiet
// is not news on every later wait.
PacketWaitResult waitForPacket(int& charactersSeen) {
    using namespace MiscFunctions_Module;
    SerialControl& port = Windows::MOTH().MSComm1();
    SdPacket packet;
    PacketWaitResult r;
    const bool ended = WaitOnTimer1(kPacketTimeoutMs, [&] {
        const int waiting = port.InBufferCount();
        if (waiting > charactersSeen)
            r.heard = true;
        charactersSeen = waiting;
        // Read once 11 characters wait, and then whatever completes a packet
        // that has begun.
        if (waiting >= int(SdPacket::kReadThreshold) || (packet.waitsForRest() && waiting > 0)) {
            const QByteArray input = port.Input();
            charactersSeen = 0;
            if (const auto bytes =
                    packet.feed(std::string_view(input.constData(), size_t(input.size())))) {
                global::PacketBytes = *bytes;
                r.outcome = PacketWait::Received;
                return true;
            }
            if (packet.refused()) {
                r.outcome = PacketWait::Refused;
                return true;
            }
        }
        // A device that has gone sends nothing more; what it sent before is
        // read above first.
        if (!port.PortOpen()) {
            r.outcome = PacketWait::PortGone;
            return true;
        }
        return false;
    });
    if (!ended)
        r.outcome = PacketWait::TimedOut;
    return r;
}

} // namespace

bool RXDataPacket() {
    int charactersSeen = Windows::MOTH().MSComm1().InBufferCount();
    return waitForPacket(charactersSeen).outcome == PacketWait::Received;
}

void run(SdWindow& w) {
    using namespace MiscFunctions_Module;
    SerialControl& port = Windows::MOTH().MSComm1();
    if (!OpenPort()) {
        w.setRunning(false);
        MessageBox::show(DownloadProcedure::portOpenFailureMessage(), "Warning");
        return;
    }
    port.setSettings(QString::fromStdString(global::SDSerialSettings));
    // Should the program end during the run, the board is told to stop.
    port.setFarewell(QByteArray(1, kStop));
    const SdConfigMessage message = sdConfigMessage(settingsOf(w), global::FxxModel);
    DiscardInput();
    SendBytes(QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size())));
    Pause(kConfigurationPauseMs);
    DiscardInput();
    SendBytes(QByteArray(1, kRun));
    w.setRunning(true);

    const std::string& model = global::ModelName;
    const long long n = std::min(numSamplesOfRun(text(w.NumSamples().Text())), kMaxSamples);
    global::PrimaryMaxCode = kPrimaryStartMax;
    global::PrimaryMinCode = kPrimaryStartMin;
    global::AuxMaxCode = kAuxStartMax;
    global::AuxMinCode = auxStartMin(model);
    for (StripChart* chart : {&w.Graph(), &w.AuxGraph()}) {
        chart->Clear();
        chart->setPointsPerTrace(kChartPoints);
        chart->setPointsPerScreen(kChartPoints);
    }
    global::StopRequested = false;
    long long i = 0;
    SdRunTally tally;
    tally.asked = n;
    int charactersSeen = port.InBufferCount();
    int quietPasses = 0;
    while (i < n && !global::StopRequested) {
        QCoreApplication::processEvents();
        // A board that has gone away sends nothing more: waiting a second per
        // sample for the rest of the run would only keep the user waiting.
        if (!port.PortOpen())
            break;
        const PacketWaitResult r = waitForPacket(charactersSeen);
        // The analysis takes only the samples that came in this run; the
        // elements of the others keep what an earlier run left there.
        global::SdReceived[size_t(i)] = r.outcome == PacketWait::Received;
        if (r.outcome == PacketWait::Received) {
            ++tally.received;
            const SdPacketBytes& b = global::PacketBytes;
            if (w.PrimaryADCButton().isChecked()) {
                const std::int32_t p = primarySample(model, b);
                global::PrimarySamples24[size_t(i)] = primarySample24(b);
                global::PrimarySamples[size_t(i)] = p;
                apply(primaryScaleRule(p, global::PrimaryMaxCode, global::PrimaryMinCode),
                      w.Graph(), w.GraphMaxLabel(), w.GraphMidLabel(), w.GraphMinLabel());
                w.Graph().AddPoint(0, p);
            }
            if (w.AuxillaryADCButton().isChecked()) {
                const std::int32_t a = auxSample(model, b);
                global::AuxSamples[size_t(i)] = a;
                apply(auxScaleRule(model, a, global::AuxMaxCode, global::AuxMinCode), w.AuxGraph(),
                      w.AuxGraphMaxLabel(), w.AuxGraphMidLabel(), w.AuxGraphMinLabel());
                w.AuxGraph().AddPoint(0, a);
            }
        } else if (r.outcome == PacketWait::Refused) {
            ++tally.refused;
        } else if (r.outcome == PacketWait::TimedOut) {
            ++tally.timedOut;
        }
        ++i;
        w.showRunProgress(i, n);
        // A board that sends nothing at all for two waits has stopped
        // converting (or lost its power): end the run now rather than after a
        // second for each sample still to come.
        quietPasses = r.outcome == PacketWait::TimedOut && !r.heard ? quietPasses + 1 : 0;
        if (quietPasses >= kSilentPassesToStop) {
            tally.silent = true;
            break;
        }
    }
    tally.passes = i;
    global::SampleCount = std::int16_t(i);
    DiscardInput();
    SendBytes(QByteArray(1, kStop));
    port.setFarewell({});
    w.setRunning(false);

    Windows::show(Windows::Id::SD_MOTH_Analysis);
    Windows::analysis(Windows::Id::SD_MOTH_Analysis).AnalyseData();
    ClosePort();

    // One message at most: a device that has gone says so, with the samples
    // that came before; otherwise what was lost or refused, if anything.
    const QString lost = lostConnectionText();
    const QString end = lost.isEmpty() ? QString::fromStdString(sdRunEndText(tally))
                                       : acquisitionStoppedMessage(lost, int(tally.received));
    if (!end.isEmpty())
        MessageBox::show(end, "Warning");
}

} // namespace SdAcquisition
