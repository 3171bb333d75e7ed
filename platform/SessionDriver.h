#pragma once

#include "platform/core/Session.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <optional>

class Timer;
class Transport;

/// Runs one session at a time on a transport and the program's one timer,
/// without blocking and without a loop of its own: bytes that arrive are fed
/// to the session, the timer is armed for the session's wakeAt() and its
/// firing is fed as time, and the session's requests are carried out in
/// order. The timer keeps its observable rules: while a session waits for a
/// moment the timer is enabled with the time left as interval; once the
/// session has been told, `timerExpired` (set by the timer's own handler) is
/// false again, and when the session ends the timer is disabled.
class SessionDriver : public QObject {
    Q_OBJECT
public:
    SessionDriver(Transport& transport, Timer& timer, bool& timerExpired,
                  QObject* parent = nullptr);
    ~SessionDriver() override;

    /// Starts `session` on the open port. The session must stay alive until
    /// finished() is emitted; a second start while one runs is refused.
    bool start(session::Session& session);
    bool busy() const { return session_ != nullptr; }
    /// Passes the user's Stop on to the running session.
    void requestStop();
    /// Milliseconds since the driver was made: the clock sessions are fed.
    session::Millis now() const { return clock_.elapsed(); }

signals:
    /// The running session has been fed bytes or time (live charts follow it).
    void progressed();
    /// The session has ended; its result is final.
    void finished();

private:
    void onBytes();
    void onTimer();
    void onLost(const QString& reason);
    /// Carries out what the session asked, re-arms the timer, and ends the
    /// run when the session has finished.
    void settle();

    Transport& transport_;
    Timer& timer_;
    bool& timerExpired_;
    QElapsedTimer clock_;
    session::Session* session_ = nullptr;
    bool settling_ = false;
    bool lostPending_ = false;
    bool refusedPending_ = false;
    /// The wake-up time the timer is armed for.
    std::optional<session::Millis> armedFor_;
    QString lostReason_;
};
