#include "platform/SerialControl.h"

#include "platform/core/ComPortPath.h"
#include "platform/core/OutputDrain.h"
#include "platform/core/SerialPortNames.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <QThread>

#include <algorithm>

#include <algorithm>
#include <thread>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <QSerialPortInfo>

#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max below, not the header's macros
#endif
#include <windows.h>
#endif

namespace {

using namespace std::chrono_literals;

// The kernel's drain ends when the device's own queue is empty, but the last
// bytes may still be on their way: a USB adapter's buffer, and the reader of
// a pseudo-terminal, are beyond what the kernel can see. So the control also
// waits until the bytes' time on the wire is over, and this margin more (an
// adapter hands bytes on in USB frames, a reader needs a moment to wake; on a
// loaded machine a reader can be woken tens of milliseconds late).
constexpr auto kDrainMargin = 50ms;
// Longest single sleep while the device's queue empties.
constexpr auto kQueuePollMax = 5ms;

#ifdef Q_OS_UNIX
// The lock file the serial port facility takes for a device: its path without
// a leading /dev/, each / made _, after "LCK..", in the system's lock folder.
QString lockFileOf(const QString& devicePath) {
    QString name = devicePath;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* folder : {"/run/lock", "/var/lock"}) {
        const QString path = QString::fromLatin1(folder) + "/LCK.." + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}
#endif

// Whether the device at a path is there now. A COM port is no file: whether one is there, the
// system's port list says (it names COM10 "COM10" and knows it as "\\.\COM10").
bool deviceIsThere(const QString& path) {
#ifdef Q_OS_WIN
    const auto wanted = windowsComPortName(path.toStdString());
    if (!wanted)
        return QFileInfo::exists(path);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        if (windowsComPortName(info.portName().toStdString()) == wanted)
            return true;
    return false;
#else
    return QFileInfo::exists(path);
#endif
}

#ifdef Q_OS_WIN
// What the driver still holds to send, as ClearCommError reports it; -1 when it cannot tell.
long long driverOutputQueue(HANDLE handle) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(handle, &errors, &status))
        return -1;
    return status.cbOutQue;
}
#endif

} // namespace

SerialControl::SerialControl(QObject* parent) : Transport(parent) {
    port_.setReadBufferSize(kInBufferSize);
    connect(&port_, &QSerialPort::readyRead, this, &SerialControl::bytesArrived);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialControl::onError);
}

SerialControl::~SerialControl() {
    if (port_.isOpen()) {
        drainOutput();
        port_.close();
    }
}

QString SerialControl::devicePath(int port) {
    return QString::fromLocal8Bit(comPortDevicePath(port));
}

bool SerialControl::parseSettings(const QString& text, LineSettings& out) {
    const QStringList f = text.split(',');
    if (f.size() != 4)
        return false;
    bool ok = false;
    out.baud = f[0].trimmed().toInt(&ok);
    if (!ok || out.baud <= 0)
        return false;
    const QString parity = f[1].trimmed().toUpper();
    if (parity == "N")
        out.parity = QSerialPort::NoParity;
    else if (parity == "E")
        out.parity = QSerialPort::EvenParity;
    else if (parity == "O")
        out.parity = QSerialPort::OddParity;
    else if (parity == "M")
        out.parity = QSerialPort::MarkParity;
    else if (parity == "S")
        out.parity = QSerialPort::SpaceParity;
    else
        return false;
    const int data = f[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8)
        return false;
    out.dataBits = QSerialPort::DataBits(data);
    const QString stop = f[3].trimmed();
    if (stop == "1")
        out.stopBits = QSerialPort::OneStop;
    else if (stop == "1.5")
        out.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == "2")
        out.stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

bool SerialControl::setSettings(const QString& settings) {
    LineSettings s;
    if (!parseSettings(settings, s))
        return false;
    if (port_.isOpen()) {
        // What is queued still goes out at the speed it was sent with.
        drainOutput();
        settings_ = settings;
        applySettings();
    } else {
        settings_ = settings;
    }
    return true;
}

SerialControl::Clock::duration SerialControl::characterTime() const {
    LineSettings s;
    if (!parseSettings(settings_, s))
        return 0ns;
    const double stopBits = s.stopBits == QSerialPort::OneStop          ? 1.0
                            : s.stopBits == QSerialPort::OneAndHalfStop ? 1.5
                                                                        : 2.0;
    const double bits =
        1 + int(s.dataBits) + (s.parity == QSerialPort::NoParity ? 0 : 1) + stopBits;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(bits / s.baud));
}

void SerialControl::applySettings() {
    LineSettings s;
    parseSettings(settings_, s);
    port_.setBaudRate(s.baud);
    port_.setParity(s.parity);
    port_.setDataBits(s.dataBits);
    port_.setStopBits(s.stopBits);
    port_.setFlowControl(QSerialPort::NoFlowControl);
}

bool SerialControl::PortOpen() const {
    return port_.isOpen();
}

