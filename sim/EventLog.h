#pragma once

#include "sim/Clock.h"

#include <cstdint>
#include <string>

/// The three logs the tests read: raw bytes received, raw bytes sent, and one
/// line per recognised event ("<ms since start> <baud> <event>"). Every write
/// goes straight to the file, so a test sees it as soon as it happened.
class EventLog {
public:
    explicit EventLog(Nanos start);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    /// Opens the files whose names are not empty; false with a message on failure.
    bool open(const std::string& rxPath, const std::string& txPath, const std::string& eventPath,
              std::string& error);

    void received(const std::uint8_t* data, size_t count);
    void sent(const std::uint8_t* data, size_t count);
    void event(Nanos at, long baud, const std::string& what);

private:
    Nanos start_;
    int rxFd_ = -1;
    int txFd_ = -1;
    int eventFd_ = -1;
};
