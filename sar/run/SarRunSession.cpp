/*
 * Runs one SAR acquisition as a state machine driven by incoming bytes and timed wake-ups. start()
 * sends the configuration, tick() asks for the first block after a pause, and feed() gathers bytes
 * until endBlock() decodes or counts the block and asks for the next. Completion, a Stop, silence
 * and a lost device all lead to end(), which builds the outcome. sampleCount_ is the shared
 * position: it moves on by whole blocks and tells decoding where a block starts.
 */
#include "sar/run/SarRunSession.h"

#include <algorithm>
#include <limits>
#include <utility>

std::string sarStoppedText(const std::string& why, int samples) {
    return why + " The acquisition stopped after " + std::to_string(samples) + " samples.";
}

SarRunSession::SarRunSession(SarRunSetup setup)
    : setup_(std::move(setup)), results_(samples_, received_, maxCode_, minCode_) {
    limit_ = std::min(setup_.samplesAsked, kMaxSamples);
    // Rounds up to whole blocks, as samples arrive only in those. If a block held 100 records, a
    // limit of 250 would give (250 + 99) / 100 = 3 blocks, so 300 samples.
    samplesToFetch_ =
        limit_ <= 0 ? 0 : (limit_ + kSarBlockRecords - 1) / kSarBlockRecords * kSarBlockRecords;
}

void SarRunSession::start(session::Millis now) {
    outcome_.startedAt = now;
    results_.startRun();
    const SarConfigMessage message = sarConfigMessage(setup_.settings);
    discardInput();
    write(std::string(message.begin(), message.end()));
    // The firmware needs a moment to take the configuration over.
    wakeAt(now + kConfigurationPauseMs);
}

// A Stop asked while a block is under way is noticed only at the next request, so one more block
// is fetched unless the limit is reached first.
void SarRunSession::requestBlock(session::Millis now) {
    block_.clear();
    // Minus one marks that nothing has arrived yet; tick() then applies the long timeout instead
    // of the quiet gap.
    lastArrival_ = -1;
    requestedAt_ = now;
    // A Stop that came until now takes effect after this block.
    stopSeen_ = stopAsked_;
    discardInput();
    write(std::string(1, kBlockRequest));
    wakeAt(now + kBlockTimeoutMs);
    // Fed once the block is in, or once a short one has been followed by quiet.
    wakeOnBytes(std::size_t(kSarBlockChars));
    wakeOnQuiet(kQuietGapMs);
}

// Bytes outside the block phase are ignored, and an empty delivery does not count as an arrival.
void SarRunSession::feed(std::string_view bytes, session::Millis now) {
    if (phase_ != Phase::Blocks || bytes.empty())
        return;
    block_.append(bytes);
    lastArrival_ = now;
    if (block_.size() >= std::size_t(kSarBlockChars))
        endBlock(now);
    else
        wakeAt(now + kQuietGapMs);
}

void SarRunSession::tick(session::Millis now) {
    if (phase_ == Phase::Configuring) {
        // An early wake-up does nothing; the times are checked here again.
        if (now < outcome_.startedAt + kConfigurationPauseMs)
            return;
        phase_ = Phase::Blocks;
        outcome_.firstRequestAt = now;
        // With a limit of zero or less the run completes without asking for a block.
        if (sampleCount_ < limit_)
            requestBlock(now);
        else
            end(SarRunEnd::Complete, now);
        return;
    }
    if (phase_ != Phase::Blocks)
        return;
    if (lastArrival_ < 0) {
        if (now >= requestedAt_ + kBlockTimeoutMs)
            end(SarRunEnd::Silent, now);
    } else if (now >= lastArrival_ + kQuietGapMs) {
        endBlock(now);
    }
}

void SarRunSession::lost(std::string_view reason, session::Millis now) {
    if (phase_ == Phase::Done)
        return;
    // Must be set before end(), which puts the reason into the message.
    outcome_.lostReason = std::string(reason);
    end(SarRunEnd::LostDevice, now);
}

void SarRunSession::endBlock(session::Millis now) {
    const std::size_t size = block_.size();
    if (size < std::size_t(kSarBlockChars))
        results_.countBlock(SarRunResults::Block::Incomplete);
    else if (size == std::size_t(kSarBlockChars))
        decodeBlock();
    else
        results_.countBlock(SarRunResults::Block::TooLong);
    // What a short or long block held is dropped with the next discard.
    block_.clear();
    // Advances for a short or long block too, so its samples stay as gaps and later blocks keep
    // their indices. It must follow decodeBlock(), which uses the old count as the block's start.
    sampleCount_ += kSarBlockRecords;
    if (stopSeen_)
        end(SarRunEnd::Stopped, now);
    else if (sampleCount_ < limit_)
        requestBlock(now);
    else
        end(SarRunEnd::Complete, now);
}

void SarRunSession::decodeBlock() {
    results_.countBlock(SarRunResults::Block::Decoded);
    for (const SarRecord& r : decodeSarBlock(block_, sampleCount_)) {
        const SarRunResults::Update u = results_.apply(r);
        if (u.stored)
            points_.push_back({r.index, std::int16_t(r.code), u.maxMoved, u.minMoved});
    }
}

// Hands over the points gathered since the last call and leaves the list empty, so none is
// delivered twice.
std::vector<SarRunPoint> SarRunSession::takePoints() {
    return std::exchange(points_, {});
}

void SarRunSession::end(SarRunEnd how, session::Millis now) {
    const bool lostDevice = how == SarRunEnd::LostDevice;
    if (!lostDevice) {
        // A gone port takes no stop command.
        discardInput();
        write(std::string(1, kStop));
    }
    // From here on feed(), tick() and lost() return at once, so the outcome is not built a second
    // time.
    phase_ = Phase::Done;
    wakeAt(std::nullopt);

    SarRunOutcome& o = outcome_;
    o.end = how;
    o.endedAt = now;
    o.maxCode = maxCode_;
    o.minCode = minCode_;
    o.tally = results_.tally();

    RunRecord& run = o.run;
    run.model = setup_.model;
    run.family = RunFamily::Sar;
    run.baud = setup_.baud;
    run.sar = setup_.analysis;
    run.samplesAsked = int(std::clamp<long long>(
        setup_.samplesAsked, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    run.samplePasses = sampleCount_;
    run.samples.clear();
    // The arrays count from 1 and the record from 0: received_[5] yields index 4. Samples that
    // never came are skipped, and the size check keeps a count rounded up to whole blocks inside
    // the array.
    for (int i = 1; i <= sampleCount_ && i < int(received_.size()); ++i)
        if (received_[std::size_t(i)])
            run.samples.push_back({i - 1, samples_[std::size_t(i)], samples_[std::size_t(i)], 0});

    std::vector<std::string> said;
    if (how == SarRunEnd::Silent)
        said.push_back(sarStoppedText("The board sent no samples for " +
                                          std::to_string(kBlockTimeoutMs / 1000) + " s.",
                                      sampleCount_));
    else if (lostDevice)
        said.push_back(sarStoppedText(
            "The connection to the board was lost (" + o.lostReason + ").", sampleCount_));
    if (const std::string loss = sarLossText(o.tally); !loss.empty())
        said.push_back(loss);
    o.message.clear();
    for (std::size_t i = 0; i < said.size(); ++i)
        o.message += (i == 0 ? "" : "\n") + said[i];
    // Comes last, when the outcome is complete.
    finish();
}
