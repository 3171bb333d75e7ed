#pragma once

#include "link/core/BootSteps.h"

/// Reset/identify of the chip's bootloader.
namespace Reset_Module {

/// Sends identify and takes the 25-byte reply: DeviceID := its first 14
/// characters, ModelName := the first 7 of those. On failure both keep their
/// values and the result tells why.
BootSteps::StepResult ResetDevice();

} // namespace Reset_Module