QString SerialControl::setPortOpen(bool open) {
    if (!open) {
        if (port_.isOpen()) {
            // The facility puts the device's earlier settings back the moment
            // it closes: let the last bytes leave at their own speed first.
            drainOutput();
            port_.close();
        }
        return {};
    }
    lastOpenFailure_ = OpenFailure::None;
    lastOpenHint_.clear();
    if (port_.isOpen()) {
        lastOpenFailure_ = OpenFailure::AlreadyOpen;
        return QStringLiteral("Port already open");
    }
    lostReason_.clear();
    salvaged_.clear();
    const QString path = devicePathInUse();
    port_.setPortName(path);
    if (!port_.open(QIODevice::ReadWrite)) {
        const QString error = port_.errorString();
        classifyOpenFailure(path);
        port_.clearError();
        return error.isEmpty() ? QStringLiteral("Cannot open %1").arg(path) : error;
    }
    knownDevices_.insert(path);
    wireFreeAt_ = {};
    applySettings();
#ifdef Q_OS_WIN
    // The low-latency request and the latency timer are Linux's; Windows keeps an adapter's
    // latency in its driver's settings (docs/windows.md).
    if (adapter_.opened(path, -1))
#else
    if (adapter_.opened(path, int(port_.handle())))
#endif
        emit slowAdapter();
    return {};
}

void SerialControl::classifyOpenFailure(const QString& path) {
    const QSerialPort::SerialPortError error = port_.error();
    // A link whose device has gone is no device either.
    if (error == QSerialPort::DeviceNotFoundError || !deviceIsThere(path)) {
        if (knownDevices_.contains(path)) {
            lastOpenFailure_ = OpenFailure::DeviceGone;
            lastOpenHint_ = QStringLiteral("The device %1 has gone: it was there before and is "
                                           "not now (was the board's cable or adapter unplugged?).")
                                .arg(path);
        } else {
            lastOpenFailure_ = OpenFailure::NoDevice;
            lastOpenHint_ = QStringLiteral("There is no device %1 on this computer.").arg(path);
        }
        return;
    }
    lastOpenFailure_ = OpenFailure::Other;
#ifdef Q_OS_UNIX
    if (error != QSerialPort::PermissionError)
        return;
    // A lock held by another program also reports a permission error, so
    // ask the system whether this user may use the device at all.
    const QByteArray native = QFileInfo(path).canonicalFilePath().toLocal8Bit();
    if (!native.isEmpty() && ::access(native.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        lastOpenFailure_ = OpenFailure::NotPermitted;
        lastOpenHint_ = QStringLiteral("You have no permission to use %1 (on Linux, join "
                                       "the dialout group and log in again).")
                            .arg(path);
        return;
    }
    // The facility takes over the lock of a process that has died, so a lock
    // that refused the opening belongs to a program that runs.
    const QString lockPath = lockFileOf(path);
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lockPath.isEmpty() && QLockFile(lockPath).getLockInfo(&pid, &host, &program)) {
        lastOpenFailure_ = OpenFailure::HeldByOther;
        lastOpenHint_ = QStringLiteral("%1 is in use by %2 (process %3), says its lock file %4.")
                            .arg(path, program.isEmpty() ? QStringLiteral("a program") : program)
                            .arg(pid)
                            .arg(lockPath);
    }
#elif defined(Q_OS_WIN)
    // Windows lets one program at a time open a COM port and refuses any other with "access
    // denied", which the toolkit reports as a permission error; a user's rights do not come
    // into it for a COM port.
    if (error == QSerialPort::PermissionError) {
        lastOpenFailure_ = OpenFailure::HeldByOther;
        lastOpenHint_ =
            QStringLiteral("%1 is in use by another program: Windows lets one program at a time "
                           "open a COM port. Close the other program and try again.")
                .arg(path);
    }
#endif
}

bool SerialControl::setOutput(const QByteArray& bytes) {
    if (!port_.isOpen())
        return false;
    if (port_.write(bytes) != bytes.size())
        return false;
    // Hand the bytes to the system now: a port closed right after a message
    // (the stop command) would otherwise drop what is still queued here.
    port_.flush();
    // The line sends one character after the other: these leave once those
    // before them have.
    wireFreeAt_ = std::max(wireFreeAt_, Clock::now()) + long(bytes.size()) * characterTime();
    return true;
}

