#include "platform/SessionDriver.h"

#include "platform/Timer.h"
#include "platform/Transport.h"

#include <algorithm>
#include <utility>

namespace {

std::string_view viewOf(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

} // namespace

SessionDriver::SessionDriver(Transport& transport, Timer& timer, bool& timerExpired,
                             QObject* parent)
    : QObject(parent), transport_(transport), timer_(timer), timerExpired_(timerExpired) {
    clock_.start();
    drainTimer_.setSingleShot(true);
    drainTimer_.setTimerType(Qt::PreciseTimer);
    connect(&drainTimer_, &QTimer::timeout, this, [this] {
        if (session_)
            settle();
    });
    connect(&transport_, &Transport::bytesArrived, this, &SessionDriver::onBytes);
    connect(&transport_, &Transport::lostDevice, this, &SessionDriver::onLost);
    // Connected after the timer's own handler, which sets the flag first.
    connect(&timer_, &Timer::fired, this, &SessionDriver::onTimer);
}

SessionDriver::~SessionDriver() = default;

bool SessionDriver::start(session::Session& session) {
    if (session_)
        return false;
    session_ = &session;
    lostPending_ = false;
    refusedPending_ = false;
    timerExpired_ = false;
    pending_.clear();
    held_.clear();
    session.start(now());
    settle();
    return true;
}

void SessionDriver::requestStop() {
    if (session_)
        session_->requestStop();
}

void SessionDriver::abandon() {
    if (!session_)
        return;
    session_ = nullptr;
    drainTimer_.stop();
    held_.clear();
    pending_.clear();
    lostPending_ = false;
    refusedPending_ = false;
    armedFor_.reset();
    timer_.setEnabled(false);
    timerExpired_ = false;
}

void SessionDriver::takeArrivals(session::Millis at) {
    const QByteArray bytes = transport_.readAll();
    if (bytes.isEmpty())
        return;
    pending_ += bytes;
    pendingAt_ = at;
}

void SessionDriver::deliver() {
    if (pending_.isEmpty())
        return;
    const QByteArray bytes = std::exchange(pending_, {});
    session_->feed(viewOf(bytes), pendingAt_);
}

void SessionDriver::onBytes() {
    if (!session_ || settling_)
        return;
    takeArrivals(now());
    // While a close or a change of speed waits for the line, what comes is
    // kept for the requests after it (a discard among them drops it).
    if (pending_.isEmpty() || !held_.empty())
        return;
    if (std::size_t(pending_.size()) >= session_->wakeBytes()) {
        deliver();
        settle();
    } else {
        arm();
    }
}

void SessionDriver::onTimer() {
    // Without a session of its own the timer serves some other wait, which
    // reads the flag itself; while the line drains the session is told
    // once the requests are carried out.
    if (!session_ || !held_.empty())
        return;
    const session::Millis t = now();
    takeArrivals(t);
    const std::optional<int> quiet = session_->wakeQuietMs();
    const bool quietOver = !pending_.isEmpty() && quiet && t >= pendingAt_ + *quiet;
    const std::optional<session::Millis> at = session_->wakeAt();
    // A firing before the wake-up time (or a wake-up time that stays) is
    // armed afresh for the time left.
    armedFor_.reset();
    if (!quietOver && !(at && t >= *at)) {
        // Early: bytes came after the timer was armed for their quiet spell.
        timerExpired_ = false;
        arm();
        return;
    }
    // What came before this moment is the session's before the moment is.
    deliver();
    session_->tick(t);
    timerExpired_ = false;
    settle();
}

void SessionDriver::onLost(const QString& reason) {
    if (!session_)
        return;
    if (settling_) {
        // Lost while a request was carried out: tell the session once that is done.
        lostPending_ = true;
        lostReason_ = reason;
        return;
    }
    // A session that has ended and waits for its close to be done has
    // nothing more to hear.
    if (!session_->finished()) {
        // What came before the device went away is still the session's.
        takeArrivals(now());
        deliver();
        const QByteArray why = reason.toUtf8();
        session_->lost(viewOf(why), now());
    }
    settle();
}

bool SessionDriver::carryOut() {
    while (!held_.empty()) {
        const session::Request& r = held_.front();
        if (r.kind == session::Request::Kind::Settings &&
            QString::fromLatin1(r.bytes.data(), qsizetype(r.bytes.size())) ==
                transport_.Settings()) {
            // The speed stays: the bytes before need not leave first.
            held_.pop_front();
            continue;
        }
        const bool waitsForLine =
            r.kind == session::Request::Kind::Close || r.kind == session::Request::Kind::Settings;
        if (waitsForLine && transport_.isOpen()) {
            // The bytes before it leave at their own speed; the window goes
            // on meanwhile.
            if (const int ms = transport_.msUntilSent(); ms > 0) {
                drainTimer_.start(ms);
                return false;
            }
        }
        const session::Request request = std::move(held_.front());
        held_.pop_front();
        const QByteArray bytes(request.bytes.data(), qsizetype(request.bytes.size()));
        switch (request.kind) {
        case session::Request::Kind::DiscardInput:
            transport_.discardInput();
            pending_.clear();
            break;
        case session::Request::Kind::Write:
            // A write the system refuses is the session's to judge, not
            // a reply that never comes.
            if (!transport_.write(bytes) && !lostPending_) {
                if (transport_.isOpen()) {
                    refusedPending_ = true;
                } else {
                    lostPending_ = true;
                    lostReason_ = transport_.lostReason();
                }
            }
            break;
        case session::Request::Kind::Settings:
            transport_.setSettings(QString::fromLatin1(bytes));
            break;
        case session::Request::Kind::Close:
            transport_.close();
            break;
        }
    }
    drainTimer_.stop();
    return true;
}

void SessionDriver::settle() {
    settling_ = true;
    for (;;) {
        for (session::Request& r : session_->takeRequests())
            held_.push_back(std::move(r));
        if (!carryOut()) {
            settling_ = false;
            // Meanwhile the timer rests: the session is told the time once
            // the line is empty and the requests are done.
            return;
        }
        if (refusedPending_) {
            refusedPending_ = false;
            session_->writeRefused({}, now());
            continue;
        }
        if (!lostPending_)
            break;
        lostPending_ = false;
        takeArrivals(now());
        deliver();
        const QByteArray why = lostReason_.toUtf8();
        session_->lost(viewOf(why), now());
    }
    settling_ = false;

    if (session_->finished()) {
        timer_.setEnabled(false);
        armedFor_.reset();
        timerExpired_ = false;
        pending_.clear();
        session_ = nullptr;
        emit finished();
        return;
    }
    arm();
    emit progressed();
    // Bytes that came while requests were carried out are fed from the event
    // loop, not from here, so that a board that never stops talking cannot
    // make this call itself without end.
    if (transport_.bytesAvailable() > 0 ||
        (!pending_.isEmpty() && std::size_t(pending_.size()) >= session_->wakeBytes()))
        QMetaObject::invokeMethod(this, &SessionDriver::onBytes, Qt::QueuedConnection);
}

void SessionDriver::arm() {
    std::optional<session::Millis> at = session_->wakeAt();
    bool quietSpell = false;
    if (const std::optional<int> quiet = session_->wakeQuietMs(); quiet && !pending_.isEmpty()) {
        const session::Millis end = pendingAt_ + *quiet;
        if (!at || end < *at) {
            at = end;
            quietSpell = true;
        }
    }
    if (!at) {
        timer_.setEnabled(false);
        armedFor_.reset();
        return;
    }
    // Armed once per wake-up time: restarting the timer on every piece of a
    // steady stream of bytes would keep it from ever firing. A quiet spell
    // moves with every piece, so the timer stays armed for its first end and,
    // firing early, is armed again for the end as it is then.
    const bool keep = timer_.running() && armedFor_ &&
                      (quietSpell ? *armedFor_ <= *at : *armedFor_ == *at);
    if (keep)
        return;
    timer_.setInterval(int(std::clamp<session::Millis>(*at - now(), 1, 32767)));
    timer_.setEnabled(true);
    armedFor_ = at;
}
