#include "link/MiscFunctions_Module.h"

#include "platform/SerialControl.h"
#include "platform/Timer.h"
#include "shell/core/Global.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace MiscFunctions_Module {

namespace {
std::function<SerialControl&()>& portSource() {
    static std::function<SerialControl&()> source;
    return source;
}
std::function<Timer&()>& timerSource() {
    static std::function<Timer&()> source;
    return source;
}
SerialControl& port() {
    return MSComm1();
}
Timer& timer() {
    return Timer1();
}

// Runs the window events that are pending; with mayBlock and nothing pending,
// sleeps until the next event arrives (a byte from the port, the
// timer, a click) instead of spinning.
void letEventsRun(bool mayBlock) {
    QCoreApplication::processEvents(mayBlock ? QEventLoop::WaitForMoreEvents
                                             : QEventLoop::AllEvents);
}
} // namespace

void useLine(std::function<SerialControl&()> port, std::function<Timer&()> timer) {
    portSource() = std::move(port);
    timerSource() = std::move(timer);
}

SerialControl& MSComm1() {
    return portSource()();
}

Timer& Timer1() {
    return timerSource()();
}

bool OpenPort() {
    return port().setPortOpen(true).isEmpty();
}

void DiscardInput() {
    port().discardInput();
}

bool SendBytes(const QByteArray& bytes) {
    global::OutputBuffer.assign(bytes.begin(), bytes.end());
    return port().setOutput(bytes);
}

bool WaitOnTimer1(int16_t Interval, const std::function<bool()>& done) {
    // A handler run from inside a wait may start a wait of its own. Timer1 is
    // the one timer for both: when the inner wait ends, the outer one gets
    // its timer back (started afresh), or it would wait for ever.
    static int active = 0;
    const bool nested = active > 0;
    const int outerInterval = timer().Interval();
    ++active;

    global::TimerExpired = false;
    bool result = false;
    timer().setInterval(Interval);
    timer().setEnabled(true);
    bool first = true;
    while (!global::TimerExpired) {
        // The first poll does not sleep, so bytes already waiting count at once.
        letEventsRun(!first);
        first = false;
        if (done()) {
            global::TimerExpired = true;
            result = true;
        }
    }
    --active;
    global::TimerExpired = false;
    if (nested) {
        timer().setInterval(outerInterval);
        timer().setEnabled(true);
    } else {
        timer().setEnabled(false);
    }
    return result;
}

bool WaitForBytes(int16_t Interval, int16_t Count) {
    return WaitOnTimer1(Interval, [Count] { return port().InBufferCount() == Count; });
}

void Pause(int16_t Interval) {
    WaitOnTimer1(Interval, [] { return false; });
}

void ClosePort() {
    port().setPortOpen(false);
}

QString acquisitionStoppedMessage(const QString& why, int samples) {
    return QString("%1 The acquisition stopped after %2 samples.").arg(why).arg(samples);
}

QString lostConnectionText() {
    const QString reason = port().lostReason();
    return reason.isEmpty() ? QString()
                            : QString("The connection to the board was lost (%1).").arg(reason);
}

} // namespace MiscFunctions_Module
