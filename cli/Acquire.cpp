#include "cli/Acquire.h"

#include "analysis/core/RunFile.h"
#include "analysis/core/RunRecord.h"
#include "analysis/core/RunReport.h"
#include "platform/SerialControl.h"
#include "platform/SessionDriver.h"
#include "platform/Timer.h"
#include "sar/core/SarDesignItems.h"
#include "sar/core/SarModels.h"
#include "sar/core/SarTiming.h"
#include "sar/run/SarRunSession.h"
#include "sigmadelta/core/SdClockDivider.h"
#include "sigmadelta/core/SdDesignItems.h"
#include "sigmadelta/core/SdFilter.h"
#include "sigmadelta/core/SdModels.h"
#include "sigmadelta/core/SdRanges.h"
#include "sigmadelta/core/SdRunSession.h"
#include "sigmadelta/core/SdRunTally.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {

void printErr(const std::string& text) {
    std::fputs(("moth-cli acquire: " + text + "\n").c_str(), stderr);
}

template <typename List> std::string itemAt(const List& items, int index) {
    return index >= 0 && std::size_t(index) < items.size() ? std::string(items[std::size_t(index)])
                                                           : std::string();
}

// Ctrl+C: the handler only writes a byte to a pipe; the event loop reads it and asks the run to
// stop, so the board still gets the stop command and what came is written.
int interruptPipe[2] = {-1, -1};

void onInterrupt(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(interruptPipe[1], &byte, 1);
}

class Interrupts {
public:
    Interrupts() {
        if (::pipe(interruptPipe) != 0)
            return;
        for (int fd : interruptPipe)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        notifier_ = std::make_unique<QSocketNotifier>(interruptPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char bytes[16];
            while (::read(interruptPipe[0], bytes, sizeof bytes) > 0) {
            }
            asked_ = true;
            if (driver_)
                driver_->requestStop();
        });
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &previous_);
    }
    ~Interrupts() {
        ::sigaction(SIGINT, &previous_, nullptr);
        notifier_.reset();
        for (int& fd : interruptPipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }
    /// The driver whose session a Ctrl+C stops; none between sessions.
    void follow(SessionDriver* driver) {
        driver_ = driver;
        if (driver_ && asked_)
            driver_->requestStop();
    }
    bool asked() const { return asked_; }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    SessionDriver* driver_ = nullptr;
    bool asked_ = false;
    struct sigaction previous_ {};
};

// The serial line of the run with its timer, as the main window holds them.
struct Line {
    SerialControl port;
    Timer timer;
    bool timerExpired = false;
    SessionDriver driver{port, timer, timerExpired};
    Line() {
        // Before the driver's own connection, so that a session sees the flag set.
        QObject::connect(&timer, &Timer::fired, [this] { timerExpired = true; });
    }
};

// Runs a session to its end on the open port.
void runSession(Line& line, session::Session& session, Interrupts& interrupts) {
    QEventLoop loop;
    QObject::connect(&line.driver, &SessionDriver::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    if (!line.driver.start(session))
        return;
    interrupts.follow(&line.driver);
    loop.exec();
    interrupts.follow(nullptr);
}

std::string runDateTime() {
    return runDateTimeText(
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()),
        QDateTime::currentDateTime().offsetFromUtc() / 60);
}

SarRunSettings sarRunSettings(const AcquireSettings& a) {
    const SarModelSetup& m = sarModelSetup(a.model);
    SarRunSettings s;
    s.channel = itemAt(m.adcChanItems, a.sar.adcChan);
    s.reference = itemAt(kAdcRefItems, a.sar.adcRef);
    s.referenceIndex = a.sar.adcRef;
    s.conversionClock = itemAt(m.convTimeItems, a.sar.convTime);
    s.acquisitionTime = itemAt(kAcqTimeItems, a.sar.acqTime);
    s.vref = a.vref;
    s.masterClock = m.masterClock;
    const SarTimingTexts timing = sarTimingTexts(m.masterClock, s.conversionClock, a.sar.acqTime);
    s.samplingRate = timing.samplingFrequency;
    s.conversionTime = timing.conversionTime;
    return s;
}

