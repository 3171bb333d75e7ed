/*
 * Starts the firmware by sending the run packet through the download module's acknowledged
 * exchange.
 */
#include "link/Run_Module.h"

#include "link/Download_Module.h"
#include "link/core/BootPackets.h"

namespace Run_Module {

BootSteps::StepResult RunCode() {
    return Download_Module::sendAcknowledgedPacket(BootSteps::Step::Run, BootPackets::runPacket());
}

} // namespace Run_Module
