#pragma once

#include <QSet>
#include <QString>

#include <optional>

/// What the serial control knows of the USB serial adapter behind its port.
/// At every opening it asks the driver for low latency and reads the adapter's
/// latency timer (platform/core/AdapterLatency); an adapter still slower than
/// 2 ms is told to the user once per device in a run of the program.
class AdapterLatencyWatch {
public:
    AdapterLatencyWatch();

    /// The sysfs folder read from the next opening on (tests give their own).
    void setSysfsRoot(const QString& root) { root_ = root; }
    QString sysfsRoot() const { return root_; }

    /// Right after the device at `path` opened as the descriptor `fd`. True
    /// when its adapter is slow and this run has not told so yet: the note
    /// then waits in takeNote.
    bool opened(const QString& path, int fd);
    /// The latency timer in milliseconds read at the last opening; none for a
    /// device without one (no USB adapter).
    std::optional<int> latencyMs() const { return latencyMs_; }
    /// The note waiting, once; empty when none waits.
    QString takeNote();

private:
    QString root_;
    std::optional<int> latencyMs_;
    QString note_;
    // Devices whose slow adapter has been noted in this run.
    QSet<QString> noted_;
};