SdRunSettings sdRunSettings(const AcquireSettings& a, int clockDivider) {
    const SdModel& m = sdModel(a.model);
    const SdSettings& d = a.sd;
    SdRunSettings s;
    s.primary.on = d.primaryOn;
    s.primary.referenceIndex = d.primaryReference;
    s.primary.modeIndex = d.primaryMode;
    s.primary.inputChannel = m.primaryChannelItems.empty()
                                 ? itemAt(kPrimaryInputChannelItems, d.primaryChannel)
                                 : itemAt(m.primaryChannelItems, d.primaryChannel);
    s.primary.rangeIndex = d.primaryRange;
    s.primary.inputRange =
        itemAt(primaryRangeTexts(d.primaryReference, a.vref, d.primaryMode), d.primaryRange);
    s.aux.on = d.auxOn;
    s.aux.referenceIndex = d.auxReference;
    s.aux.modeIndex = d.auxMode;
    s.aux.inputChannel = m.auxChannelItems.empty() ? itemAt(kAuxInputChannelItems, d.auxChannel)
                                                   : itemAt(m.auxChannelItems, d.auxChannel);
    s.aux.inputRange = auxRangeText(d.auxMode, d.auxReference, a.vref);
    s.vref = a.vref;
    s.sf = d.sf;
    s.updateRate = updateRateText(d.sf, d.chopDisabled);
    s.chopDisabled = d.chopDisabled;
    s.notchEnabled = d.notchEnabled;
    s.bufferIndex = d.bufferConfig;
    s.clockDivider = clockDivider;
    s.dacOn = d.dacOn;
    s.dacData = d.dacData;
    s.dacPinIndex = d.dacPin;
    s.dacRangeIndex = d.dacRange;
    s.iexc1On = d.iexc1On;
    s.iexc1PinIndex = d.iexc1Pin;
    s.iexc2On = d.iexc2On;
    s.iexc2PinIndex = d.iexc2Pin;
    return s;
}

int cdBitsIndexOf(int clockDivider) {
    for (int i = 0; i < int(kCdBitsItems.size()); ++i)
        if (clockDividerOfItem(i) == clockDivider)
            return i;
    return -1;
}

bool openPort(Line& line) {
    const QString failure = line.port.open();
    if (failure.isEmpty())
        return true;
    printErr(line.port.openFailureMessage().toStdString());
    return false;
}

// The board's firmware starts at CD 0; each command goes out at the speed of the divider the
// firmware has. The commands and the run after them share one opening of the port: each change
// of speed waits until the bytes before it have left. Returns the divider the board ends with,
// or none when the port could not be opened.
std::optional<int> sendClockDividers(Line& line, const AcquireSettings& a, Interrupts& interrupts) {
    int divider = 0;
    for (const auto& command : clockDividerCommands(a)) {
        const int cd = command[1] - '0';
        const std::optional<CdBitsClick> click = cdBitsClick(cdBitsIndexOf(cd), divider);
        if (!click || (!line.port.isOpen() && !openPort(line)))
            return std::nullopt;
        ClockDividerSession session(*click);
        runSession(line, session, interrupts);
        divider = click->clockDivider;
    }
    return divider;
}

struct Acquired {
    RunRecord record;
    /// What went wrong, lines joined by '\n'; empty when nothing did.
    std::string message;
    bool lineFailed = false;
};

