#pragma once

#include "platform/core/Session.h"
#include "run/core/RunRecord.h"
#include "sar/core/SarBlockDecoder.h"
#include "sar/core/SarConfig.h"
#include "sar/core/SarRunResults.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// What a SAR run is started with, read from the window when Run is clicked.
struct SarRunSetup {
    /// The switches, list positions and register texts the configuration message is made of.
    SarSettings settings;
    /// What the analysis reads of the window (its texts, and the chart's scale as the run ends is
    /// added by the window at the end).
    SarRunSettings analysis;
    std::string model;
    int baud = 57600;
    /// The separator the window wrote its numbers with, '.' or ','.
    char decimalPoint = '.';
    /// The date stamp of the run's end (the wall clock; the session's own clock counts only
    /// milliseconds from its start).
    std::function<std::string()> dateTimeNow = runDateTimeNow;
    /// The sample count of the box (numSamplesOfRun); the run takes whole blocks up to the
    /// kSarMaxSamples samples the arrays hold.
    long long samplesAsked = 0;
};

/// How a SAR run ended.
enum class SarRunEnd {
    Complete,   ///< every block asked for was fetched
    Stopped,    ///< the user's Stop, at a block boundary
    Silent,     ///< no character for 2 s after a block request
    Babbling,   ///< the line never went quiet for 2 s, so no block could be asked for in step
    LostDevice, ///< the port went away
};

/// A finished SAR run as a value.
struct SarRunOutcome {
    /// The run: its date, model, line speed, the settings, the count asked for (held to
    /// 0 .. kSarMaxSamples), the samples that came with their positions (index i is sample i + 1
    /// of the program-wide arrays), the passes (SampleCount). The chart's scale is the window's
    /// to add.
    RunRecord run;
    SarRunEnd end = SarRunEnd::Complete;
    /// The extremes of the samples that came; kStartMax and kStartMin when none came.
    std::int16_t maxCode = SarRunResults::kStartMax;
    std::int16_t minCode = SarRunResults::kStartMin;
    SarRunTally tally;
    /// The system's words for a lost device; empty otherwise.
    std::string lostReason;
    /// On the session's clock: the run's start, the first block request (after the configuration
    /// pause) and the end.
    session::Millis startedAt = 0;
    session::Millis firstRequestAt = 0;
    session::Millis endedAt = 0;
    /// The one warning the run ends with (why it stopped early, then which samples did not
    /// come), lines joined by '\n'; empty when nothing went wrong.
    std::string message;
};

/// One sample stored during the run, in the order they came, for the live chart: when it moved
/// an extreme the chart's scale follows it (maximum code + 1, minimum code - 1).
struct SarRunPoint {
    int index = 0; ///< 1 .. kSarMaxSamples, as in the program-wide arrays
    std::int16_t code = 0;
    bool maxMoved = false;
    bool minMoved = false;
};

