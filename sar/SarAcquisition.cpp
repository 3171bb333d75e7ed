#include "sar/SarAcquisition.h"

#include "link/DownloadProcedure.h"
#include "link/MiscFunctions_Module.h"
#include "platform/ComboBox.h"
#include "platform/MessageBox.h"
#include "platform/SerialControl.h"
#include "platform/StripChart.h"
#include "sar/DigitalRegisterTexts.h"
#include "sar/RegisterField.h"
#include "sar/SarWindow.h"
#include "sar/core/NumSamplesText.h"
#include "sar/core/SarBlockDecoder.h"
#include "sar/core/SarConfig.h"
#include "sar/core/SarRunResults.h"
#include "shell/AnalysisWindow.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>

#include <algorithm>

namespace SarAcquisition {

namespace {

// The firmware's commands: configuration 'C' (26 bytes), block request 'R',
// stop 'S'.
constexpr char kBlockRequest = 0x52;
constexpr char kStop = 0x53;
// The firmware needs a moment to take the configuration over.
constexpr std::int16_t kConfigurationPauseMs = 100;
// The sample arrays hold 10000 samples, whatever the box says.
constexpr long long kMaxSamples = 10000;
// A block of 500 characters takes 87 ms at 57600 baud and 521 ms at 9600;
// a board that has sent nothing for this long has stopped answering.
constexpr int kBlockTimeoutMs = 2000;

std::string text(const QString& s) {
    return s.toStdString();
}

SarSettings settingsOf(SarWindow& w) {
    SarSettings s;
    s.modelName = global::ModelName;
    s.adcOn = w.ADCButton().isChecked();
    s.adcChan = std::max(0, w.ADCChan().ListIndex());
    s.adcRef = std::max(0, w.ADCRef().ListIndex());
    s.convTime = std::max(0, w.ConvTime().ListIndex());
    s.acqTime = std::max(0, w.AcqTime().ListIndex());
    s.dac0On = w.DAC0Button().isChecked();
    s.dac1On = w.DAC1Button().isChecked();
    s.dac0Range = std::max(0, w.DAC0Range().ListIndex());
    s.dac1Range = std::max(0, w.DAC1Range().ListIndex());
    s.dac0Data = text(w.DAC0Data().text());
    s.dac1Data = text(w.DAC1Data().text());
    readDigitalRegisterTexts(s.digital, w);
    return s;
}

void storeBlock(SarWindow& w, SarRunResults& results, const QByteArray& block) {
    const std::string_view s(block.constData(), size_t(block.size()));
    for (const SarRecord& r : decodeSarBlock(s, global::SampleCount)) {
        const SarRunResults::Update u = results.apply(r);
        if (!u.stored)
            continue;
        if (u.maxMoved)
            w.Graph().setMax(global::SarMaxCode + 1);
        if (u.minMoved)
            w.Graph().setMin(global::SarMinCode - 1);
        if (u.maxMoved || u.minMoved)
            w.updateScaleLabels();
        w.Graph().AddPoint(0, r.code);
    }
}

} // namespace

void run(SarWindow& w) {
    using namespace MiscFunctions_Module;
    SerialControl& port = Windows::MOTH().MSComm1();

    if (!OpenPort()) {
        MessageBox::show(DownloadProcedure::portOpenFailureMessage(), "Warning");
        return;
    }
    // The hex fields are read as they stand now.
    const SarConfigMessage message = sarConfigMessage(settingsOf(w));
    DiscardInput();
    SendBytes(QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size())));
    Pause(kConfigurationPauseMs);

    w.RunButton().hide();
    w.StopButton().show();

    const long long n = std::min(numSamplesOfRun(w.NumSamples().Text().toStdString()), kMaxSamples);
    SarRunResults results(global::SarSamples, global::SarMaxCode, global::SarMinCode);
    results.startRun();
    w.Graph().Clear();
    global::StopRequested = false;
    global::SampleCount = 0;

    bool silent = false;
    while (!global::StopRequested && global::SampleCount < n) {
        DiscardInput();
        SendBytes(QByteArray(1, kBlockRequest));
        // The one point per block at which a click (Stop, or any other) is
        // handled.
        QCoreApplication::processEvents();
        // The block takes most of a tenth of a second: wait on the port itself,
        // without window events, until it is all there.
        if (!port.waitForAtLeast(kSarBlockChars, kBlockTimeoutMs)) {
            silent = true;
            break;
        }
        if (port.InBufferCount() == kSarBlockChars)
            storeBlock(w, results, port.Input());
        // A longer block is not read; the next request's discard drops it.
        global::SampleCount = std::int16_t(global::SampleCount + kSarBlockRecords);
        w.Graph().setPointsPerTrace(global::SampleCount);
        w.Graph().setPointsPerScreen(global::SampleCount);
        w.showRunProgress(global::SampleCount, n);
    }

    DiscardInput();
    SendBytes(QByteArray(1, kStop));
    w.RunButton().show();
    w.StopButton().hide();

    Windows::show(Windows::Id::SAR_MOTH_Analysis);
    Windows::analysis(Windows::Id::SAR_MOTH_Analysis).AnalyseData();
    ClosePort();

    if (silent) {
        const QString lost = lostConnectionText();
        const QString why =
            lost.isEmpty()
                ? QString("The board sent no samples for %1 s.").arg(kBlockTimeoutMs / 1000)
                : lost;
        MessageBox::show(acquisitionStoppedMessage(why, global::SampleCount), "Warning");
    }
}

} // namespace SarAcquisition
