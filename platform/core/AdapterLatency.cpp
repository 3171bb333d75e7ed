/*
 * Asks a serial driver for low latency through its open descriptor, and separately reads an
 * adapter's latency timer from a text file under a sysfs root. Both the reading and the note for
 * the user get that file from latencyTimerPath, so they mean the same file only when given the
 * same device path and root. No state is kept between calls.
 */
#include "platform/core/AdapterLatency.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

bool requestLowLatency(int fd) {
#ifdef __linux__
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return false;
    if (serial.flags & ASYNC_LOW_LATENCY)
        return true;
    // The struct just read goes back with one flag added, so the port's other settings keep their
    // values.
    serial.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
#else
    (void)fd;
    return false;
#endif
}

std::string sysfsRoot() {
    const char* root = std::getenv("MOTH_SYSFS_ROOT");
    return root && *root ? root : "/sys";
}

std::string latencyTimerPath(const std::string& devicePath, const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A link names the device it points at (a udev alias, a test's link to a
    // pseudo-terminal); sysfs knows only the device's own name.
    fs::path device = fs::canonical(devicePath, error);
    // A path that cannot be resolved, such as that of an unplugged device, still gives its last
    // part as the name.
    if (error)
        device = devicePath;
    const fs::path name = device.filename();
    if (name.empty())
        return {};
    return (fs::path(root) / "bus" / "usb-serial" / "devices" / name / "latency_timer").string();
}

std::optional<int> adapterLatencyMs(const std::string& devicePath, const std::string& root) {
    const std::string path = latencyTimerPath(devicePath, root);
    if (path.empty())
        return std::nullopt;
    std::ifstream file(path);
    std::string text;
    if (!file || !std::getline(file, text))
        return std::nullopt;
    // The driver writes the number and a newline.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    int ms = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // The whole text must be the number: "16" gives 16, while "16 ms" stops early and gives none.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || ms < 0)
        return std::nullopt;
    return ms;
}

std::string slowAdapterNote(const std::string& devicePath, int latencyMs, const std::string& root) {
    const std::string ms = std::to_string(latencyMs);
    return "The USB serial adapter of " + devicePath + " adds up to " + ms +
           " ms to every exchange with the board: to lower it, write 1 to " +
           latencyTimerPath(devicePath, root) +
           " as root, or add the udev rule of the user guide's section on USB serial adapters.";
}
