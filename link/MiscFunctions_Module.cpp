#include "link/MiscFunctions_Module.h"

#include "platform/SerialControl.h"
#include "platform/Timer.h"
#include "shell/core/Global.h"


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

void ClosePort() {
    port().setPortOpen(false);
}

} // namespace MiscFunctions_Module
