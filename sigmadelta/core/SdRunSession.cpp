#include "sigmadelta/core/SdRunSession.h"

#include <algorithm>
#include <utility>

SdRunSession::SdRunSession(SdRunSetup setup) : setup_(std::move(setup)) {
    result_.auxMin = auxStartMin(setup_.model);
    result_.tally.asked = std::max(0LL, setup_.samples);
}

void SdRunSession::start(session::Millis now) {
    result_.startedAt = now;
    changeSettings(setup_.serialSettings);
    discardInput();
    write(setup_.configuration);
    state_ = State::Pausing;
    pauseEnd_ = now + kConfigurationPauseMs;
    wakeAt(pauseEnd_);
}

void SdRunSession::feed(std::string_view bytes, session::Millis now) {
    // What comes during the pause is dropped before the run command anyway.
    if (state_ != State::Waiting || bytes.empty())
        return;
    heard_ = true;
    pending_.append(bytes);
    RXDataPacket(now);
}

void SdRunSession::tick(session::Millis now) {
    if (state_ == State::Pausing && now >= pauseEnd_) {
        discardInput();
        write(std::string(1, kRun));
        runStarted_ = true;
        result_.runSentAt = now;
        if (result_.tally.asked == 0)
            end(now);
        else
            beginWait(now);
    } else if (state_ == State::Waiting && now >= deadline_) {
        endPass(SdRunPass::Outcome::TimedOut, nullptr, now);
        // Characters left waiting may complete the next packet at once.
        RXDataPacket(now);
    }
}

void SdRunSession::lost(std::string_view reason, session::Millis now) {
    if (state_ == State::Done || state_ == State::Idle)
        return;
    result_.lost = std::string(reason);
    // The wait in progress ends without its packet; it still counts as a pass.
    if (state_ == State::Waiting) {
        SdRunPass p;
        p.index = pass_;
        p.outcome = SdRunPass::Outcome::Lost;
        passes_.push_back(p);
        ++pass_;
    }
    end(now);
}

void SdRunSession::requestStop() {
    stopRequested_ = true;
}

std::vector<SdRunPass> SdRunSession::takePasses() {
    return std::exchange(passes_, {});
}

void SdRunSession::beginWait(session::Millis now) {
    state_ = State::Waiting;
    // Every wait starts with an empty packet buffer; characters not yet read
    // stay waiting, but only characters that arrive from now on are heard.
    packet_ = SdPacket{};
    heard_ = false;
    deadline_ = now + kPacketTimeoutMs;
    wakeAt(deadline_);
}

void SdRunSession::RXDataPacket(session::Millis now) {
    // One pass after another as long as the characters waiting end them:
    // endPass starts the next wait, or ends the run.
    while (state_ == State::Waiting) {
        // A read takes 11 characters once they wait, then those that complete
        // the packet begun; what follows a packet is left for the next wait.
        std::size_t take = 0;
        if (packet_.waitsForRest())
            take = std::min(pending_.size(), SdPacket::kPacketLength - packet_.buffer().size());
        else if (pending_.size() >= SdPacket::kReadThreshold)
            take = SdPacket::kReadThreshold;
        if (take == 0) {
            // Fed again once what completes the next read is in.
            const std::size_t wanted = packet_.waitsForRest()
                                           ? SdPacket::kPacketLength - packet_.buffer().size()
                                           : SdPacket::kReadThreshold;
            wakeOnBytes(wanted > pending_.size() ? wanted - pending_.size() : 1);
            return;
        }
        const std::string read = pending_.substr(0, take);
        pending_.erase(0, take);
        if (const auto bytes = packet_.feed(read))
            endPass(SdRunPass::Outcome::Received, &*bytes, now);
        else if (packet_.refused())
            endPass(SdRunPass::Outcome::Refused, nullptr, now);
    }
}

void SdRunSession::endPass(SdRunPass::Outcome outcome, const SdPacketBytes* bytes,
                           session::Millis now) {
    SdRunPass p;
    p.index = pass_;
    p.outcome = outcome;
    SdRunTally& t = result_.tally;
    switch (outcome) {
    case SdRunPass::Outcome::Received: {
        ++t.received;
        p.bytes = *bytes;
        result_.lastPacket = *bytes;
        SdRunSample s;
        s.index = pass_;
        if (setup_.primaryOn) {
            s.primary = primarySample(setup_.model, *bytes);
            s.primary24 = primarySample24(*bytes);
            p.primaryScale = primaryScaleRule(s.primary, result_.primaryMax, result_.primaryMin);
        }
        if (setup_.auxOn) {
            s.aux = auxSample(setup_.model, *bytes);
            p.auxScale = auxScaleRule(setup_.model, s.aux, result_.auxMax, result_.auxMin);
        }
        p.sample = s;
        result_.samples.push_back(s);
        break;
    }
    case SdRunPass::Outcome::Refused:
        ++t.refused;
        break;
    case SdRunPass::Outcome::TimedOut:
        ++t.timedOut;
        break;
    case SdRunPass::Outcome::Lost:
        break;
    }
    passes_.push_back(std::move(p));
    ++pass_;
    // A board that sends nothing at all for two waits has stopped converting
    // (or lost its power): end the run now rather than after a second for
    // each sample still to come.
    quietPasses_ = outcome == SdRunPass::Outcome::TimedOut && !heard_ ? quietPasses_ + 1 : 0;
    if (quietPasses_ >= kSilentPassesToStop) {
        t.silent = true;
        end(now);
    } else if (pass_ >= t.asked || stopRequested_) {
        end(now);
    } else {
        beginWait(now);
    }
}

void SdRunSession::end(session::Millis now) {
    state_ = State::Done;
    result_.tally.passes = pass_;
    result_.endedAt = now;
    wakeAt(std::nullopt);
    if (!result_.lost) {
        discardInput();
        write(std::string(1, kStop));
    }
    finish();
}
