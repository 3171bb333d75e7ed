/*
 * Appends received bytes, sent bytes and event lines to up to three files through plain
 * descriptors. A descriptor of -1 means that log was not asked for, and writeAll() ignores it, so
 * the callers need no test of their own.
 */
#include "sim/EventLog.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

int openAppend(const std::string& path, std::string& error) {
    // Appending keeps what an existing file already holds.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        error = "cannot open " + path + ": " + std::strerror(errno);
    return fd;
}

void writeAll(int fd, const void* data, size_t count) {
    if (fd < 0)
        return;
    auto* p = static_cast<const char*>(data);
    while (count > 0) {
        // write() may take only part of the data, so the loop goes on from where it stopped. An
        // interrupted call is repeated; after another failure the rest is dropped and the caller
        // is not told.
        const ssize_t n = ::write(fd, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        count -= size_t(n);
    }
}

} // namespace

EventLog::EventLog(Nanos start) : start_(start) {}

EventLog::~EventLog() {
    for (int fd : {rxFd_, txFd_, eventFd_})
        if (fd >= 0)
            ::close(fd);
}

bool EventLog::open(const std::string& rxPath, const std::string& txPath,
                    const std::string& eventPath, std::string& error) {
    // An empty name skips the open. When a later file fails, those already open stay in their
    // members until the destructor closes them.
    if (!rxPath.empty() && (rxFd_ = openAppend(rxPath, error)) < 0)
        return false;
    if (!txPath.empty() && (txFd_ = openAppend(txPath, error)) < 0)
        return false;
    if (!eventPath.empty() && (eventFd_ = openAppend(eventPath, error)) < 0)
        return false;
    return true;
}

void EventLog::received(const std::uint8_t* data, size_t count) {
    writeAll(rxFd_, data, count);
}

void EventLog::sent(const std::uint8_t* data, size_t count) {
    writeAll(txFd_, data, count);
}

void EventLog::event(Nanos at, long baud, const std::string& what) {
    // One write per line, so a reader never sees half a line.
    const std::string line = std::to_string((at - start_) / kNanosPerMs) + " " +
                             std::to_string(baud) + " " + what + "\n";
    // The time is cut to whole milliseconds: an event 2,999,999 ns after the start is logged as 2.
    writeAll(eventFd_, line.data(), line.size());
}
