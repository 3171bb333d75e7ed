#include "platform/SerialDevices.h"

#include "platform/core/SerialPortNames.h"

#include <QSerialPortInfo>

#include <algorithm>

QList<SerialDevice> systemSerialDevices() {
    QList<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        // "COM10", which the toolkit opens as \\.\COM10, rather than the device path itself.
        devices.append({info.portName(), info.description()});
#else
        devices.append({info.systemLocation(), info.description()});
#endif
    }
    std::sort(devices.begin(), devices.end(), [](const SerialDevice& a, const SerialDevice& b) {
        return serialDeviceBefore(a.path.toStdString(), b.path.toStdString());
    });
    return devices;
}

QString serialDeviceText(const SerialDevice& device) {
    const QString description = device.description.trimmed();
    return description.isEmpty() ? device.path : device.path + " - " + description;
}