Acquired acquireSar(Line& line, const AcquireSettings& a, Interrupts& interrupts) {
    Acquired out;
    SarRunSetup setup;
    setup.settings = a.sar;
    setup.analysis = sarRunSettings(a);
    setup.model = a.model;
    setup.baud = 57600;
    setup.samplesAsked = a.samples;
    line.port.setSettings(QStringLiteral("57600,N,8,1"));
    if (!openPort(line)) {
        out.lineFailed = true;
        return out;
    }
    SarRunSession session(std::move(setup));
    runSession(line, session, interrupts);
    line.port.close();
    const SarRunOutcome& o = session.outcome();
    out.record = o.run;
    out.record.dateTime = runDateTime();
    out.message = o.message;
    out.lineFailed = o.end == SarRunEnd::Silent || o.end == SarRunEnd::LostDevice;
    return out;
}

Acquired acquireSd(Line& line, const AcquireSettings& a, Interrupts& interrupts) {
    Acquired out;
    const std::optional<int> divider = sendClockDividers(line, a, interrupts);
    if (!divider) {
        out.lineFailed = true;
        return out;
    }
    SdRunSetup setup;
    setup.model = a.model;
    setup.serialSettings = serialSettingsOf(*divider);
    const std::vector<std::uint8_t> message = configurationMessage(a);
    setup.configuration.assign(message.begin(), message.end());
    setup.samples = a.samples;
    setup.primaryOn = a.sd.primaryOn;
    setup.auxOn = a.sd.auxOn;
    // The run's session sets the speed itself once the commands have left.
    if (!line.port.isOpen()) {
        line.port.setSettings(QString::fromStdString(setup.serialSettings));
        if (!openPort(line)) {
            out.lineFailed = true;
            return out;
        }
    }
    SdRunSession session(setup);
    runSession(line, session, interrupts);
    line.port.close();
    const SdRunResult& r = session.result();

    RunRecord& record = out.record;
    record.dateTime = runDateTime();
    record.model = a.model;
    record.family = RunFamily::SigmaDelta;
    record.baud = std::stoi(setup.serialSettings);
    record.sd = sdRunSettings(a, *divider);
    record.samplesAsked = int(a.samples);
    record.samplePasses = int(r.tally.passes);
    for (const SdRunSample& s : r.samples)
        record.samples.push_back({std::int32_t(s.index), s.primary, s.primary24, s.aux});
    if (r.lost) {
        out.lineFailed = true;
        out.message = sarStoppedText("The connection to the board was lost (" + *r.lost + ").",
                                     int(r.tally.received));
    } else {
        out.message = sdRunEndText(r.tally);
        // Two packet waits in a row without a character: the board fell silent.
        out.lineFailed = r.tally.silent;
    }
    return out;
}

bool writeOutput(const QString& output, const RunRecord& record) {
    if (output.isEmpty())
        return true;
    const QByteArray text = QByteArray::fromStdString(runFileText(record));
    if (output == QLatin1String("-")) {
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
        std::fflush(stdout);
        return true;
    }
    const std::string error = writeRunFile(std::filesystem::path(output.toStdString()), record);
    if (!error.empty())
        printErr(output.toStdString() + ": " + error);
    return error.empty();
}

} // namespace

int acquire(const AcquireOptions& options) {
    const AcquireSettings& a = options.settings;
    if (options.json && options.output == QLatin1String("-")) {
        // Both on standard output, neither could be read back.
        printErr("--json and --output - both write to standard output; name a file");
        return Usage;
    }
    Interrupts interrupts;
    Line line;
    line.port.setDevice(options.port);
    const Acquired run =
        a.sigmaDelta ? acquireSd(line, a, interrupts) : acquireSar(line, a, interrupts);
    if (line.port.isOpen())
        line.port.close();
    if (!run.message.empty())
        printErr(run.message);
    if (run.lineFailed && run.record.samples.empty())
        return Failed;
    int code = run.lineFailed ? Failed : Done;
    if (!writeOutput(options.output, run.record))
        code = Failed;
    if (options.json) {
        const QByteArray json = QJsonDocument(reportJson(options.output, RunReport::of(run.record)))
                                    .toJson(QJsonDocument::Indented);
        std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
    }
    return code;
}

} // namespace cli
