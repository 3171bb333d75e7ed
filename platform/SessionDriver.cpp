#include "platform/SessionDriver.h"

#include "platform/Timer.h"
#include "platform/Transport.h"

#include <algorithm>

SessionDriver::SessionDriver(Transport& transport, Timer& timer, bool& timerExpired,
                             QObject* parent)
    : QObject(parent), transport_(transport), timer_(timer), timerExpired_(timerExpired) {
    clock_.start();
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
    session.start(now());
    settle();
    return true;
}

void SessionDriver::requestStop() {
    if (session_)
        session_->requestStop();
}

void SessionDriver::onBytes() {
    if (!session_ || settling_)
        return;
    const QByteArray bytes = transport_.readAll();
    if (bytes.isEmpty())
        return;
    session_->feed(std::string_view(bytes.constData(), size_t(bytes.size())), now());
    settle();
}

void SessionDriver::onTimer() {
    // Without a session of its own the timer serves some other wait, which
    // reads the flag itself.
    if (!session_)
        return;
    session_->tick(now());
    timerExpired_ = false;
    // A firing before the wake-up time (or a wake-up time that stays) is
    // armed afresh for the time left.
    armedFor_.reset();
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
    // What came before the device went away is still the session's.
    const QByteArray bytes = transport_.readAll();
    if (!bytes.isEmpty())
        session_->feed(std::string_view(bytes.constData(), size_t(bytes.size())), now());
    const QByteArray why = reason.toUtf8();
    session_->lost(std::string_view(why.constData(), size_t(why.size())), now());
    settle();
}

void SessionDriver::settle() {
    settling_ = true;
    for (;;) {
        for (const session::Request& r : session_->takeRequests()) {
            const QByteArray bytes(r.bytes.data(), qsizetype(r.bytes.size()));
            switch (r.kind) {
            case session::Request::Kind::DiscardInput:
                transport_.discardInput();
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
        if (refusedPending_) {
            refusedPending_ = false;
            session_->writeRefused({}, now());
            continue;
        }
        if (!lostPending_)
            break;
        lostPending_ = false;
        const QByteArray bytes = transport_.readAll();
        if (!bytes.isEmpty())
            session_->feed(std::string_view(bytes.constData(), size_t(bytes.size())), now());
        const QByteArray why = lostReason_.toUtf8();
        session_->lost(std::string_view(why.constData(), size_t(why.size())), now());
    }
    settling_ = false;

    if (session_->finished()) {
        timer_.setEnabled(false);
        armedFor_.reset();
        timerExpired_ = false;
        session_ = nullptr;
        emit finished();
        return;
    }
    if (const auto at = session_->wakeAt()) {
        // Armed once per wake-up time: restarting the timer on every piece of
        // a steady stream of bytes would keep it from ever firing.
        if (at != armedFor_ || !timer_.running()) {
            timer_.setInterval(int(std::clamp<session::Millis>(*at - now(), 1, 32767)));
            timer_.setEnabled(true);
            armedFor_ = at;
        }
    } else {
        timer_.setEnabled(false);
        armedFor_.reset();
    }
    emit progressed();
    // Bytes that came while requests were carried out are fed from the event
    // loop, not from here, so that a board that never stops talking cannot
    // make this call itself without end.
    if (transport_.bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SessionDriver::onBytes, Qt::QueuedConnection);
}