/// The SAR run as a session: the 26-byte configuration message, 100 ms for the firmware to take
/// it over, then per block: discard, request 'R', and wait until 500 characters are in (decoded),
/// more than 500 are in at once (too long, skipped), the line has been quiet for kQuietGapMs after
/// a character (incomplete, skipped) or 2 s passed without one (the board is silent: the run
/// ends). A pause inside a block is no end: the block is complete when its 500 characters are in.
///
/// Every stored sample must be the code the board sent for its index, so after a block that was
/// skipped, or one with records whose start marks were not at their places (characters lost or
/// added on the line), the run does not trust the line until it is back in step: the rest of a
/// block may still come, and would otherwise be read as the head of the next one. It waits until
/// the line has been quiet for kSettleMs (discarding what came), asks for the next block, and
/// accepts it only when no character follows its 500th within kSettleMs; a block followed by more
/// characters was read out of step and is skipped like a 501-character one, and the run waits for
/// quiet again. A line that is never quiet for 2 s ends the run. Characters during the
/// configuration pause put the run out of step from the start. Only that recovery costs time: a
/// run in step asks for the next block as soon as one is in.
///
/// A Stop is seen when the next block is requested, so the block awaited when it came and the one
/// after it are still fetched; a Stop while the run waits for quiet ends it there. At the end:
/// discard and the stop command 'S'. The port is left open.
class SarRunSession : public session::Session {
public:
    static constexpr int kConfigurationPauseMs = 100;
    static constexpr int kBlockTimeoutMs = 2000;
    /// The quiet after a character that ends a block as incomplete. Real links pause inside a
    /// block: a USB serial adapter holds bytes back for 16 ms, a hub under load or a radio link
    /// for longer, and a network serial link that loses a segment waits at least 200 ms (the
    /// shortest TCP retransmission time) plus the round trip. Still well inside the 2 s of
    /// silence that end a run.
    static constexpr int kQuietGapMs = 500;
    /// The quiet that shows the line is back in step: before a request after a skipped block, and
    /// after the 500th character of the block asked for then. Three times the 16 ms a USB serial
    /// adapter holds received bytes back, so a block's rest in the adapter's next burst is seen.
    static constexpr int kSettleMs = 50;
    static constexpr char kBlockRequest = 'R';
    static constexpr char kStop = 'S';

    enum class Phase { Configuring, Blocks, Done };

    explicit SarRunSession(SarRunSetup setup);

    void start(session::Millis now) override;
    void feed(std::string_view bytes, session::Millis now) override;
    void tick(session::Millis now) override;
    void lost(std::string_view reason, session::Millis now) override;
    void requestStop() override { stopAsked_ = true; }

    Phase phase() const { return phase_; }
    /// Samples the run has gone through so far (SampleCount), 100 per block fetched.
    int sampleCount() const { return sampleCount_; }
    /// The samples the blocks will cover, the count asked for rounded up to whole blocks.
    long long samplesToFetch() const { return samplesToFetch_; }
    /// Characters of the awaited block that are in so far.
    std::size_t blockCharsIn() const { return block_.size(); }
    /// The samples stored since the last call, in order.
    std::vector<SarRunPoint> takePoints();
    /// Valid once finished().
    const SarRunOutcome& outcome() const { return outcome_; }

private:
    /// What the run waits for while it fetches blocks.
    enum class Wait {
        Block,     ///< the characters of the block asked for
        StepCheck, ///< 500 are in; out of step, so no character may follow within kSettleMs
        Quiet,     ///< a quiet line before the next request
    };

    void requestBlock(session::Millis now);
    void skipBlock(SarRunResults::Block why, session::Millis now);
    void acceptBlock(session::Millis now);
    void nextBlock(session::Millis now);
    void waitForQuiet(session::Millis now);
    /// Stores the block's records; false when a record lacked its start mark.
    bool decodeBlock();
    void end(SarRunEnd how, session::Millis now);

    SarRunSetup setup_;
    long long limit_ = 0;
    long long samplesToFetch_ = 0;
    Phase phase_ = Phase::Configuring;
    Wait wait_ = Wait::Block;
    /// No block has been skipped since the last one accepted: the next block's characters are its
    /// own.
    bool inStep_ = true;
    int sampleCount_ = 0;
    bool stopAsked_ = false;
    bool stopSeen_ = false;
    std::string block_;
    session::Millis requestedAt_ = 0;
    /// The last character that came, on any wait; -1 before the first.
    session::Millis lastArrival_ = -1;
    /// The last character of the block awaited; -1 while none came.
    session::Millis blockArrival_ = -1;
    session::Millis quietSince_ = 0;
    std::array<std::int16_t, kSarMaxSamples + 1> samples_{};
    std::array<bool, kSarMaxSamples + 1> received_{};
    std::int16_t maxCode_ = SarRunResults::kStartMax;
    std::int16_t minCode_ = SarRunResults::kStartMin;
    SarRunResults results_;
    std::vector<SarRunPoint> points_;
    SarRunOutcome outcome_;
};
