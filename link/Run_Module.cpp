#include "link/Run_Module.h"

#include "link/Download_Module.h"
#include "link/core/BootPackets.h"

namespace Run_Module {

bool RunCode() {
    return Download_Module::sendAcknowledgedPacket(BootPackets::runPacket());
}

} // namespace Run_Module
