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

QString acquisitionStoppedMessage(const QString& why, int samples) {
    return QString("%1 The acquisition stopped after %2 samples.").arg(why).arg(samples);
}

QString lostConnectionText(const SerialControl& MSComm1) {
    const QString reason = MSComm1.lostReason();
    return reason.isEmpty() ? QString()
                            : QString("The connection to the board was lost (%1).").arg(reason);
}

} // namespace MiscFunctions_Module
