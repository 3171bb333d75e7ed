#include "link/MiscFunctions_Module.h"

#include "platform/SerialControl.h"
#include "shell/core/Global.h"

namespace MiscFunctions_Module {

bool OpenPort(SerialControl& MSComm1) {
    return MSComm1.setPortOpen(true).isEmpty();
}

void DiscardInput(SerialControl& MSComm1) {
    MSComm1.discardInput();
}

bool SendBytes(SerialControl& MSComm1, const QByteArray& bytes) {
    global::OutputBuffer.assign(bytes.begin(), bytes.end());
    return MSComm1.setOutput(bytes);
}

void ClosePort(SerialControl& MSComm1) {
    MSComm1.setPortOpen(false);
}

} // namespace MiscFunctions_Module
