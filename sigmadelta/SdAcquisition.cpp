#include "sigmadelta/SdAcquisition.h"

#include "link/DownloadProcedure.h"
#include "link/MiscFunctions_Module.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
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
    max.setText(QString::fromStdString(t.max));
    mid.setText(QString::fromStdString(t.mid));
    min.setText(QString::fromStdString(t.min));
}

void apply(const SdScaleUpdate& u, StripChart& chart, QLabel& max, QLabel& mid, QLabel& min) {
    if (u.scaleMax)
        chart.setMax(*u.scaleMax);
    if (u.scaleMin)
        chart.setMin(*u.scaleMin);
    if (u.refreshLabels)
        setLabels(max, mid, min, u.labelTexts(chart.Max(), chart.Min()));
}

} // namespace

bool RXDataPacket() {
    SerialControl& port = Windows::MOTH().MSComm1();
    SdPacket packet;
    return MiscFunctions_Module::WaitOnTimer1(kPacketTimeoutMs, [&] {
        // Read once 11 characters wait, and then whatever completes a packet
        // that has begun.
        const int waiting = port.InBufferCount();
        if (waiting < int(SdPacket::kReadThreshold) && !(packet.waitsForRest() && waiting > 0))
            return false;
        const QByteArray input = port.Input();
        const auto bytes = packet.feed(std::string_view(input.constData(), size_t(input.size())));
        if (bytes)
            global::PacketBytes = *bytes;
        return bytes.has_value();
    });
}

void run(SdWindow& w) {
    using namespace MiscFunctions_Module;
    SerialControl& port = Windows::MOTH().MSComm1();
    if (!OpenPort()) {
        MessageBox::show(DownloadProcedure::portOpenFailureMessage(), "Warning");
        return;
    }
    port.setSettings(QString::fromStdString(global::SDSerialSettings));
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
    while (i < n && !global::StopRequested) {
        QCoreApplication::processEvents();
        // A board that has gone away sends nothing more: waiting a second per
        // sample for the rest of the run would only keep the user waiting.
        if (!port.PortOpen())
            break;
        if (RXDataPacket()) {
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
        }
        ++i;
        w.showRunProgress(i, n);
    }
    global::SampleCount = std::int16_t(i);
    DiscardInput();
    SendBytes(QByteArray(1, kStop));
    w.setRunning(false);

    Windows::show(Windows::Id::SD_MOTH_Analysis);
    Windows::analysis(Windows::Id::SD_MOTH_Analysis).AnalyseData();
    ClosePort();

    const QString lost = lostConnectionText();
    if (!lost.isEmpty())
        MessageBox::show(acquisitionStoppedMessage(lost, global::SampleCount), "Warning");
}

} // namespace SdAcquisition
