#pragma once

#include <QList>
#include <QString>

#include <functional>

/// A serial device the system offers: its path for opening (/dev/ttyUSB0, COM4), the
/// description its driver gives (FT232R USB UART), which may be empty, and its short name
/// (ttyUSB0, COM4), empty when not known.
struct SerialDevice {
    QString path;
    QString description;
    QString name;
};

/// Where a list of the system's serial devices comes from; tests put a fake list in its place.
using SerialDeviceSource = std::function<QList<SerialDevice>()>;

/// The serial devices the system has now, ordered by path, numbers by their value (COM2 before
/// COM10).
QList<SerialDevice> systemSerialDevices();

/// The list text of a device: "path - description", or the path alone.
QString serialDeviceText(const SerialDevice& device);

/// Whether a character device is at the path (through links): a file or a folder is no serial
/// port whatever its name. False where devices have no paths (Windows).
bool isCharacterDevice(const QString& path);
