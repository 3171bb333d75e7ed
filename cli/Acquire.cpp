#include "cli/Acquire.h"

#include "analysis/core/RunFile.h"
#include "run/core/RunRecord.h"
#include "analysis/core/RunReport.h"
#include "cli/Output.h"
#include "platform/EndingSignals.h"
#include "platform/SerialLine.h"
#include "sar/core/SarDesignItems.h"
#include "sar/core/SarModels.h"
#include "sar/core/SarTiming.h"
#include "sar/core/SarRunSession.h"
#include "sar/core/SarSettingsDescription.h"
#include "shell/core/RunProgress.h"
#include "sigmadelta/core/SdClockDivider.h"
#include "sigmadelta/core/SdDesignItems.h"
#include "sigmadelta/core/SdFilter.h"
#include "sigmadelta/core/SdModels.h"
#include "sigmadelta/core/SdRanges.h"
#include "sigmadelta/core/SdRunSession.h"
#include "sigmadelta/core/SdSettingsDescription.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>

#include <functional>

namespace cli {

namespace {

void say(const QString& text) {
    printErr(QStringLiteral("moth-cli acquire: ") + text + QLatin1Char('\n'));
}

void say(const std::string& text) {
    say(QString::fromStdString(text));
}

void say(const char* text) {
    say(QString::fromUtf8(text));
}

// "n / N samples, 12 s left" on a terminal while the run goes on, as the evaluation window's
// chart shows it; redrawn at most ten times a second.
class RunProgressLine {
public:
    RunProgressLine(bool wanted, const QString& prefix) : line_(wanted), prefix_(prefix) {
        clock_.start();
    }
    void show(long long done, long long total) {
        // The driver tells of every arrival; the count moves once per block or packet.
        if (!line_.shown() || done == lastDone_)
            return;
        lastDone_ = done;
        rate_ = rateOf_.note(done, double(clock_.elapsed()) / 1000.0);
        if (done < total && lastDrawn_ >= 0 && clock_.elapsed() - lastDrawn_ < 100)
            return;
        lastDrawn_ = clock_.elapsed();
        // "n / N samples, 12 s left"
        std::string text = runProgressText(done, total, rate_);
        text.insert(runProgressText(done, total).size(), " samples");
        line_.show(prefix_ + QString::fromStdString(text));
    }
    void clear() { line_.clear(); }

private:
    StatusLine line_;
    QString prefix_;
    QElapsedTimer clock_;
    RunRate rateOf_;
    double rate_ = 0.0;
    long long lastDone_ = -1;
    qint64 lastDrawn_ = -1;
};

// What the run reacts to while it goes on: the signals, whether they stop it yet, and its
// progress line.
struct Watch {
    EndingSignals& endings;
    const std::function<bool()>& stopWanted;
    RunProgressLine& progress;
};

// The serial line of the run, as the window program has it (its timer with a flag of its own),
// and the clock-divider commands sent on it.
struct Line {
    SerialLine serial;
    SerialControl& port = serial.MSComm1();
    SessionDriver& driver = serial.driver();
    /// Clock-divider commands sent on the line.
    int dividerCommands = 0;
};

// Runs a session to its end on the open port, calling `follow` after each step. A signal that
// the watch stops on asks it to stop as the Stop button does: the board still gets the stop
// command, and what came stays.
void runSession(Line& line, session::Session& session, const Watch& watch,
                const std::function<void()>& follow = {}) {
    QEventLoop loop;
    QObject::connect(&line.driver, &SessionDriver::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    if (follow)
        QObject::connect(&line.driver, &SessionDriver::progressed, &loop, follow);
    // After any connection of the caller's, so that a caller counting the signals has counted
    // this one when it is asked.
    QObject::connect(&watch.endings, &EndingSignals::arrived, &loop, [&line, &watch] {
        if (watch.stopWanted())
            line.driver.requestStop();
    });
    if (!line.driver.start(session))
        return;
    if (watch.stopWanted())
        line.driver.requestStop();
    loop.exec();
}

bool openPort(Line& line) {
    const QString failure = line.port.open();
    if (failure.isEmpty()) {
        printAdapterNote(line.port);
        return true;
    }
    say(line.port.openFailureMessage().toStdString());
    return false;
}

// One clock-divider command: it goes out at the speed of the divider the firmware has. The
// commands and the run after them share one opening of the port: each change of speed waits
// until the bytes before it have left. False when the port could not be opened, or for a divider
// that is none of the CDBits items (which the commands are made of).
bool sendClockDivider(Line& line, int cd, int& divider, const Watch& watch) {
    // The commands come from the CDBits items, so a divider the list lacks is none of them.
    const std::optional<int> item = cdBitsIndexOf(cd);
    const std::optional<CdBitsClick> click = item ? cdBitsClick(*item, divider) : std::nullopt;
    if (!click || (!line.port.isOpen() && !openPort(line)))
        return false;
    ClockDividerSession session(*click);
    runSession(line, session, watch);
    divider = click->clockDivider;
    ++line.dividerCommands;
    return true;
}

// The window's start-up commands and the one for CDBits, from the divider the board has (0 when
// its firmware has just started, or --board-divider). Stops early when a signal has come.
// False when the port could not be opened.
bool sendClockDividers(Line& line, const AcquireSettings& a, int& divider, const Watch& watch) {
    for (const auto& command : clockDividerCommands(a)) {
        if (watch.stopWanted())
            return true;
        if (!sendClockDivider(line, command[1] - '0', divider, watch))
            return false;
    }
    return true;
}

struct Acquired {
    RunRecord record;
    /// What went wrong, lines joined by '\n'; empty when nothing did.
    std::string message;
    // Set when the port would not open or the board was lost or fell silent. Samples may still
    // have come before that, and acquire() then writes them.
    bool lineFailed = false;
};

Acquired acquireSar(Line& line, const AcquireSettings& a, const Watch& watch) {
    Acquired out;
    SarRunSetup setup;
    setup.settings = a.sar;
    setup.analysis = sarRunSettings(a.model, a.sar, a.vref);
    setup.model = a.model;
    // The speed of the line settings the port is given below, as the window takes it from its port.
    setup.baud = QString::fromLatin1(kSarLineSettings).section(',', 0, 0).toInt();
    setup.samplesAsked = a.samples;
    line.port.setSettings(QString::fromLatin1(kSarLineSettings));
    if (!openPort(line)) {
        out.lineFailed = true;
        return out;
    }
    SarRunSession session(std::move(setup));
    runSession(line, session, watch,
               [&] { watch.progress.show(session.sampleCount(), session.samplesToFetch()); });
    line.port.close();
    watch.progress.clear();
    const SarRunOutcome& o = session.outcome();
    out.record = o.run;
    out.message = o.message;
    out.lineFailed = o.end == SarRunEnd::Silent || o.end == SarRunEnd::Babbling ||
                     o.end == SarRunEnd::LostDevice;
    return out;
}

Acquired acquireSd(Line& line, const AcquireSettings& a, const Watch& watch, int& divider) {
    Acquired out;
    if (!sendClockDividers(line, a, divider, watch)) {
        out.lineFailed = true;
        return out;
    }
    SdRunSetup setup;
    setup.model = a.model;
    setup.serialSettings = serialSettingsOf(divider);
    const std::vector<std::uint8_t> message = configurationMessage(a);
    setup.configuration.assign(message.begin(), message.end());
    setup.samples = a.samples;
    setup.primaryOn = a.sd.primaryOn;
    setup.auxOn = a.sd.auxOn;
    setup.analysis = sdRunSettings(a.model, a.sd, a.vref, divider);
    // The record of a run that did not start.
    out.record = sdRunRecord(setup);
    // A signal during the clock-divider commands: no run is started.
    if (watch.stopWanted())
        return out;
    // The run's session sets the speed itself once the commands have left.
    if (!line.port.isOpen()) {
        line.port.setSettings(QString::fromStdString(setup.serialSettings));
        if (!openPort(line)) {
            out.lineFailed = true;
            return out;
        }
    }
    SdRunSession session(setup);
    long long passes = 0;
    runSession(line, session, watch, [&] {
        passes += (long long)session.takePasses().size();
        watch.progress.show(passes, a.samples);
    });
    line.port.close();
    watch.progress.clear();
    const SdRunResult& r = session.result();
    out.record = r.run;
    out.message = r.message;
    // A device that has gone, or 2 s without a packet: the board fell silent or talks at
    // another speed.
    out.lineFailed = r.lost || r.tally.silent || r.tally.noPacket;
    return out;
}

bool writeOutput(const QString& output, const RunRecord& record) {
    if (output.isEmpty())
        return true;
    if (output == QLatin1String("-")) {
        printOut(QByteArray::fromStdString(runFileText(record)));
        return true;
    }
    const std::optional<RunError> error = writeRunFile(pathOf(output), record);
    if (error)
        printErr(QStringLiteral("moth-cli acquire: ") + output + QStringLiteral(": ") +
                 QString::fromStdString(error->message) + QLatin1Char('\n'));
    return !error;
}

// Samples of the count asked for that came: a SAR run fetches whole blocks of 100, so a sample
// past the count asked for makes up for none that is missing before it.
long long samplesCame(const RunRecord& record) {
    long long n = 0;
    for (const RunSample& s : record.samples)
        if (s.index < record.samplesAsked)
            ++n;
    return n;
}

} // namespace

int acquire(const AcquireOptions& options) {
    if (options.json && options.output == QLatin1String("-")) {
        // Both on standard output, neither could be read back.
        say("--json and --output - both write to standard output; name a file");
        return Usage;
    }
    // From here on Ctrl+C, SIGTERM and SIGHUP stop the run instead of ending the process.
    EndingSignals endings;
    RunRecord made;
    return acquireRun(
        options, endings, [&endings] { return endings.first() != 0; }, made);
}

int acquireRun(const AcquireOptions& options, EndingSignals& endings,
               const std::function<bool()>& stopWanted, RunRecord& made,
               const QString& progressPrefix) {
    const AcquireSettings& a = options.settings;
    RunProgressLine progress(!options.quiet, progressPrefix);
    const Watch watch{endings, stopWanted, progress};
    Line line;
    line.port.setDevice(options.port);
    int divider = options.boardDivider;
    Acquired run = a.sigmaDelta ? acquireSd(line, a, watch, divider) : acquireSar(line, a, watch);
    if (line.port.isOpen())
        line.port.close();
    // The board is left at divider 0, where its firmware starts and where the next run (of the
    // window or of moth-cli) expects it: at another divider it listens at another speed.
    // Sent whatever signals came: the board must be left where the next run finds it.
    static const std::function<bool()> never = [] { return false; };
    const Watch always{endings, never, progress};
    if (line.dividerCommands > 0 && divider != 0 && !sendClockDivider(line, 0, divider, always))
        say("the board may still be at clock divider " + std::to_string(divider) +
            ": tell the next run with --board-divider " + std::to_string(divider));
    if (line.port.isOpen())
        line.port.close();
    if (!run.message.empty())
        say(run.message);

    // A signal that did not stop the run (a sweep's first one) leaves it whole.
    const int signal = stopWanted() ? endings.first() : 0;
    if (signal != 0)
        run.record.interruptedBy = EndingSignals::name(signal).toStdString();
    made = run.record;
    const long long asked = run.record.samplesAsked;
    const long long came = samplesCame(run.record);
    const std::string tally = std::to_string(came) + " of " + std::to_string(asked) + " samples";
    // None of the samples asked for, no run file: there is nothing in it to analyse.
    if (came == 0) {
        if (signal != 0) {
            say("stopped by " + run.record.interruptedBy + " before any sample came");
            return EndingSignals::exitCode(signal);
        }
        if (!run.lineFailed)
            say("no sample came");
        return Failed;
    }
    const QString kept = options.output.isEmpty() ? QStringLiteral("the report")
                         : options.output == QLatin1String("-")
                             ? QStringLiteral("the run file on standard output")
                             : options.output;
    if (!writeOutput(options.output, run.record))
        return Failed;
    if (options.json) {
        printOut(QJsonDocument(reportJson(options.output, RunReport::of(run.record)))
                     .toJson(QJsonDocument::Indented));
    }
    if (signal != 0) {
        say(QString::fromStdString("stopped by " + run.record.interruptedBy + ": " + tally +
                                   " came; ") +
            kept + QStringLiteral(" holds them"));
        return EndingSignals::exitCode(signal);
    }
    if (run.lineFailed) {
        say(QString::fromStdString(tally + " came; ") + kept + QStringLiteral(" holds them"));
        return Failed;
    }
    if (came < asked) {
        say(QString::fromStdString(tally + " came; ") + kept + QStringLiteral(" holds them"));
        return SamplesMissing;
    }
    return Done;
}

} // namespace cli
