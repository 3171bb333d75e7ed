/*
 * Lists the ports Qt reports as path and description pairs, sorted, and formats one pair as a line
 * of text.
 */
#include "platform/SerialDevices.h"

#include <QSerialPortInfo>

#include <algorithm>

QList<SerialDevice> systemSerialDevices() {
    QList<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.append({info.systemLocation(), info.description()});
    // Paths compare as plain strings, so /dev/ttyUSB10 comes before /dev/ttyUSB2.
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.path < b.path; });
    return devices;
}

QString serialDeviceText(const SerialDevice& device) {
    const QString description = device.description.trimmed();
    return description.isEmpty() ? device.path : device.path + " - " + description;
}
