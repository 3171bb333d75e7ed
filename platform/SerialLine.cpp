#include "platform/SerialLine.h"

namespace {
// The timer's event comes first: connected before the driver connects its own.
Timer& withEvent(Timer& timer, SerialLine& line) {
    QObject::connect(&timer, &Timer::fired, &line, &SerialLine::Timer1_Timer);
    return timer;
}
} // namespace

SerialLine::SerialLine(QObject* parent) : SerialLine(ownFlag_, parent) {}

SerialLine::SerialLine(bool& timerExpired, QObject* parent)
    : QObject(parent), timerExpired_(timerExpired),
      driver_(port_, withEvent(timer_, *this), timerExpired_) {
    port_.setObjectName("MSComm1");
    timer_.setObjectName("Timer1");
}

SerialLine::~SerialLine() = default;
