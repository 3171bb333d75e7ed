#pragma once

#include <optional>
#include <string>

/// The USB serial adapter behind a serial device: a low-latency request to its
/// driver, and its latency timer as Linux shows it in sysfs. An adapter passes
/// received bytes on only when 62 have come or when this timer runs out, so
/// every reply of the board may come that many milliseconds late.

/// A latency timer above this many milliseconds is worth telling the user: 1 ms
/// is what a granted low-latency request gives, 2 ms costs a download 8 %.
inline constexpr int kSlowAdapterAboveMs = 2;

/// Asks the driver of the open serial device `fd` for low latency (on Linux
/// the serial flag ASYNC_LOW_LATENCY, read with TIOCGSERIAL and set with
/// TIOCSSERIAL, which the USB serial drivers turn into a 1 ms latency timer).
/// False where the device refuses (a pseudo-terminal, a built-in UART without
/// the flag, a user without the right) and off Linux; the device stays as it was.
bool requestLowLatency(int fd);

/// The sysfs folder the program reads: the environment variable MOTH_SYSFS_ROOT
/// where it is set and not empty (a test's own folder), else /sys.
std::string sysfsRoot();

/// The latency_timer file of the adapter behind `devicePath` under `root`:
/// bus/usb-serial/devices/<name>/latency_timer, <name> the device's own name
/// with symlinks followed (/dev/serial/by-id/... gives ttyUSB0).
std::string latencyTimerPath(const std::string& devicePath, const std::string& root);

/// The adapter's latency timer in milliseconds; none where the device has no
/// such file (no USB adapter) or the file holds no whole number.
std::optional<int> adapterLatencyMs(const std::string& devicePath, const std::string& root);

/// The one sentence for the user about an adapter whose latency timer is
/// latencyMs: what it costs and how to lower it.
std::string slowAdapterNote(const std::string& devicePath, int latencyMs, const std::string& root);