bool SerialControl::drainOutput() {
    if (!port_.isOpen())
        return true;
    const Clock::time_point start = Clock::now();
    const Clock::duration perChar = characterTime();
    qint64 queued = port_.bytesToWrite();
#ifdef Q_OS_UNIX
    const int fd = int(port_.handle());
    int systemQueued = 0;
    if (::ioctl(fd, TIOCOUTQ, &systemQueued) == 0)
        queued += systemQueued;
#elif defined(Q_OS_WIN)
    // The toolkit's write in flight may be counted in both, which only lengthens the bound.
    const HANDLE handle = HANDLE(port_.handle());
    queued += std::max(driverOutputQueue(handle), 0LL);
#endif
    // Bounded by the time the queued bytes need at this speed: a device that
    // has gone, or one held back, cannot keep the program here.
    const Clock::time_point deadline =
        std::max<Clock::time_point>(start + long(queued) * perChar, wireFreeAt_) + kDrainMargin;
    const auto msLeft = [&] {
        return int(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
    };

    // What the facility still holds goes to the system first.
    while (port_.isOpen() && port_.bytesToWrite() > 0 && msLeft() > 0) {
        if (!port_.waitForBytesWritten(msLeft()))
            break;
    }
    if (!port_.isOpen())
        return false;
    bool empty = port_.bytesToWrite() == 0;
#ifdef Q_OS_UNIX
    // tcdrain has no time-out of its own: sleep while the system's queue
    // empties, and call it only once that is empty, when what is left is the
    // UART's own FIFO, which a line without flow control empties within a
    // few character times.
    while (empty) {
        int left = 0;
        if (::ioctl(fd, TIOCOUTQ, &left) != 0 || left == 0)
            break;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            empty = false;
            break;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(
            {deadline - now, std::max<Clock::duration>(left * perChar, 1ms), kQueuePollMax}));
    }
    if (empty)
        ::tcdrain(fd);
    else
        ::tcflush(fd, TCOFLUSH); // would leave at the wrong speed, or hold the close up
#elif defined(Q_OS_WIN)
    // FlushFileBuffers has no time-out of its own either: sleep while the driver's output
    // queue empties, then throw away what is left at the bound, as Linux flushes it.
    if (empty) {
        const OutputDrain::Queue driver{[handle] { return driverOutputQueue(handle); },
                                        [] { return Clock::now(); },
                                        [](Clock::duration d) { std::this_thread::sleep_for(d); }};
        empty = OutputDrain::waitForEmpty(driver, deadline, perChar, kQueuePollMax);
    }
    if (!empty)
        ::PurgeComm(handle, PURGE_TXABORT | PURGE_TXCLEAR);
#endif
    if (empty)
        std::this_thread::sleep_until(std::min(deadline, wireFreeAt_ + kDrainMargin));
    return empty;
}

void SerialControl::sayFarewell() {
    if (farewell_.isEmpty() || !port_.isOpen())
        return;
    setOutput(farewell_);
    drainOutput();
}

QByteArray SerialControl::Input() {
    QByteArray bytes = std::exchange(salvaged_, {});
    if (port_.isOpen())
        bytes += port_.readAll();
    return bytes;
}

void SerialControl::discardInput() {
    // The receive buffer fills when window events run, so bytes that came in
    // since the last event pass still wait in the system: take those in and
    // drop them too, a buffer at a time. Bounded, so that a board that never
    // stops talking cannot hold the program here; its flood then fails the
    // reply's exact count instead.
    Input();
    for (int i = 0; i < 16 && fetchPending(); ++i)
        Input();
}

int16_t SerialControl::InBufferCount() const {
    const qint64 waiting = salvaged_.size() + (port_.isOpen() ? port_.bytesAvailable() : 0);
    return int16_t(qMin<qint64>(waiting, 32767));
}

bool SerialControl::fetchPending() {
    if (!port_.isOpen())
        return false;
    const qint64 before = port_.bytesAvailable();
    if (!port_.waitForReadyRead(0)) {
        // Nothing pending is no fault of the port: forget the time-out it records.
        if (port_.isOpen() && port_.error() == QSerialPort::TimeoutError)
            port_.clearError();
        return false;
    }
    return port_.bytesAvailable() > before;
}

bool SerialControl::waitForAtLeast(int count, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    while (port_.isOpen() && port_.bytesAvailable() < count && !deadline.hasExpired()) {
        if (!port_.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return InBufferCount() >= count;
}

void SerialControl::onError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError ||
        error == QSerialPort::WriteError) {
        // Left open, the port reports the same error again and again in a
        // tight loop: close it at the first one.
        const QString reason = port_.errorString();
        lostReason_ = reason.isEmpty() ? QStringLiteral("device error") : reason;
        // What the board sent before it went away stays readable: closing
        // empties the facility's buffer, so take it out first.
        if (port_.isOpen()) {
            salvaged_ += port_.readAll();
            port_.close();
        }
        port_.clearError();
        emit lostDevice(lostReason_);
    }
}
QString SerialControl::openFailureMessage() const {
    // A device that is not there is no port held by another host: say that
    // alone (the line names the device).
    if ((lastOpenFailure_ == OpenFailure::NoDevice ||
         lastOpenFailure_ == OpenFailure::DeviceGone) &&
        !lastOpenHint_.isEmpty())
        return lastOpenHint_;
    QString text = QStringLiteral("Com Port Already Open by another host");
    if (!lastOpenHint_.isEmpty())
        text += QStringLiteral("\r\n") + lastOpenHint_;
    return text;
}
