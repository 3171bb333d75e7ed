#include "link/MiscFunctions_Module.h"

#include "platform/SerialControl.h"
#include "platform/Timer.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "shell/core/Global.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace MiscFunctions_Module {

namespace {
SerialControl& port() {
    return Windows::MOTH().MSComm1();
}
Timer& timer() {
    return Windows::MOTH().Timer1();
}

// Runs the window events that are pending; with mayBlock and nothing pending,
// sleeps until the next event arrives (a byte from the port, the
// timer, a click) instead of spinning.
void letEventsRun(bool mayBlock) {
    QCoreApplication::processEvents(mayBlock ? QEventLoop::WaitForMoreEvents
                                             : QEventLoop::AllEvents);
}
} // namespace

bool OpenPort() {
    return port().setPortOpen(true).isEmpty();
}

void DiscardInput() {
    port().Input();
}

void SendBytes(const QByteArray& bytes) {
    global::OutputBuffer.assign(bytes.begin(), bytes.end());
    port().setOutput(bytes);
}

bool WaitForBytes(int16_t Interval, int16_t Count) {
    global::TimerExpired = false;
    bool result = false;
    timer().setInterval(Interval);
    timer().setEnabled(true);
    bool first = true;
    while (!global::TimerExpired) {
        // The first poll does not sleep, so bytes already waiting count at once.
        letEventsRun(!first);
        first = false;
        if (port().InBufferCount() == Count) {
            global::TimerExpired = true;
            result = true;
        }
    }
    timer().setEnabled(false);
    global::TimerExpired = false;
    return result;
}

void Pause(int16_t Interval) {
    global::TimerExpired = false;
    timer().setInterval(Interval);
    timer().setEnabled(true);
    while (!global::TimerExpired)
        letEventsRun(true);
    timer().setEnabled(false);
    global::TimerExpired = false;
}

void ClosePort() {
    port().setPortOpen(false);
}

} // namespace MiscFunctions_Module
