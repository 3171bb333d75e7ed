#pragma once

#include "platform/core/Session.h"
#include "run/core/RunRecord.h"
#include "sigmadelta/core/SdPacket.h"
#include "sigmadelta/core/SdRunTally.h"
#include "sigmadelta/core/SdScale.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What a sigma-delta run is started with, copied from the window when Run is
/// clicked.
struct SdRunSetup {
    /// The catalogue name: it says how packets are decoded and scaled.
    std::string model;
    /// The line settings of the run ("57600,N,8,1").
    std::string serialSettings;
    /// The configuration message, sent as it stands.
    std::string configuration;
    /// Packet waits to make: the sample count, held to 0 .. kSdMaxSamples.
    long long samples = 0;
    /// The converters the configuration switches on: the chip converts only these, so
    /// only their codes can be stored.
    bool primaryOn = false;
    bool auxOn = false;
    /// What the analysis reads of the window at Run, kept in the run's record.
    SdRunSettings analysis;
    /// The separator the window wrote its numbers with, '.' or ','.
    char decimalPoint = '.';
    /// The date stamp of the run's end (the wall clock; the session's own clock counts only
    /// milliseconds from its start).
    std::function<std::string()> dateTimeNow = runDateTimeNow;
};

/// The record of a run of the setup before any sample came: the date of now, the model, the
/// line speed of the serial settings, the settings and the count asked for.
RunRecord sdRunRecord(const SdRunSetup& setup);

/// One packet wait of a run, for the live charts.
struct SdRunPass {
    /// Junk: characters that make no packet took the packet's place.
    enum class Outcome { Received, Refused, TimedOut, Junk, Lost };
    long long index = 0;
    Outcome outcome = Outcome::TimedOut;
    /// Set for a received packet: its pass as index, and codes only of the converters
    /// whose codes the run stored (0 and marked off for the others).
    std::optional<RunSample> sample;
    SdPacketBytes bytes{};
    /// What the sample did to each chart (converters that were on only).
    std::optional<SdScaleUpdate> primaryScale;
    std::optional<SdScaleUpdate> auxScale;
};

/// What a run ended with.
struct SdRunResult {
    SdRunTally tally;
    /// The run as a value: its record with the samples received by increasing pass index, the
    /// passes, and the converters whose switch was off at the end (offAtEnd). The live charts
    /// are the window's to add.
    RunRecord run;
    /// The one warning the run ends with: a device that has gone, with the samples that came
    /// before; otherwise what was lost or refused (sdRunEndText). Empty when nothing went wrong.
    std::string message;
    /// The extremes the scale rules kept: start values while nothing moved them.
    std::int32_t primaryMax = kPrimaryStartMax;
    std::int32_t primaryMin = kPrimaryStartMin;
    std::int32_t auxMax = kAuxStartMax;
    std::int32_t auxMin = 0;
    /// The byte values of the last packet received (PacketBytes).
    std::optional<SdPacketBytes> lastPacket;
    /// The device went away during the run, in the system's words.
    std::optional<std::string> lost;
    /// Milliseconds of the session clock: start, the run command handed to
    /// the port, the end.
    session::Millis startedAt = 0;
    std::optional<session::Millis> runSentAt;
    session::Millis endedAt = 0;
    bool operator==(const SdRunResult&) const = default;
};

/// The sigma-delta run on the board's data stream. It sets the line speed,
/// sends the configuration, gives the firmware 100 ms to take it over, drops
/// what came meanwhile and sends the run command 'R'. Then it makes one packet
/// wait of at most 1000 ms per sample: a wait reads once 11 characters are
/// waiting, and then the characters that complete a packet that has begun,
/// one packet at a time, so bytes that come in one piece or one by one give
/// the same run; a whole packet whose digits are not all hex digits is
/// refused, and every twelve characters in a row that no packet takes cost
/// the pass whose packet they stand in for, so the passes keep in step with
/// the packets the board sent. 2 s without a packet end the run (a silent
/// board, or one that sends only what makes no packet), as does a device that
/// has gone; Stop ends it once
/// the wait in progress has ended (a Stop during the pause, once the first
/// wait has). At the end it drops what came and sends the
/// stop command 'S' (not to a device that has gone). The port is left open:
/// the caller closes it.
class SdRunSession : public session::Session {
public:
    static constexpr char kRun = 'R';
    static constexpr char kStop = 'S';
    /// The firmware takes the configuration over within 100 ms.
    static constexpr int kConfigurationPauseMs = 100;
    /// A packet that has not come within a second is given up.
    static constexpr int kPacketTimeoutMs = 1000;
    /// Characters in a row that no packet takes and that cost a packet: one short of a
    /// packet, so that a packet whose carriage return was lost costs its own pass.
    static constexpr int kJunkPerPacket = 12;

    explicit SdRunSession(SdRunSetup setup);

    void start(session::Millis now) override;
    void feed(std::string_view bytes, session::Millis now) override;
    void tick(session::Millis now) override;
    void lost(std::string_view reason, session::Millis now) override;
    void requestStop() override;
    /// The converters' switches as they stand now: a packet stores the codes of a
    /// converter only while its switch is on (and the configuration switched it on).
    /// Both start as the configuration has them.
    void setChannels(bool primaryOn, bool auxOn);

    /// The run command has been sent: the packet waits have begun.
    bool running() const { return runStarted_; }
    const SdRunSetup& setup() const { return setup_; }
    /// The passes ended since the last call, in order.
    std::vector<SdRunPass> takePasses();
    /// Final once finished().
    const SdRunResult& result() const { return result_; }

private:
    enum class State { Idle, Pausing, Waiting, Done };

    void beginWait(session::Millis now);
    /// Feeds the packet buffer what a read would bring, as long as a pass can end.
    void RXDataPacket(session::Millis now);
    void endPass(SdRunPass::Outcome outcome, const SdPacketBytes* bytes, session::Millis now);
    void end(session::Millis now);

    SdRunSetup setup_;
    SdRunResult result_;
    State state_ = State::Idle;
    bool runStarted_ = false;
    bool stopRequested_ = false;
    session::Millis pauseEnd_ = 0;
    session::Millis deadline_ = 0;
    long long pass_ = 0;
    SdPacket packet_;
    /// Characters received and not yet read into the packet buffer.
    std::string pending_;
    /// Characters dropped in a row since the last whole packet.
    long long junk_ = 0;
    bool primaryStore_ = false;
    bool auxStore_ = false;
    /// The last readable packet, or the run command; characters heard since.
    session::Millis lastPacketAt_ = 0;
    bool heardSincePacket_ = false;
    std::vector<SdRunPass> passes_;
};
