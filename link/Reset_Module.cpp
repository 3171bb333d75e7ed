/*
 * Runs identify through the download module's sendCommand and stores the reply's leading
 * characters in the shared globals.
 */
#include "link/Reset_Module.h"

#include "link/Download_Module.h"
#include "link/core/BootPackets.h"
#include "shell/core/Global.h"

namespace Reset_Module {

BootSteps::StepResult ResetDevice() {
    QByteArray reply;
    BootSteps::StepResult result =
        Download_Module::sendCommand(BootSteps::Step::Identify, BootPackets::identifyMessage(),
                                     BootPackets::kIdentifyReplyLength, &reply);
    // Leaving here, before either global is assigned, is what keeps the earlier identification
    // after a failure.
    if (!result)
        return result;
    const std::string text(reply.constData(), size_t(reply.size()));
    global::DeviceID = text.substr(0, BootPackets::kDeviceIdLength);
    global::ModelName = global::DeviceID.substr(0, 7);
    return result;
}

} // namespace Reset_Module
