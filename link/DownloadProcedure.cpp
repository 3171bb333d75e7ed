/*
 * Passes on the last opening failure message kept by the shared serial control, MSComm1.
 */
#include "link/DownloadProcedure.h"

#include "link/MiscFunctions_Module.h"
#include "platform/SerialControl.h"

namespace DownloadProcedure {

QString portOpenFailureMessage() {
    return MiscFunctions_Module::MSComm1().openFailureMessage();
}

} // namespace DownloadProcedure
