/*
 * Resolves a port number to a device path; off Windows the numbering shifts by one, so port 1
 * becomes /dev/ttyS0.
 */
#include "platform/core/ComPortPath.h"

#include <cstdlib>

std::string comPortDevicePath(int port) {
    const std::string var = "MOTH_COM" + std::to_string(port);
    if (const char* mapped = std::getenv(var.c_str()); mapped != nullptr && *mapped != '\0')
        return mapped;
#ifdef _WIN32
    return "COM" + std::to_string(port);
#else
    return "/dev/ttyS" + std::to_string(port - 1);
#endif
}
