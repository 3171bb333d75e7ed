#include "sar/core/SarRunSession.h"

#include <algorithm>
#include <utility>

SarRunSession::SarRunSession(SarRunSetup setup)
    : setup_(std::move(setup)), results_(samples_, received_, maxCode_, minCode_) {
    limit_ = std::min<long long>(setup_.samplesAsked, kSarMaxSamples);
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

void SarRunSession::requestBlock(session::Millis now) {
    wait_ = Wait::Block;
    block_.clear();
    blockArrival_ = -1;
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

void SarRunSession::feed(std::string_view bytes, session::Millis now) {
    if (bytes.empty() || phase_ == Phase::Done)
        return;
    lastArrival_ = now;
    if (phase_ == Phase::Configuring) {
        // The firmware sends nothing for a configuration: these are the rest of something
        // earlier, and the first block must show that the line is in step again.
        inStep_ = false;
        return;
    }
    switch (wait_) {
    case Wait::Quiet:
        // Dropped with the discard before the next request.
        waitForQuiet(now);
        return;
    case Wait::StepCheck:
        // More than the block's 500 characters: they were not the block's own.
        skipBlock(SarRunResults::Block::TooLong, now);
        return;
    case Wait::Block:
        break;
    }
    block_.append(bytes);
    blockArrival_ = now;
    if (block_.size() > std::size_t(kSarBlockChars)) {
        skipBlock(SarRunResults::Block::TooLong, now);
    } else if (block_.size() < std::size_t(kSarBlockChars)) {
        wakeAt(now + kQuietGapMs);
    } else if (inStep_) {
        acceptBlock(now);
    } else {
        wait_ = Wait::StepCheck;
        wakeAt(now + kSettleMs);
    }
}

void SarRunSession::tick(session::Millis now) {
    if (phase_ == Phase::Configuring) {
        if (now < outcome_.startedAt + kConfigurationPauseMs)
            return;
        phase_ = Phase::Blocks;
        outcome_.firstRequestAt = now;
        if (sampleCount_ >= limit_)
            end(SarRunEnd::Complete, now);
        else if (inStep_)
            requestBlock(now);
        else
            waitForQuiet(now);
        return;
    }
    if (phase_ != Phase::Blocks)
        return;
    switch (wait_) {
    case Wait::Block:
        if (blockArrival_ < 0) {
            if (now >= requestedAt_ + kBlockTimeoutMs)
                end(SarRunEnd::Silent, now);
        } else if (now >= blockArrival_ + kQuietGapMs) {
            skipBlock(SarRunResults::Block::Incomplete, now);
        }
        return;
    case Wait::StepCheck:
        if (now >= blockArrival_ + kSettleMs)
            acceptBlock(now);
        return;
    case Wait::Quiet:
        waitForQuiet(now);
        return;
    }
}

void SarRunSession::lost(std::string_view reason, session::Millis now) {
    if (phase_ == Phase::Done)
        return;
    outcome_.lostReason = std::string(reason);
    end(SarRunEnd::LostDevice, now);
}

void SarRunSession::skipBlock(SarRunResults::Block why, session::Millis now) {
    results_.countBlock(why);
    // What a short or long block held is dropped with the next discard; its rest may still be
    // on the way.
    block_.clear();
    inStep_ = false;
    nextBlock(now);
}

void SarRunSession::acceptBlock(session::Millis now) {
    // Records without their start mark at their places: characters were lost or added on the
    // line, and the block's last ones may still be on the way.
    inStep_ = decodeBlock();
    block_.clear();
    nextBlock(now);
}

void SarRunSession::nextBlock(session::Millis now) {
    sampleCount_ += kSarBlockRecords;
    if (stopSeen_)
        end(SarRunEnd::Stopped, now);
    else if (sampleCount_ >= limit_)
        end(SarRunEnd::Complete, now);
    else if (inStep_)
        requestBlock(now);
    else
        waitForQuiet(now);
}

void SarRunSession::waitForQuiet(session::Millis now) {
    if (wait_ != Wait::Quiet) {
        wait_ = Wait::Quiet;
        quietSince_ = now;
    }
    if (lastArrival_ < 0 || now >= lastArrival_ + kSettleMs) {
        requestBlock(now);
    } else if (stopAsked_) {
        // The line is not quiet, and no block is on its way: nothing is left to fetch.
        end(SarRunEnd::Stopped, now);
    } else if (now >= quietSince_ + kBlockTimeoutMs) {
        end(SarRunEnd::Babbling, now);
    } else {
        wakeAt(std::min(lastArrival_ + kSettleMs, quietSince_ + kBlockTimeoutMs));
    }
}

bool SarRunSession::decodeBlock() {
    results_.countBlock(SarRunResults::Block::Decoded);
    bool marksInPlace = true;
    for (const SarRecord& r : decodeSarBlock(block_, sampleCount_)) {
        const SarRunResults::Update u = results_.apply(r);
        if (u.stored)
            points_.push_back({r.index, std::int16_t(r.code), u.maxMoved, u.minMoved});
        if (r.outcome == SarRecordOutcome::NoStartMark)
            marksInPlace = false;
    }
    return marksInPlace;
}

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
    phase_ = Phase::Done;
    wakeAt(std::nullopt);

    SarRunOutcome& o = outcome_;
    o.end = how;
    o.endedAt = now;
    o.maxCode = maxCode_;
    o.minCode = minCode_;
    o.tally = results_.tally();

    RunRecord& run = o.run;
    run.dateTime = setup_.dateTimeNow ? setup_.dateTimeNow() : runDateTimeNow();
    run.model = setup_.model;
    run.family = RunFamily::Sar;
    run.baud = setup_.baud;
    run.decimalPoint = setup_.decimalPoint == ',' ? ',' : '.';
    run.sar = setup_.analysis;
    // A negative count typed asks for none; a larger one than the arrays hold for all they hold.
    run.samplesAsked = int(std::clamp<long long>(setup_.samplesAsked, 0, kSarMaxSamples));
    run.samplePasses = sampleCount_;
    run.samples.clear();
    for (int i = 1; i <= sampleCount_ && i < int(received_.size()); ++i)
        if (received_[std::size_t(i)])
            run.samples.push_back({i - 1, samples_[std::size_t(i)], samples_[std::size_t(i)], 0});

    std::vector<std::string> said;
    if (how == SarRunEnd::Silent)
        said.push_back(acquisitionStoppedText("The board sent no samples for " +
                                                  std::to_string(kBlockTimeoutMs / 1000) + " s.",
                                              sampleCount_));
    else if (how == SarRunEnd::Babbling)
        said.push_back(acquisitionStoppedText("The board kept sending for " +
                                                  std::to_string(kBlockTimeoutMs / 1000) +
                                                  " s without the pause that ends a block.",
                                              sampleCount_));
    else if (lostDevice)
        said.push_back(acquisitionStoppedText(
            "The connection to the board was lost (" + o.lostReason + ").", sampleCount_));
    if (const std::string loss = sarLossText(o.tally); !loss.empty())
        said.push_back(loss);
    o.message.clear();
    for (std::size_t i = 0; i < said.size(); ++i)
        o.message += (i == 0 ? "" : "\n") + said[i];
    finish();
}
