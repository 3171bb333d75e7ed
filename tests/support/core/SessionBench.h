#pragma once

#include "platform/core/Session.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// A session played in process on a line and a clock of the test, the way the
/// program's driver plays it on a port: the test's board schedules what comes
/// back (bytes, the device going away, the user's Stop), and the bench hands
/// the session each of them at its moment, or time when the session's wakeAt()
/// comes first. The clock counts microseconds, so that a character at 9600 baud
/// (1042 us) or at 57600 baud (174 us) can be paced; the session sees whole
/// milliseconds. How the bytes are cut (whole replies, pieces between pauses,
/// one byte at a time) is the board's choice: every split must end the same.
class SessionBench {
public:
    using Micros = std::int64_t;
    static constexpr Micros usOf(session::Millis ms) { return ms * 1000; }

    /// The clock starts at `startMs`.
    explicit SessionBench(session::Session& session, session::Millis startMs = 0)
        : session_(session), nowUs_(usOf(startMs)) {}

    /// Called with each request the session asks, in order, once the bench has
    /// carried it out: a discard has dropped the bytes that had arrived by then
    /// and were not fed (after a tick at T, bytes due at T have not arrived yet;
    /// after a feed at T they have), a close has ended every arrival. The board
    /// answers a write from here with arrive(), loseAt() and pass().
    std::function<void(const session::Request&)> onRequest;
    /// Called after the start and after every feed, tick, loss and Stop, before
    /// the requests are carried out (to take a session's passes or points).
    std::function<void()> afterStep;

    Micros nowUs() const { return nowUs_; }
    session::Millis now() const { return session::Millis(nowUs_ / 1000); }
    /// Time goes by on the bench (a write taking its bytes' time on the wire).
    void pass(Micros us) { nowUs_ += us; }

    /// `bytes` reach the program at `atUs`, fed in one piece.
    void arrive(Micros atUs, std::string bytes) { schedule({atUs, What::Bytes, std::move(bytes)}); }
    /// The device goes away at `atUs` (`reason` in the system's words).
    void loseAt(Micros atUs, std::string reason) {
        schedule({atUs, What::Lost, std::move(reason)});
    }
    /// The user clicks Stop at `atUs`.
    void stopAt(Micros atUs) { schedule({atUs, What::Stop, {}}); }
    /// Forgets every byte and loss still to come (the board's answer is called
    /// off); Stops stay.
    void dropScheduled() {
        std::erase_if(events_, [](const Event& e) { return e.what != What::Stop; });
    }

    /// Plays the session from its start until it has finished: true then. False
    /// when it waits for nothing (it would wait for ever) or takes more than
    /// `maxSteps` steps.
    bool play(int maxSteps = 1'000'000) {
        arrivedToUs_ = nowUs_;
        session_.start(now());
        settle();
        for (int steps = 0; !session_.finished(); ++steps) {
            if (steps >= maxSteps)
                return false;
            const std::optional<session::Millis> wake = session_.wakeAt();
            // Time the session asked for comes before bytes that arrive at the same moment:
            // a tick is only promised the bytes that came before it.
            if (wake && (events_.empty() || usOf(*wake) <= events_.front().atUs)) {
                nowUs_ = std::max(nowUs_, usOf(*wake));
                arrivedToUs_ = nowUs_ - 1;
                session_.tick(now());
            } else if (!events_.empty()) {
                Event e = std::move(events_.front());
                events_.pop_front();
                nowUs_ = std::max(nowUs_, e.atUs);
                arrivedToUs_ = nowUs_;
                switch (e.what) {
                case What::Bytes:
                    session_.feed(e.text, now());
                    break;
                case What::Lost:
                    session_.lost(e.text, now());
                    break;
                case What::Stop:
                    session_.requestStop();
                    break;
                }
            } else {
                return false;
            }
            settle();
        }
        return true;
    }

private:
    enum class What { Bytes, Lost, Stop };
    struct Event {
        Micros atUs;
        What what;
        std::string text;
    };

    // In time order; events at one moment in the order they were scheduled.
    void schedule(Event e) {
        if (closed_ && e.what != What::Stop)
            return;
        const auto at = std::upper_bound(events_.begin(), events_.end(), e.atUs,
                                         [](Micros t, const Event& x) { return t < x.atUs; });
        events_.insert(at, std::move(e));
    }

    // Requests that a board's answer brings about (a refused write ends the
    // session) are carried out with those before them.
    void settle() {
        if (afterStep)
            afterStep();
        for (std::vector<session::Request> asked = session_.takeRequests(); !asked.empty();
             asked = session_.takeRequests())
            for (const session::Request& r : asked)
                carryOut(r);
    }

    void carryOut(const session::Request& r) {
        using Kind = session::Request::Kind;
        if (r.kind == Kind::DiscardInput) {
            std::erase_if(events_, [&](const Event& e) {
                return e.what == What::Bytes && e.atUs <= arrivedToUs_;
            });
        } else if (r.kind == Kind::Close) {
            closed_ = true;
            dropScheduled();
        }
        if (onRequest)
            onRequest(r);
    }

    session::Session& session_;
    Micros nowUs_;
    // Bytes due up to this moment have reached the program.
    Micros arrivedToUs_ = -1;
    std::deque<Event> events_;
    bool closed_ = false;
};
