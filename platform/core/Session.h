#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// An exchange with the board as a plain object. It is fed the bytes that
/// arrive and the passing of time, asks for bytes to be written and for port
/// actions, and ends with a result of its own type. Nothing in it blocks or
/// waits: a driver (platform/SessionDriver) connects it to a transport and the
/// program's one timer, and tests feed it directly with a clock of their own,
/// in bulk or byte by byte.
namespace session {

/// Milliseconds on a monotonic clock. A session only compares and subtracts
/// them, so any starting point will do.
using Millis = std::int64_t;

/// One request of a session to its driver, carried out in the order asked.
struct Request {
    enum class Kind {
        /// Drop every byte received so far, also those the system holds that
        /// have not been fed yet: stale bytes are never taken for a reply.
        DiscardInput,
        /// Send `bytes` in index order, nothing added.
        Write,
        /// Change the line settings to `bytes` ("57600,N,8,1") once what was
        /// sent has left at the old speed.
        Settings,
        /// Close the port once what was sent has left.
        Close,
    };
    Kind kind;
    std::string bytes;

    friend bool operator==(const Request&, const Request&) = default;
};

class Session {
public:
    virtual ~Session() = default;

    /// Begins the exchange at `now` (the port is open).
    virtual void start(Millis now) = 0;
    /// Bytes that came from the board since the last feed, in order, with
    /// the moment the last of them arrived. Bytes received before a
    /// DiscardInput are never fed after it. A driver may hold arrivals back
    /// until wakeBytes() of them wait, or until the line has been quiet for
    /// wakeQuietMs(); it may also feed sooner (before a tick, before lost()),
    /// so any split of the bytes must give the same result.
    virtual void feed(std::string_view bytes, Millis now) = 0;
    /// Time has passed. The driver calls it when wakeAt() is reached; it may
    /// also come earlier or more often, and must then do nothing harmful.
    /// Bytes that arrived before `now` have been fed before it.
    virtual void tick(Millis now) = 0;
    /// The device went away (`reason` in the system's words). What it sent
    /// before has been fed.
    virtual void lost(std::string_view reason, Millis now) = 0;
    /// The system did not take bytes the session asked to write although the
    /// port is open (`reason` in the system's words, empty when it gave
    /// none). A port that has closed comes as lost() instead.
    virtual void writeRefused(std::string_view reason, Millis now) {
        (void)reason;
        (void)now;
    }
    /// The user asked the exchange to stop (a run's Stop button). Exchanges
    /// that cannot stop half-way ignore it.
    virtual void requestStop() {}

    bool finished() const { return finished_; }
    /// When the session wants tick() next; empty while it waits for bytes only,
    /// or for nothing.
    std::optional<Millis> wakeAt() const { return wakeAt_; }
    /// How many bytes, counted from the last feed, the session waits for
    /// before it wants feeding; 1 (the start) means every arrival.
    std::size_t wakeBytes() const { return wakeBytes_; }
    /// Feed what waits, though fewer than wakeBytes(), once no byte has come
    /// for this many milliseconds after the last; empty: only at wakeBytes()
    /// or at wakeAt().
    std::optional<int> wakeQuietMs() const { return wakeQuietMs_; }
    /// The requests asked since the last call, in order.
    std::vector<Request> takeRequests();

protected:
    void discardInput();
    void write(std::string bytes);
    void changeSettings(std::string settings);
    void closePort();
    void wakeAt(std::optional<Millis> at) { wakeAt_ = at; }
    /// What else wakes the session (see wakeBytes and wakeQuietMs): a block of
    /// 500 characters is fed once, not in the pieces the port hands over.
    void wakeOnBytes(std::size_t count) { wakeBytes_ = count < 1 ? 1 : count; }
    void wakeOnQuiet(std::optional<int> ms) { wakeQuietMs_ = ms; }
    /// Ends the session; the caller has set its result before.
    void finish();

private:
    std::vector<Request> requests_;
    std::optional<Millis> wakeAt_;
    std::size_t wakeBytes_ = 1;
    std::optional<int> wakeQuietMs_;
    bool finished_ = false;
};

/// The wait for a reply of exactly `count` bytes within `intervalMs`, started
/// once the request has been handed to the port. It succeeds at the first
/// feed after which exactly `count` bytes wait; more bytes than `count` never
/// succeed, so a longer reply runs into the time-out, as does a shorter one.
class ReplyWait {
public:
    enum class State { Waiting, Complete, TimedOut };

    void start(Millis now, int intervalMs, std::size_t count);
    /// Adds bytes; returns the state after them.
    State feed(std::string_view bytes);
    /// The state at `now`: TimedOut once the interval has passed without
    /// success.
    State tick(Millis now);
    State state() const { return state_; }
    Millis deadline() const { return deadline_; }
    const std::string& received() const { return received_; }

private:
    State state_ = State::Waiting;
    Millis deadline_ = 0;
    std::size_t count_ = 0;
    std::string received_;
};

} // namespace session
