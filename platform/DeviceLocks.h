#pragma once

#include "platform/core/SerialLock.h"

#include <QString>

#include <optional>

/// The lock files that serial programs on Unix take for a device, looked up
/// where any of them may have put one. Elsewhere there are none.
namespace DeviceLocks {

/// One lock file and what it says of its holder.
struct Lock {
    QString file;
    bool readable = false; // false: this user may not read it, so its holder is unknown
    bool parsed = false;   // the file holds a PID in one of the forms in use
    SerialLock::Holder holder;
};

/// The device a path stands for: links followed to the device (/dev/serial/by-id/... to
/// /dev/ttyUSB0); a bare name is taken under /dev/, as the serial facility takes it. A path
/// where nothing is stays as given.
QString resolvedDevice(const QString& path);

/// The first lock file there is for the device's name as given, in the lock folders in the
/// order the serial facility searches them.
std::optional<Lock> find(const QString& devicePath);

/// Whether the lock belongs to a process that runs now: its PID lives (whatever program name
/// the lock holds), or that cannot be told (a lock this user may not read, one taken on
/// another host).
bool isLive(const Lock& lock);

/// Where a new lock for the device's name goes: the folder the serial facility chooses.
QString pathForNew(const QString& devicePath);

/// A line for the user: the device, who holds it, and the lock file that says so.
QString holderText(const Lock& lock, const QString& device);

} // namespace DeviceLocks
