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
#include <QStringList>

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
// A block whose characters stop coming for this long is over, however short:
// longer than the 16 ms for which a USB serial adapter holds received bytes
// back, so a block handed on in pieces is not cut.
constexpr int kQuietGapMs = 50;
// While a slow block is awaited the window is repainted this often (a block
// at 57600 baud is in well before the first repaint is due).
constexpr int kRepaintEveryMs = 150;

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
    results.countBlock(SarRunResults::Block::Decoded);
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
        w.RunButton().show();
        MessageBox::show(DownloadProcedure::portOpenFailureMessage(), "Warning");
        return;
    }
    // Should the program end during the run, the board is told to stop.
    port.setFarewell(QByteArray(1, kStop));
    // The hex fields are read as they stand now.
    const SarConfigMessage message = sarConfigMessage(settingsOf(w));
    DiscardInput();
    SendBytes(QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size())));
    Pause(kConfigurationPauseMs);

    w.RunButton().hide();
    w.StopButton().show();

    const long long n = std::min(numSamplesOfRun(w.NumSamples().Text().toStdString()), kMaxSamples);
    SarRunResults results(global::SarSamples, global::SarReceived, global::SarMaxCode,
                          global::SarMinCode);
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
        // with no window events but the repaints of a slow block, until it is
        // all there or the line goes quiet.
        const SerialControl::BlockEnd end = port.waitForBlock(
            kSarBlockChars, kQuietGapMs, kBlockTimeoutMs, kRepaintEveryMs, [&w] { w.repaint(); });
        if (end == SerialControl::BlockEnd::Silent || end == SerialControl::BlockEnd::PortGone) {
            silent = true;
            break;
        }
        if (end == SerialControl::BlockEnd::QuietGap)
            results.countBlock(SarRunResults::Block::Incomplete);
        else if (port.InBufferCount() == kSarBlockChars)
            storeBlock(w, results, port.Input());
        else
            results.countBlock(SarRunResults::Block::TooLong);
        // A shorter or longer block is not read; the next request's discard
        // drops it.
        global::SampleCount = std::int16_t(global::SampleCount + kSarBlockRecords);
        w.Graph().setPointsPerTrace(global::SampleCount);
        w.Graph().setPointsPerScreen(global::SampleCount);
        w.showRunProgress(global::SampleCount, n);
    }

    DiscardInput();
    SendBytes(QByteArray(1, kStop));
    port.setFarewell({});
    w.RunButton().show();
    w.StopButton().hide();

    Windows::show(Windows::Id::SAR_MOTH_Analysis);
    Windows::analysis(Windows::Id::SAR_MOTH_Analysis).AnalyseData();
    ClosePort();

    // One message for all that went wrong: why the run stopped early, then
    // which of its samples did not come (the analysis shows only those that
    // did).
    QStringList said;
    if (silent) {
        const QString lost = lostConnectionText();
        const QString why =
            lost.isEmpty()
                ? QString("The board sent no samples for %1 s.").arg(kBlockTimeoutMs / 1000)
                : lost;
        said << acquisitionStoppedMessage(why, global::SampleCount);
    }
    if (const std::string loss = sarLossText(results.tally()); !loss.empty())
        said << QString::fromStdString(loss);
    if (!said.isEmpty())
        MessageBox::show(said.join('\n'), "Warning");
}

} // namespace SarAcquisition
