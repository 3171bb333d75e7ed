#include "platform/Timer.h"

Timer::Timer(QObject* parent) : QObject(parent) {
    // The coarse timer fires up to 5 % early; time-outs of the board's replies
    // must not be cut short.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timer::fired);
}

void Timer::setInterval(int ms) {
    interval_ = ms;
    apply();
}

void Timer::setEnabled(bool on) {
    enabled_ = on;
    apply();
}

void Timer::apply() {
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}
