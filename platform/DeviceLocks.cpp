#include "platform/DeviceLocks.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif

namespace DeviceLocks {

namespace {

#ifdef Q_OS_UNIX
// The folders the serial facility looks in for a device's lock, in its order; a folder
// that is missing or that this user may not read is passed over.
QStringList lockFolders() {
    return {QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/run/lock"),
            QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
}

QString lockName(const QString& devicePath) {
    return QString::fromStdString(SerialLock::lockFileName(devicePath.toStdString()));
}

// The name of the program that runs under the PID, as the system knows it.
QString processName(long long pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readLine()).trimmed();
}
#endif

} // namespace

QString resolvedDevice(const QString& path) {
#ifdef Q_OS_UNIX
    const QString located = path.contains(QLatin1Char('/')) ? path : QStringLiteral("/dev/") + path;
    const QString canonical = QFileInfo(located).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
#else
    return path;
#endif
}

std::optional<Lock> find(const QString& devicePath) {
#ifdef Q_OS_UNIX
    const QString name = lockName(devicePath);
    for (const QString& folder : lockFolders()) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path))
            continue;
        Lock lock;
        // Named where it is: /var/lock is mostly a link to /run/lock.
        lock.file = QFileInfo(path).canonicalFilePath();
        if (lock.file.isEmpty())
            lock.file = path;
        QFile file(path);
        lock.readable = file.open(QIODevice::ReadOnly);
        if (lock.readable) {
            // A lock file is a few dozen bytes; more is no lock of a known form.
            const QByteArray text = file.read(256);
            const auto holder =
                SerialLock::parseLockFile(std::string_view(text.constData(), size_t(text.size())));
            lock.parsed = holder.has_value();
            if (holder)
                lock.holder = *holder;
        }
        return lock;
    }
#else
    Q_UNUSED(devicePath);
#endif
    return std::nullopt;
}

bool isLive(const Lock& lock) {
#ifdef Q_OS_UNIX
    if (!lock.readable)
        return true;
    if (!lock.parsed)
        return false;
    const QString host = QString::fromStdString(lock.holder.host);
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    // A process of another user cannot be signalled, but it runs.
    return ::kill(pid_t(lock.holder.pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(lock);
    return false;
#endif
}

QString pathForNew(const QString& devicePath) {
#ifdef Q_OS_UNIX
    const QString name = lockName(devicePath);
    for (const QString& folder : lockFolders()) {
        const QFileInfo info(folder);
        const QString path = folder + QLatin1Char('/') + name;
        if (info.isReadable() && (QFileInfo::exists(path) || info.isWritable()))
            return path;
    }
#else
    Q_UNUSED(devicePath);
#endif
    return {};
}

QString holderText(const Lock& lock, const QString& device) {
    if (!lock.readable)
        return QStringLiteral("%1 is in use by another program, says its lock file %2 (which "
                              "this user may not read).")
            .arg(device, lock.file);
    if (!lock.parsed)
        return QStringLiteral("%1 is in use, says its lock file %2.").arg(device, lock.file);
    QString program = QString::fromStdString(lock.holder.program);
#ifdef Q_OS_UNIX
    // The ten-character form names no program: the system knows the one that runs.
    if (program.isEmpty())
        program = processName(lock.holder.pid);
#endif
    if (program.isEmpty())
        program = QStringLiteral("a program");
    const QString host = QString::fromStdString(lock.holder.host);
    const QString process = host.isEmpty() || host == QSysInfo::machineHostName()
                                ? QStringLiteral("process %1").arg(lock.holder.pid)
                                : QStringLiteral("process %1 on %2").arg(lock.holder.pid).arg(host);
    return QStringLiteral("%1 is in use by %2 (%3), says its lock file %4.")
        .arg(device, program, process, lock.file);
}

} // namespace DeviceLocks
