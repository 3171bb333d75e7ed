#pragma once

#include "platform/core/Session.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <optional>

class Timer;
class Transport;

/// Runs one session at a time on a transport and the program's one timer,
/// without blocking and without a loop of its own. Bytes that arrive are held
/// until the session wants them (wakeBytes() of them wait, the line has been
/// quiet for wakeQuietMs(), or its wakeAt() has come) and then fed in one
/// piece; the timer is armed for the nearest of those moments and its firing
/// is fed as time; the session's requests are carried out in order. A close
/// or a change of speed waits, from the event loop, until what was sent has
/// left at its own speed; the requests after it wait with it. The timer keeps
/// its observable rules: while a session waits for a moment the timer is
/// enabled with the time left as interval; once the session has been told,
/// `timerExpired` (set by the timer's own handler) is false again, and when
/// the session ends the timer is disabled.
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
    /// Lets go of the running session where it is, for a program that ends in the middle of
    /// an exchange: it is fed nothing more, the requests it has not had carried out are
    /// dropped, the timer is disabled, and finished() does not come. The session may go then.
    void abandon();
    /// Milliseconds since the driver was made: the clock sessions are fed.
    session::Millis now() const { return clock_.elapsed(); }
    /// Bytes that came and wait to be fed (the session wants more of them, or
    /// a quiet spell after them).
    qsizetype bytesHeld() const { return pending_.size(); }

signals:
    /// The running session has been fed bytes or time (live charts follow it).
    void progressed();
    /// The session has ended and its requests have been carried out (a close
    /// it asked for is done); its result is final.
    void finished();

private:
    void onBytes();
    void onTimer();
    void onLost(const QString& reason);
    /// Takes what the transport holds into the bytes not yet fed.
    void takeArrivals(session::Millis at);
    /// Feeds the bytes not yet fed, with the moment the last of them came.
    void deliver();
    /// Carries out the requests in order; false when a close or a change of
    /// speed waits for the line to empty (the drain timer resumes it).
    bool carryOut();
    /// Carries out what the session asked, re-arms the timer, and ends the
    /// run when the session has finished.
    void settle();
    /// Arms the timer for the nearest moment the session wants: its wakeAt(),
    /// or the end of a quiet spell after bytes not yet fed.
    void arm();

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
    /// Bytes that came and are not fed yet, and when the last of them came.
    QByteArray pending_;
    session::Millis pendingAt_ = 0;
    /// Requests not carried out yet: those behind a close or a change of
    /// speed that waits for the line to empty.
    std::deque<session::Request> held_;
    QTimer drainTimer_;
};
