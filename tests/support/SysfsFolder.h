#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

/// A sysfs folder of a test's own, for the serial control's or moth-cli's
/// sysfs root: bus/usb-serial/devices/<name>/latency_timer for the devices the
/// test gives a USB adapter's latency timer.
class SysfsFolder {
public:
    QString root() const { return dir_.path(); }

    /// The name sysfs knows a device by: its own, links followed (/dev/pts/7 gives 7).
    static QString nameOf(const QString& devicePath) {
        return QFileInfo(QFileInfo(devicePath).canonicalFilePath()).fileName();
    }
    QString timerFile(const QString& name) const {
        return dir_.filePath("bus/usb-serial/devices/" + name + "/latency_timer");
    }
    /// Writes `content` (say "16\n") as the latency_timer of the device called `name`.
    bool setTimer(const QString& name, const QByteArray& content) const {
        QDir().mkpath(QFileInfo(timerFile(name)).path());
        QFile f(timerFile(name));
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }
    /// The same for the device at `devicePath`.
    bool setTimerOf(const QString& devicePath, const QByteArray& content) const {
        return setTimer(nameOf(devicePath), content);
    }

private:
    QTemporaryDir dir_;
};
