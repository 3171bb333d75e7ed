#include "platform/SerialDevices.h"

#include "platform/core/SerialPortNames.h"

#include <QFile>
#include <QSerialPortInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QList<SerialDevice> systemSerialDevices() {
    QList<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        // "COM10", which the toolkit opens as \\.\COM10, rather than the device path itself.
        devices.append({info.portName(), info.description(), info.portName()});
#else
        devices.append({info.systemLocation(), info.description(), info.portName()});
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

bool isCharacterDevice(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // stat, not lstat: a link to a device is the device.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
#else
    Q_UNUSED(path);
    return false;
#endif
}
