#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The lock files that serial programs on Unix take for a device, in a lock
/// folder (/run/lock and the like), as plain text.
namespace SerialLock {

/// The lock file's name for a device path: "LCK.." and the path without a
/// leading /dev/, each / made _ (/dev/pts/0 gives LCK..pts_0, /tmp/x/ttyA gives
/// LCK.._tmp_x_ttyA). The name follows the path as written, so a link and its
/// device give two names.
std::string lockFileName(std::string_view devicePath);

/// What a lock file says of its holder.
struct Holder {
    long long pid = 0;
    std::string program; // empty when the lock does not say
    std::string host;    // empty when the lock does not say
};

/// Reads both forms in use: the PID alone as ten ASCII characters, right
/// aligned, and a newline (what most serial programs write), and the PID, the
/// program's name and the host name, one a line (what Qt writes). Empty for
/// anything whose first line is not a positive decimal PID.
std::optional<Holder> parseLockFile(std::string_view contents);

} // namespace SerialLock
