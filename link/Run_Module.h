#pragma once

/// Starting the downloaded firmware.
namespace Run_Module {

/// Sends the run command; true when the bootloader acknowledges it.
bool RunCode();

} // namespace Run_Module
