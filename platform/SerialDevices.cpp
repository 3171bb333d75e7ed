#include "platform/SerialDevices.h"

#include <QFile>
#include <QSerialPortInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QList<SerialDevice> systemSerialDevices() {
    QList<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.append({info.systemLocation(), info.description(), info.portName()});
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.path < b.path; });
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
