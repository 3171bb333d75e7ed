#include "platform/AdapterLatencyWatch.h"

#include "platform/core/AdapterLatency.h"

#include <utility>

AdapterLatencyWatch::AdapterLatencyWatch() : root_(QString::fromStdString(::sysfsRoot())) {}

bool AdapterLatencyWatch::opened(const QString& path, int fd) {
    // Refused by a pseudo-terminal or a built-in UART: the device is used as it is.
    requestLowLatency(fd);
    const std::string device = path.toStdString();
    // Read after the request: a driver that granted it shows 1 ms now.
    latencyMs_ = adapterLatencyMs(device, root_.toStdString());
    if (!latencyMs_ || *latencyMs_ <= kSlowAdapterAboveMs || noted_.contains(path))
        return false;
    noted_.insert(path);
    note_ = QString::fromStdString(slowAdapterNote(device, *latencyMs_, root_.toStdString()));
    return true;
}

QString AdapterLatencyWatch::takeNote() {
    return std::exchange(note_, {});
}
