#pragma once

#include "platform/SerialControl.h"
#include "platform/SessionDriver.h"
#include "platform/Timer.h"

#include <QObject>

/// The program's one serial line: the serial control MSComm1, the timer Timer1 and the driver
/// that runs the exchanges with the board on both, one at a time. The program's start-up (and
/// moth-cli) makes one and hands it to whatever talks to the board; nothing finds it on its own.
class SerialLine : public QObject {
    Q_OBJECT
public:
    /// A line whose timer sets a flag of its own.
    explicit SerialLine(QObject* parent = nullptr);
    /// A line whose timer sets `timerExpired` (the program-wide flag of the window program),
    /// which must outlive the line.
    explicit SerialLine(bool& timerExpired, QObject* parent = nullptr);
    ~SerialLine() override;

    SerialControl& MSComm1() { return port_; }
    Timer& Timer1() { return timer_; }
    /// Runs the exchanges with the board on MSComm1 and Timer1.
    SessionDriver& driver() { return driver_; }
    /// The flag Timer1's event sets.
    bool& timerExpired() { return timerExpired_; }

    /// Timer1's event: sets the flag and nothing else. It runs before the driver takes the
    /// firing, so that a session sees the flag set.
    void Timer1_Timer() { timerExpired_ = true; }

private:
    bool ownFlag_ = false;
    bool& timerExpired_;
    SerialControl port_;
    Timer timer_;
    // Made after the timer's event is connected (see Timer1_Timer).
    SessionDriver driver_;
};
