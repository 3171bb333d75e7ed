/*
 * Queues what an exchange asks for until its driver collects it, and judges a reply by its byte
 * count and deadline.
 */
#include "platform/core/Session.h"

#include <utility>

namespace session {

std::vector<Request> Session::takeRequests() {
    // Swapping in an empty vector hands the queue over once, so no request is collected twice.
    return std::exchange(requests_, {});
}

void Session::discardInput() {
    requests_.push_back({Request::Kind::DiscardInput, {}});
}

void Session::write(std::string bytes) {
    requests_.push_back({Request::Kind::Write, std::move(bytes)});
}

void Session::changeSettings(std::string settings) {
    requests_.push_back({Request::Kind::Settings, std::move(settings)});
}

void Session::closePort() {
    requests_.push_back({Request::Kind::Close, {}});
}

void Session::finish() {
    finished_ = true;
    wakeAt_.reset();
}

void ReplyWait::start(Millis now, int intervalMs, std::size_t count) {
    state_ = State::Waiting;
    deadline_ = now + intervalMs;
    count_ = count;
    received_.clear();
}

ReplyWait::State ReplyWait::feed(std::string_view bytes) {
    if (state_ != State::Waiting)
        return state_;
    received_.append(bytes);
    // Equality, not "at least": with a count of 4, feeds of 3 and 2 bytes jump from 3 to 5 and
    // stay Waiting.
    if (received_.size() == count_)
        state_ = State::Complete;
    return state_;
}

ReplyWait::State ReplyWait::tick(Millis now) {
    if (state_ == State::Waiting && now >= deadline_)
        state_ = State::TimedOut;
    return state_;
}

} // namespace session
