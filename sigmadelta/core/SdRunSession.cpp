#include "sigmadelta/core/SdRunSession.h"

#include "platform/core/LineSettings.h"

#include <algorithm>
#include <utility>

RunRecord sdRunRecord(const SdRunSetup& setup) {
    RunRecord r;
    r.dateTime = setup.dateTimeNow ? setup.dateTimeNow() : runDateTimeNow();
    r.model = setup.model;
    r.family = RunFamily::SigmaDelta;
    r.baud = lineSettingsBaud(setup.serialSettings);
    r.decimalPoint = setup.decimalPoint == ',' ? ',' : '.';
    r.sd = setup.analysis;
    // A negative count asks for none.
    r.samplesAsked = int(std::clamp<long long>(setup.samples, 0, kSdMaxSamples));
    return r;
}

SdRunSession::SdRunSession(SdRunSetup setup) : setup_(std::move(setup)) {
    result_.auxMin = auxStartMin(setup_.model);
    result_.run = sdRunRecord(setup_);
    result_.tally.asked = result_.run.samplesAsked;
    setChannels(setup_.primaryOn, setup_.auxOn);
}

void SdRunSession::setChannels(bool primaryOn, bool auxOn) {
    primaryStore_ = setup_.primaryOn && primaryOn;
    auxStore_ = setup_.auxOn && auxOn;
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
    heardSincePacket_ = true;
    pending_.append(bytes);
    RXDataPacket(now);
}

void SdRunSession::tick(session::Millis now) {
    if (state_ == State::Pausing && now >= pauseEnd_) {
        discardInput();
        write(std::string(1, kRun));
        runStarted_ = true;
        result_.runSentAt = now;
        lastPacketAt_ = now;
        heardSincePacket_ = false;
        if (result_.tally.asked == 0)
            end(now);
        else
            beginWait(now);
    } else if (state_ == State::Waiting && now >= deadline_) {
        // The pass that ran out accounts for its own slot, junk and all.
        junk_ = 0;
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
    // The wait ends at the latest when the run has gone 2 s without a packet.
    deadline_ = std::min(now + kPacketTimeoutMs, lastPacketAt_ + kNoPacketMs);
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
        const std::size_t before = packet_.buffer().size();
        if (const auto bytes = packet_.feed(read)) {
            junk_ = 0;
            endPass(SdRunPass::Outcome::Received, &*bytes, now);
            continue;
        }
        if (packet_.refused()) {
            junk_ = 0;
            endPass(SdRunPass::Outcome::Refused, nullptr, now);
            continue;
        }
        junk_ += static_cast<long long>(before + read.size() - packet_.buffer().size());
        if (junk_ >= kJunkPerPacket) {
            // The junk stood in for this pass's packet: a packet begun after it is the
            // next pass's, read afresh by its wait.
            junk_ -= kJunkPerPacket;
            pending_.insert(0, packet_.buffer());
            packet_ = SdPacket{};
            endPass(SdRunPass::Outcome::Junk, nullptr, now);
        }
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
        RunSample s;
        s.index = std::int32_t(pass_);
        // The switches as they stand when the packet came.
        s.primaryOff = !primaryStore_;
        s.auxOff = !auxStore_;
        if (primaryStore_) {
            s.primary = primarySample(setup_.model, *bytes);
            s.primary24 = primarySample24(*bytes);
            p.primaryScale = primaryScaleRule(s.primary, result_.primaryMax, result_.primaryMin);
        }
        if (auxStore_) {
            s.aux = auxSample(setup_.model, *bytes);
            p.auxScale = auxScaleRule(setup_.model, s.aux, result_.auxMax, result_.auxMin);
        }
        p.sample = s;
        result_.run.samples.push_back(s);
        break;
    }
    case SdRunPass::Outcome::Refused:
        ++t.refused;
        break;
    case SdRunPass::Outcome::TimedOut:
        ++t.timedOut;
        break;
    case SdRunPass::Outcome::Junk:
        ++t.junk;
        break;
    case SdRunPass::Outcome::Lost:
        break;
    }
    passes_.push_back(std::move(p));
    ++pass_;
    if (outcome == SdRunPass::Outcome::Received) {
        lastPacketAt_ = now;
        heardSincePacket_ = false;
    }
    // A board that sends no packet for 2 s has stopped converting, lost its power
    // or talks at another speed: end the run now rather than after a second (or a
    // packet's worth of junk) for each sample still to come.
    if (now >= lastPacketAt_ + kNoPacketMs) {
        (heardSincePacket_ ? t.noPacket : t.silent) = true;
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
    RunRecord& run = result_.run;
    run.dateTime = setup_.dateTimeNow ? setup_.dateTimeNow() : runDateTimeNow();
    run.samplePasses = int(pass_);
    // Of the switches the analysis also reads where they stand at the end.
    run.sd.primary.offAtEnd = run.sd.primary.on && setup_.primaryOn && !primaryStore_;
    run.sd.aux.offAtEnd = run.sd.aux.on && setup_.auxOn && !auxStore_;
    result_.message = result_.lost
                          ? acquisitionStoppedText("The connection to the board was lost (" +
                                                       *result_.lost + ").",
                                                   result_.tally.received)
                          : sdRunEndText(result_.tally, run.baud);
    finish();
}
