#pragma once

#include "link/core/BootSteps.h"

/// Starting the downloaded firmware.
namespace Run_Module {

/// Sends the run command; succeeds when the bootloader acknowledges it.
BootSteps::StepResult RunCode();

} // namespace Run_Module
